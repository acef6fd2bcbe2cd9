// The intro's player: the fades over time, the cross-fade, the placement of
// the pictures, what reaches the back buffer and the faults of odd records.
#include "DxQuadPainter.h"
#include "LoadingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class IntroTest : public LoadingTest
{
protected:
    // The screen has the pictures' size, and the records here mostly use a reference width of 64,
    // so the scale is 64 / 64 = 1 and a 64 x 36 picture covers the screen exactly.
    static constexpr int ScreenWidth = 64;
    static constexpr int ScreenHeight = 36;

    // Two white pictures that fill the screen, loaded.
    void LoadTwoPictures()
    {
        AddPicture("first", 64, 36, [](int, int) { return 0xFFFFFFu; });
        AddPicture("second", 64, 36, [](int, int) { return 0xFFFFFFu; });
        StartAt(320, 200);
        Load();
    }

    // The tests pass these to Update() in this order and read the finished frame from the first.
    TScreenBitmap back{ScreenWidth, ScreenHeight};
    TScreenBitmap work{ScreenWidth, ScreenHeight};
    TScreenBitmap source{1, 1};
};

TEST_F(IntroTest, EachPictureFadesInStaysAndFadesOutAndTheIntroEndsAfterItsTimes)
{
    LoadTwoPictures();
    const TUIIntro record = Record(3.0f, 0.5f, 0, 64);
    TIntro intro;
    ASSERT_EQ(intro.Initialize(source.context, &record), 0);
    intro.SetScreen(ScreenWidth, ScreenHeight);
    ASSERT_EQ(intro.GetPictureCount(), 2);

    // The first Update() shows time 0 whatever its dt, so the 0.1 s is not counted. After that the
    // steps add up: 0.25 s is halfway through the fade-in (0.25 / 0.5 = 0.5), 1.5 s lies between
    // the fades, and 2.75 s has 0.25 s of the fade-out left, again 0.5. An alpha of 0.5 gives 127
    // in each colour channel.
    struct
    {
        float dt;
        float time;
        float alpha;
    } const steps[] = {{0.1f, 0.0f, 0.0f}, {0.25f, 0.25f, 0.5f}, {1.25f, 1.5f, 1.0f}, {1.25f, 2.75f, 0.5f}};
    for (const auto& step : steps)
    {
        ASSERT_EQ(intro.Update(back.context, work.context, source.context, step.dt), 1);
        EXPECT_NEAR(intro.GetTime(), step.time, 1e-5f);
        EXPECT_NEAR(intro.GetAlpha(), step.alpha, 1e-5f) << "at " << step.time;
        // The white picture blended at alpha x 255, truncated.
        EXPECT_EQ(back.At(32, 18), 0x010101u * static_cast<uint32_t>(step.alpha * 255.0f));
    }

    // From the start again, in frames of 0.1 s: the end comes after 6 s.
    TIntro again;
    ASSERT_EQ(again.Initialize(source.context, &record), 0);
    again.SetScreen(ScreenWidth, ScreenHeight);
    int frames = 0;
    // The limit of 100 frames, 10 s of play, ends the test if Update() never reports the end.
    while (again.Update(back.context, work.context, source.context, 0.1f) == 1)
        ASSERT_LT(++frames, 100);
    // Two pictures of 3 s make 6 s. The tolerance is just over one frame, so 59 to 61 frames pass;
    // summed steps of 0.1 are not exact in floating point.
    EXPECT_NEAR(frames * 0.1f, 6.0f, 0.11f);
    EXPECT_FALSE(again.IsActive());
    EXPECT_EQ(again.Update(back.context, work.context, source.context, 0.1f), 0);
    EXPECT_EQ(back.At(32, 18), 0u) << "the last frame is black";
    int width = 0, height = 0;
    // This reads the device's back buffer, which is separate from the bitmap checked above; both
    // have to be black at the end.
    const std::vector<uint32_t> shown = TDxQuadPainter::ReadBack(g_Dx.device, width, height);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0u), static_cast<long>(shown.size()))
        << "the back buffer is cleared to black at the end";
}

TEST_F(IntroTest, WithCrossFadeTheNextPictureStartsFadedInUnderTheLast)
{
    LoadTwoPictures();
    const TUIIntro record = Record(3.0f, 0.5f, 1, 64);
    TIntro intro;
    ASSERT_EQ(intro.Initialize(source.context, &record), 0);
    intro.SetScreen(ScreenWidth, ScreenHeight);
    // A first frame with dt 0 uses up the start at time 0, so the 2.75 s of the next call count in
    // full.
    intro.Update(back.context, work.context, source.context, 0.0f);
    // At 2.75 s the first picture is halfway through its fade-out while the second is halfway
    // through its fade-in, so both are drawn in this one frame.
    ASSERT_EQ(intro.Update(back.context, work.context, source.context, 2.75f), 1);
    EXPECT_NEAR(intro.GetAlpha(), 0.5f, 1e-5f);
    // The first at 127 over black, then the second at 127 over that:
    // (127 x 128 + 255 x 127) / 255, rounded.
    EXPECT_EQ(back.At(32, 18), 0x010101u * 191);
    // 2.75 + 0.25 reaches the first picture's 3 s. The second then continues from 0.5 s and not
    // from 0, because its fade-in already ran under the first; starting at 0 would make it fade in
    // twice.
    ASSERT_EQ(intro.Update(back.context, work.context, source.context, 0.25f), 1);
    EXPECT_EQ(intro.GetIndex(), 1);
    EXPECT_NEAR(intro.GetTime(), 0.5f, 1e-5f) << "the second picture starts at its fade-in's end";
    EXPECT_NEAR(intro.GetAlpha(), 1.0f, 1e-5f);
}

// The scale is the window's width over the reference width, and the scaled picture is centred in
// both directions. In the second case 1280 / 1920 turns 1920 x 1080 into 1280 x 720, and (1024 -
// 720) / 2 leaves 152 rows above it. In the third, 960 x 540 becomes 640 x 360 at (1280 - 640) / 2
// = 320 and (720 - 360) / 2 = 180.
TEST(IntroPlacement, PicturesAreCentredInTheVirtualScreenAndScaledToTheWindow)
{
    struct
    {
        int reference, width, height, screenWidth, screenHeight;
        TIntro::TPlacement expected;
    } const cases[] = {
        {1920, 1920, 1080, 1280, 720, {0, 0, 1280, 720}},
        {1920, 1920, 1080, 1280, 1024, {0, 152, 1280, 720}},
        {1920, 960, 540, 1280, 720, {320, 180, 640, 360}},
        {640, 640, 360, 1280, 720, {0, 0, 1280, 720}},
        // A reference width of 0 or less counts as 1920.
        {0, 1920, 1080, 1280, 1024, {0, 152, 1280, 720}},
        {-5, 960, 540, 1280, 720, {320, 180, 640, 360}},
    };
    for (const auto& c : cases)
    {
        const TIntro::TPlacement at = TIntro::Place(c.reference, c.width, c.height, c.screenWidth, c.screenHeight);
        EXPECT_EQ(at.x, c.expected.x) << c.reference << " " << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(at.y, c.expected.y);
        EXPECT_EQ(at.width, c.expected.width);
        EXPECT_EQ(at.height, c.expected.height);
    }
}

class IntroBackBufferTest : public LoadingTest, public ::testing::WithParamInterface<int>
{
};

// A 1920 x 1080 picture, red above and blue below, reaches the back buffer
// placed, scaled and upright.
TEST_P(IntroBackBufferTest, APictureLandsPlacedInTheBackBuffer)
{
    const int height = GetParam();
    AddPicture("wide", 1920, 1080, [](int, int y) { return y < 540 ? 0xFF0000u : 0x0000FFu; });
    StartAt(1280, height);
    Load();
    // Without a fade the first frame is already at full strength, so the pure colours can be
    // compared exactly.
    const TUIIntro record = Record(3.0f, 0.0f, 0, 1920);
    // The record has to be in the loading manager before Initialize(), which is given no record of
    // its own.
    loading->SetArray(TUIIntro::TypeId, const_cast<TUIIntro*>(&record), 1);
    g_IntroLoading.Initialize();
    EXPECT_TRUE(LogHas("TIntroLoading::Initialize(): initialize"));
    ASSERT_EQ(g_IntroLoading.Frame(), 1);

    int width = 0, rows = 0;
    const std::vector<uint32_t> shown = TDxQuadPainter::ReadBack(g_Dx.device, width, rows);
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(rows, height);
    // 0 for the window of 720 rows and 152 for the one of 1024.
    const int top = (height - 720) / 2;
    auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * width + x]; };
    // The left edge, the middle and the right edge. Red meets blue at row 360 of the scaled
    // picture (540 x 2 / 3), so rows 300 and 420 stay clear of any blending there, and an
    // upside-down copy would swap the colours.
    for (int x : {0, 640, 1279})
    {
        EXPECT_EQ(at(x, top), 0xFF0000u) << x;
        EXPECT_EQ(at(x, top + 300), 0xFF0000u) << x;
        EXPECT_EQ(at(x, top + 420), 0x0000FFu) << x;
        EXPECT_EQ(at(x, top + 719), 0x0000FFu) << x;
        // A window of 720 rows has no bars, and top - 1 would index before the first row.
        if (top > 0)
        {
            EXPECT_EQ(at(x, top - 1), 0u) << "black above the picture";
            EXPECT_EQ(at(x, top + 720), 0u) << "black below the picture";
        }
    }
}

// At 720 the picture fills the window; at 1024 it leaves black bars above and below.
INSTANTIATE_TEST_SUITE_P(Windows, IntroBackBufferTest, ::testing::Values(720, 1024));

TEST_F(IntroTest, OnlyTheFirstSixteenOfMorePicturesPlay)
{
    for (int i = 0; i < 17; ++i)
        AddPicture(("picture" + std::to_string(i)).c_str(), 2, 2, [](int, int) { return 0x404040u; });
    StartAt(320, 200);
    Load();
    TUIIntro record = Record(1.0f, 0.0f, 0, 64);
    // Record() stops filling its arrays at MaxPictures but counts every texture, so the count
    // exceeds the slots. Initialize() has to cut it to 16 before it walks the arrays.
    record.pictureCount = 17;
    TIntro intro;
    ASSERT_EQ(intro.Initialize(source.context, &record), 0);
    EXPECT_EQ(intro.GetPictureCount(), 16);
    EXPECT_TRUE(LogHas("TIntro::Initialize(): 17 pictures, the first 16 play"));
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(intro.GetPicture(i), nullptr) << i;
}

TEST_F(IntroTest, APictureWithTooFewBytesIsLeftOutAndTheRestPlay)
{
    AddPicture("whole", 8, 8, [](int, int) { return 0xFFFFFFu; });
    // 255 bytes where 8 x 8 pixels of 4 bytes need 256: one byte short is enough for the picture
    // to be refused.
    AddPicture("short", 8, 8, [](int, int) { return 0xFFFFFFu; }, 8 * 8 * 4 - 1);
    StartAt(320, 200);
    Load();
    const TUIIntro record = Record(1.0f, 0.0f, 0, 64);
    TIntro intro;
    ASSERT_EQ(intro.Initialize(source.context, &record), 0);
    // The refused picture keeps its slot, so the count stays 2 and the times of the others do not
    // shift.
    ASSERT_EQ(intro.GetPictureCount(), 2);
    EXPECT_NE(intro.GetPicture(0), nullptr);
    EXPECT_EQ(intro.GetPicture(1), nullptr);
    EXPECT_EQ(LogLines("TIntro::Initialize(): "),
              std::vector<std::string>{"TIntro::Initialize(): 'short': unable to create GDI texture"});
    // The empty slot plays as black.
    intro.SetScreen(ScreenWidth, ScreenHeight);
    ASSERT_EQ(intro.Update(back.context, work.context, source.context, 0.0f), 1);
    EXPECT_EQ(back.At(32, 18), 0xFFFFFFu);
    // The step equals the first picture's whole display time, so this frame already belongs to the
    // empty second slot.
    ASSERT_EQ(intro.Update(back.context, work.context, source.context, 1.0f), 1);
    EXPECT_EQ(intro.GetIndex(), 1);
    EXPECT_EQ(back.At(32, 18), 0u);
}

TEST_F(IntroTest, ARecordWithoutPicturesLeavesTheIntroInactive)
{
    StartAt(320, 200);
    TUIIntro record;
    TIntro intro;
    // A record without pictures and a missing record both return 1, and Update() then returns 0 at
    // once, which a caller's loop takes for the end.
    EXPECT_EQ(intro.Initialize(source.context, &record), 1);
    EXPECT_EQ(intro.Initialize(source.context, nullptr), 1);
    EXPECT_FALSE(intro.IsActive());
    EXPECT_EQ(intro.Update(back.context, work.context, source.context, 0.1f), 0);
}

} // namespace
