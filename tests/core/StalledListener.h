// A 127.0.0.1 listener whose accept queue is full and never drained: a
// further connection attempt to it neither succeeds nor fails, as with a
// register that is switched off behind a switch.
#pragma once

#include <cstdint>
#include <vector>

class StalledListener {
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener &) = delete;
    StalledListener &operator=(const StalledListener &) = delete;

    uint16_t port() const { return m_port; }
    bool ok() const { return m_port != 0; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;  // connections that fill the queue
    uint16_t m_port = 0;
};
