// The size and colour curves, the level of detail by distance and the
// perpendicular frames.
#include "engine/particle/TParticle.h"
#include "qfx/ParticleAppearance.h"
#include "qfx/TQParticleEmitterData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

TParticle Sized(float start, float middle, float end, float middleTime, float age)
{
    TParticle p{};
    p.startSize = start;
    p.middleSize = middle;
    p.endSize = end;
    p.sizeMiddleTime = middleTime;
    p.age = age;
    return p;
}

TEST(ParticleAppearanceTest, SizeRunsThroughTwoSegmentsAndEmptySegmentsGiveTheirEnd)
{
    struct Case
    {
        float middleTime;
        float age;
        float size;
    };
    // Start 2, middle 6, end 4.
    const Case cases[] = {
        {0.5f, 0.0f, 2.0f}, {0.5f, 0.25f, 4.0f}, {0.5f, 0.5f, 6.0f}, {0.5f, 0.75f, 5.0f}, {0.5f, 1.0f, 4.0f},
        // Past the end of life the end value holds.
        {0.5f, 1.5f, 4.0f},
        // Middle time 0: the first segment is empty, the second runs 0..1.
        {0.0f, 0.0f, 6.0f}, {0.0f, 0.5f, 5.0f},
        // Middle time 1: the second segment is empty and gives the end size.
        {1.0f, 0.5f, 4.0f}, {1.0f, 1.0f, 4.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "middle " << c.middleTime << " age " << c.age);
        EXPECT_FLOAT_EQ(ParticleAppearance::Size(Sized(2.0f, 6.0f, 4.0f, c.middleTime, c.age)), c.size);
    }
}

TEST(ParticleAppearanceTest, ColourMixesTheKeysTimesTheTintAndEmptySegmentsGiveTheirEnd)
{
    TQParticleEmitterData data;
    data.colorKeys[0] = TVector(0.0f, 0.0f, 0.0f, 0.0f);
    data.colorKeys[1] = TVector(1.0f, 0.0f, 0.0f, 1.0f);
    data.colorKeys[2] = TVector(0.0f, 1.0f, 0.0f, 1.0f);
    data.colorKeys[3] = TVector(0.0f, 0.0f, 1.0f, 0.0f);
    data.tint = TVector(1.0f, 1.0f, 0.5f, 1.0f);
    struct Case
    {
        float key1, key2, age;
        TColor color;
    };
    const Case cases[] = {
        {0.2f, 0.6f, 0.1f, TColor(0.5f, 0.0f, 0.0f, 0.5f)},
        {0.2f, 0.6f, 0.2f, TColor(1.0f, 0.0f, 0.0f, 1.0f)},
        {0.2f, 0.6f, 0.4f, TColor(0.5f, 0.5f, 0.0f, 1.0f)},
        {0.2f, 0.6f, 0.8f, TColor(0.0f, 0.5f, 0.25f, 0.5f)},
        // Equal key times: the middle segment is skipped.
        {0.5f, 0.5f, 0.5f, TColor(0.0f, 1.0f, 0.0f, 1.0f)},
        // Key time 1 at 0: from age 0 on, key 1 to key 2.
        {0.0f, 0.5f, 0.0f, TColor(1.0f, 0.0f, 0.0f, 1.0f)},
        // Key time 2 at 1: the last segment is empty and gives key 3.
        {0.2f, 1.0f, 1.0f, TColor(0.0f, 0.0f, 0.5f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "keys " << c.key1 << ", " << c.key2 << " age " << c.age);
        data.keyTime1 = c.key1;
        data.keyTime2 = c.key2;
        const TColor color = ParticleAppearance::Color(data, c.age);
        EXPECT_FLOAT_EQ(color.r, c.color.r);
        EXPECT_FLOAT_EQ(color.g, c.color.g);
        EXPECT_FLOAT_EQ(color.b, c.color.b);
        EXPECT_FLOAT_EQ(color.a, c.color.a);
    }
}

TEST(ParticleAppearanceTest, LodLevelsByDistance)
{
    const std::pair<float, int> cases[] = {{0.0f, 0},    {100.0f, 0},   {100.5f, 3}, {200.0f, 3},
                                           {200.5f, 6},  {400.0f, 6},   {401.0f, 10}, {800.0f, 10},
                                           {850.0f, 12}, {5000.0f, 12}};
    for (const auto& [distance, level] : cases)
        EXPECT_EQ(ParticleAppearance::LodLevel(distance), level) << distance;
}

void ExpectRow(const TMatrix& m, int row, const TVector& expected)
{
    SCOPED_TRACE(row);
    const TVector v = m.GetRow(row);
    EXPECT_NEAR(v.x, expected.x, 1e-5f);
    EXPECT_NEAR(v.y, expected.y, 1e-5f);
    EXPECT_NEAR(v.z, expected.z, 1e-5f);
}

TEST(ParticleAppearanceTest, PerpendicularFramesKeepTheirFirstOrSecondVector)
{
    // a along x tilted up, b along y tilted towards x.
    const TVector a(2.0f, 2.0f, 0.0f);
    const TVector b(1.0f, 1.0f, 1.0f);
    const float r = std::sqrt(0.5f);
    const TMatrix first = ParticleAppearance::KeepFirst(a, b);
    ExpectRow(first, 0, TVector(r, r, 0.0f));
    ExpectRow(first, 1, TVector(0.0f, 0.0f, 1.0f));
    ExpectRow(first, 2, TVector(r, -r, 0.0f));
    const TMatrix second = ParticleAppearance::KeepSecond(a, TVector(0.0f, 0.0f, 3.0f));
    ExpectRow(second, 0, TVector(r, r, 0.0f));
    ExpectRow(second, 1, TVector(0.0f, 0.0f, 1.0f));
    ExpectRow(second, 2, TVector(r, -r, 0.0f));
}

} // namespace
