// The detail preset: the console lines of each level, what they set, the
// fallback without the deferred renderer and the levels that set nothing.
#include "UIFixture.h"

#include "engine/render/renderers/TRenderer.h"
#include "game/frontend/Tdevice_detaillevelVariable.h"

#include <string>
#include <vector>


// A deferred renderer whose support the test decides; it has nothing to
// create or release.
class TPresetTestRenderer final : public TRenderer
{
public:
    void CreateResources() override {}
    void ReleaseResources() override {}
};

namespace {

// Turns the lines FormatPreset fills in for a level into strings, so a test can compare text,
// order and count at once. Nothing is executed here, so no engine variable changes.
std::vector<std::string> PresetLines(int level)
{
    Tdevice_detaillevelVariable::TPresetLines lines;
    Tdevice_detaillevelVariable::FormatPreset(level, lines);
    return std::vector<std::string>(std::begin(lines), std::end(lines));
}

// One row of the table: a level and the lines expected for it, in the order they must run.
struct TPresetCase
{
    int level;
    std::vector<std::string> lines;
};

// Two settings grow evenly with the level: the imposter distance is 30 + 15 * level and qfx.lod is
// 0.2 + 0.2 * level, so level 7 gives 135 and 1.6. The others are steps or stop at a limit: the
// mipmap skip falls 2, 1, 0 and stays at 0, and level 7 has the same shadow map size and
// vegetation range as level 4. Ambient occlusion is on only in the row for 7. Levels 5 and 6 have
// no row.
const TPresetCase PresetCases[] = {
    {0,
     {"set deferredrendering.disable 1", "set effect.haze 0", "set effect.overlay 0", "set effect.dof 0",
      "set ambient.occlusion 0", "set effect.lensflares 1", "set effect.dynamicweather 0", "set effect.edgeaa 0",
      "set imposter.distance 30 30", "set qfx.lod 0.2", "set device.texture.mipmap.skip 2", "set shadow.map.size 0",
      "set shadow.enable 0", "set vegetation.range 0"}},
    {1,
     {"set deferredrendering.disable 1", "set effect.haze 0", "set effect.overlay 0", "set effect.dof 0",
      "set ambient.occlusion 0", "set effect.lensflares 1", "set effect.dynamicweather 0", "set effect.edgeaa 0",
      "set imposter.distance 45 45", "set qfx.lod 0.4", "set device.texture.mipmap.skip 1", "set shadow.map.size 0",
      "set shadow.enable 0", "set vegetation.range 0"}},
    {2,
     {"set deferredrendering.disable 0", "set effect.haze 1", "set effect.overlay 0", "set effect.dof 0",
      "set ambient.occlusion 0", "set effect.lensflares 1", "set effect.dynamicweather 1", "set effect.edgeaa 1",
      "set imposter.distance 60 60", "set qfx.lod 0.6", "set device.texture.mipmap.skip 0",
      "set shadow.map.size 512", "set shadow.enable 0", "set vegetation.range 40"}},
    {3,
     {"set deferredrendering.disable 0", "set effect.haze 1", "set effect.overlay 1", "set effect.dof 0",
      "set ambient.occlusion 0", "set effect.lensflares 1", "set effect.dynamicweather 1", "set effect.edgeaa 1",
      "set imposter.distance 75 75", "set qfx.lod 0.8", "set device.texture.mipmap.skip 0",
      "set shadow.map.size 1024", "set shadow.enable 1", "set vegetation.range 60"}},
    {4,
     {"set deferredrendering.disable 0", "set effect.haze 1", "set effect.overlay 1", "set effect.dof 1",
      "set ambient.occlusion 0", "set effect.lensflares 1", "set effect.dynamicweather 1", "set effect.edgeaa 1",
      "set imposter.distance 90 90", "set qfx.lod 1.0", "set device.texture.mipmap.skip 0",
      "set shadow.map.size 2048", "set shadow.enable 1", "set vegetation.range 80"}},
    // Above the slider's range, from the console.
    {7,
     {"set deferredrendering.disable 0", "set effect.haze 1", "set effect.overlay 1", "set effect.dof 1",
      "set ambient.occlusion 1", "set effect.lensflares 1", "set effect.dynamicweather 1", "set effect.edgeaa 1",
      "set imposter.distance 135 135", "set qfx.lod 1.6", "set device.texture.mipmap.skip 0",
      "set shadow.map.size 2048", "set shadow.enable 1", "set vegetation.range 80"}},
};

} // namespace

// Puts a renderer the test controls in the global pointer while each test runs, on top of the UI
// fixture. Tests start with the renderer supported and enabled, so a level above one is kept
// unless the test clears the support.
class DetailPresetTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        previousRenderer = g_DeferredRenderer;
        g_DeferredRenderer = &renderer;
        renderer.supported = 1;
        renderer.enabled = 1;
    }
    void TearDown() override
    {
        // The global must stop pointing at the member before the fixture is destroyed.
        g_DeferredRenderer = previousRenderer;
        UITest::TearDown();
    }
    // Looks a variable up by its underscore name: "effect_haze" finds the one that the console
    // line "set effect.haze" writes. Gives null when the name is not registered.
    static TVariable* Variable(const char* identifier)
    {
        const int index = g_CommandManager->FindVariable(TCommand::DottedName(identifier, 1));
        return index >= 0 ? g_CommandManager->GetVariable(index) : nullptr;
    }
    // The identifier must be a registered variable, because the lookup's result is used without a
    // null check.
    static const TVariableValue& Value(const char* identifier) { return Variable(identifier)->GetValue(); }

    TPresetTestRenderer renderer;

private:
    TRenderer* previousRenderer = nullptr;
};

TEST_F(DetailPresetTest, EachLevelRunsItsFourteenLinesInOrder)
{
    for (const TPresetCase& entry : PresetCases)
        EXPECT_EQ(PresetLines(entry.level), entry.lines) << "level " << entry.level;
}

// Level 7 from the console: the preset's lines reach the engine's variables.
TEST_F(DetailPresetTest, SettingTheLevelFromTheConsoleSetsTheEnginesVariables)
{
    g_CommandManager->ExecuteString("set device.detaillevel 7");
    EXPECT_EQ(LogLinesHolding("Tdevice_detaillevelVariable::OnValueChanged(): set level of detail to 7").size(), 1u);
    EXPECT_EQ(Value("effect_haze").ToInt(), 1);
    EXPECT_EQ(Value("effect_dof").ToInt(), 1);
    EXPECT_EQ(Value("deferredrendering_disable").ToInt(), 0);
    EXPECT_FLOAT_EQ(Value("qfx_lod").ToFloat(), 1.6f);
    EXPECT_FLOAT_EQ(Value("imposter_distance").x, 135.0f);
    EXPECT_FLOAT_EQ(Value("imposter_distance").y, 135.0f);
    EXPECT_EQ(Value("shadow_enable").ToInt(), 1);
    EXPECT_EQ(Value("device_texture_mipmap_skip").ToInt(), 0);

    // Going down from 7 to 0 changes each of the four values checked below, so none of them can
    // pass as a leftover of the first preset.
    g_CommandManager->ExecuteString("set device.detaillevel 0");
    EXPECT_EQ(Value("effect_haze").ToInt(), 0);
    EXPECT_EQ(Value("shadow_enable").ToInt(), 0);
    EXPECT_EQ(Value("device_texture_mipmap_skip").ToInt(), 2);
    EXPECT_EQ(Value("deferredrendering_disable").ToInt(), 1);
}

TEST_F(DetailPresetTest, WithoutTheDeferredRendererALevelAboveOneBecomesOne)
{
    // Only the support is cleared and enabled stays 1, so the fallback follows from the support
    // alone. It must be cleared before the level is set.
    renderer.supported = 0;
    g_CommandManager->ExecuteString("set device.detaillevel 3");
    const TVariableValue& level = Value("device_detaillevel");
    EXPECT_EQ(level.type, TVariableValue::TypeInt);
    EXPECT_EQ(level.ToInt(), 1);
    // The first count covers a message for any level and the second only those for 1. Both being
    // one means that 3 was never reported and that the fallback was reported once.
    EXPECT_EQ(LogLinesHolding("set level of detail to ").size(), 1u);
    EXPECT_EQ(LogLinesHolding("set level of detail to 1").size(), 1u);
    // These are level 1's values; level 3 would have left 0 and 1 here.
    EXPECT_EQ(Value("deferredrendering_disable").ToInt(), 1);
    EXPECT_EQ(Value("effect_haze").ToInt(), 0);
}

TEST_F(DetailPresetTest, ALevelBelowZeroSetsNothing)
{
    // The presets in the table write only 0 or 1 to this variable, so a 5 that survives shows that
    // no preset line ran.
    g_CommandManager->ExecuteString("set effect.haze 5");
    g_CommandManager->ExecuteString("set device.detaillevel -1");
    // The variable itself keeps the negative number; it is not raised to 0.
    EXPECT_EQ(Value("device_detaillevel").ToInt(), -1);
    EXPECT_EQ(Value("effect_haze").ToInt(), 5);
    EXPECT_TRUE(LogLinesHolding("set level of detail").empty());
}
