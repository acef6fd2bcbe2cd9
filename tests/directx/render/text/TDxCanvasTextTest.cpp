// The canvas's texts through the back end's fonts on a started device: the
// font size follows the aperture's vertical scale and texts land at the
// scaled point.
#include "directx/render/DxFontFixture.h"
#include "directx/render/text/TDxCanvasManager.h"
#include "platform/window/FontFace.h"

namespace {

class DxCanvasTextTest : public DxFontDeviceTest
{
protected:
    void SetUp() override
    {
        DxFontDeviceTest::SetUp();
        StartAll();
        canvas = std::make_unique<TDxCanvasManager>();
        canvas->BeginManager();
    }

    void TearDown() override
    {
        canvas->EndManager();
        canvas.reset();
        DxFontDeviceTest::TearDown();
    }

    std::unique_ptr<TDxCanvasManager> canvas;
};

TEST_F(DxCanvasTextTest, TextsUseTheScaledSizeAndLandAtTheScaledPoint)
{
    // Arial at 16 is the default font.
    EXPECT_EQ(canvas->GetCurrentFont(), fonts->FindFont(TName("Arial"), 16));
    // Half the screen's size: everything doubles on the screen.
    canvas->SetApertureSize(Width / 2.0f, Height / 2.0f, 1);
    ASSERT_EQ(canvas->GetScaleY(), 2.0f);
    canvas->SetFont(TName("Arial"), 10.0f);
    auto* font = static_cast<TDxFontData*>(fonts->FindFont(TName("Arial"), 20));
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(canvas->GetCurrentFont(), font);
    ASSERT_EQ(font->Request(), 0);
    EXPECT_EQ(canvas->GetMarkupTextWidth("Word", -1), TFontFace::Open("Arial", -20)->Width(u"Word", -1));

    const RECT box = LitBox(Drawn([&] { canvas->DrawText(20.0f, 30.0f, TColor(1.0f, 1.0f, 1.0f, 1.0f), "Word", 0); }));
    ASSERT_GE(box.right, 0) << "nothing drawn";
    EXPECT_GE(box.left, 40);
    EXPECT_LT(box.left, 44);
    EXPECT_GE(box.top, 60);
    EXPECT_LT(box.bottom, 60 + 24);

    // A wide text and a text in a rectangle land at their scaled places too.
    const RECT wide =
        LitBox(Drawn([&] { canvas->DrawWideText(60.0f, 10.0f, TColor(1.0f, 1.0f, 1.0f, 1.0f), u"W", 0); }));
    EXPECT_GE(wide.left, 120);
    EXPECT_LT(wide.left, 124);
    EXPECT_GE(wide.top, 20);
    const RECT inRect = LitBox(Drawn([&] {
        canvas->DrawTextInRect(TCanvasRect{10.0f, 50.0f, 100.0f, 90.0f}, TColor(1.0f, 1.0f, 1.0f, 1.0f), "W", 0);
    }));
    EXPECT_GE(inRect.left, 20);
    EXPECT_LT(inRect.left, 24);
    EXPECT_GE(inRect.top, 100);
}

} // namespace
