// The program on a desktop, in the run of the shipped start-up script
// (InProcessRun.h): the window's focus goes and comes back, the window is
// minimised and restored, and keys and a button are tapped within one frame;
// at the end the main menu's "Quit" ends the loop and every manager.
#include "InProcessRun.h"
#include "TUserScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Consecutive repeats made one: WM_ACTIVATEAPP and WM_ACTIVATE each log.
std::vector<std::string> Collapsed(const std::vector<std::string>& texts)
{
    std::vector<std::string> collapsed;
    for (const std::string& text : texts)
        if (collapsed.empty() || collapsed.back() != text)
            collapsed.push_back(text);
    return collapsed;
}

// Deactivated, the loop updates with a zero step and draws nothing; the
// manager system goes to "Inactive" and back to "Normal"; the first frame
// after the restore is drawn, with the background colour set while the
// window was minimised.
TEST(WindowActivationTest, FocusAndMinimiseDeactivateAndTheRestoredWindowDrawsAgain)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    const TUserScript& script = UserScript();
    ASSERT_EQ(script.step, TUserScript::StepQuit) << "frames run: " << script.frame;

    const std::vector<std::string> messages = Collapsed(LogTexts(run, "TDxDeviceManager::__MsgProc(): "));
    const std::string prefix = "TDxDeviceManager::__MsgProc(): ";
    const std::vector<std::string> focusAndMinimise = {prefix + "deactivate", prefix + "activate",
                                                       prefix + "deactivate", prefix + "activate"};
    ASSERT_GE(messages.size(), focusAndMinimise.size());
    EXPECT_EQ(std::vector<std::string>(messages.end() - focusAndMinimise.size(), messages.end()), focusAndMinimise);

    EXPECT_EQ(script.systems,
              (std::vector<std::string>{"Inactive/0", "Normal/1", "Inactive/0", "Normal/1"}));
    EXPECT_TRUE(script.deactivatedDtZero);
    ASSERT_EQ(script.rendersDeactivated.size(), 2u);
    EXPECT_EQ(script.rendersStill, script.rendersDeactivated) << "a frame was drawn while deactivated";
    // The activating pass draws one frame.
    ASSERT_EQ(script.rendersReactivated.size(), 2u);
    EXPECT_EQ(script.rendersReactivated[0], script.rendersDeactivated[0] + 1);
    EXPECT_EQ(script.rendersReactivated[1], script.rendersDeactivated[1] + 1);

    ASSERT_TRUE(script.restoredRead);
    EXPECT_EQ(script.restoredPixel, 0xFF000000u | TUserScript::RestoredBackground);
}

// Pressed and released within one frame, the console's key opens the
// console and the typed command runs; a click shows as pressed in the next
// frame and released in the one after.
TEST(WindowActivationTest, KeysAndButtonsTappedWithinOneFrameAreNotLost)
{
    ASSERT_EQ(RunProgram().result, 0);
    const TUserScript& script = UserScript();
    ASSERT_GE(script.step, TUserScript::StepQuit) << "frames run: " << script.frame;
    EXPECT_EQ(script.consoleShownAfterTap, 1);
    EXPECT_EQ(script.inputLineAfterTyping, "");
    ASSERT_GE(script.lines.size(), 2u);
    EXPECT_EQ(script.lines[1], "^Gversion");
    EXPECT_EQ(script.lines[0], "version 0.99.15");
    EXPECT_EQ(script.clickFrames, "PR-");
}

// The menu's "Quit" ends the loop with "Normal" active again after the
// focus and minimise changes; its finalize list ends every manager.
TEST(WindowActivationTest, TheQuitAfterTheActivationChangesEndsAndFinalizesEveryManager)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(UserScript().step, TUserScript::StepQuit);
    const std::vector<std::string> initialized = LogTexts(run, " managers initialized: ");
    const std::vector<std::string> finalized = LogTexts(run, " managers finalized: ");
    ASSERT_EQ(initialized.size(), 1u);
    ASSERT_EQ(finalized.size(), 1u);
    EXPECT_EQ(initialized[0].rfind("TCommandmanager_initialize::Execute(): 'Normal': ", 0), 0u) << initialized[0];
    EXPECT_EQ(finalized[0].rfind("TCommandmanager_finalize::Execute(): 'Normal': ", 0), 0u) << finalized[0];
    // Both name the same managers in reverse order.
    const auto names = [](const std::string& line) {
        std::vector<std::string> words;
        size_t at = line.find(": ", line.find("managers")) + 2;
        while (at < line.size())
        {
            size_t end = line.find(' ', at);
            if (end == std::string::npos)
                end = line.size();
            words.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        return words;
    };
    std::vector<std::string> reversed = names(initialized[0]);
    std::reverse(reversed.begin(), reversed.end());
    std::vector<std::string> ended = names(finalized[0]);
    ended.erase(std::remove(ended.begin(), ended.end(), "Device"), ended.end());
    reversed.erase(std::remove(reversed.begin(), reversed.end(), "Device"), reversed.end());
    EXPECT_EQ(ended, reversed);
}

} // namespace
