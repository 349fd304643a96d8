#!/usr/bin/env bash
# Installs what is missing, builds, starts the register emulator with a
# sample register on 127.0.0.1 and starts the utility against it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

port=${TALVEK_EMULATOR_PORT:-18080}
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTALVEK_BUILD_TESTS=OFF -DTALVEK_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target TalvekUtility talvek-emulator

# Built either way; only running the window needs a display.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display found: the utility needs one. Run this script from a desktop session,"
  echo "or under a virtual display: apt-get install -y xvfb && xvfb-run -a bash scripts/run.sh"
  exit 1
fi

# The utility reads config.ini beside its executable.
app_dir=$(dirname "$(find "$build" -name TalvekUtility -type f -perm -u+x | head -n 1)")
printf '[device]\naddress=127.0.0.1\nport=%s\n' "$port" > "$app_dir/config.ini"

image="$build/register.img"
emulator=$(find "$build" -name talvek-emulator -type f -perm -u+x | head -n 1)
if [ -f "$image" ]; then
  "$emulator" --port "$port" --image "$image" &
else
  "$emulator" --port "$port" --sample --image "$image" &
fi
emulator_pid=$!
trap 'kill $emulator_pid 2>/dev/null || true' EXIT
# Wait until it listens; a port taken by another program ends the emulator at once.
emulator_gone() {
  kill -0 "$emulator_pid" 2>/dev/null && return 1
  echo "The register emulator did not start (is port $port in use? set TALVEK_EMULATOR_PORT)"
}
for _ in $(seq 50); do
  emulator_gone && exit 1
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
emulator_gone && exit 1
echo "Register emulator on 127.0.0.1:$port (memory kept in $image)"

"$app_dir/TalvekUtility"
