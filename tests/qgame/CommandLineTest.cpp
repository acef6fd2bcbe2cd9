#include "qgame/CommandLine.h"

#include "EngineCoreFixture.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/commands/ProcessCommandLine.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/variables/TVariableValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A device whose window exists, so that the display variable's change
// handler reaches it; it counts the switches it is asked for.
class TWindowedDevice : public TDeviceManager
{
public:
    HWND GetWindowHandle() override { return reinterpret_cast<HWND>(this); }
    int SetWindowed() override
    {
        ++windowedCalls;
        return 0;
    }
    int SetFullScreen() override
    {
        ++fullScreenCalls;
        return 0;
    }
    int windowedCalls = 0;
    int fullScreenCalls = 0;
};

// The program's own variables (the device's display switch and the sound
// switch) in a fresh command manager; the detail level has no variable yet.
class CommandLineTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(&output, {"Normal"});
        windowed = Variable("device_windowed");
        soundEnabled = Variable("sound_enabled");
        ASSERT_NE(windowed, nullptr);
        ASSERT_NE(soundEnabled, nullptr);
        saved = {windowed->value, soundEnabled->value};
        windowed->value = TVariableValue::Int(7);
        soundEnabled->value = TVariableValue::Int(7);
        windowed->ClearModified();
        soundEnabled->ClearModified();
        previousDevice = g_DeviceManager;
        g_DeviceManager = &device;
    }
    void TearDown() override
    {
        g_DeviceManager = previousDevice;
        if (saved.size() == 2)
        {
            windowed->value = saved[0];
            soundEnabled->value = saved[1];
            windowed->ClearModified();
            soundEnabled->ClearModified();
        }
        __SetProcessCommandLine(0, nullptr);
        TrackedDelete(bare);
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    TVariable* Variable(const char* identifier) const
    {
        const int index = commands->FindVariable(TCommand::DottedName(identifier, 1));
        return index >= 0 ? commands->GetVariable(index) : nullptr;
    }

    // Installs a second command manager made without the named variable, as
    // in a program that lacks it: the variable is left out of the statics'
    // list while the manager registers them.
    void InstallCommandsWithout(TVariable* missing)
    {
        TVariable* before = TVariable::First();
        while (before && before->next != missing)
            before = before->next;
        ASSERT_NE(before, nullptr);
        before->next = missing->next;
        bare = TrackedNew<TCommandManager>();
        before->next = missing;
        bare->SetListener(&output);
        g_CommandManager = bare;
    }

    void SetArguments(const std::vector<const char*>& arguments)
    {
        kept = arguments;
        __SetProcessCommandLine(static_cast<int>(kept.size()), kept.data());
    }

    std::vector<std::string> Run(const std::string& line)
    {
        output.lines.clear();
        g_CommandManager->ExecuteString(line.c_str());
        return output.lines;
    }

    static bool Modified(const TVariable* variable) { return (variable->flags & TVariable::FlagModified) != 0; }

    TPrintedLines output;
    TWindowedDevice device;
    TDeviceManager* previousDevice = nullptr;
    TVariable* windowed = nullptr;
    TVariable* soundEnabled = nullptr;
    std::vector<TVariableValue> saved;
    TCommandManager* bare = nullptr;
    std::vector<const char*> kept;
};

const char* const MissingDetailLevel =
    "TDeferredVariable::_Initialize(): error: unable to find variable 'device.detaillevel'";

// Known names set their variable; other names, and known ones in another
// case, are reported, and the tokens after them still apply.
TEST_F(CommandLineTest, CommandLineCommandAppliesEachParameter)
{
    SetArguments({"./timberfall", "windowed", "Windowed", "bogus=1", "sound_enabled=0"});
    EXPECT_EQ(Run("commandline"), (std::vector<std::string>{
                                      "^Ierror: 'Windowed': undeclared command line parameter",
                                      "^Ierror: 'bogus': undeclared command line parameter",
                                  }));
    EXPECT_EQ(windowed->value.ToInt(), 1);
    EXPECT_EQ(soundEnabled->value.ToInt(), 0);
}

struct TValueCase
{
    const char* token;
    int windowed;
    int soundEnabled;
};

// Decimal values; text that is no number reads 0; defaults without a value.
TEST_F(CommandLineTest, ValuesAreDecimalAndDefaultsApplyWithoutOne)
{
    const TValueCase cases[] = {
        {"windowed=0", 0, 7},      {"windowed", 1, 7},           {"windowed=abc", 0, 7},
        {"windowed=-3", -3, 7},    {"sound_enabled", 7, 1},      {"sound_enabled=12", 7, 12},
        {"sound_enabled=x1", 7, 0}, {"sound_enabled=2x", 7, 2},
    };
    for (const TValueCase& test : cases)
    {
        windowed->value = TVariableValue::Int(7);
        soundEnabled->value = TVariableValue::Int(7);
        SetArguments({"./timberfall", test.token});
        EXPECT_TRUE(Run("commandline").empty()) << test.token;
        EXPECT_EQ(windowed->value.ToInt(), test.windowed) << test.token;
        EXPECT_EQ(soundEnabled->value.ToInt(), test.soundEnabled) << test.token;
    }
}

// Each parameter goes through the real variable's setter: the value, the
// modified flag, and one run of its change handler (the device's switch).
TEST_F(CommandLineTest, EachParameterSetsTheRealVariableAndRunsItsHandlerOnce)
{
    SetArguments({"./timberfall", "windowed=0", "sound_enabled=0"});
    EXPECT_TRUE(Run("commandline").empty());
    EXPECT_EQ(windowed->value.ToInt(), 0);
    EXPECT_TRUE(Modified(windowed));
    EXPECT_EQ(device.fullScreenCalls, 1);
    EXPECT_EQ(device.windowedCalls, 0);
    EXPECT_EQ(soundEnabled->value.ToInt(), 0);
    EXPECT_TRUE(Modified(soundEnabled));

    SetArguments({"./timberfall", "windowed"});
    EXPECT_TRUE(Run("commandline").empty());
    EXPECT_EQ(device.windowedCalls, 1);
    EXPECT_EQ(device.fullScreenCalls, 1);
}

// The detail level's variable does not exist yet: the deferred variable
// logs that, and the command line reports nothing.
TEST_F(CommandLineTest, DetailLevelWithoutItsVariableLeavesTheDeferredVariablesLine)
{
    SetArguments({"./timberfall", "detaillevel=abc", "detaillevel"});
    EXPECT_TRUE(Run("commandline").empty());
    EXPECT_EQ(LogLinesHolding(MissingDetailLevel).size(), 2u);
    EXPECT_TRUE(LogLinesHolding("undeclared command line parameter").empty());
}

TEST_F(CommandLineTest, WindowedWithoutTheDisplayVariableDoesNothing)
{
    InstallCommandsWithout(windowed);
    ASSERT_LT(bare->FindVariable(windowed->name), 0);
    SetArguments({"./timberfall", "windowed=0", "sound_enabled=3"});
    EXPECT_TRUE(Run("commandline").empty());
    EXPECT_EQ(windowed->value.ToInt(), 7);
    EXPECT_FALSE(Modified(windowed));
    EXPECT_EQ(device.fullScreenCalls, 0);
    EXPECT_TRUE(LogLinesHolding("device.windowed").empty());
    // The other parameters still apply.
    EXPECT_EQ(soundEnabled->value.ToInt(), 3);
}

TEST_F(CommandLineTest, TheProgramsOwnPathChangesNothing)
{
    SetArguments({"windowed=0"});
    EXPECT_TRUE(Run("commandline").empty());
    EXPECT_EQ(windowed->value.ToInt(), 7);
    EXPECT_FALSE(Modified(windowed));
}

TEST_F(CommandLineTest, ALongCommandLineIsNotAppliedAtAll)
{
    const std::string padding(1020, 'x');
    SetArguments({"./timberfall", "windowed=0", padding.c_str()});
    EXPECT_EQ(Run("commandline"),
              std::vector<std::string>{"^Ierror: command line longer than 1023 characters, not applied"});
    EXPECT_EQ(windowed->value.ToInt(), 7);
}

} // namespace
