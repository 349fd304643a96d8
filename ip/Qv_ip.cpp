// Exported functions of libqvip and the list of connections handed out.
#include "qvip.h"

#include "Ipclient.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct HandleList {
    std::mutex lock;
    std::vector<IpClient *> items;
};

HandleList &handles()
{
    static HandleList list;
    return list;
}

bool remember(IpClient *client)
{
    HandleList &list = handles();
    std::lock_guard<std::mutex> guard(list.lock);
    try {
        list.items.push_back(client);
    } catch (...) {
        return false;
    }
    return true;
}

// True when the handle was ours; a second close of the same handle is a no-op.
bool forget(IpClient *client)
{
    HandleList &list = handles();
    std::lock_guard<std::mutex> guard(list.lock);
    auto end = std::remove(list.items.begin(), list.items.end(), client);
    const bool found = end != list.items.end();
    list.items.erase(end, list.items.end());
    return found;
}

// Runs fn on the client while it is still in the list: close removes it
// under the same lock before freeing it.
template <typename Fn>
void withListed(IpClient *client, Fn fn)
{
    HandleList &list = handles();
    std::lock_guard<std::mutex> guard(list.lock);
    if (std::find(list.items.begin(), list.items.end(), client) != list.items.end())
        fn(*client);
}

}  // namespace

extern "C" {

QV_API QV_IP qv_ip_open(const char *address, uint16_t port)
{
    IpClient *client = nullptr;
    try {  // nothing may escape the C boundary
        client = new IpClient;
        client->Connect(address, port);
    } catch (...) {
        delete client;
        return nullptr;
    }
    if (!remember(client)) {
        delete client;
        return nullptr;
    }
    return client;
}

QV_API void qv_ip_close(QV_IP ip)
{
    if (!ip || !forget(ip))
        return;
    delete ip;  // wakes and joins the receiver, closes the socket
}

QV_API void qv_ip_interrupt(QV_IP ip)
{
    if (ip)
        withListed(ip, [](IpClient &client) { client.Interrupt(); });
}

QV_API int32_t qv_ip_setbuffersize(QV_IP ip, int32_t size)
{
    return ip ? ip->SetBufferSize(size) : 0;
}

QV_API int32_t qv_ip_getbuffersize(QV_IP ip)
{
    return ip ? ip->BufferSize() : 0;
}

QV_API int32_t qv_ip_getlasterror(QV_IP ip)
{
    return ip ? ip->LastError() : 0;
}

QV_API int32_t qv_ip_send(QV_IP ip, const uint8_t *data, uint32_t length)
{
    if (!ip || !data || length == 0)
        return 0;
    return ip->Send(data, length, 0, false);
}

QV_API int32_t qv_ip_recv(QV_IP ip, uint8_t *dest, uint32_t length)
{
    if (!ip || !dest || length == 0)
        return 0;
    return ip->Take(dest, length);
}

QV_API int32_t qv_ip_sendrecv(QV_IP ip, const uint8_t *data, uint32_t length, uint8_t *dest,
                              uint32_t dest_length, uint32_t timeout_ms)
{
    if (!ip || !data || length == 0 || !dest || dest_length == 0)
        return 0;
    return ip->Exchange(data, length, dest, dest_length, timeout_ms);
}

}  // extern "C"
