/*
 * Checks how the game material manager turns a surface and group pair into a material. The table
 * is a memory block of sorted entries, each holding an index into the material array, so a lookup
 * needs both the array and the block in place. Some tests save a level, load the image and look
 * pairs up; others set hand-made arrays and blocks directly. A pair that is not in the table falls
 * back to the first entry, so the log is what tells a hit from a miss.
 */
#include "GameMaterialFixture.h"

#include "DescriptionExpectations.h"

#include <algorithm>
#include <cstring>

namespace {

// Compared with the logged text letter for letter, so its spelling has to match what the manager
// writes.
const char* const Undeclared = "TGameMaterialManager::GetMaterial(): '%s' undeclared idenfifier";

// Puts the pair in place of the first "%s", as in "Rock:bullet". The format must contain one,
// because replace throws when find comes back with nothing.
std::string Line(const char* format, const std::string& pair)
{
    std::string line = format;
    line.replace(line.find("%s"), 2, pair);
    return line;
}

// Three materials over the level's effects and sounds, and the rows that
// name them.
std::vector<TGameMaterialSource> Materials()
{
    // The three differ in how many links they set: metal sets all four, wood an effect and a sound
    // for impact only, and earth a single effect. Links without a name must load as null.
    TGameMaterialSource wood;
    wood.name = "wood";
    wood.ricochetAngle = 0.25f;
    wood.ricochetChance = 0.5f;
    wood.impactEffect = "Effect_dust";
    wood.impactEffectChance = 1.0f;
    wood.impactSound = "Sound_thud";
    TGameMaterialSource metal;
    metal.name = "metal";
    metal.ricochetAngle = 0.75f;
    metal.ricochetChance = 0.9f;
    metal.ricochetScatter = 0.1f;
    metal.ricochetKeep = 0.6f;
    metal.ricochetEffect = "Effect_spark";
    metal.ricochetEffectChance = 0.8f;
    metal.ricochetSound = "Sound_ping";
    metal.impactEffect = "Effect_spark";
    metal.impactSound = "Sound_ping";
    TGameMaterialSource earth;
    earth.name = "earth";
    earth.impactEffect = "Effect_dust";
    return {wood, metal, earth};
}

// Eight pairs share three materials, so several entries carry the same index. The rows are not in
// table order, which goes by the values of the names.
const std::vector<TGameMaterialRow> Rows = {
    {"Default", "bullet", "earth"}, {"Tree", "bullet", "wood"},    {"Truck", "bullet", "metal"},
    {"Default", "shot", "earth"},   {"Tree", "shot", "wood"},      {"Truck", "shot", "metal"},
    {"Crane", "bullet", "metal"},   {"Trunk", "shot", "wood"},
};

TEST(TGameMaterialTest, DescriptionRelocatesTheEffectsAndSounds)
{
    // The last number of each field is the type its pointer leads to: 85 for the effects and 71
    // for the sounds.
    ExpectDescription({TGameMaterial::Description(),
                       "TGameMaterial",
                       101,
                       sizeof(TGameMaterial),
                       {
                           {"TGameMaterial::pRicocheEffect", offsetof(TGameMaterial, pRicocheEffect), 85},
                           {"TGameMaterial::pRicocheSoundData", offsetof(TGameMaterial, pRicocheSoundData), 71},
                           {"TGameMaterial::pImpactEffect", offsetof(TGameMaterial, pImpactEffect), 85},
                           {"TGameMaterial::pImpactSoundData", offsetof(TGameMaterial, pImpactSoundData), 71},
                       }});
    EXPECT_EQ(TGameMaterial::Description().GetPrototype(), nullptr);
}

// The level's image brings the materials, relocated to the emitter data and
// sound data of the same image, and the table that finds them.
TEST_F(GameMaterialTest, ALoadedTableFindsEveryStoredPair)
{
    std::vector<uint8_t> image = SaveLevel(Materials(), Rows);
    // The table has to be empty before the load; otherwise entries left from building could answer
    // the lookups below.
    ASSERT_EQ(materials->GetEntryCount(), 0);
    ASSERT_EQ(g_Cluster->Load(image.data(), image.size(), 0), 0) << LogText();
    ASSERT_EQ(materials->GetMaterialCount(), 3);
    ASSERT_EQ(materials->GetEntryCount(), static_cast<int>(Rows.size()));
    ASSERT_EQ(particles->GetEmitterDataCount(), 2);
    ASSERT_EQ(sound->GetSoundDataCount(), 2);

    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    ASSERT_EQ(materials->GetArray(TGameMaterial::TypeId, &base, &count, &description), 0);
    ASSERT_EQ(count, 3);
    const auto* loaded = static_cast<TGameMaterial*>(base);
    const char* const names[] = {"wood", "metal", "earth"};
    for (const TGameMaterialRow& row : Rows)
    {
        // The array keeps the order of the sources, so a material's place in names is its index:
        // "metal" is 1 and must be found at &loaded[1].
        const int index = static_cast<int>(std::find(std::begin(names), std::end(names), row.material) - names);
        EXPECT_EQ(materials->GetMaterial(TName(row.surface.c_str()), TName(row.group.c_str())), &loaded[index])
            << row.surface << ":" << row.group;
    }

    const TGameMaterial& metal = loaded[1];
    EXPECT_EQ(metal.ricochetAngle, 0.75f);
    EXPECT_EQ(metal.ricochetKeep, 0.6f);
    EXPECT_EQ(metal.ricochetEffectChance, 0.8f);
    // Effect_spark and Sound_ping were offered first and so are record 0 of their arrays;
    // Effect_dust and Sound_thud are record 1.
    EXPECT_EQ(metal.pRicocheEffect, particles->GetEmitterData(0));
    EXPECT_EQ(metal.pRicocheSoundData, sound->Data(0));
    EXPECT_EQ(metal.pImpactEffect, particles->GetEmitterData(0));
    EXPECT_EQ(metal.pImpactSoundData, sound->Data(0));
    const TGameMaterial& earth = loaded[2];
    EXPECT_EQ(earth.pImpactEffect, particles->GetEmitterData(1));
    EXPECT_EQ(earth.pRicocheEffect, nullptr);
    EXPECT_EQ(earth.pImpactSoundData, nullptr);
    EXPECT_EQ(loaded[0].pImpactSoundData, sound->Data(1));
    // A miss that fell back to the first entry could still return the right material by chance; a
    // log without misses rules that out.
    EXPECT_TRUE(LogLinesHolding("undeclared").empty());
}

// A missing pair is logged at level 0 and answered with the first entry's
// material; a name without a text prints as the empty text.
TEST_F(GameMaterialTest, AMissingPairGivesTheFirstEntrysMaterial)
{
    std::vector<uint8_t> image = SaveLevel(Materials(), Rows);
    ASSERT_EQ(g_Cluster->Load(image.data(), image.size(), 0), 0) << LogText();
    // The first entry is the lowest in sort order and not the first of Rows, so the expected
    // material is taken from the table itself.
    const TGameMaterialEntry& first = materials->GetEntry(0);
    const TGameMaterial* expected = materials->GetMaterial(first.surface, first.group);
    ASSERT_NE(expected, nullptr);

    EXPECT_EQ(materials->GetMaterial(TName("Rock"), TName("bullet")), expected);
    EXPECT_EQ(LogLinesAt(0, Line(Undeclared, "Rock:bullet")).size(), 1u) << LogText();
    // This name is made from a bare number with no text behind it, so the message starts at the
    // colon.
    EXPECT_EQ(materials->GetMaterial(TName(0x1234u), TName("shot")), expected);
    EXPECT_EQ(LogLinesAt(0, Line(Undeclared, ":shot")).size(), 1u) << LogText();
}

// With a single entry, hit and fallback give the same material, so only the log line shows that a
// pair was missed.
TEST_F(GameMaterialTest, AOneEntryTableFindsItsPairAndLogsEveryOther)
{
    std::vector<uint8_t> image = SaveLevel(Materials(), {{"Tree", "bullet", "metal"}});
    ASSERT_EQ(g_Cluster->Load(image.data(), image.size(), 0), 0) << LogText();
    TGameMaterial* metal = materials->GetMaterial(TName("Tree"), TName("bullet"));
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->ricochetAngle, 0.75f);
    EXPECT_TRUE(LogLinesHolding("undeclared").empty());

    // The swapped pair has to miss too: surface and group are not interchangeable.
    const char* const others[][2] = {{"Tree", "shot"}, {"Truck", "bullet"}, {"bullet", "Tree"}, {"", ""}};
    for (const auto& pair : others)
    {
        EXPECT_EQ(materials->GetMaterial(TName(pair[0]), TName(pair[1])), metal);
        const std::string text = Line(Undeclared, std::string(pair[0]) + ":" + pair[1]);
        EXPECT_EQ(LogLinesAt(0, text).size(), 1u) << text;
    }
}

// Groups compare as signed words, surfaces as unsigned ones; the search
// follows the same order.
TEST_F(GameMaterialTest, TopBitsSortSurfacesLastAndGroupsFirst)
{
    std::vector<TGameMaterialEntry> entries = {
        {TName(0x80000001u), TName(5u), 0, 0},
        {TName(0x00000002u), TName(5u), 1, 0},
        {TName(0x00000001u), TName(0x7FFFFFFFu), 2, 0},
        {TName(0x00000001u), TName(0x80000000u), 3, 0},
        {TName(0xFFFFFFFFu), TName(5u), 4, 0},
    };
    // The group is compared first. As a signed word 0x80000000 is the lowest, so entry 3 leads and
    // 0x7FFFFFFF puts entry 2 last. Among the three with group 5, the unsigned surfaces run 2,
    // 0x80000001, 0xFFFFFFFF, which are entries 1, 0 and 4.
    std::sort(entries.begin(), entries.end(), TGameMaterialManager::Precedes);
    std::vector<int32_t> order;
    for (const TGameMaterialEntry& entry : entries)
        order.push_back(entry.material);
    EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 0, 4, 2}));

    std::vector<TGameMaterial> records(5);
    materials->SetArray(TGameMaterial::TypeId, records.data(), 5);
    ASSERT_EQ(materials->SetBlock(0, entries.data(), 5 * sizeof(TGameMaterialEntry)), 0);
    // Looking up every entry covers both ends of the table as well as the middle. A search that
    // compared with the other signedness would turn the wrong way at a top bit and log a miss.
    for (const TGameMaterialEntry& entry : entries)
        EXPECT_EQ(materials->GetMaterial(entry.surface, entry.group), &records[entry.material]) << entry.material;
    EXPECT_TRUE(LogLinesHolding("undeclared").empty());
}

// The block is the table: whole 16-byte entries, given back as set and
// replaced by the next one.
TEST_F(GameMaterialTest, TheTableIsTheOneMemoryBlock)
{
    EXPECT_EQ(materials->GetBlockCount(), 1);
    uint8_t bytes[40];
    // Each byte gets its own value, so a shifted or missing byte shows in the comparison.
    for (int i = 0; i < 40; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    // 40 / 16 gives two whole entries; the last 8 bytes are dropped, and the size is reported as
    // 32.
    ASSERT_EQ(materials->SetBlock(0, bytes, 40), 0);
    EXPECT_EQ(materials->GetEntryCount(), 2);
    EXPECT_EQ(materials->GetDataSize(), 32);
    const void* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(materials->GetBlock(0, &data, &size), 0);
    ASSERT_EQ(size, 32);
    EXPECT_EQ(memcmp(data, bytes, 32), 0);

    const TGameMaterialEntry one = {TName("Tree"), TName("bullet"), 0, 0};
    ASSERT_EQ(materials->SetBlock(0, &one, sizeof(one)), 0);
    // The second block replaces the first instead of adding to it: one entry, not three.
    EXPECT_EQ(materials->GetEntryCount(), 1);
    EXPECT_EQ(materials->GetDataSize(), 16);
    ASSERT_EQ(materials->GetBlock(0, &data, &size), 0);
    ASSERT_EQ(size, 16);
    EXPECT_EQ(memcmp(data, &one, sizeof(one)), 0);
}

TEST_F(GameMaterialTest, OtherArrayTypesAreNotTheManagers)
{
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    EXPECT_EQ(materials->GetArray(100, &base, &count, &description), 1);
    TGameMaterial record = {};
    // A refused array must leave the manager as it was, so the material count stays at 0.
    EXPECT_EQ(materials->SetArray(100, &record, 1), 1);
    EXPECT_EQ(materials->GetMaterialCount(), 0);
}

// An empty table has no first entry; callers treat null as a surface
// without effects.
TEST_F(GameMaterialTest, AnEmptyTableAnswersNull)
{
    // A material is present on purpose: null must come from the table having no entries, not from
    // an empty array.
    std::vector<TGameMaterial> records(1);
    materials->SetArray(TGameMaterial::TypeId, records.data(), 1);
    EXPECT_EQ(materials->GetMaterial(TName("Tree"), TName("bullet")), nullptr);
    // The miss is logged even though there is nothing to fall back on.
    EXPECT_EQ(LogLinesAt(0, Line(Undeclared, "Tree:bullet")).size(), 1u) << LogText();
}

// A material index outside the array, found or fallen back on, answers null
// with an error line instead of a pointer past the array.
TEST_F(GameMaterialTest, AMaterialIndexOutsideTheArrayAnswersNull)
{
    // Two materials allow the indices 0 and 1, so 5 lies past the end and -1 before the start.
    std::vector<TGameMaterial> records(2);
    materials->SetArray(TGameMaterial::TypeId, records.data(), 2);
    std::vector<TGameMaterialEntry> entries = {
        {TName("Tree"), TName("bullet"), 5, 0},
        {TName("Truck"), TName("bullet"), -1, 0},
    };
    // The lookup relies on this order, so a hand-made table has to be sorted with the manager's
    // own comparison before it is set.
    std::sort(entries.begin(), entries.end(), TGameMaterialManager::Precedes);
    ASSERT_EQ(materials->SetBlock(0, entries.data(), 2 * sizeof(TGameMaterialEntry)), 0);

    EXPECT_EQ(materials->GetMaterial(TName("Tree"), TName("bullet")), nullptr);
    // The pair itself is found, so the only complaint is the error at level 90 about its index.
    EXPECT_EQ(LogLinesAt(90, "TGameMaterialManager::GetMaterial(): error: 'Tree:bullet' material index 5 out of "
                             "range (2 materials)")
                  .size(),
              1u)
        << LogText();
    EXPECT_EQ(materials->GetMaterial(TName("Truck"), TName("bullet")), nullptr);
    EXPECT_EQ(LogLinesAt(90, "'Truck:bullet' material index -1 out of range (2 materials)").size(), 1u);

    // The fallback to the first entry is checked the same way.
    const int32_t firstIndex = materials->GetEntry(0).material;
    // Which of the two entries sorts first depends on the values of their names, so the expected
    // index, 5 or -1, is read from the table. This lookup logs twice: the miss at level 0, then
    // the bad index at level 90 under the pair that was asked for, not the first entry's own.
    EXPECT_EQ(materials->GetMaterial(TName("Rock"), TName("bullet")), nullptr);
    EXPECT_EQ(LogLinesAt(0, Line(Undeclared, "Rock:bullet")).size(), 1u);
    EXPECT_EQ(LogLinesAt(90, "'Rock:bullet' material index " + std::to_string(firstIndex) + " out of range").size(),
              1u)
        << LogText();
}

} // namespace
