// The program's Debug manager, the debug variables and info_reset registered
// themselves with their kinds, defaults, flags and help texts.
#include "engine/system/commands/TCommand.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/debug/TDebugManager.h"

#include <gtest/gtest.h>

namespace {

// Checks what has registered itself by the time the tests run, without calling any set-up of its
// own. Variables and commands are found by walking the global linked lists from First() along
// next, and the manager by asking g_ManagerManager for the name "Debug". The tests read this
// shared state and share no fixture, so they do not depend on one another's order.
const TVariable* FindDebugVariable(const char* identifier)
{
    // Both sides are compared as TName values, not as char pointers, and the first match wins. An
    // unknown identifier runs off the end of the list and gives null.
    for (const TVariable* variable = TVariable::First(); variable; variable = variable->next)
        if (TName(variable->identifier) == TName(identifier))
            return variable;
    return nullptr;
}

TEST(DebugRegistrationTest, TheManagerRunsEveryFrame)
{
    // Asserted, not expected, because the lines below dereference the pointer.
    ASSERT_NE(g_DebugManager, nullptr);
    EXPECT_EQ(g_ManagerManager->FindManager(TName("Debug")), g_DebugManager);
    EXPECT_EQ(g_DebugManager->implementationName, TName("Debug"));
    EXPECT_EQ(g_DebugManager->tier, TManager::TierEveryFrame);
    EXPECT_EQ(g_DebugManager->InitializeManager(), 0);
}

TEST(DebugRegistrationTest, TheVariablesWithTheirKindsDefaultsFlagsAndHelp)
{
    // There is no column for the default value: it follows from the kind, 1.0 for a float row and
    // 0 for an int row.
    const struct
    {
        const char* identifier;
        bool isFloat;
        int flags;
        const char* help;
    } table[] = {
        {"shadow_debug", false, 0, "Shadow debug render (debug information)."},
        {"deferredrendering_debug", false, 0, "Deferred rendering debug (debug information)."},
        {"renderpipeline_debug", false, 0, "Render pipeline debug (debug information)."},
        {"skeleton_debug", false, 0, "Show skeleton (debug information)."},
        {"lights_debug", false, 0, "Render lights (debug information)."},
        {"info_fps", false, 0, "Show frame rate."},
        {"info_render", false, 0, "Show render info."},
        {"info_performance", false, 0, "Show performance timings info."},
        {"info_prop", false, 0, "Show prop info."},
        {"info_resources", false, 0, "Show resources."},
        {"info_objects", false, 0, "Show objects info (LiP)."},
        {"info_mesh", false, 0, "Show mesh info."},
        {"info_multiplayer_traffic", false, 0, "Show multiplayer traffic info."},
        {"info_multiplayer_object", false, 0, "Show multiplayer object info."},
        {"info_sound", false, 0, "Show sound info."},
        {"info_crane", false, 0, "Show the active crane's controls."},
        {"grid", false, 0, "Draw grid."},
        {"camera_mouse_sensitivity", true, 0, "Debug camera mouse sensitivity."},
        {"camera_speed", true, 0, "Debug camera speed."},
        {"camera_speedmod", true, 0, "Debug camera speed modifier."},
        {"render_wireframe", false, 0, "Set wireframe render mode."},
        {"render_debug", false, 0, "Debug render."},
        {"camera_enable", false, TVariable::FlagNeverSaved, "Enable debug camera."},
    };
    for (const auto& row : table)
    {
        const TVariable* variable = FindDebugVariable(row.identifier);
        // A missing variable ends the whole test here, so later rows go unchecked; the streamed
        // identifier tells which row it was.
        ASSERT_NE(variable, nullptr) << row.identifier;
        EXPECT_STREQ(variable->helpText, row.help) << row.identifier;
        // FlagModified is masked out, so a variable that has been set still passes. The other bits
        // must match exactly: camera_enable carries FlagNeverSaved and the other rows carry none.
        EXPECT_EQ(variable->flags & ~TVariable::FlagModified, row.flags) << row.identifier;
        if (row.isFloat)
        {
            EXPECT_EQ(variable->value.type, TVariableValue::TypeFloat) << row.identifier;
            EXPECT_EQ(variable->value.ToFloat(), 1.0f) << row.identifier;
        }
        else
        {
            EXPECT_EQ(variable->value.type, TVariableValue::TypeInt) << row.identifier;
            EXPECT_EQ(variable->value.ToInt(), 0) << row.identifier;
        }
    }
}

TEST(DebugRegistrationTest, InfoResetIsACommand)
{
    const TCommand* found = nullptr;
    // The loop has no break, so with duplicates the last match would be the one checked.
    for (const TCommand* command = TCommand::First(); command; command = command->next)
        if (TName(command->identifier) == TName("info_reset"))
            found = command;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->flags, 0);
    EXPECT_STREQ(found->shortHelp, "reset information");
    EXPECT_STREQ(found->longHelp, "Reset information internal counters.");
}

} // namespace
