/*
 * Loads repository files through TResourceManager::LoadRepository and checks what is open, what
 * the cluster holds and what is logged afterwards. RepositoryBuilder writes the files; a load
 * reads the header, opens the listed dependencies through their associated file names and takes
 * over the cluster image, whose resources then read their bytes from the open repositories.
 * Loading with flags 0 unloads the old cluster and closes repositories that are not resident,
 * while LoadAdditive keeps both. Malformed files are refused with result 1 and a log line;
 * missing, damaged, wrongly signed or unassociated ones are fatal.
 */
#include "engine/system/resources/TResourceManager.h"

#include "FatalMatcher.h"
#include "engine/system/RepositoryBuilder.h"
#include "engine/system/ResourceFixture.h"
#include "core/stream/CompressedFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ResourceEvents::events;

// The order in WriteLevelWorld matters: the dependency files come first, since their AddPattern
// offsets go into the level's resources, and the resources must be complete before SaveImage turns
// them into the image. The listeners record nothing until a test registers them.
class TResourceManagerLoadTest : public ResourceTest
{
protected:
    static constexpr int32_t LevelId = 0x10;
    static constexpr int32_t SharedId = 0x11; // mapped
    static constexpr int32_t SoundsId = 0x12; // loaded by a nested load

    // A level with three resources: the first needs the other two, whose
    // bytes lie in the two repositories the level depends on.
    void WriteLevelWorld(bool compressed)
    {
        RepositoryBuilder shared(SharedId, TRepositoryHeader::FlagMapped);
        sharedOffset = shared.AddPattern(100, 2);
        shared.Write("shared.data");
        sharedSize = static_cast<int64_t>(shared.Build().size());
        RepositoryBuilder sounds(SoundsId);
        soundsOffset = sounds.AddPattern(300, 3);
        // Only this file and the level follow the compressed argument; the mapped file is written
        // plain in both runs.
        sounds.Write("sounds.data", compressed);

        RepositoryBuilder level(LevelId);
        level.DependsOn(SharedId).DependsOn(SoundsId);
        const uint32_t levelOffset = level.AddPattern(64, 1);
        TTestResource* r = Resources(3);
        Place(r[0], LevelId, levelOffset, 64);
        Place(r[1], SharedId, sharedOffset, 100);
        Place(r[2], SoundsId, soundsOffset, 300);
        TResource::AddDependency(&r[0], &r[1]);
        TResource::AddDependency(&r[0], &r[2]);
        level.SetClusterImage(SaveImage(r, 3));
        level.Write("level.data", compressed);
        // Emptied so that a later count of 3 can only come from loading the image, not from
        // leftovers of saving it.
        resourceArray.items = nullptr;
        resourceArray.count = 0;

        // The level stores its dependencies as ids only, and loading finds their files through
        // these associations; an id without one is fatal.
        manager->AssociateRepository(SharedId, "shared.data");
        manager->AssociateRepository(SoundsId, "sounds.data");
    }

    static void Place(TTestResource& resource, int32_t repositoryId, uint32_t offset, uint32_t size)
    {
        resource.repositoryId = repositoryId;
        resource.offset = offset;
        resource.size = size;
    }

    static std::vector<uint8_t> Bytes(const uint8_t* data, int count)
    {
        // Null becomes an empty vector, so a failed read shows up as a failed comparison instead
        // of a crash.
        return data ? std::vector<uint8_t>(data, data + count) : std::vector<uint8_t>();
    }

    uint32_t sharedOffset = 0;
    uint32_t soundsOffset = 0;
    int64_t sharedSize = 0;
    TEventClusterListener clusterListener;
    TEventResourceListener resourceListener;
};

class TResourceManagerLoadKinds : public TResourceManagerLoadTest, public ::testing::WithParamInterface<bool>
{
};

// The resources lie in memory that belongs to the level's repository, so closing it first would
// leave the cluster pointing at released memory. The load's own events are cleared beforehand, and
// ending has to unload the cluster exactly once.
TEST_F(TResourceManagerLoadTest, EndingDropsTheClusterBeforeTheRepositoriesItLiesInClose)
{
    WriteLevelWorld(false);
    g_Cluster->AddMethods(&clusterListener);
    ASSERT_EQ(manager->LoadRepository("level.data", 0), 0);
    ASSERT_EQ(resourceArray.count, 3);
    events.clear();
    manager->FinalizeManager();
    EXPECT_EQ(resourceArray.items, nullptr);
    EXPECT_EQ(resourceArray.count, 0);
    EXPECT_EQ(events, std::vector<std::string>{"cluster unload"});
}

TEST_P(TResourceManagerLoadKinds, ARepositoryWithDependenciesLoads)
{
    WriteLevelWorld(GetParam());
    g_Cluster->AddMethods(&clusterListener);
    manager->AddMethod(&resourceListener);
    manager->BeginManager();

    ASSERT_EQ(manager->LoadRepository("level.data", 0), 0);
    // The listener hears of level.data alone: the nested load of sounds.data raises no event of
    // its own. The cluster is told to unload even though this test has loaded nothing before.
    EXPECT_EQ(events, (std::vector<std::string>{"repository level.data", "cluster unload", "cluster load"}));

    // The open set: the level, the mapped repository and the nested one.
    const TResourceManager::TRepositorySet& open = manager->GetRepositories();
    ASSERT_EQ(open.Count(), 3);
    EXPECT_EQ(open[0].key, LevelId);
    TRepository* shared = manager->FindRepository(SharedId);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->IsMapped());
    EXPECT_EQ(shared->GetSize(), sharedSize);
    TRepository* soundsRepository = manager->FindRepository(SoundsId);
    ASSERT_NE(soundsRepository, nullptr);
    EXPECT_FALSE(soundsRepository->IsMapped());
    EXPECT_STREQ(soundsRepository->name.asChar(), "sounds.data");
    EXPECT_STREQ(manager->GetRepositoryName()->asChar(), "level.data");
    EXPECT_EQ(manager->progressLoaded.load(), 1);
    // The expected count is 4 with two dependencies to open, and 2 in the later test whose only
    // dependency is open already.
    EXPECT_EQ(manager->progressExpected.load(), 4);
    EXPECT_EQ(manager->progressFraction.load(), 1.0f);

    // The resources came in place with the image, their links relocated.
    ASSERT_EQ(resourceArray.count, 3);
    TTestResource* r = resourceArray.items;
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r[0].dependencies.Count(), 2);
    EXPECT_EQ(r[0].dependencies[0].resource, &r[1]);
    EXPECT_EQ(r[1].dependents[0].resource, &r[0]);
    // r[2] was the second dependency added to r[0], so its back link holds index 1 in r[0]'s list.
    EXPECT_EQ(r[2].dependents[0].backIndex, 1);

    EXPECT_EQ(r[0].Request(), 0);
    EXPECT_EQ(r[1].holdCount, 1);
    EXPECT_EQ(Bytes(r[0].ReadData(0, 0), 64), Pattern(64, 1));
    EXPECT_EQ(Bytes(r[1].ReadData(0, 0), 100), Pattern(100, 2));
    const std::vector<uint8_t> sounds = Pattern(300, 3);
    // Offset 10 and size 20 select bytes 10 to 29 of the pattern.
    EXPECT_EQ(Bytes(r[2].ReadData(10, 20), 20), std::vector<uint8_t>(sounds.begin() + 10, sounds.begin() + 30));

    EXPECT_TRUE(Logged("\"TResourceManager::LoadRepository(): 'level.data'\""));
    EXPECT_TRUE(Logged("\"TResourceManager::LoadRepository(): 'sounds.data'\""));
    // One line for the level and one for sounds.data; the mapped repository adds none.
    EXPECT_EQ(LogLines("MB data loaded in ").size(), 2u);
    EXPECT_TRUE(Logged("\"TCluster::Load(): load\""));
}

// Bool() runs the test twice, with plain files for false and packed ones for true.
INSTANTIATE_TEST_SUITE_P(PlainAndPacked, TResourceManagerLoadKinds, ::testing::Bool());

using TResourceManagerLoad = TResourceManagerLoadTest;

// Closing happens at each load with flags 0: other.data goes when level.data arrives, and
// resident.data is kept by its flag through both later loads.
TEST_F(TResourceManagerLoad, ALevelLoadKeepsResidentRepositoriesAndClosesTheRest)
{
    RepositoryBuilder(0x50, TRepositoryHeader::FlagResident).Write("resident.data");
    RepositoryBuilder(0x60).Write("other.data");
    RepositoryBuilder(0x70).Write("level.data");
    ASSERT_EQ(manager->LoadRepository("resident.data", 0), 0);
    ASSERT_EQ(manager->LoadRepository("other.data", 0), 0);
    ASSERT_EQ(manager->LoadRepository("level.data", 0), 0);
    EXPECT_NE(manager->FindRepository(0x50), nullptr);
    EXPECT_EQ(manager->FindRepository(0x60), nullptr);
    EXPECT_NE(manager->FindRepository(0x70), nullptr);
    EXPECT_EQ(manager->GetRepositories().Count(), 2);
}

TEST_F(TResourceManagerLoad, AnOpenDependencyIsNeitherOpenedAgainNorExpected)
{
    RepositoryBuilder(0x50, TRepositoryHeader::FlagResident).Write("resident.data");
    // No association for 0x50: looking it up would be fatal.
    RepositoryBuilder level(0x70);
    level.DependsOn(0x50);
    level.Write("level.data");
    ASSERT_EQ(manager->LoadRepository("resident.data", 0), 0);
    ASSERT_EQ(manager->LoadRepository("level.data", 0), 0);
    EXPECT_EQ(manager->progressExpected.load(), 2);
    EXPECT_EQ(LogLines("MB data loaded in ").size(), 2u);
}

// Unloading does not depend on the new file's contents: the old cluster goes even when no image
// replaces it, so IsLoaded ends up false.
TEST_F(TResourceManagerLoad, ARepositoryWithoutAClusterImageLeavesTheRegistryAlone)
{
    g_Cluster->AddMethods(&clusterListener);
    RepositoryBuilder(0x70).Write("plain.data");
    ASSERT_EQ(manager->LoadRepository("plain.data", 0), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"cluster unload"}));
    EXPECT_FALSE(Logged("TCluster::Load()"));
    EXPECT_FALSE(g_Cluster->IsLoaded());
}

TEST_F(TResourceManagerLoad, AnAdditiveLoadUnloadsAndClosesNothing)
{
    g_Cluster->AddMethods(&clusterListener);
    manager->AddMethod(&resourceListener);
    RepositoryBuilder(0x60).Write("first.data");
    RepositoryBuilder(0x70).Write("second.data");
    ASSERT_EQ(manager->LoadRepository("first.data", 0), 0);
    events.clear();
    ASSERT_EQ(manager->LoadRepository("second.data", TResourceManager::LoadAdditive), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(manager->GetRepositories().Count(), 2);
}

TEST_F(TResourceManagerLoad, AMappedRepositoryIsAsLongAsItsFile)
{
    RepositoryBuilder shared(0x11, TRepositoryHeader::FlagMapped);
    const uint32_t offset = shared.AddPattern(50, 9);
    shared.Write("shared.data");
    RepositoryBuilder level(0x10);
    level.DependsOn(0x11);
    level.Write("level.data");
    manager->AssociateRepository(0x11, "shared.data");
    ASSERT_EQ(manager->LoadRepository("level.data", 0), 0);

    TRepository* mapped = manager->FindRepository(0x11);
    ASSERT_NE(mapped, nullptr);
    // GetSize must give the file's exact length, since Read checks against it: 8 bytes starting at
    // fileSize - 4 would end 4 bytes too far.
    const int64_t fileSize = static_cast<int64_t>(shared.Build().size());
    EXPECT_EQ(mapped->GetSize(), fileSize);
    EXPECT_NE(mapped->Read(offset, 50), nullptr);
    // Past the file's end, inside the view's last page: refused.
    EXPECT_EQ(mapped->Read(fileSize - 4, 8), nullptr);
    EXPECT_TRUE(Logged("TRepository::Read(): error: '': bytes " + std::to_string(fileSize - 4) + " to " +
                       std::to_string(fileSize + 4) + " lie outside the repository"));
}

// Loading the same resident id twice must neither add a second record nor replace the first, so a
// pointer from FindRepository stays good. userWord tells the two images apart: 1 in the first
// file, 2 in the second, and the cluster ends with 2.
TEST_F(TResourceManagerLoad, AnIdThatIsOpenAlreadyKeepsItsRecord)
{
    RepositoryBuilder first(0x50, TRepositoryHeader::FlagResident);
    TTestResource* r = Resources(1);
    r[0].userWord = 1;
    first.SetClusterImage(SaveImage(r, 1));
    first.Write("resident.data");
    ASSERT_EQ(manager->LoadRepository("resident.data", 0), 0);
    TRepository* kept = manager->FindRepository(0x50);

    r[0].userWord = 2;
    first.SetClusterImage(SaveImage(r, 1));
    first.Write("resident.data");
    ASSERT_EQ(manager->LoadRepository("resident.data", 0), 0);
    EXPECT_EQ(manager->FindRepository(0x50), kept);
    EXPECT_EQ(manager->GetRepositories().Count(), 1);
    // The cluster is the new file's.
    ASSERT_EQ(resourceArray.count, 1);
    EXPECT_EQ(resourceArray.items[0].userWord, 2);
}

// One malformed file: label names the case in test output, make builds the bytes, and message is
// what the log must show after "error: ". make is a plain function pointer, so the lambdas in the
// table must not capture anything.
struct TRefusal
{
    const char* label;
    std::vector<uint8_t> (*make)();
    const char* message;
};

std::vector<uint8_t> ShortFile()
{
    std::vector<uint8_t> bytes = RepositoryBuilder(1).Build();
    bytes.resize(71);
    return bytes;
}

std::vector<uint8_t> WithDependencyCount(int32_t count)
{
    RepositoryBuilder builder(1);
    // Only the count is changed and no ids go with it, so the check has to rest on the header's
    // number.
    builder.header.dependencyCount = count;
    return builder.Build();
}

std::vector<uint8_t> WithClusterOffset(int32_t offset)
{
    RepositoryBuilder builder(1);
    // The file built here is 76 bytes long, so an offset of 90 lies beyond its end and -16 before
    // its start.
    builder.header.clusterOffset = offset;
    return builder.Build();
}

std::vector<uint8_t> WithBrokenImage()
{
    RepositoryBuilder builder(1);
    builder.SetClusterImage(std::vector<uint8_t>(64, 0xAB));
    return builder.Build();
}

// 0x20 gets no association, which would be fatal if looked up, so the self-reference has to be
// caught before the lookup.
std::vector<uint8_t> DependingOnItself()
{
    RepositoryBuilder builder(0x20);
    builder.DependsOn(0x20);
    return builder.Build();
}

TEST_F(TResourceManagerLoad, ARepositoryThatDoesNotHoldTogetherIsRefused)
{
    const std::vector<TRefusal> refusals = {
        {"short", ShortFile, "'bad.data': 71 bytes hold no repository header (72 bytes)"},
        {"nine dependencies", [] { return WithDependencyCount(9); }, "'bad.data': 9 dependencies (at most 8)"},
        {"negative dependencies", [] { return WithDependencyCount(-1); }, "'bad.data': -1 dependencies (at most 8)"},
        {"cluster past the end", [] { return WithClusterOffset(90); },
         "'bad.data': cluster image at offset 90 lies outside the file (76 bytes)"},
        {"cluster in the header", [] { return WithClusterOffset(-16); },
         "'bad.data': cluster image at offset -16 lies outside the file (76 bytes)"},
        {"broken image", WithBrokenImage, "'bad.data': cluster image refused"},
        {"itself", DependingOnItself, "'bad.data': repository 0x0020 depends on itself"},
    };
    for (const TRefusal& refusal : refusals)
    {
        WriteFileBytes("bad.data", refusal.make());
        EXPECT_EQ(manager->LoadRepository("bad.data", 0), 1) << refusal.label;
        // Nothing of a refused file may remain open. The messages in the table all differ, so a
        // log line from an earlier round cannot satisfy the check that follows.
        EXPECT_EQ(manager->GetRepositories().Count(), 0) << refusal.label;
        EXPECT_TRUE(Logged(std::string("Add( 90 , 0 , \"TResourceManager::LoadRepository(): error: ") +
                           refusal.message + "\" );"))
            << refusal.label;
    }
}

// Loading a.data (0x21) starts a nested load of b.data (0x22), which needs 0x21 while that is
// still loading. The inner load is refused first and the outer one because of it, which gives two
// log lines and leaves nothing open.
TEST_F(TResourceManagerLoad, ADependencyCycleIsRefused)
{
    RepositoryBuilder a(0x21);
    a.DependsOn(0x22);
    a.Write("a.data");
    RepositoryBuilder b(0x22);
    b.DependsOn(0x21);
    b.Write("b.data");
    manager->AssociateRepository(0x21, "a.data");
    manager->AssociateRepository(0x22, "b.data");
    EXPECT_EQ(manager->LoadRepository("a.data", 0), 1);
    EXPECT_TRUE(Logged("TResourceManager::LoadRepository(): error: 'b.data': dependency cycle through repository "
                       "0x0021\" );"));
    EXPECT_TRUE(Logged("TResourceManager::LoadRepository(): error: 'a.data': dependency repository 'b.data' "
                       "refused\" );"));
    EXPECT_EQ(manager->GetRepositories().Count(), 0);

    // A dependency file that carries the id of the repository that needs it.
    RepositoryBuilder impostor(0x21);
    // The association of 0x22 still leads to b.data, which now has no dependencies but claims id
    // 0x21. The check on the file's own id has to catch this, as the dependency list shows no
    // cycle.
    impostor.Write("b.data");
    EXPECT_EQ(manager->LoadRepository("a.data", 0), 1);
    EXPECT_TRUE(Logged("TResourceManager::LoadRepository(): error: 'b.data': repository 0x0021 is loading "
                       "already\" );"));
}

// Resident repositories stay open from load to load; a file that would be
// the ninth open repository is refused, and the eight stay open.
TEST_F(TResourceManagerLoad, ANinthOpenRepositoryIsRefused)
{
    for (int i = 0; i < 9; ++i)
    {
        // Ids run from 0x40 to 0x48: indexes 0 to 7 load with result 0, and index 8 is refused
        // with 1.
        const std::string name = "resident" + std::to_string(i) + ".data";
        RepositoryBuilder(0x40 + i, TRepositoryHeader::FlagResident).Write(name);
        EXPECT_EQ(manager->LoadRepository(name.c_str(), 0), i < 8 ? 0 : 1) << i;
    }
    EXPECT_TRUE(Logged("TResourceManager::LoadRepository(): error: 'resident8.data': 8 repositories are open "
                       "already\" );"));
    EXPECT_EQ(manager->GetRepositories().Count(), 8);
    EXPECT_EQ(manager->FindRepository(0x48), nullptr);
    // One that is open already loads again.
    EXPECT_EQ(manager->LoadRepository("resident3.data", 0), 0);
}

using TResourceManagerLoadDeathTest = TResourceManagerLoadTest;

TEST_F(TResourceManagerLoadDeathTest, UnreadableOrForeignFilesAreFatal)
{
    EXPECT_FATAL(manager->LoadRepository("nothere.data", 0), "TResourceManager::LoadRepository",
                 "missing resource 'nothere.data'");

    // A packed repository cut in half is there, but damaged.
    RepositoryBuilder(1).Write("whole.data");
    ASSERT_EQ(__CompressFile("whole.data", "half.data"), CompressDone);
    // Cutting the packed file leaves one that exists but cannot be unpacked to its end, which must
    // be told apart from a missing one.
    std::filesystem::resize_file("half.data", std::filesystem::file_size("half.data") / 2);
    EXPECT_FATAL(manager->LoadRepository("half.data", 0), "TResourceManager::LoadRepository",
                 "damaged resource 'half.data' (truncated / bad data)");

    RepositoryBuilder wrong(1);
    wrong.header.signature[0] = 'k';
    wrong.Write("wrong.data");
    EXPECT_FATAL(manager->LoadRepository("wrong.data", 0), "TRepositoryHeader::isValid",
                 "'wrong.data' header error: incorrect signature");

    RepositoryBuilder unassociated(1);
    unassociated.DependsOn(0x77);
    unassociated.Write("unassociated.data");
    EXPECT_FATAL(manager->LoadRepository("unassociated.data", 0), "TResourceManager::LoadRepository",
                 "0x0077: unassociated repository id");

    // Unlike 0x77 above, this id does have a file name, but gone.data is never written; the error
    // then names both the dependency and the level that needs it.
    RepositoryBuilder gone(1);
    gone.DependsOn(0x78);
    gone.Write("level.data");
    manager->AssociateRepository(0x78, "gone.data");
    EXPECT_FATAL(manager->LoadRepository("level.data", 0), "TResourceManager::LoadRepository",
                 "'gone.data': unable to open repository 'level.data' dependency repository");
}

} // namespace
