/*
 * Checks that "command.save" writes variables, binds and input actions as console scripts in the
 * "system" directory, and that "exec" restores variables and binds from them. A test changes state
 * with console commands, saves, and compares the file's full text, so blank lines, section headers
 * and trailing blanks count. Four variables name the target scripts, and sections with the same
 * target follow one another in one file. The two variables defined here live as long as the
 * process, so values can pass from one test to the next unless they are set back.
 */
#include "engine/system/SystemCommandFixture.h"
#include "TestKey.h"
#include "core/system/CoreStartup.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace TestCommands;

// A start-up setting, and a value that has no script form.
TVariable s_Startup("test_startup", "start-up test variable", TVariable::FlagStartup, TVariableValue::Int(3));
// The variables are declared with an underscore but addressed with a dot in commands and scripts:
// "test_startup" is set and saved as "test.startup".
TVariable s_Wide("test_wide", "64-bit test variable", 0, TVariableValue::Int64(1));

class SystemCommandsSaveTest : public SystemCommandTest
{
protected:
    void SetUp() override
    {
        SystemCommandTest::SetUp();
        __SetProjectName(TName("timberfall"), TName());
        // The scripts are written below this directory, relative to the working directory. If it
        // is already there, create_directory just returns false.
        fs::create_directory("system");
        // The object is static, so a 4 or 5 set by another test of the same process would
        // otherwise still be in it.
        s_Startup.value = TVariableValue::Int(3);
        // Tests of the same process may have renamed the scripts.
        const std::pair<const char*, const char*> defaults[] = {{"command.save.variables", "settings"},
                                                                {"command.save.startupvariables", "device"},
                                                                {"command.save.commandbinds", "settings"},
                                                                {"command.save.inputaction", "actions"}};
        // The values are assigned directly and not with "set", which would mark the variables as
        // modified and so add them to the saved variables. FindVariable is not checked here, so
        // the four names have to be registered.
        for (const auto& [identifier, script] : defaults)
            manager->GetVariable(manager->FindVariable(TName(identifier)))->value =
                TVariableValue::Name(TName(script));
    }

    // "set" lines in the order of the variables' names.
    static std::string SetLines(std::vector<std::pair<const char*, const char*>> lines)
    {
        // The same order as the command manager's set, so the expected text does not depend on how
        // the names' values happen to be ordered.
        std::sort(lines.begin(), lines.end(),
                  [](const auto& a, const auto& b) { return TName(a.first, 0) < TName(b.first, 0); });
        std::string text;
        for (const auto& line : lines)
            text += std::string("set ") + line.first + " " + line.second + "\n";
        return text;
    }
};

// Modified variables go to "settings" (before its binds), modified start-up
// variables to "device"; never-saved variables, values without a script
// form and variables at their default stay out.
TEST_F(SystemCommandsSaveTest, WritesTheSettingsScripts)
{
    for (const char* line : {"set test.int 7", "set test.float 1.5", "set test.vector 1.5 2 0 1",
                             "set test.name \"device\"", "set test.startup 4"})
        Run(line);
    // The flag is set by hand on both variables, so that their absence from the file is due to
    // their kind and not to being unmodified.
    hexVariable.flags |= TVariable::FlagModified;
    s_Wide.flags |= TVariable::FlagModified;

    EXPECT_TRUE(Run("command.save").empty());

    // Each section starts with an empty line before its header, also at the top of the file.
    EXPECT_EQ(ReadWholeFile("system/device.qcom"), "\n// startup variables\nset test.startup 4\n");
    // A float is written with six decimals, 1.5 as "1.500000", but the parts of a vector in short
    // form. The header for command binds is there even when no bind exists.
    EXPECT_EQ(ReadWholeFile("system/settings.qcom"),
              "\n// variables\n" + SetLines({{"test.int", "7"},
                                             {"test.float", "1.500000"},
                                             {"test.vector", "1.5 2 0 1"},
                                             {"test.name", "\"device\""}}) +
                  "\n// command binds\n");
}

TEST_F(SystemCommandsSaveTest, ExecReadsTheWrittenScriptsBack)
{
    for (const char* line : {"set test.int 7", "set test.float 1.5", "set test.vector 1.5 2 0 0.25",
                             "set test.name \"device\"", "set test.startup 4"})
        Run(line);
    Run("command.save");
    // Without going back to the old values, the checks below would pass even if "exec" did
    // nothing. The start-up variable is defined in this file and is set back separately.
    Reset();
    s_Startup.value = TVariableValue::Int(3);

    EXPECT_TRUE(Run("exec device").empty());
    EXPECT_TRUE(Run("exec settings").empty());
    EXPECT_EQ(intVariable.value.ToInt(), 7);
    // The numbers 1.5, 2 and 0.25 have exact binary forms, so they survive the way through text
    // and can be compared for equality.
    EXPECT_EQ(floatVariable.value.ToFloat(), 1.5f);
    EXPECT_EQ(vectorVariable.value.x, 1.5f);
    EXPECT_EQ(vectorVariable.value.y, 2.0f);
    EXPECT_EQ(vectorVariable.value.z, 0.0f);
    EXPECT_EQ(vectorVariable.value.w, 0.25f);
    EXPECT_EQ(nameVariable.value.name, TName("device"));
    EXPECT_EQ(s_Startup.value.ToInt(), 4);
}

TEST_F(SystemCommandsSaveTest, ResetVariablesAreLeftOut)
{
    Run("set test.int 7");
    Run("set test.float 2");
    Run("reset test.int");
    Run("command.save");
    EXPECT_EQ(ReadWholeFile("system/settings.qcom"), "\n// variables\nset test.float 2.000000\n\n// command binds\n");
    // The reset keeps "test.int" out of the script, but its current value is still 7 after the
    // save.
    EXPECT_EQ(intVariable.value.ToInt(), 7);
}

// Each section goes to the script its variable names; an empty name writes
// no script.
TEST_F(SystemCommandsSaveTest, TheVariablesNameTheScripts)
{
    Run("set test.startup 5");
    Run("set command.save.startupvariables \"settings\"");
    Run("set command.save.variables \"\"");
    Run("command.save");

    EXPECT_FALSE(fs::exists("system/device.qcom"));
    // Two sections now share one file: the start-up variables come first and the binds are added
    // behind them without overwriting. The name "device" is no longer used, so that file must not
    // appear.
    EXPECT_EQ(ReadWholeFile("system/settings.qcom"),
              "\n// startup variables\nset test.startup 5\n\n// command binds\n");
}

// A script that cannot be written is logged with the reason; the others are
// still written.
TEST_F(SystemCommandsSaveTest, AScriptThatCannotBeOpenedIsSkipped)
{
    // A directory with the script's name makes opening the file fail. This test modifies no
    // start-up variable itself, yet the script is still expected to be tried.
    fs::create_directory("system/device.qcom");
    Run("set test.int 7");
    Run("command.save");

    EXPECT_NE(LogText().find("TCommandcommand_save::Execute(): error: can't save 'system/device.qcom': Is a directory"),
              std::string::npos);
    // The failed save must leave the directory in place and not replace it with a file.
    EXPECT_TRUE(fs::is_directory("system/device.qcom"));
    EXPECT_EQ(ReadWholeFile("system/settings.qcom"), "\n// variables\nset test.int 7\n\n// command binds\n");
}

// Binds go to the binds script ("settings") after the variables; exec puts
// them back in the same order.
TEST_F(SystemCommandsSaveTest, WritesAndRestoresTheCommandBinds)
{
    Run("set test.int 7");
    Run("command.bind F5 \"test.echo one\" \"test.echo two\"");
    Run("command.toggle ctrl+F1 test.int");
    // The key's own name ends in a plus sign, so only the leading "shift+" may be taken as a
    // modifier. The id 78 checked below shows that the name was read back whole.
    Run("command.bind shift+Num+ quit");
    Run("command.save");

    // Each text of a bind is quoted and followed by a blank, so those lines end in a blank, while
    // a toggle line does not.
    EXPECT_EQ(ReadWholeFile("system/settings.qcom"), "\n// variables\nset test.int 7\n"
                                                     "\n// command binds\n"
                                                     "command.bind \"F5\" \"test.echo one\" \"test.echo two\" \n"
                                                     "command.toggle \"ctrl+F1\" test.int\n"
                                                     "command.bind \"shift+Num+\" \"quit\" \n");

    // Binding an input again does not replace its old bind, so without this line "exec" would
    // leave six binds instead of three.
    Run("command.unbind all");
    Run("exec settings");
    ASSERT_EQ(manager->GetBindCount(), 3);
    EXPECT_EQ(manager->GetBind(0).inputId, 63);
    EXPECT_EQ(manager->GetBind(0).count, 2);
    EXPECT_STREQ(manager->GetBind(0).texts[1].c_str(), "test.echo two");
    EXPECT_EQ(manager->GetBind(1).toggled, &intVariable);
    // The value 4 is the ctrl modifier of "ctrl+F1", read back from the quoted input name.
    EXPECT_EQ(manager->GetBind(1).inputFlags, 4u);
    EXPECT_EQ(manager->GetBind(2).inputId, 78);
}

// Bound actions, in the input manager's order; an input name that holds a
// blank is quoted, so that it stays one word.
TEST_F(SystemCommandsSaveTest, WritesTheBoundInputActions)
{
    // Kept so that it can be put back at the end; otherwise the global would point to the local
    // manager after that is destroyed.
    TInputManager* previous = g_InputManager;
    TInputManager input;
    g_InputManager = &input;
    TTestKey space("Space");
    TTestKey q("Q");
    TTestKey caps("Caps Lock");
    std::vector<TInputAction> actions(4, TInputAction{});
    const char* names[] = {"Jump", "Idle", "Look", "Shout"};
    for (size_t i = 0; i < actions.size(); ++i)
        actions[i].name = TName(names[i]);
    // The manager works on the vector's own elements, as the binds made after this call are saved
    // too. The vector must therefore not grow from here on, and it is taken out again before it
    // goes out of scope.
    input.SetArray(TInputAction::TypeId, actions.data(), static_cast<int32_t>(actions.size()));
    TInputAction::Bind(&actions[0], &space, &q);
    // Only the second key is given. The script simply lists the keys that exist, so the line reads
    // "Look" Q, with no mark for the empty first place.
    TInputAction::Bind(&actions[2], nullptr, &q);
    TInputAction::Bind(&actions[3], &caps, nullptr);

    // The save has to run while the local manager and its actions are still installed; the file is
    // compared only after both have been taken out.
    Run("command.save");
    input.SetArray(TInputAction::TypeId, nullptr, 0);
    g_InputManager = previous;

    // "Idle" was given no key and has no line. "Space" and "Q" stay unquoted, and only "Caps Lock"
    // needs quotes.
    EXPECT_EQ(ReadWholeFile("system/actions.qcom"), "\n// input actions\n"
                                                    "action.bind \"Jump\" Space Q\n"
                                                    "action.bind \"Look\" Q\n"
                                                    "action.bind \"Shout\" \"Caps Lock\"\n");
}

} // namespace
