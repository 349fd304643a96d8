/*
 * Checks that errno and resolver codes become Windows Sockets numbers, ECONNRESET giving 10054 and
 * EPIPE sharing ECONNABORTED's 10053.
 */
#include "Qv_sockerr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>

namespace {

TEST(SocketErrors, MapToWindowsSocketsNumbers)
{
    const std::pair<int, int32_t> cases[] = {
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},   {ECONNRESET, 10054}, {ECONNABORTED, 10053},
        {EPIPE, 10053},        {EHOSTUNREACH, 10065}, {ENETUNREACH, 10051}, {EAGAIN, 10035},
    };
    for (auto [err, code] : cases)
        EXPECT_EQ(wsa::fromErrno(err), code) << err;
    EXPECT_EQ(wsa::fromResolver(EAI_NONAME), 11001);
}

}  // namespace
