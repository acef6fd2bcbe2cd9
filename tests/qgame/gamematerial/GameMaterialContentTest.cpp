/*
 * Checks that the game material content function refuses bad input with an exact message, and that
 * good input gives the same cluster image each time.
 */
#include "GameMaterialFixture.h"

namespace {

// The optional arguments let a case name only what it is about; a line left at 0 shows up as 0 in
// the error.
TGameMaterialSource Material(const char* name, const char* effect = "", const char* sound = "", int line = 0)
{
    TGameMaterialSource source;
    source.name = name;
    source.ricochetAngle = 0.5f;
    source.impactEffect = effect;
    source.impactSound = sound;
    source.line = line;
    return source;
}

// One input together with the error it must raise.
struct TRefusedCase
{
    std::vector<TGameMaterialSource> sources;
    std::vector<TGameMaterialRow> rows;
    TContentError error;
};

TEST_F(GameMaterialTest, ContentRefusesWhatNamesNothing)
{
    const TRefusedCase cases[] = {
        {{Material("wood")}, {{"Tree", "bullet", "", 4}}, {"level.txt", 4, "'Tree:bullet' names no material"}},
        {{Material("wood")},
         {{"Tree", "bullet", "wood", 3}, {"Rock", "bullet", "stone", 5}},
         {"level.txt", 5, "'Rock:bullet' names no material 'stone'"}},
        {{Material("wood", "Effect_smoke", "", 2)},
         {},
         {"level.txt", 2, "material 'wood': no emitter data has the user id 'Effect_smoke'"}},
        // A user id of the other kind is no sound.
        {{Material("wood", "", "Effect_dust", 7)},
         {},
         {"level.txt", 7, "material 'wood': no sound data has the user id 'Effect_dust'"}},
        {{Material("wood"), Material("wood", "", "", 9)}, {}, {"level.txt", 9, "material 'wood' is made twice"}},
        {{Material("wood")},
         {{"Tree", "bullet", "wood"}, {"Tree", "bullet", "wood"}},
         {"level.txt", 0, "'Tree:bullet' is declared twice"}},
    };
    // In the second case the first row is valid, so the error has to carry the second row's line,
    // 5. The sound case uses an id that does exist, but as an effect.
    for (const TRefusedCase& test : cases)
    {
        EXPECT_FALSE(Build(test.sources, test.rows)) << test.error.text;
        EXPECT_EQ(error.Format(), test.error.Format());
    }
}

TEST_F(GameMaterialTest, ContentGivesTheSameImageEveryRun)
{
    const std::vector<TGameMaterialSource> sources = {Material("wood", "Effect_dust", "Sound_thud"),
                                                      Material("metal", "Effect_spark", "Sound_ping")};
    const std::vector<TGameMaterialRow> rows = {
        {"Tree", "bullet", "wood"}, {"Truck", "bullet", "metal"}, {"Tree", "shot", "wood"}};
    // SaveLevel empties the managers, so both runs start alike. An address or an unset padding
    // byte written into the image would make the two differ.
    const std::vector<uint8_t> first = SaveLevel(sources, rows);
    const std::vector<uint8_t> second = SaveLevel(sources, rows);
    // Two empty images would also compare equal, so emptiness is ruled out first.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

} // namespace
