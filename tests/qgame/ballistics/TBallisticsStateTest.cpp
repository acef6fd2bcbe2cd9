/*
 * Checks how the projectiles are written to a game state and read back. A state is a 32-bit count
 * followed by the raw 208-byte records, and only the manager's own pass touches it. The helpers
 * turn a save into a byte vector and feed any byte vector to a load, so the tests can compare
 * whole states or build broken ones. A bad count or missing bytes fail the load and leave no
 * projectiles, while a single unusable record is dropped and the rest are kept.
 */
#include "BallisticsFixture.h"

#include "core/stream/TMemoryStream.h"

#include <cstring>
#include <limits>

namespace {

constexpr const char* BallisticsLoadError = "TBallisticsManager::OnLoadState(): error: ";

std::vector<uint8_t> BallisticsStreamBytes(TMemoryStream& stream)
{
    const int size = stream.GetSize();
    const uint8_t* data = stream.GetBuffer(0);
    // A pass that writes nothing gives an empty vector. The bytes are copied because the stream's
    // buffer ends with the stream.
    return size > 0 && data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

// Reads the bytes back through a stream over them.
int LoadBallisticsBytes(TBallisticsManager& manager, std::vector<uint8_t> bytes, int pass = TBallisticsManager::StatePass)
{
    // The stream reads from this function's own copy of the bytes, which outlives it.
    TMemoryStream stream;
    stream.Open(bytes.data(), static_cast<int>(bytes.size()));
    return manager.OnLoadState(pass, &stream);
}

std::vector<uint8_t> SaveBallisticsBytes(TBallisticsManager& manager, int pass = TBallisticsManager::StatePass)
{
    TMemoryStream stream;
    EXPECT_EQ(manager.OnSaveState(pass, &stream), 0);
    return BallisticsStreamBytes(stream);
}

// The count is given apart from the records, so it can disagree with them.
std::vector<uint8_t> BallisticsStateWithCount(int32_t count, const std::vector<TProjectile>& records)
{
    std::vector<uint8_t> bytes(4 + records.size() * sizeof(TProjectile));
    std::memcpy(bytes.data(), &count, 4);
    // An empty vector's data may be null, which memcpy must not be given even for a size of 0.
    if (!records.empty())
        std::memcpy(bytes.data() + 4, records.data(), records.size() * sizeof(TProjectile));
    return bytes;
}

TEST_F(BallisticsTest, AStateWithoutProjectilesHoldsOnlyTheCount)
{
    EXPECT_EQ(SaveBallisticsBytes(*ballistics), std::vector<uint8_t>(4, 0));
    // Other passes write nothing and read nothing.
    EXPECT_TRUE(SaveBallisticsBytes(*ballistics, 2).empty());
    ballistics->AddProjectile(DownShot(0.0f, 0.0f));
    // The same empty input would be a read error in the manager's own pass. Here it returns 0 and
    // the projectile added before stays.
    EXPECT_EQ(LoadBallisticsBytes(*ballistics, {}, 4), 0);
    EXPECT_EQ(ballistics->GetProjectileCount(), 1);
}

TEST_F(BallisticsTest, ThreeProjectilesGoThroughAStateByteForByte)
{
    TProjectile bent = Shot(TVector(1, 2, 3), TVector(0.5f, -1.0f, 2.0f), 30.0f, 0.75f);
    bent.height = 1.5f;
    bent.fade = 0.5f;
    bent.bounce = TVector(1.0f, 0.0f, 2.0f, 1.0f);
    bent.bounceDirection = TVector(0.0f, -1.0f, 0.0f, 0.25f);
    for (const TProjectile& p : {DownShot(1.0f, 1.0f), bent, Shot(TVector(0, 5, 0), TVector(1, 0, 0), 10.0f, 2.0f)})
        ballistics->AddProjectile(p);
    const std::vector<uint8_t> saved = SaveBallisticsBytes(*ballistics);
    ASSERT_EQ(saved.size(), 4u + 3u * 208u);
    // The second record starts at 4 + 208 = 212. It is the one with arc, fade and bounce set, so a
    // field lost or reordered would show here.
    EXPECT_EQ(std::memcmp(saved.data() + 4 + 208, &bent, 208), 0);

    // Emptied first, so what is compared below can only have come from the saved bytes.
    ballistics->OnClusterUnload();
    EXPECT_EQ(ballistics->GetProjectileCount(), 0);
    ASSERT_EQ(LoadBallisticsBytes(*ballistics, saved), 0);
    ASSERT_EQ(ballistics->GetProjectileCount(), 3);
    EXPECT_EQ(SaveBallisticsBytes(*ballistics), saved);
    EXPECT_EQ(ballistics->GetProjectile(1).materialName, TName("Bullet"));
}

TEST_F(BallisticsTest, ABadCountOrAShortRecordLeavesNoProjectiles)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::string line;
    };
    std::vector<uint8_t> shortRecord = BallisticsStateWithCount(2, {DownShot(0.0f, 0.0f), DownShot(1.0f, 1.0f)});
    // 4 + 2 * 208 - 1 = 419 bytes: the first record is whole and the second lacks its last byte.
    // The first must not survive either.
    shortRecord.resize(shortRecord.size() - 1);
    const Case cases[] = {
        {BallisticsStateWithCount(513, {}), "projectile count 513 out of range (0..512)"},
        {BallisticsStateWithCount(-1, {}), "projectile count -1 out of range (0..512)"},
        {{1, 0}, "load context read error (projectile)"},
        {shortRecord, "load context read error (projectile)"},
    };
    for (const Case& c : cases)
    {
        // A projectile from before the load shows that a failed load also clears the old ones.
        ballistics->AddProjectile(DownShot(0.0f, 0.0f));
        // Two cases give the same line, so the growth of the count is checked and not its total.
        const size_t before = LogLinesAt(90, BallisticsLoadError + c.line).size();
        EXPECT_EQ(LoadBallisticsBytes(*ballistics, c.bytes), 1) << c.line;
        EXPECT_EQ(ballistics->GetProjectileCount(), 0) << c.line;
        EXPECT_EQ(LogLinesAt(90, BallisticsLoadError + c.line).size(), before + 1) << c.line;
    }
}

TEST_F(BallisticsTest, RecordsThatCannotFlyAreDropped)
{
    TProjectile still = DownShot(0.0f, 0.0f);
    still.duration = 0.0f;
    TProjectile broken = DownShot(0.0f, 0.0f);
    broken.position.x = std::numeric_limits<float>::quiet_NaN();
    TProjectile endless = DownShot(0.0f, 0.0f);
    endless.frame.m[5] = std::numeric_limits<float>::infinity();
    const TProjectile good = DownShot(2.0f, 2.0f);
    // Dropped records do not fail the load: it returns 0, and the good one, record 2 of the state,
    // moves up to place 0.
    ASSERT_EQ(LoadBallisticsBytes(*ballistics, BallisticsStateWithCount(4, {still, broken, good, endless})), 0);
    ASSERT_EQ(ballistics->GetProjectileCount(), 1);
    EXPECT_EQ(std::memcmp(&ballistics->GetProjectile(0), &good, sizeof(TProjectile)), 0);
    // The number in the line is the record's place in the state, not its place among those kept.
    EXPECT_EQ(LogLinesAt(90, "projectile 0 dropped: its duration is not above 0").size(), 1u);
    EXPECT_EQ(LogLinesAt(90, "projectile 1 dropped: it holds a float that is not finite").size(), 1u);
    EXPECT_EQ(LogLinesAt(90, "projectile 3 dropped: it holds a float that is not finite").size(), 1u);
}

} // namespace
