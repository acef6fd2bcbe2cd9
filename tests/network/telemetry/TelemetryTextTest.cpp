/*
 * Pins down how the two bounded text builders treat text that doesn't fit: they cut it and still
 * terminate it.
 */
#include "network/telemetry/TelemetryText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FormatString128Test, FormatsIntoTheBuffer)
{
    char buffer[128];
    EXPECT_EQ(FormatString128(buffer, "%s=%d", "id", -7), buffer);
    EXPECT_STREQ(buffer, "id=-7");
}

TEST(FormatString128Test, StopsAt127CharactersAndTerminates)
{
    // Two bytes longer than the formatter's 128, so that buffer[128] can serve as a guard.
    char buffer[130];
    memset(buffer, '#', sizeof(buffer));
    const std::string text(200, 'a');
    FormatString128(buffer, "%s", text.c_str());
    EXPECT_EQ(strlen(buffer), 127u);
    // Nothing past the 128 bytes is written.
    EXPECT_EQ(buffer[128], '#');
}

TEST(TTelemetryTextTest, AppendsPiecesAndNumbersAndCutsAtItsCapacity)
{
    TTelemetryText<16> text;
    text.Append("n=");
    text.AppendDecimal(-2147483647 - 1);
    text.Append(nullptr);
    text.Append(";");
    EXPECT_STREQ(text.Text(), "n=-2147483648;");
    // Fourteen characters are already held, so only the 0 fits before the terminator in the
    // sixteenth byte.
    text.Append("0xyz");
    EXPECT_STREQ(text.Text(), "n=-2147483648;0");
    EXPECT_EQ(text.Length(), 15);
}

} // namespace
