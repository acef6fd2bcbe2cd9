/*
 * Follows textures from repository bytes to Direct3D objects and back: loading, cancelling,
 * releasing, locking, copying, device loss and the errors on the way. Most tests start a device,
 * describe textures with AddTexture, write and load the repository, then request a texture and
 * compare the bytes a lock returns with the generated pattern. Some tests request a texture before
 * the resource manager begins, which keeps its reads queued and makes the order of release, cancel
 * and arrival certain. The parameterised tests run once on the plain device and once on the Ex
 * device, where loaded textures cannot be locked.
 */
#include "directx/render/TextureFormatCodes.h"
#include "directx/render/DxTextureFixture.h"
#include "FatalMatcher.h"
#include "WaitUntil.h"
#include "directx/render/materials/DxNativeTexture.h"
#include "directx/render/materials/TextureLevelSkip.h"

namespace {


// Makes one block of pattern bytes for each size, raising the seed by one each time. With the
// default seed the second level is therefore Pattern(size, 2), which later tests rely on when they
// check level 1.
std::vector<std::vector<uint8_t>> Levels(std::initializer_list<int> sizes, uint8_t seed = 1)
{
    std::vector<std::vector<uint8_t>> levels;
    for (int size : sizes)
        levels.push_back(Pattern(size, seed++));
    return levels;
}

} // namespace

TEST(TextureLevelSkip, ReducesWhereTheSettingsOrTheDeviceAsk)
{
    struct Case
    {
        int width, height, depth, levels, skip, maxSize;
        bool powerOfTwo, dxt;
        TTextureSize expected;
    };
    // The expected values are width, height, depth, levels and skipped levels; the depth is not
    // compared. A skip of 1 halves 256 to 128 and leaves 8 of 9 levels, but an 8 x 8 texture stays
    // whole. A limit of 1024 drops one level of 2048 x 512. A skip of 5 with three levels stops at
    // 2, so that one level remains. For block formats 20 halves to 10 and is rounded up to 12, a
    // multiple of 4. With powerOfTwo set, 100 x 64 keeps only its first level.
    const Case cases[] = {
        {256, 256, 1, 9, 1, 0, false, false, {128, 128, 0, 8, 1}},
        {8, 8, 1, 4, 1, 0, false, false, {8, 8, 1, 4, 0}},
        {2048, 512, 1, 12, 0, 1024, false, false, {1024, 256, 0, 11, 1}},
        {256, 256, 1, 3, 5, 0, false, false, {64, 64, 0, 1, 2}},
        {40, 40, 1, 3, 1, 0, false, true, {20, 20, 0, 2, 1}},
        {20, 20, 1, 3, 1, 0, false, true, {12, 12, 0, 2, 1}},
        {100, 64, 1, 7, 0, 0, true, false, {100, 64, 1, 1, 0}},
        {64, 64, 1, 7, 0, 0, true, false, {64, 64, 1, 7, 0}},
    };
    for (const Case& c : cases)
    {
        const TTextureSize size =
            ApplyLevelSkip(c.width, c.height, c.depth, c.levels, c.skip, c.maxSize, c.powerOfTwo, c.dxt);
        EXPECT_EQ(size.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.expected.height) << c.width << "x" << c.height;
        EXPECT_EQ(size.levels, c.expected.levels) << c.width << "x" << c.height;
        EXPECT_EQ(size.skipped, c.expected.skipped) << c.width << "x" << c.height;
    }
}

// The parameter picks the device: false for the plain one, true for Ex.
class TextureRouteTest : public DxTextureTest, public ::testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Routes, TextureRouteTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Ex") : std::string("Plain"); });

TEST_P(TextureRouteTest, LevelsLoadFromRepositoryBytesAndReadBackThroughLock)
{
    StartDevice(GetParam());
    struct Case
    {
        const char* name;
        int width, height, depth, levels, type, format;
        std::vector<std::vector<uint8_t>> bytes;
        // Bytes a lock of each level compares.
        std::vector<int> compared;
        // The level numbers passed to Lock. For a cube the hundreds select the face, so 300 is
        // level 0 of the fourth face.
        std::vector<int> lockLevels;
    };
    // Sizes follow from the format: 16 x 8 at 4 bytes a pixel is 512, then 128 and 32. An 8 x 8
    // DXT1 level has four blocks of 8 bytes, DXT5 four of 16. The cube lists its six faces as six
    // entries of 256, while the volume holds its four slices in one entry of 1024.
    const std::vector<Case> cases = {
        {"argb", 16, 8, 1, 3, TTexture::Type2D, A8R8G8B8, Levels({512, 128, 32}), {512, 128, 32}, {0, 1, 2}},
        {"dxt1", 8, 8, 1, 2, TTexture::Type2D, DXT1, Levels({32, 8}), {32, 8}, {0, 1}},
        {"dxt5", 8, 8, 1, 2, TTexture::Type2D, DXT5, Levels({64, 16}), {64, 16}, {0, 1}},
        {"cube", 8, 8, 1, 1, TTexture::TypeCube, A8R8G8B8, Levels({256, 256, 256, 256, 256, 256}),
         {256, 256, 256, 256, 256, 256}, {0, 100, 200, 300, 400, 500}},
        {"volume", 8, 8, 4, 1, TTexture::TypeVolume, A8R8G8B8, Levels({1024}), {1024}, {0}},
    };
    for (const Case& c : cases)
        AddTexture(c.name, c.width, c.height, c.depth, c.levels, c.type, c.format, c.bytes);
    const std::vector<TDxTexture*> made = All();
    Load();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(LoadTexture(made[i]));
        // The texture being filled is handed over once its levels have arrived, so nothing may
        // remain here after a load.
        EXPECT_EQ(made[i]->pFilling, nullptr);
        // Default-pool textures of the Ex route cannot be locked.
        if (GetParam())
            continue;
        for (size_t k = 0; k < cases[i].lockLevels.size(); ++k)
            EXPECT_EQ(LockedBytes(made[i], cases[i].lockLevels[k], cases[i].compared[k]), cases[i].bytes[k])
                << "level " << cases[i].lockLevels[k];
    }
    // Each kind of texture has its own counter, which adds up the bytes of all its levels;
    // releasing the textures has to bring every counter back to zero.
    EXPECT_EQ(g_Dx.memory.textures, 512u + 128 + 32 + 32 + 8 + 64 + 16);
    EXPECT_EQ(g_Dx.memory.cubeTextures, 6u * 256);
    EXPECT_EQ(g_Dx.memory.volumeTextures, 1024u);
    for (TDxTexture* texture : made)
        texture->Release();
    EXPECT_EQ(g_Dx.memory.textures, 0u);
    EXPECT_EQ(g_Dx.memory.cubeTextures, 0u);
    EXPECT_EQ(g_Dx.memory.volumeTextures, 0u);
    EXPECT_EQ(made[0]->pTexture, nullptr);
}

TEST_F(DxTextureTest, ATextureReleasedWhileItsLevelsAreReadKeepsTheirMemoryUntilTheyArrive)
{
    StartDevice(false);
    TDxTexture* texture = AddTexture("early", 16, 16, 1, 2, TTexture::Type2D, A8R8G8B8, Levels({1024, 256}));
    builder->Write("textures.data");
    ASSERT_EQ(resources->LoadRepository("textures.data", TResourceManager::LoadAdditive |
                                                              TResourceManager::LoadSilent),
              0);
    // The loader starts only after the release.
    EXPECT_EQ(texture->Request(), 1);
    // One read is queued for each level.
    EXPECT_EQ(resources->GetLoader().PendingCount(), 2);
    texture->Release();
    EXPECT_EQ(texture->pTexture, nullptr);
    resources->BeginManager();
    // Both reads must finish before the update, so that it meets results whose texture has already
    // been released. They must not bring the texture back to the loaded state.
    ASSERT_TRUE(WaitUntil([&] { return resources->GetLoader().FinishedCount() >= 2; }));
    resources->UpdateManager(0.0f);
    EXPECT_EQ(texture->state, TResource::StateUnloaded);
    // A later request reads the levels again from the start, and level 1 gets its own bytes.
    ASSERT_TRUE(LoadTexture(texture));
    EXPECT_EQ(LockedBytes(texture, 1, 256), Pattern(256, 2));
}

// A repository swap cancels the reads of a texture still loading (the
// cursor's, requested on demand by a draw): the textures they were filling
// go with them, and the next request loads it afresh.
TEST_P(TextureRouteTest, CancelledLevelReadsLeaveNoDeviceTextureBehind)
{
    StartDevice(GetParam());
    TDxTexture* texture = AddTexture("swapped", 16, 16, 1, 2, TTexture::Type2D, A8R8G8B8, Levels({1024, 256}));
    builder->Write("textures.data");
    ASSERT_EQ(resources->LoadRepository("textures.data", TResourceManager::LoadAdditive |
                                                              TResourceManager::LoadSilent),
              0);
    // Release returns the count that is left, so the pair reads the device's reference count
    // without changing it. Direct3D 9 resources hold a reference to their device, which makes a
    // leaked texture show up as a higher count.
    const auto deviceReferences = [] {
        g_Dx.device->AddRef();
        return g_Dx.device->Release();
    };
    const ULONG before = deviceReferences();
    // The loader is not started yet: both reads stay queued.
    EXPECT_EQ(texture->Request(), 1);
    ASSERT_EQ(resources->GetLoader().PendingCount(), 2);
    // The request has already made a device texture for the reads to fill, though none of them has
    // run.
    EXPECT_GT(deviceReferences(), before);
    resources->GetLoader().CancelJobs();
    EXPECT_EQ(texture->state, TResource::StateUnloaded);
    EXPECT_EQ(deviceReferences(), before);

    resources->BeginManager();
    ASSERT_TRUE(LoadTexture(texture));
    if (!GetParam())
    {
        EXPECT_EQ(LockedBytes(texture, 1, 256), Pattern(256, 2));
    }
    // Brings the count back to its starting value after a completed load as well, so neither path
    // leaves a texture behind.
    resources->ReleaseAll();
    EXPECT_EQ(texture->state, TResource::StateUnloaded);
    EXPECT_EQ(deviceReferences(), before);
}

TEST_F(DxTextureTest, ShadersBindTheTexturesDirect3DTexture)
{
    StartDevice(false);
    TTexture* texture = textures->CreateTextureSized(TName("bound"), 8, 8, 1, 1, TTexture::Type2D, A8R8G8B8, 0);
    // A texture made at run time has no levels to read, so its request finishes at once and
    // returns 0, where a queued load returns 1.
    ASSERT_EQ(texture->Request(), 0);
    ASSERT_NE(DxNativeTexture(texture), nullptr);
    EXPECT_EQ(DxNativeTexture(texture), static_cast<TDxTexture*>(texture)->pTexture);
}

TEST_F(DxTextureTest, TheLevelSkipReadsFromTheSecondEntry)
{
    StartDevice(false);
    TextureVariables::mipmapSkip.value = TVariableValue::Int(1);
    std::vector<int> sizes;
    // Nine levels from 256 x 256 down to 1 x 1, at 4 bytes a pixel: 262144, 65536 and so on to 4.
    for (int level = 0; level < 9; ++level)
        sizes.push_back((256 >> level) * (256 >> level) * 4);
    // Levels takes an initializer list, which cannot be built from a vector, so the sizes are
    // listed one by one.
    const auto bytes = Levels({sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5], sizes[6], sizes[7],
                               sizes[8]});
    TDxTexture* texture = AddTexture("skipped", 256, 256, 1, 9, TTexture::Type2D, A8R8G8B8, bytes);
    Load();
    ASSERT_TRUE(LoadTexture(texture));
    D3DSURFACE_DESC desc{};
    auto* created = static_cast<IDirect3DTexture9*>(texture->pTexture);
    ASSERT_EQ(created->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 128u);
    EXPECT_EQ(desc.Height, 128u);
    EXPECT_EQ(created->GetLevelCount(), 8u);
    // With one level skipped, device level n holds table entry n + 1: level 0 is the 128 x 128
    // entry and level 7 the last one, a single pixel of 4 bytes.
    EXPECT_EQ(LockedBytes(texture, 0, sizes[1]), bytes[1]);
    EXPECT_EQ(LockedBytes(texture, 7, sizes[8]), bytes[8]);
}

TEST_F(DxTextureTest, LevelsThatDoNotFitAreRefusedWithALine)
{
    StartDevice(false);
    struct Case
    {
        const char* name;
        int format;
        int levels;
        std::vector<std::vector<uint8_t>> bytes;
        // Replaces the table's entry count when it is not 0, so a texture can claim more entries
        // than it has.
        int levelCount;
        // The expected log line without its common prefix, which is added before the comparison.
        const char* line;
    };
    // All textures are 16 x 16. The A8R8G8B8 level needs 64 * 16 = 1024 bytes, not 1000, and the
    // DXT1 level needs four block rows of 32, which is 128, not 200. In the middle case level 1
    // needs 32 * 8 = 256 bytes but has 100.
    const Case cases[] = {
        {"pitch", A8R8G8B8, 1, Levels({1000}), 1, "'pitch': texture invalid pitch 64 (16x16 level 0)"},
        {"block", DXT1, 1, Levels({200}), 1, "'block': texture invalid pitch 32 (16x16 level 0)"},
        // The last level is still to queue when the middle one is refused.
        {"middle", A8R8G8B8, 3, Levels({1024, 100, 64}), 0, "'middle': texture invalid pitch 32 (8x8 level 1)"},
        {"count", A8R8G8B8, 1, Levels({1024}), 129, "'count': level table holds 129 entries, at most 128 fit"},
        {"short", A8R8G8B8, 1, Levels({1024}), 0,
         "'short': level entry 0 (offset 8 size 1024) lies outside the resource's 1024 bytes"},
        // No level count asks for the whole chain of five levels.
        {"chain", A8R8G8B8, 0, Levels({1024}), 0, "'chain': level table holds 1 entries, the levels made need 5"},
        {"empty", A8R8G8B8, 1, Levels({1024}), 0, "'empty': level entry 0 (offset 0) holds no bytes"},
    };
    for (const Case& c : cases)
    {
        TDxTexture* texture = AddTexture(c.name, 16, 16, 1, c.levels, TTexture::Type2D, c.format, c.bytes);
        if (c.levelCount)
            texture->levelCount = c.levelCount;
    }
    const std::vector<TDxTexture*> made = All();
    // A pair that reaches past the resource's bytes, and one of no bytes,
    // which would read the whole resource.
    made[4]->aLevel[0].offset = 8;
    // Both entries are changed before Load writes the repository, so the loader meets the altered
    // values. Indices 4 and 6 are the short and the empty case; they must follow if cases are
    // added or moved.
    made[6]->aLevel[0].size = 0;
    Load();
    for (TDxTexture* texture : made)
        texture->Request();
    for (int i = 0; i < 100; ++i)
        resources->UpdateManager(0.0f);
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(std::string("TDxTexture::OnResourceLoad(): error: ") + c.line);
    // The lines are compared in the order of the requests, and each case may log one line only.
    EXPECT_EQ(LogLines("TDxTexture::OnResourceLoad(): error: "), expected);
    // A level that does not fit leaves a blank texture; a table that does
    // not fit fails the load. None stays loading.
    for (size_t i = 0; i < made.size(); ++i)
    {
        EXPECT_EQ(made[i]->state, i < 3 ? TResource::StateLoaded : TResource::StateUnloaded) << made[i]->name.asChar();
        EXPECT_EQ(made[i]->pTexture == nullptr, i >= 3) << made[i]->name.asChar();
    }
    // The three blank textures still count with their full size: 1024, then 128, then 1024 + 256 +
    // 64 for the chain of three levels.
    EXPECT_EQ(g_Dx.memory.textures, 1024u + 128 + 1024 + 256 + 64);
}

TEST_F(DxTextureTest, ASecondLockIsRefused)
{
    StartDevice(false);
    TDxTexture* texture = AddTexture("locked", 8, 8, 1, 1, TTexture::Type2D, A8R8G8B8, Levels({256}));
    Load();
    ASSERT_TRUE(LoadTexture(texture));
    int pitch = 0;
    int total = 0;
    // The lock reports the bytes of one row, 8 * 4 = 32, and of the whole level, 32 * 8 = 256.
    ASSERT_NE(texture->Lock(0, 2, &pitch, &total), nullptr);
    EXPECT_EQ(pitch, 32);
    EXPECT_EQ(total, 256);
    EXPECT_EQ(texture->Lock(0, 0, &pitch, &total), nullptr);
    EXPECT_EQ(LogLines("TDxTexture::Lock(): error: "),
              std::vector<std::string>{"TDxTexture::Lock(): error: 'locked': level 0 is locked already"});
    // The refused lock must leave the first one intact: a single Unlock succeeds and makes the
    // level free to lock again.
    EXPECT_EQ(texture->Unlock(0), 0);
    EXPECT_NE(texture->Lock(0, 0, &pitch, &total), nullptr);
    texture->Unlock(0);
}

TEST_F(DxTextureTest, CopyTakesWhatFitsBothLevels)
{
    StartDevice(false);
    AddTexture("big", 16, 16, 1, 1, TTexture::Type2D, A8R8G8B8, Levels({1024}));
    // Seed 9 gives the small texture other contents than the big one, which is filled from seed 1.
    AddTexture("small", 8, 8, 1, 1, TTexture::Type2D, A8R8G8B8, Levels({256}, 9));
    TDxTexture* big = All()[0];
    TDxTexture* small = All()[1];
    Load();
    ASSERT_TRUE(LoadTexture(big));
    ASSERT_TRUE(LoadTexture(small));
    const std::vector<uint8_t> source = Pattern(1024, 1);
    EXPECT_EQ(small->Copy(0, 0, 0, big, 0, 0, 0), 0);
    const std::vector<uint8_t> copied = LockedBytes(small, 0, 256);
    // The pitches differ, so the rows are compared one at a time: row 1 is bytes 32 to 63 of the
    // small texture and 64 to 95 of the big one. Only the first half of each big row fits.
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(std::vector<uint8_t>(copied.begin() + row * 32, copied.begin() + row * 32 + 32),
                  std::vector<uint8_t>(source.begin() + row * 64, source.begin() + row * 64 + 32))
            << "row " << row;
}

TEST_F(DxTextureTest, DynamicTexturesGoAtDeviceLossAndComeBackOnRequest)
{
    StartDevice(false);
    // The last argument, 1 here and 0 elsewhere, makes the texture dynamic, so it is counted under
    // dynamic textures and colour targets.
    auto* texture = static_cast<TDxTexture*>(
        textures->CreateTextureSized(TName("dynamic"), 16, 16, 1, 1, TTexture::Type2D, A8R8G8B8, 1));
    // Set by hand because no repository supplies it: 16 * 16 * 4 bytes, the amount the memory
    // counter is expected to show.
    texture->size = 1024;
    EXPECT_EQ(texture->Request(), 0);
    ASSERT_NE(texture->pTexture, nullptr);
    EXPECT_EQ(g_Dx.memory.dynamicTexturesAndColorTargets, 1024u);
    // Direct3D 9 cannot reset a device while default-pool resources such as dynamic textures
    // exist, so this one is freed and marked unloaded. The next request makes it again.
    texture->OnDeviceLost();
    EXPECT_EQ(texture->state, TResource::StateUnloaded);
    EXPECT_EQ(texture->pTexture, nullptr);
    EXPECT_EQ(g_Dx.memory.dynamicTexturesAndColorTargets, 0u);
    EXPECT_EQ(texture->Request(), 0);
    EXPECT_NE(texture->pTexture, nullptr);
}

TEST_F(DxTextureTest, ATextureThatCannotBeMadeIsFatal)
{
    StartDevice(false);
    // 0x999 is a format code for which no Direct3D texture can be made. Creation here succeeds;
    // the failure comes with the request.
    TTexture* texture = textures->CreateTextureSized(TName("odd"), 16, 16, 1, 1, TTexture::Type2D, 0x999, 0);
    EXPECT_FATAL(texture->Request(), "TDxTexture::__Create",
                 "unable to create DirectX texture resource ('odd' 3 16x16) video mem usage");
}

TEST_F(DxTextureTest, FindTextureFallsBackToTheAnimationsPlaceholder)
{
    // No texture was created under this name, so the search has to reach the animation and return
    // its placeholder, which in turn leads back to the animation. No device is started for this.
    TTextureAnimation* animation = textures->CreateTextureAnimation(TName("flicker"));
    TTexture* placeholder = textures->FindTexture(TName("flicker"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder, animation->GetTexture());
    EXPECT_EQ(placeholder->flags, 6);
    EXPECT_EQ(placeholder->GetTextureAnimation(), animation);
    EXPECT_EQ(textures->FindTexture(TName("missing")), nullptr);
}

TEST_F(DxTextureTest, FindAndCreateAreFatalWhileTheManagerSystemIsLocked)
{
    TManagerManager locked;
    // A manager system that has not been initialised counts as locked. The global points at a
    // local object here, so it has to be set back to the fixture's system before the test returns.
    g_ManagerManager = &locked;
    const char* const message = "manager system 'initialize' is locked";
    EXPECT_FATAL(textures->FindTexture(TName("a")), "TDxTextureManager::FindTexture", message);
    // CreateTexture reports its error under the name of CreateTextureSized, which does the work
    // for it.
    EXPECT_FATAL(textures->CreateTexture(TName("a")), "TDxTextureManager::CreateTextureSized", message);
    EXPECT_FATAL(textures->FindTextureAnimation(TName("a")), "TDxTextureManager::FindTextureAnimation", message);
    EXPECT_FATAL(textures->CreateTextureAnimation(TName("a")), "TDxTextureManager::CreateTextureAnimation", message);
    g_ManagerManager = system;
}
