// The built program, headless with the shipped start-up script and data:
// "set atmosphere.enable 0" makes every frame clear to the background
// colour; switched on again afterwards the sky owns the colour, the frame
// clears depth and stencil only, and a new background colour no longer
// shows. A level of the test's own (the engine's content, without the
// front end's menus, whose fader and background would cover the frame)
// replaces the menu. The main loop is ended once the first frame is being
// drawn, and the screenshot taken after it is looked at.
#include "DecodedJpeg.h"
#include "LevelProgramFixture.h"

namespace {

class AtmosphereProgramTest : public LevelProgramTest
{
protected:
    // The centre of the first frame's screenshot after the lines.
    uint32_t CentreAfter(const std::string& lines)
    {
        BeginLevel();
        BuildEngine();
        WriteLevel({});
        if (HasFatalFailure())
            return 0xFFFFFFFFu;
        EditScript("resource.load \"level.data\"\n" + lines, "screenshot \"sky.jpg\"\n");
        // The first frame's deferred steps make the shadow targets.
        const TProgramRun program = Run("'Shadow BB'");
        EXPECT_EQ(program.exitCode, 0) << program.errors;
        EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
        const TDecodedJpeg shot = DecodeJpeg((run.Path() / "sky.jpg").string());
        EXPECT_GT(shot.width, 0);
        return shot.width > 0 ? shot.Pixel(shot.width / 2, shot.height / 2) : 0xFFFFFFFFu;
    }
};

TEST_F(AtmosphereProgramTest, SwitchedOffTheFrameClearsToTheBackgroundColour)
{
    const uint32_t centre = CentreAfter("set atmosphere.enable 0\nset rendermanager.backgroundcolor 0x3080C0\n");
    EXPECT_TRUE(NearColor(centre, 0x3080C0)) << std::hex << centre;
}

TEST_F(AtmosphereProgramTest, SwitchedOnAgainANewBackgroundColourNoLongerShows)
{
    const uint32_t centre = CentreAfter("set atmosphere.enable 0\nset atmosphere.enable 1\n"
                                        "set rendermanager.backgroundcolor 0x40A020\n");
    EXPECT_FALSE(NearColor(centre, 0x40A020)) << std::hex << centre;
}

} // namespace
