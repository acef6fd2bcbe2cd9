// The built program, headless with the shipped start-up script, on a level
// of the test's own whose effects block is known: a game state saved and
// loaded passes the effects manager's part without a check-word error, and
// the saved state holds the block as the transition's current settings. A
// level whose block is 100 bytes is refused with its line.
#include "LevelProgramFixture.h"
#include "qgame/effects/TEffectsManager.h"
#include "tools/content/EffectsContent.h"

#include <algorithm>

namespace {

// Writes a block of 100 bytes where the effects block belongs.
class THundredByteEffects : public TEffectsManager
{
public:
    int GetBlock(int, const void** data, int32_t* size) override
    {
        *data = bytes;
        *size = sizeof(bytes);
        return 0;
    }
    uint8_t bytes[100] = {};
};

class EffectsProgramTest : public LevelProgramTest
{
protected:
    // The level: the engine's content and the shipped presets, with the
    // starting block made known.
    template <class TEffects>
    void WriteEffectsLevel()
    {
        BeginLevel();
        TEffects* effects = Install<TEffects>(g_EffectsManager);
        BuildEngine();
        ASSERT_FALSE(HasFatalFailure());
        TContentError error;
        ASSERT_TRUE(BuildEffects(std::string(QUELLARY_EFFECTS_CONTENT) + "/presets.txt", presets, error))
            << error.Format();
        block = effects->transition.current;
        block.flags = TEffectSettings::FlagHaze | TEffectSettings::FlagOverlay;
        block.haze[3] = TVector(1.25f, 2.5f, 3.75f, 5.0f);
        block.weather[0] = 6.5f;
        ASSERT_EQ(effects->SetBlock(0, &block, sizeof(block)), 0);
        WriteLevel({effects});
    }

    TEffectsContent presets;
    TEffectSettings block;
};

TEST_F(EffectsProgramTest, AStateSavedAndLoadedHoldsTheLevelsBlockAsTheCurrentSettings)
{
    WriteEffectsLevel<TEffectsManager>();
    ASSERT_FALSE(HasFatalFailure());
    EditScript("resource.load \"level.data\"\nstate.save \"a\"\nstate.load \"a\"\nstate.save \"b\"\nquit\n");
    const TProgramRun program = Run();

    ASSERT_EQ(program.exitCode, 0) << program.errors;
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
    const std::vector<uint8_t> saved = Inflated(run.Path() / "save/a.save");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(Inflated(run.Path() / "save/b.save"), saved);
    // The transition's record ends with the current settings.
    TEffectTransition expected;
    expected.current = block;
    const uint8_t* tail = reinterpret_cast<const uint8_t*>(&expected.current);
    EXPECT_NE(std::search(saved.begin(), saved.end(), tail, tail + sizeof(TEffectSettings)), saved.end());
}

TEST_F(EffectsProgramTest, ABlockOfAHundredBytesIsRefusedWithItsLine)
{
    WriteEffectsLevel<THundredByteEffects>();
    ASSERT_FALSE(HasFatalFailure());
    EditScript("resource.load \"level.data\"\nquit\n");
    const TProgramRun program = Run();

    ASSERT_EQ(program.exitCode, 0) << program.errors;
    std::vector<std::string> refusals;
    for (const std::string& line : LogLines())
        if (line.find("TEffectsManager::SetBlock(): error: block of 100 bytes, expected 236") != std::string::npos)
            refusals.push_back(line);
    EXPECT_EQ(refusals.size(), 1u);
}

} // namespace
