// The weather manager's registration, settings block and update: the
// transition, the layer count, the wind and drift of the layers and the
// roofed area nearest the camera.
#include "WeatherFixture.h"

#include "core/cluster/TCluster.h"
#include "qgame/weather/WeatherNoise.h"

#include <cmath>

namespace {

using DynamicWeatherUpdateTest = WeatherTest;

TEST_F(DynamicWeatherUpdateTest, TheSwitchAndThePluginAreRegistered)
{
    TVariable& enable = TDynamicWeatherManager::GetEnableVariable();
    EXPECT_STREQ(enable.identifier, "effect_dynamicweather");
    EXPECT_STREQ(enable.helpText, "Dynamic weather effect.");
    // A change of the value may have marked the variable as modified, so that flag is left out;
    // the others must be clear.
    EXPECT_EQ(enable.flags & ~TVariable::FlagModified, 0);
    EXPECT_NE(FindWeatherPlugin(), nullptr);
}

TEST_F(DynamicWeatherUpdateTest, ANewManagerHoldsTheBlankRecordsAndTheDefaults)
{
    const TWeatherBlock& block = weather->block;
    EXPECT_EQ(block.duration, 0.0f);
    EXPECT_EQ(block.time, 0.0f);
    // In the order of the fields in memory, from the fall speed on; the second is the intensity, 0
    // in the blank record and 15 in the defaults.
    const float blank[8] = {8.0f, 0.0f, 0.05f, 0.5f, 0.0f, 0.0f, 30.0f, 80.0f};
    const float defaults[8] = {1.5f, 15.0f, 0.04f, 0.04f, 0.3f, 5.0f, 30.0f, 80.0f};
    for (int i = 0; i < 8; ++i)
    {
        // Walks the eight floats as if they were an array, so moving a field or putting one
        // between them breaks this check and the tables above.
        EXPECT_FLOAT_EQ((&block.from.fallSpeed)[i], blank[i]) << i;
        EXPECT_FLOAT_EQ((&block.to.fallSpeed)[i], blank[i]) << i;
        EXPECT_FLOAT_EQ((&block.current.fallSpeed)[i], defaults[i]) << i;
    }
    EXPECT_EQ(block.current.textureName, 0u);
    EXPECT_EQ(weather->enabled, 1);
    EXPECT_EQ(weather->boxSize, 60.0f);
    EXPECT_EQ(weather->clocks[0], 0.0f);
    // The three clocks start 10000 apart, so the wind's axes read the noise at different places.
    EXPECT_EQ(weather->clocks[1], 10000.0f);
    EXPECT_EQ(weather->clocks[2], 20000.0f);
    EXPECT_EQ(weather->previousViewProjection.m[15], -1.0f);
    for (const TDynamicWeatherManager::TLayer& layer : weather->layers)
    {
        // Fall factors and offsets differ from layer to layer, so the test holds them to their
        // ranges; the upper ends are left out.
        EXPECT_GE(layer.fallFactor, 0.75f);
        EXPECT_LT(layer.fallFactor, 1.25f);
        for (float offset : {layer.baseOffset.x, layer.baseOffset.y, layer.baseOffset.z})
        {
            EXPECT_GE(offset, 0.0f);
            EXPECT_LT(offset, 60.0f);
        }
        EXPECT_EQ(layer.drift.w, 1.0f);
    }
}

TEST_F(DynamicWeatherUpdateTest, TheBlockTravelsWholeAndABlockOfAnotherSizeIsRefused)
{
    TWeatherBlock loaded;
    loaded.current.intensity = 4.0f;
    loaded.current.textureName = 77;
    loaded.current.reserved = 0xDEADBEEF;
    // The block is 128 bytes: the duration and the time, 8 together, and three records of eight
    // floats and two words, 40 each. SetBlock returns 0 when it takes them.
    EXPECT_EQ(weather->SetBlock(0, &loaded, 128), 0);
    EXPECT_EQ(weather->block.current.intensity, 4.0f);
    EXPECT_EQ(weather->block.current.textureName, 77u);
    // The word is no pointer of this program.
    EXPECT_EQ(weather->block.current.reserved, 0u);
    const void* data = nullptr;
    int32_t size = 0;
    EXPECT_EQ(weather->GetBlock(0, &data, &size), 0);
    // The caller gets the address of the manager's own block, not a copy.
    EXPECT_EQ(data, &weather->block);
    EXPECT_EQ(size, 128);
    EXPECT_EQ(weather->GetBlockCount(), 1);
    EXPECT_EQ(weather->GetDataSize(), 128);

    // A larger block is refused as a whole: the result is 1, the intensity loaded before stays,
    // and the log names both sizes.
    std::vector<uint8_t> longer(200, 0xFF);
    EXPECT_EQ(weather->SetBlock(0, longer.data(), 200), 1);
    EXPECT_EQ(weather->block.current.intensity, 4.0f);
    EXPECT_EQ(LogLines("TDynamicWeatherManager::SetBlock(): error: block size 200 (128 expected)").size(), 1u);
}

TEST_F(DynamicWeatherUpdateTest, OnlyTheRoofedAreasArrayIsTheManagers)
{
    TWeatherOcclusionBox boxes[2];
    EXPECT_EQ(weather->SetArray(TWeatherOcclusionBox::TypeId, boxes, 2), 0);
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    EXPECT_EQ(weather->GetArray(TWeatherOcclusionBox::TypeId, &base, &count, &description), 0);
    // The manager keeps the caller's array and doesn't copy it, so the boxes have to live until
    // the array is replaced or cleared.
    EXPECT_EQ(base, boxes);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(description, &TWeatherOcclusionBox::GetDescription());
    // Any type other than the roofed area's is refused with 1, for setting and for getting.
    EXPECT_EQ(weather->SetArray(117, boxes, 2), 1);
    EXPECT_EQ(weather->GetArray(117, &base, &count, &description), 1);
    EXPECT_EQ(weather->SetArray(TWeatherOcclusionBox::TypeId, nullptr, 0), 0);
    EXPECT_EQ(weather->GetBoxCount(), 0);
    // A new box is a unit box.
    EXPECT_EQ(boxes[0].sizeX, 1.0f);
    EXPECT_EQ(boxes[0].sizeZ, 1.0f);
    EXPECT_EQ(boxes[0].typeName, TName("TWeatherOcclusionBox"));
}

TEST_F(DynamicWeatherUpdateTest, ATransitionBlendsEightWordsAndEndsOnTheWholeTarget)
{
    TWeatherBlock& block = weather->block;
    block.from = TWeatherSettings::Blank();
    // Different names in the two records show which one the current settings hold during and after
    // the transition.
    block.from.textureName = 5;
    block.to = TWeatherSettings::Defaults();
    block.to.textureName = 9;
    block.current = block.from;
    block.duration = 2.0f;
    block.time = 0.0f;

    // Halfway through the two seconds: the fall speed is 4.75 and the intensity 7.5, which rounds
    // up to eight layers.
    weather->UpdateManager(1.0f);
    EXPECT_FLOAT_EQ(block.current.fallSpeed, (8.0f + 1.5f) / 2.0f);
    EXPECT_FLOAT_EQ(block.current.intensity, 7.5f);
    EXPECT_FLOAT_EQ(block.current.streakLength, (0.5f + 0.04f) / 2.0f);
    EXPECT_FLOAT_EQ(block.current.fadeRange, 80.0f);
    // The texture name is not blended; it stays the starting one until the transition ends.
    EXPECT_EQ(block.current.textureName, 5u);
    EXPECT_EQ(block.time, 1.0f);
    EXPECT_EQ(weather->layerCount, 8);

    weather->UpdateManager(1.0f);
    // A duration of zero means that no transition runs, so later updates leave the current
    // settings alone.
    EXPECT_EQ(block.duration, 0.0f);
    EXPECT_EQ(block.time, 0.0f);
    // Compares the bytes of the whole record, so the texture name has to arrive too and the floats
    // must be the target's exactly, with no rounding left from the blend.
    EXPECT_EQ(memcmp(&block.current, &block.to, sizeof(TWeatherSettings)), 0);
    EXPECT_EQ(weather->layerCount, 15);
}

TEST_F(DynamicWeatherUpdateTest, TheLayerCountFollowsTheIntensityUpToTwenty)
{
    const struct
    {
        float intensity;
        // The intensity rounded up, from 0 to 20. A tiny rest adds no layer: 0.0005 gives none,
        // while 0.01 already gives one.
        int layers;
    } cases[] = {{0.0f, 0}, {2.5f, 3}, {3.0f, 3}, {0.0005f, 0}, {0.01f, 1}, {19.5f, 20}, {25.0f, 20}, {-3.0f, 0}};
    for (const auto& c : cases)
    {
        Rain(c.intensity);
        weather->UpdateManager(0.01f);
        EXPECT_EQ(weather->layerCount, c.layers) << c.intensity;
    }
}

TEST_F(DynamicWeatherUpdateTest, NothingMovesWhileDisabledSwitchedOffOrWithoutTime)
{
    Rain(5.0f);
    // Run after each kind of stopped update. Nothing is reset in between, so a movement let
    // through by an earlier one would show as well.
    const auto unchanged = [&](const char* why) {
        EXPECT_EQ(weather->clocks[0], 0.0f) << why;
        EXPECT_EQ(weather->lastDt, 0.0f) << why;
        EXPECT_EQ(weather->layers[0].drift.y, 0.0f) << why;
    };
    weather->UpdateManager(0.0f);
    unchanged("no time");
    weather->enabled = 0;
    weather->UpdateManager(0.1f);
    unchanged("disabled");
    // Enabled again, so that the variable alone holds back the last update.
    weather->enabled = 1;
    TDynamicWeatherManager::GetEnableVariable().SetInt(0);
    weather->UpdateManager(0.1f);
    unchanged("switched off");
}

TEST_F(DynamicWeatherUpdateTest, TheClocksTickAndEveryFourthLayerOnlyFalls)
{
    // Twenty layers are the most there can be, so the loop below finds them all moved by the
    // update.
    Rain(20.0f);
    weather->block.current.wind = 8.0f;
    weather->block.current.fallSpeed = 2.0f;
    weather->UpdateManager(0.0101f);
    // int(0.0101 x 5000) = 50 ticks.
    EXPECT_EQ(weather->clocks[0], 50.0f);
    EXPECT_EQ(weather->clocks[1], 10050.0f);
    EXPECT_EQ(weather->clocks[2], 20050.0f);
    // The noise is read at the clocks after the tick, one clock per axis, and the vertical gust is
    // halved.
    const TVector gust(WeatherNoise::Noise(50), WeatherNoise::Noise(10050) * 0.5f, WeatherNoise::Noise(20050));
    for (int i = 0; i < TDynamicWeatherManager::MaxLayers; ++i)
    {
        const TDynamicWeatherManager::TLayer& layer = weather->layers[i];
        // Wind 8 gives the first four layers strengths of 2, 4, 6 and 0, and then the pattern
        // repeats.
        const float strength = 8.0f / 4.0f * static_cast<float>((i + 1) % 4);
        EXPECT_FLOAT_EQ(layer.windVelocity.x, gust.x * strength) << i;
        EXPECT_FLOAT_EQ(layer.windVelocity.y, gust.y * strength) << i;
        EXPECT_FLOAT_EQ(layer.windVelocity.z, gust.z * strength) << i;
        EXPECT_EQ(layer.windVelocity.w, 1.0f);
        if ((i + 1) % 4 == 0)
        {
            EXPECT_EQ(layer.drift.x, 0.0f) << i;
            EXPECT_EQ(layer.drift.z, 0.0f) << i;
            // With no wind of its own, such a layer moves by time, fall speed and its factor
            // alone: 0.0202 units for a factor of 1.
            EXPECT_FLOAT_EQ(layer.drift.y, 0.0101f * 2.0f * layer.fallFactor) << i;
        }
    }
    // The wind of layer 1 is not still at these clocks.
    EXPECT_NE(weather->layers[0].windVelocity.x, 0.0f);
}

TEST_F(DynamicWeatherUpdateTest, ADriftPastTheBoxStartsAtItsOtherSide)
{
    Rain(4.0f);
    weather->block.current.wind = 0.0f;
    TDynamicWeatherManager::TLayer& layer = weather->layers[0];
    // The factor differs from layer to layer; at 1 the expected drift can be worked out by hand.
    layer.fallFactor = 1.0f;
    // One second at 0.2 units per second.
    weather->block.current.fallSpeed = 0.2f;
    layer.drift = TVector(10.0f, 59.9f, 20.0f, 1.0f);
    weather->UpdateManager(1.0f);
    // 59.9 + 0.2 passes 60 and goes to exactly 0; the 0.1 beyond the edge is dropped. The x stays
    // at 10, as the axes wrap separately.
    EXPECT_EQ(layer.drift.y, 0.0f);
    EXPECT_EQ(layer.drift.x, 10.0f);

    weather->block.current.fallSpeed = -0.2f;
    layer.drift.y = 0.1f;
    // Rising by 0.1 lands on 0, which is still inside the box. The next update goes below 0 and
    // starts at 60.
    weather->UpdateManager(0.5f);
    EXPECT_FLOAT_EQ(layer.drift.y, 0.0f);
    weather->UpdateManager(0.5f);
    EXPECT_EQ(layer.drift.y, 60.0f);
}

// A box node at the point with the box's sizes.
TWeatherOcclusionBox MakeBox(TNode& node, const TVector& at, float size)
{
    TMatrix world(1.0f);
    // Row 3 is the position; the axes stay those of the unit matrix, so the box is not turned.
    world.SetRow(3, at);
    node.worldMatrix = world;
    TWeatherOcclusionBox box;
    // The box only points at the node, which therefore has to outlive it.
    box.pNode = &node;
    box.sizeX = box.sizeY = box.sizeZ = size;
    return box;
}

TEST_F(DynamicWeatherUpdateTest, TheNearestRoofedAreaGivesTheOcclusionMatrixTheFirstOnATie)
{
    Rain(1.0f);
    TNode nodes[3];
    // Edge distances: max(0, 20 - |(2,2,2)|), the same, and 100 - |(1,1,1)|.
    TWeatherOcclusionBox boxes[3] = {MakeBox(nodes[0], TVector(20.0f, 0.0f, 0.0f), 2.0f),
                                     MakeBox(nodes[1], TVector(0.0f, 0.0f, -20.0f), 2.0f),
                                     MakeBox(nodes[2], TVector(0.0f, 100.0f, 0.0f), 1.0f)};
    weather->SetArray(TWeatherOcclusionBox::TypeId, boxes, 3);
    weather->UpdateManager(0.1f);
    // The inverse of the box frame scaled by 2: x / 2 - 10.
    const TVector inside = weather->occlusion.TransformPoint(TVector(21.0f, 1.0f, -1.0f));
    EXPECT_NEAR(inside.x, 0.5f, 1e-5f);
    EXPECT_NEAR(inside.y, 0.5f, 1e-5f);
    EXPECT_NEAR(inside.z, -0.5f, 1e-5f);

    // A camera inside the third box: distance 0 wins.
    PlaceCamera(TVector(0.0f, 100.5f, 0.0f));
    // The choice is made anew by this update. The camera is 0.5 from the third box's centre, less
    // than |(1,1,1)| = 1.73, so its distance is held at 0.
    weather->UpdateManager(0.1f);
    EXPECT_NEAR(weather->occlusion.TransformPoint(TVector(0.0f, 100.0f, 0.0f)).y, 0.0f, 1e-5f);
}

TEST_F(DynamicWeatherUpdateTest, WithoutARoofedAreaEveryDropLiesFarOutside)
{
    Rain(1.0f);
    weather->UpdateManager(0.1f);
    // Unit axes with -10000 in the whole last row: a drop at x = 100 comes out at -9900, far from
    // any unit box.
    const TMatrix& matrix = weather->occlusion;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(matrix.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    for (int i = 12; i < 16; ++i)
        EXPECT_EQ(matrix.m[i], -10000.0f) << i;
}

} // namespace
