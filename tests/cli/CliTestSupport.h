// Runs the real talvek program against register emulators on 127.0.0.1.
// Every run gets "--config" with a config.ini of the test's own that points
// at the loopback, so nothing ever reaches for another address.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "Emulator.h"

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QString err;  // UTF-8 decoded
    bool finished = false;
};

class CliFixture {
public:
    CliFixture();

    // A started emulator with the sample register (or an erased one).
    talvek_emu::Emulator &addEmulator(bool sample = true);
    QString reg(const talvek_emu::Emulator &emu) const;  // "127.0.0.1:PORT"
    QStringList regArgs(const talvek_emu::Emulator &emu) const;  // --register 127.0.0.1:PORT

    // Writes config.ini pointing at 127.0.0.1:port.
    void writeConfig(uint16_t port);
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void writeFile(const QString &name, const QByteArray &bytes) const;
    QByteArray readFile(const QString &name) const;

    // talvek --config <ours> args...; waits at most guardMs (a hang fails the test).
    CliRun run(const QStringList &args, const QByteArray &input = {}, int guardMs = 60000) const;

    std::vector<std::unique_ptr<talvek_emu::Emulator>> emulators;

private:
    QTemporaryDir m_dir;
};

// The goods area's bytes.
std::vector<uint8_t> goodsArea(const talvek_emu::Emulator &emu);
// The settings area's bytes.
std::vector<uint8_t> settingsArea(const talvek_emu::Emulator &emu);
// Command bytes of the requests received.
std::vector<uint8_t> commands(const talvek_emu::Emulator &emu);
// A 127.0.0.1 port on which nothing listens.
uint16_t closedPort();
