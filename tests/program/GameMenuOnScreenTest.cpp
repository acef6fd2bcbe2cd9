// The game menu on the program's frame, in the run of the shipped start-up
// script (InProcessRun.h): the screen starts black under the fader with the
// cursor hidden, the fader fades out, and the cursor appears after it.
#include "InProcessRun.h"
#include "TUserScript.h"

#include <gtest/gtest.h>

namespace {

TEST(GameMenuOnScreenTest, TheScreenFadesInFromBlackAndTheCursorAppearsAfterTheFade)
{
    ASSERT_EQ(RunProgram().result, 0);
    const TUserScript& script = UserScript();
    ASSERT_TRUE(script.underFaderRead);
    const uint32_t pixel = script.underFaderPixel;
    EXPECT_LT((pixel >> 16) & 0xFF, 24u) << std::hex << pixel;
    EXPECT_LT((pixel >> 8) & 0xFF, 24u) << std::hex << pixel;
    EXPECT_LT(pixel & 0xFF, 24u) << std::hex << pixel;
    EXPECT_TRUE(script.cursorHiddenUnderFader);
    ASSERT_GT(script.faderGoneFrame, 3) << "the fader never faded out";
    EXPECT_TRUE(script.cursorShownAfterFader);
}

} // namespace
