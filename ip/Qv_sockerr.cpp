/*
 * Translates the errno of a failed socket call, or a getaddrinfo result, into the Windows Sockets
 * number that callers of this library read from qv_ip_getlasterror.
 */
#include "Qv_sockerr.h"

#include <cerrno>
#include <netdb.h>

namespace wsa {

int32_t fromErrno(int err)
{
    // Tested before the switch because EAGAIN and EWOULDBLOCK may share one value, which would
    // make them duplicate case labels.
    if (err == EAGAIN || err == EWOULDBLOCK)
        return 10035;  // WSAEWOULDBLOCK
    switch (err) {
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: case ENFILE: return 10024;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return kNotSocket;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    // EPIPE joins ECONNABORTED, so a send after the peer closed counts as a lost connection and
    // Send disconnects.
    case ECONNABORTED: case EPIPE: return kConnAborted;
    case ECONNRESET: return kConnReset;
    case ENOBUFS: case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETOOMANYREFS: return 10059;
    case ETIMEDOUT: return kTimedOut;
    case ECONNREFUSED: return 10061;
    case ELOOP: return 10062;
    case ENAMETOOLONG: return 10063;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    // Any errno not listed falls back to this one number.
    default: return 10107;  // WSASYSCALLFAILURE
    }
}

int32_t fromResolver(int gaiErr)
{
    switch (gaiErr) {
    case EAI_AGAIN: return 11002;  // WSATRY_AGAIN
    case EAI_FAIL: return 11003;   // WSANO_RECOVERY
    case EAI_MEMORY: return 10055;
    // The real cause is in errno, which must still hold the resolver's value when this runs.
    case EAI_SYSTEM: return fromErrno(errno);
    // Any other resolver failure, such as an unknown name, reports the host as not found.
    default: return kHostNotFound;
    }
}

}  // namespace wsa
