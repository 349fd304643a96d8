// Windows Sockets error numbers, as the callers of this library expect them.
#pragma once

#include <cstdint>

namespace wsa {

constexpr int32_t kNotSocket = 10038;       // WSAENOTSOCK
constexpr int32_t kConnAborted = 10053;     // WSAECONNABORTED
constexpr int32_t kConnReset = 10054;       // WSAECONNRESET
constexpr int32_t kTimedOut = 10060;        // WSAETIMEDOUT
constexpr int32_t kHostNotFound = 11001;    // WSAHOST_NOT_FOUND
constexpr int32_t kAlreadyExists = 183;     // ERROR_ALREADY_EXISTS, seen from some stacks on send

// errno of a failed socket call -> Windows Sockets error number.
int32_t fromErrno(int err);
// getaddrinfo() result -> Windows Sockets error number.
int32_t fromResolver(int gaiErr);

}  // namespace wsa
