// The control classes drawn on the headless device and read back: a text
// box's caret index from pointer positions, its selection with the white
// outline and its two-line caret; a slider's track in slice mode 0 and in
// the sliced modes; and a saved and loaded form drawn as before.
#include "LitBox.h"
#include "UXClasses.h"
#include "UXWorld.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TTimer.h"
#include "directx/render/TextureFontDrawFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using UX::TControl;

// Rows lie one after another, TargetWidth pixels each. The values read back have a zero top byte,
// so opaque black compares equal to 0.
uint32_t PixelAt(const std::vector<uint32_t>& pixels, int x, int y)
{
    return pixels[static_cast<size_t>(y * CanvasDrawTest::TargetWidth + x)];
}

class UXControlsDrawTest : public TextureFontDrawTest
{
protected:
    // White glyphs.
    UXControlsDrawTest() { layerTexel = 0xFFFFFFFFu; }
    // Runs after TearDown. A loaded image holds the records the managers then point to, and
    // classes.Remove() still releases their callbacks, so the images may be freed only here.
    ~UXControlsDrawTest() override
    {
        for (void* image : images)
            std::free(image);
    }

    void SetUp() override
    {
        TextureFontDrawTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here.
        if (HasFatalFailure())
            return;
        previousFonts = g_TextureFontManager;
        g_TextureFontManager = fonts.get();
        previousTimer = g_Timer;
        // No timer: the caret's alpha is (sin 0 + 1) / 2.
        g_Timer = nullptr;
        world.device.width = Width;
        world.device.height = Height;
        world.Install();
        classes.Install();
        // The pointer leads into the class's record array; another Make for the same class would
        // replace the records and leave it stale.
        form = classes.Make<UX::TForm>(1);
        world.Layer(0).AddForm(form);
        // The form covers the whole target from 0,0, so its children's rectangles can be read as
        // pixel positions.
        form->SetRect(0.0f, 0.0f, static_cast<float>(Width), static_cast<float>(Height));
    }
    void TearDown() override
    {
        // Without a UX manager SetUp stopped early and there is nothing to take apart.
        if (world.ux)
        {
            world.ux->OnClusterUnload();
            // The layer must let go of the form before classes.Remove() clears the array it lives
            // in.
            world.Layer(0).RemoveForm(form);
            world.Layer(0).RemoveChild(form);
            classes.Remove();
            world.Remove();
        }
        g_Timer = previousTimer;
        g_TextureFontManager = previousFonts;
        TextureFontDrawTest::TearDown();
    }

    // The look of a text in the font "Pixel" at size 8, in green.
    static void PixelFont(TControl& control)
    {
        // Sets the look for every state, so the drawing does not depend on which one the control
        // is in.
        for (UX::TTransition& look : control.aTransition)
        {
            look.font = TName("Pixel", 1);
            look.fontSize = 8.0f;
            look.textColor = TColor(0.0f, 1.0f, 0.0f, 1.0f);
            look.textAlignment = 10;
        }
    }
    std::vector<uint32_t> Drawn(TControl& control)
    {
        Clear(0xFF000000u);
        control.Draw();
        // Sends what the canvas still holds to the target before the pixels are read.
        canvas->Flush();
        return Pixels();
    }

    TUXWorld world;
    TUXClasses classes;
    UX::TForm* form = nullptr;
    std::vector<void*> images;
    TTextureFontManager* previousFonts = nullptr;
    TTimer* previousTimer = nullptr;
};

class UXTextBoxDrawTest : public UXControlsDrawTest
{
protected:
    void SetUp() override
    {
        UXControlsDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        box = classes.Make<UX::TTextBox>(1);
        form->AddChild(box);
        box->SetRect(8.0f, 8.0f, 48.0f, 16.0f);
        PixelFont(*box);
        // Turns the rectangles relative to the parent into the positions that drawing and hit
        // tests use. The box then covers x 8 to 56 and y 8 to 24.
        form->Layout(1);
        box->SetText(u"AAA");
    }

    UX::TTextBox* box = nullptr;
};

TEST_F(UXTextBoxDrawTest, ThePointerGivesTheCaretIndexOfTheCharacterItLiesIn)
{
    // Advances of 8 pixels from the box's left edge at x 8.
    ASSERT_FLOAT_EQ(box->Rect.x, 8.0f);
    EXPECT_FLOAT_EQ(box->WidthOf(1), 8.0f);
    EXPECT_FLOAT_EQ(box->WidthOf(3), 24.0f);
    // A character owns the range from just right of its left edge up to and including its right
    // edge: 16.0 gives 0 and 16.5 gives 1. Past the last character, at 32.5, the index is the
    // length 3. The edge 8.0 itself is in no range and also gives 3, while 2.0, left of the box,
    // gives 0.
    const std::vector<std::pair<float, int>> cases = {{2.0f, 0},  {8.0f, 3},  {8.5f, 0},  {16.0f, 0},
                                                      {16.5f, 1}, {24.0f, 1}, {31.9f, 2}, {32.0f, 2},
                                                      {32.5f, 3}, {60.0f, 3}};
    for (const auto& [x, index] : cases)
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(box->IndexAt(x), index);
    }

    // A click places the caret; a press and a drag select.
    UX::TMouse mouse;
    mouse.x = 20.0f;
    box->_OnClick(&mouse);
    EXPECT_EQ(box->GetCaret(), 1);
    mouse.x = 12.0f;
    // The press at x 12 anchors the selection at index 0, and the update at x 30 extends it to 2.
    // Going back to x 13 gives index 0 again, so both ends meet and no selection is left.
    box->_OnMouseDown(&mouse);
    mouse.x = 30.0f;
    box->_Update(&mouse, 0.0f, 0);
    int start = 0, end = 0;
    EXPECT_TRUE(box->GetSelection(start, end));
    EXPECT_EQ((std::vector<int>{start, end, box->GetCaret()}), (std::vector<int>{0, 2, 2}));
    mouse.x = 13.0f;
    box->_Update(&mouse, 0.0f, 0);
    EXPECT_FALSE(box->GetSelection(start, end));
    box->_OnMouseUp(&mouse);
    EXPECT_EQ(box->mouseSelecting, 0);
}

TEST_F(UXTextBoxDrawTest, TheSelectionIsFilledWithAWhiteOutlineOverTheText)
{
    // Selects the second "A" alone, which spans 8 + 8 = 16 to 24.
    box->selectionStart = 1;
    box->selectionEnd = 2;
    const std::vector<uint32_t> pixels = Drawn(*form);
    // From x 16 to 24, y 10 to 22 (2 pixels inside the box), outlined in
    // white; the glyphs are drawn over it.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{16, 18}, {24, 18}, {20, 22}, {22, 10}})
        EXPECT_EQ(PixelAt(pixels, x, y), 0xFFFFFFu) << x << "," << y;
    // The fill: the text colour at 0.4 over black.
    EXPECT_NEAR(static_cast<int>(PixelAt(pixels, 20, 18) >> 8 & 0xFF), 102, 2);
    // Red and blue stay 0, so the fill is pure green at 0.4 * 255 = 102. The next check hits a
    // glyph, at full green over the fill, and the last three lie just outside the outline.
    EXPECT_EQ(PixelAt(pixels, 20, 18) & 0xFF00FFu, 0u);
    EXPECT_EQ(PixelAt(pixels, 18, 12), 0x00FF00u);
    EXPECT_EQ(PixelAt(pixels, 14, 18), 0u);
    EXPECT_EQ(PixelAt(pixels, 26, 18), 0u);
    EXPECT_EQ(PixelAt(pixels, 20, 23), 0u);
}

TEST_F(UXTextBoxDrawTest, AFocusedBoxWithoutSelectionShowsATwoLineCaret)
{
    box->Flags |= TControl::FlagFocused;
    // Index 3 is behind the last character, at 8 + 3 * 8 = 32.
    box->caret = 3;
    std::vector<uint32_t> pixels = Drawn(*form);
    // At x 32 and 31, from y 10 to 22, white at half alpha over black.
    for (int x : {31, 32})
    {
        const uint32_t caret = PixelAt(pixels, x, 16);
        // Half of 255 is about 128, or 0x80; equal red and blue show that the caret is white and
        // not the green of the text.
        EXPECT_NEAR(static_cast<int>(caret & 0xFF), 0x80, 2) << x;
        EXPECT_EQ(caret & 0xFF, caret >> 16 & 0xFF) << x;
    }
    EXPECT_EQ(PixelAt(pixels, 33, 16), 0u);
    EXPECT_EQ(PixelAt(pixels, 32, 8), 0u);

    // Not focused, or with a selection: no caret.
    box->Flags &= ~TControl::FlagFocused;
    pixels = Drawn(*form);
    EXPECT_EQ(PixelAt(pixels, 32, 16), 0u);
    box->Flags |= TControl::FlagFocused;
    box->SetText(u"");
    box->caret = 0;
    pixels = Drawn(*form);
    // With an empty text the caret stands at the box's left edge, x 8, and its second line at x 7
    // is the leftmost lit pixel.
    EXPECT_EQ(LitBoxOf(pixels, Width, {0, 0, Width, Height}).left, 7);
}

class UXSliderDrawTest : public UXControlsDrawTest
{
protected:
    void SetUp() override
    {
        UXControlsDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        slider = classes.Make<UX::TSlider>(1);
        arrows = classes.Make<UX::TButton>(2);
        track = classes.Make<UX::TPictureBox>(1);
        form->AddChild(slider);
        for (TControl* part : std::initializer_list<TControl*>{&arrows[0], &arrows[1], track})
            slider->AddChild(part);
        slider->_CopyFrom(nullptr);
        slider->SetRect(0.0f, 8.0f, 64.0f, 16.0f);
        arrows[0].SetRect(0.0f, 0.0f, 8.0f, 16.0f);
        arrows[1].SetRect(56.0f, 0.0f, 8.0f, 16.0f);
        // The track fills the space between the two arrows, x 8 to 56, and with the slider's own
        // offset y 8 to 24.
        track->SetRect(8.0f, 0.0f, 48.0f, 16.0f);
        form->Layout(1);
        // Both textures are a single colour, red for active and green for inactive, so slicing or
        // stretching cannot change the expected pixels.
        slider->ImageActive.SetTexture(Texture(2, 2, std::vector<uint32_t>(4, 0xFFFF0000u)));
        slider->ImageInactive.SetTexture(Texture(2, 2, std::vector<uint32_t>(4, 0xFF00FF00u)));
        slider->Initialize();
    }

    UX::TSlider* slider = nullptr;
    UX::TButton* arrows = nullptr;
    UX::TPictureBox* track = nullptr;
};

TEST_F(UXSliderDrawTest, TheTrackFillsWithTheActiveImageUpToTheValueInEveryMode)
{
    for (int32_t mode : {UX::TImage::SliceStretched, UX::TImage::SliceVertical})
    {
        SCOPED_TRACE(mode);
        slider->ImageActive.sliceMode = mode;
        slider->ImageInactive.sliceMode = mode;
        slider->SetValue(0);
        slider->SetValue(5);
        // Split at 8 + 24 = 32.
        std::vector<uint32_t> pixels = Drawn(*form);
        // Value 5 fills half of the 48 pixel track, 24 pixels. The samples at 10 and 30 lie before
        // the split at 32, those at 34 and 54 behind it; x 4 is on an arrow and y 4 above the
        // slider, and both stay black.
        EXPECT_EQ(PixelAt(pixels, 10, 16), 0xFF0000u);
        EXPECT_EQ(PixelAt(pixels, 30, 16), 0xFF0000u);
        EXPECT_EQ(PixelAt(pixels, 34, 16), 0x00FF00u);
        EXPECT_EQ(PixelAt(pixels, 54, 16), 0x00FF00u);
        EXPECT_EQ(PixelAt(pixels, 4, 16), 0u);
        EXPECT_EQ(PixelAt(pixels, 30, 4), 0u);

        // At the minimum the inactive image alone.
        slider->SetValue(0);
        pixels = Drawn(*form);
        EXPECT_EQ(PixelAt(pixels, 10, 16), 0x00FF00u);
    }
}

// With Maximum at 0 there is no range to take a fraction of. The value set is above it, and still
// the inactive image covers the track from end to end.
TEST_F(UXSliderDrawTest, ARangeOfNoWidthDrawsTheTrackEmpty)
{
    slider->Maximum = 0;
    slider->SetValue(3);
    const std::vector<uint32_t> pixels = Drawn(*form);
    EXPECT_EQ(PixelAt(pixels, 10, 16), 0x00FF00u);
    EXPECT_EQ(PixelAt(pixels, 54, 16), 0x00FF00u);
}

TEST_F(UXControlsDrawTest, ASavedAndLoadedFormDrawsAsBefore)
{
    UX::TButton* button = classes.Make<UX::TButton>(1);
    UX::TLabel* label = classes.Make<UX::TLabel>(1);
    form->AddChild(button);
    form->AddChild(label);
    button->SetRect(8.0f, 8.0f, 40.0f, 10.0f);
    label->SetRect(8.0f, 24.0f, 40.0f, 10.0f);
    for (UX::TTextControl* control : std::initializer_list<UX::TTextControl*>{button, label})
    {
        PixelFont(*control);
        // Writes the characters straight into the records' text buffers: "AA" for both controls,
        // then a third "A" for the button.
        control->Text.length = 2;
        control->Text.text[0] = control->Text.text[1] = u'A';
    }
    button->Text.length = 3;
    button->Text.text[2] = u'A';
    form->Layout(1);
    const std::vector<uint32_t> before = Drawn(*form);
    // Makes sure that something was drawn, with the button's top at y 8; otherwise two black
    // pictures would compare equal at the end.
    ASSERT_EQ(LitBoxOf(before, Width, {0, 0, Width, Height}).top, 8);

    std::vector<TClusterManager*> managers = classes.Managers();
    // The layers have a manager of their own that is not among the control classes, so it is added
    // to the saved set.
    managers.push_back(world.layerManager.get());
    TMemoryStream stream;
    ASSERT_EQ(g_Cluster->__SaveManagers(&stream, managers), 0);
    const size_t size = static_cast<size_t>(stream.GetSize());
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to
    // the next multiple of 16: 100 becomes 112.
    void* image = std::aligned_alloc(TCluster::ArrayAlignment, (size + 15) / 16 * 16);
    images.push_back(image);
    stream.Seek(0, 0);
    stream.Read(image, static_cast<int>(size));
    ASSERT_EQ(g_Cluster->Load(image, size, TCluster::LoadAdditive | TCluster::LoadSilent), 0);

    UX::TForm* loaded = classes.Manager<UX::TForm>().Get(0);
    // The manager now gives the loaded record. Were it still the old form, the comparison below
    // would prove nothing.
    ASSERT_NE(loaded, form);
    // The loaded form is laid out like the first one before it is drawn, and the two pictures must
    // then match in every pixel.
    loaded->Layout(1);
    EXPECT_EQ(Drawn(*loaded), before);
}

} // namespace
