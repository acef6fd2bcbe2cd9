/*
 * Sets the update host variable to one text after another and checks whether an address comes out,
 * and which. The dotted cases need no name lookup, so their results are exact.
 */
#include "EnvironmentOverride.h"
#include "core/system/UpdateHost.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

struct TUpdateHostCase
{
    const char* setting;
    bool resolves;
    uint32_t address;
    uint16_t port;
};

// Names in the reserved domain "invalid", the default among them, never
// resolve; a dotted address is read as it stands.
TEST(UpdateHostTest, ReservedInvalidNamesNeverResolve)
{
    const TUpdateHostCase cases[] = {
        {UpdateHostDefault, false, 0, 0},
        {"", false, 0, 0},
        {"Host.Example.INVALID.", false, 0, 0},
        {"invalid:8080", false, 0, 0},
        {"10.1.2.3:8080", true, 0x0A010203, 8080},
        {"10.1.2.3", true, 0x0A010203, UpdateHostPort},
    };
    for (const TUpdateHostCase& test : cases)
    {
        EnvironmentOverride setting(UpdateHostVariable, test.setting);
        sockaddr_in address = {};
        EXPECT_EQ(__UpdateHostAddress(&address), test.resolves) << test.setting;
        if (!test.resolves)
            continue;
        EXPECT_EQ(ntohl(address.sin_addr.s_addr), test.address) << test.setting;
        EXPECT_EQ(ntohs(address.sin_port), test.port) << test.setting;
    }
}

} // namespace
