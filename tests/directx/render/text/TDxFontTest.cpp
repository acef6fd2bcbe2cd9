// Fonts of the back end: markup widths and drawing read back from the back
// buffer, user colours, the key set, a font whose D3DX font failed, and the
// cache targets that follow the device.
#include "directx/render/DxFontFixture.h"
#include "FatalMatcher.h"
#include "platform/window/FontFace.h"

#include <algorithm>
#include <cstring>

namespace {

// The fonts under test and the faces that predict their widths both use this name, so the two
// cannot drift apart.
constexpr const char* Face = "Arial";

// Tests make a font through the manager, draw with it and read the pixels back, then compare them
// with what the font face predicts or with a second drawing. StartAll has to run before Font,
// because Font loads what it makes.
class DxFontTest : public DxFontDeviceTest
{
protected:
    // Makes the font, or finds it when the key exists, and loads it at once. The manager keeps the
    // font, so callers do not delete it. A failed request marks the test as failed but still
    // returns the pointer.
    TDxFontData* Font(int size)
    {
        TDxFontData* font = static_cast<TDxFontData*>(fonts->CreateFont(TName(Face), size));
        EXPECT_EQ(font->Request(), 0);
        return font;
    }

    std::shared_ptr<TFontFace> FaceOf(int size) { return TFontFace::Open(Face, -size); }

    // The colours of the fully covered pixels of an area.
    static std::vector<uint32_t> SolidColours(const std::vector<uint32_t>& pixels, RECT area,
                                              const std::vector<uint32_t>& coverage)
    {
        // The coverage is the same text drawn in white and passed through Rgb; pure white there
        // marks pixels wholly inside a glyph. Blended edge pixels are left out, as their colour is
        // a mix. Right and bottom are exclusive. A colour is listed once, so comparing with a
        // single entry proves that it is the sole colour, and an empty area fails as well.
        std::vector<uint32_t> found;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (coverage[y * Width + x] == 0xFFFFFF)
                {
                    const uint32_t colour = pixels[y * Width + x] & 0xFFFFFF;
                    if (std::find(found.begin(), found.end(), colour) == found.end())
                        found.push_back(colour);
                }
        return found;
    }

    // Takes a copy and clears the top byte, so that two images compare by colour alone and white
    // is exactly 0xFFFFFF.
    static std::vector<uint32_t> Rgb(std::vector<uint32_t> pixels)
    {
        for (uint32_t& pixel : pixels)
            pixel &= 0xFFFFFF;
        return pixels;
    }
};

TEST_F(DxFontTest, AColumnMarkSetsTheSumAndTheRestIsMeasuredWithItsBlank)
{
    StartAll();
    TDxFontData* font = Font(16);
    const std::shared_ptr<TFontFace> face = FaceOf(16);
    // The mark replaces the width gathered so far, that of "Name", with 100. What follows the
    // three digits is added with its leading blank.
    EXPECT_EQ(font->GetMarkupTextWidth("Name|100 Value", -1), 100 + face->Width(u" Value", -1));
    // Only the first length characters count; a bar without three characters
    // after it is text.
    EXPECT_EQ(font->GetMarkupTextWidth("Name|100 Value", 4), face->Width(u"Name", -1));
    EXPECT_EQ(font->GetMarkupTextWidth("Ab|10", -1), face->Width(u"Ab|10", -1));
    // Carets measure the segments with the alignment they set.
    EXPECT_EQ(font->GetMarkupTextWidth("^cRed^.Base", -1), face->Width(u"RedBase", -1));
    EXPECT_EQ(font->GetMarkupTextWidth("A^^B", -1), face->Width(u"A^B", -1));
    // Left-aligned text adds its whole width, centred text half of it, and right-aligned text
    // none, which is how far each moves the pen to the right.
    EXPECT_EQ(font->GetMarkupTextWidth("Left^|Middle^>Right", -1),
              face->Width(u"Left", -1) + face->Width(u"Middle", -1) / 2);
    EXPECT_EQ(font->GetWideTextWidth(u"Value", -1), face->Width(u"Value", -1));
    EXPECT_EQ(font->GetWideTextWidth(u"", -1), 0);
    // This font is created but not requested, and an unloaded font answers -1 instead of a width.
    TDxFontData* unloaded = static_cast<TDxFontData*>(fonts->CreateFont(TName(Face), 20));
    EXPECT_EQ(unloaded->GetMarkupTextWidth("Value", -1), -1);
    EXPECT_EQ(unloaded->GetWideTextWidth(u"Value", -1), -1);
}

// The plain and the marked text put the same glyphs in the same places, so the plain drawing can
// serve as the coverage for the marked one.
TEST_F(DxFontTest, PaletteAndBaseColoursDrawTheirSegments)
{
    StartAll();
    TDxFontData* font = Font(24);
    const uint32_t base = TDxFontData::PackColor(TColor(0.0f, 1.0f, 0.0f, 1.0f));
    const TFontRect rect = {20, 20, 300, 180};
    const std::vector<uint32_t> plain =
        Rgb(Drawn([&] { font->DrawMarkupTextInRect(&rect, 0xFFFFFFFF, "HHH HHH", 0); }));
    const std::vector<uint32_t> marked = Drawn([&] { font->DrawMarkupTextInRect(&rect, base, "^cHHH^. HHH", 0); });
    // The border lies after the first three letters. A blank follows there, so no glyph reaches
    // across it and each side has one colour.
    const int split = 20 + FaceOf(24)->Width(u"HHH", -1);
    // Colours reach the device as packed: the first component in the lowest
    // byte.
    const uint32_t c = TDxFontData::PackColor(TDxFontData::PaletteColor('c'));
    EXPECT_EQ(c, 0xFF0000FFu);
    EXPECT_EQ(SolidColours(marked, {0, 0, split, Height}, plain), std::vector<uint32_t>{c & 0xFFFFFF});
    // The code with a dot returns to the colour given to the call, here green.
    EXPECT_EQ(SolidColours(marked, {split, 0, Width, Height}, plain), std::vector<uint32_t>{base & 0xFFFFFF});
}

TEST_F(DxFontTest, PaletteAndPackingFollowTheTable)
{
    // Components are multiplied by 255 and the first goes lowest: 0.25098 gives 0x40, 0.50196
    // gives 0x80 and 1 gives 0xFF, read from the right.
    EXPECT_EQ(TDxFontData::PackColor(TColor(0.25098f, 0.50196f, 1.0f, 1.0f)), 0xFFFF8040u);
    // Values are clamped before packing: -1 becomes 0 and 2 becomes 0xFF. A half is 127.5 and
    // rounds up to 0x80.
    EXPECT_EQ(TDxFontData::PackColor(TColor(-1.0f, 2.0f, 0.5f, 0.5f)), 0x8080FF00u);
    EXPECT_EQ(TDxFontData::PackColor(TDxFontData::PaletteColor('r')), 0xFF408080u);
    EXPECT_EQ(TDxFontData::PackColor(TDxFontData::PaletteColor('d')), 0xFF0000A0u);
    // Codes past the palette up to 0x7F give white.
    for (char code : {'s', 'z', '~', '\x7F'})
        EXPECT_EQ(TDxFontData::PackColor(TDxFontData::PaletteColor(code)), 0xFFFFFFFFu) << code;
}

TEST_F(DxFontTest, CodesPastThePaletteDrawWhiteWithTheBaseAlpha)
{
    StartAll();
    TDxFontData* font = Font(24);
    const TFontRect rect = {20, 20, 300, 180};
    const std::vector<uint32_t> plain =
        Rgb(Drawn([&] { font->DrawMarkupTextInRect(&rect, 0xFFFFFFFF, "HHH", 0); }));
    // The base colour is green, so white pixels can come only from the code and not from a
    // fallback to the base.
    const std::vector<uint32_t> marked =
        Drawn([&] { font->DrawMarkupTextInRect(&rect, 0xFF00FF00, "^sHHH", 0); });
    EXPECT_EQ(SolidColours(marked, {0, 0, Width, Height}, plain), std::vector<uint32_t>{0xFFFFFF});
}

TEST_F(DxFontTest, ALineBreakMovesFifteenPixelsDownAtAnySize)
{
    StartAll();
    // Three sizes show that the step down is a fixed number and not the font's height.
    for (int size : {10, 16, 30})
    {
        TDxFontData* font = Font(size);
        const TFontRect rect = {20, 10, 300, 190};
        // The mark needs three digits, hence 050. It sets the second H 50 pixels from the
        // rectangle's left, at x 70, while the first starts at 20, so a cut at x 60 separates
        // them.
        const std::vector<uint32_t> pixels = Drawn([&] { font->DrawMarkupTextInRect(&rect, 0xFFFFFFFF, "H\n|050H", 0); });
        const RECT first = LitBox(pixels, {0, 0, 60, Height});
        const RECT second = LitBox(pixels, {60, 0, Width, Height});
        // Both boxes hold the same glyph, so its bearings cancel and the difference is purely the
        // movement of the pen.
        EXPECT_EQ(second.top - first.top, TDxFontData::LineAdvance) << size;
        EXPECT_EQ(second.left - first.left, 50) << size;
    }
}

TEST_F(DxFontTest, CaretRightEndsTheNextSegmentAtTheCurrentX)
{
    StartAll();
    TDxFontData* font = Font(16);
    const std::shared_ptr<TFontFace> face = FaceOf(16);
    const TFontRect rect = {10, 10, 300, 190};
    // The mark moves the pen to 10 + 200 = 210, and the alignment code then makes the text end
    // there instead of starting there.
    const std::vector<uint32_t> pixels = Drawn([&] { font->DrawMarkupTextInRect(&rect, 0xFFFFFFFF, "|200^>HI", 0); });
    // "HI" ends at x 210: the I's pen starts at 210 less its advance.
    const TFontFace::TGlyph& i = face->Glyph(U'I');
    const TFontFace::TGlyph& h = face->Glyph(U'H');
    const RECT box = LitBox(pixels);
    // The box measures lit pixels, while the pen moves by advances, so the bearing and width of
    // the glyph are added to the pen's position.
    EXPECT_EQ(box.right, 210 - i.advance + i.left + i.width);
    // The H starts one H advance before the I.
    EXPECT_EQ(box.left, 210 - i.advance - h.advance + h.left);
}

TEST_F(DxFontTest, TwoCaretsDrawOneCaret)
{
    StartAll();
    TDxFontData* font = Font(16);
    const TFontRect rect = {10, 10, 300, 190};
    const std::vector<uint32_t> marked =
        Rgb(Drawn([&] { EXPECT_GT(font->DrawMarkupTextInRect(&rect, 0xFFFFFFFF, "A^^B", 0), 0); }));
    // DrawText draws its text as it stands.
    const std::vector<uint32_t> literal = Rgb(Drawn([&] { font->DrawText(10, 10, 0xFFFFFFFF, "A^B", 0); }));
    EXPECT_EQ(marked, literal);
    // Two empty images would also be equal; this makes sure that something was drawn. A box
    // without lit pixels has -1 on its left.
    EXPECT_NE(LitBox(literal).left, -1) << LogText();
}

// Alignment 0 starts at the point, 1 centres on it and 2 ends at it. The value returned is how far
// the text reaches to the right of the point: the width, half of it, or nothing.
TEST_F(DxFontTest, TextAtAPointMovesByItsAlignment)
{
    StartAll();
    TDxFontData* font = Font(16);
    const int width = FaceOf(16)->Width(u"HIH", -1);
    int returned[3] = {};
    std::vector<uint32_t> drawn[3];
    for (int alignment = 0; alignment < 3; ++alignment)
        drawn[alignment] = Rgb(Drawn([&] { returned[alignment] = font->DrawText(160, 50, 0xFFFFFFFF, "HIH", alignment); }));
    EXPECT_EQ(returned[0], width);
    EXPECT_EQ(returned[1], width / 2);
    EXPECT_EQ(returned[2], 0);
    // The same letters are drawn each time, so the distance between the left edges is exactly the
    // shift made by the alignment.
    EXPECT_EQ(LitBox(drawn[0]).left - LitBox(drawn[1]).left, width / 2);
    EXPECT_EQ(LitBox(drawn[0]).left - LitBox(drawn[2]).left, width);
    const std::vector<uint32_t> wide = Rgb(Drawn([&] { font->DrawWideText(160, 50, 0xFFFFFFFF, u"HIH", 2); }));
    // The wide path must give the same pixels as the narrow one, not merely the same position.
    EXPECT_EQ(wide, drawn[2]);
}

TEST_F(DxFontTest, UserColoursOutOfRangeLogAndGiveWhite)
{
    const TColor colours[2] = {TColor(1, 0, 0, 1), TColor(0, 0, 1, 1)};
    TDxFontManager manager;
    // The colours are set on a separate manager that was not started: looking them up needs no
    // device.
    manager.SetUserColors(2, colours);
    EXPECT_EQ(manager.GetUserColor(1).b, 1.0f);
    const TColor white = manager.GetUserColor(2);
    EXPECT_EQ(TDxFontData::PackColor(white), 0xFFFFFFFFu);
    // The message names the code letter and not the index: 'A' plus 2 is C. Index -1 comes out as
    // the character before 'A', which is @.
    EXPECT_TRUE(LogHas("TFontManager::GetUserColor(): error: only 2 user colors are set (C accessed)"));
    manager.GetUserColor(-1);
    EXPECT_TRUE(LogHas("only 2 user colors are set (@ accessed)"));
}

TEST_F(DxFontTest, MarkupUserColoursComeFromTheManager)
{
    StartAll();
    const TColor colours[2] = {TColor(1, 0, 0, 1), TColor(0, 0, 1, 1)};
    fonts->SetUserColors(2, colours);
    TDxFontData* font = Font(24);
    const TFontRect rect = {20, 20, 300, 180};
    const std::vector<uint32_t> plain =
        Rgb(Drawn([&] { font->DrawMarkupTextInRect(&rect, 0xFFFFFFFF, "HH HH", 0); }));
    // Capital letters pick user colours: B is index 1, the blue one, and C is index 2, one past
    // the two that are set. The green base would show if either code were ignored.
    const std::vector<uint32_t> marked =
        Drawn([&] { font->DrawMarkupTextInRect(&rect, 0xFF00FF00, "^BHH^C HH", 0); });
    const int split = 20 + FaceOf(24)->Width(u"HH", -1);
    // Blue is packed as the highest colour byte, so it reads back as 0xFF0000.
    EXPECT_EQ(SolidColours(marked, {0, 0, split, Height}, plain), std::vector<uint32_t>{0xFF0000});
    EXPECT_EQ(SolidColours(marked, {split, 0, Width, Height}, plain), std::vector<uint32_t>{0xFFFFFF});
    EXPECT_TRUE(LogHas("only 2 user colors are set (C accessed)"));
}

TEST_F(DxFontTest, AFontWithoutItsDirectXFontMeasuresAndDrawsNothing)
{
    StartAll();
    // The failure has to be armed before Font is called, because loading the font is what creates
    // the DirectX object.
    D3D9Control::FailNextFontCreations(1);
    TDxFontData* font = Font(16);
    EXPECT_TRUE(LogHas("TDxFontData::OnResourceLoad(): error: error creating DirectX font -2147024882"));
    EXPECT_EQ(font->font, nullptr);
    // The font counts as loaded although its pointer is null, so the drawing methods themselves
    // have to cope with the missing object.
    EXPECT_EQ(font->state, TResource::StateLoaded);
    // Widths come from the font face and do not need the DirectX font.
    EXPECT_EQ(font->GetMarkupTextWidth("HIH", -1), FaceOf(16)->Width(u"HIH", -1));
    const TFontRect rect = {10, 10, 300, 190};
    // All four ways of drawing are tried, since each must check for the missing font.
    const std::vector<uint32_t> pixels = Drawn([&] {
        font->DrawText(10, 10, 0xFFFFFFFF, "HIH", 0);
        font->DrawMarkupTextInRect(&rect, 0xFFFFFFFF, "^cHIH", 0);
        font->DrawWideText(10, 10, 0xFFFFFFFF, u"HIH", 0);
        font->DrawWideTextInRect(&rect, 0xFFFFFFFF, u"HIH", 0);
    });
    EXPECT_EQ(LitBox(pixels).left, -1);
}

TEST_F(DxFontTest, KeysFindTheirFontsByNameAndSize)
{
    TFontData* a16 = fonts->CreateFont(TName("Arial"), 16);
    TFontData* m18 = fonts->CreateFont(TName("Myriad Pro"), 18);
    TFontData* a24 = fonts->CreateFont(TName("Arial"), 24);
    // Asking again for a key that exists returns the same font, and the count below stays at
    // three.
    EXPECT_EQ(fonts->CreateFont(TName("Arial"), 16), a16);
    EXPECT_EQ(fonts->FindFont(TName("Myriad Pro"), 18), m18);
    EXPECT_EQ(fonts->FindFont(TName("Arial"), 24), a24);
    // Size 18 exists, but for another name; both parts of the key must match.
    EXPECT_EQ(fonts->FindFont(TName("Arial"), 18), nullptr);
    EXPECT_EQ(fonts->GetFontCount(), 3);
    // Index 1 is the second font created. In key order the two Arial fonts would stand side by
    // side and this one could not be between them, so the index follows creation.
    EXPECT_EQ(fonts->GetFont(1), m18);
    // Keys order by their bytes: the name's lowest byte first.
    TFontKey low{TName(0x000001FFu), 0, 0};
    TFontKey high{TName(0x00000100u), 1, 0};
    EXPECT_TRUE(high < low);
    // Not loaded until requested.
    EXPECT_EQ(static_cast<TDxFontData*>(a16)->state, TResource::StateUnloaded);
}

TEST_F(DxFontTest, AThirtyThirdFontIsFatal)
{
    // Every size is a new key, so the loop fills the table exactly and the next new key is one too
    // many.
    for (int size = 1; size <= TDxFontManager::MaxFonts; ++size)
        fonts->CreateFont(TName("Arial"), size);
    // GoogleTest runs the statement in a child process, so the exit does not end the test program,
    // and matches the text against its error output.
    EXPECT_EXIT(fonts->CreateFont(TName("Arial"), 99), ::testing::ExitedWithCode(1), "count too big");
}

// Installing a fresh manager system is what locks creation here. The lock guards against new
// entries and not against lookups, so the font made beforehand is still found.
TEST_F(DxFontTest, ANewFontWhileTheSystemIsLockedIsFatal)
{
    TFontData* existing = fonts->CreateFont(TName("Arial"), 16);
    const auto lockSystem = [] { g_ManagerManager = TrackedNew<TManagerManager>(); };
    // The comma expression puts the locking and the creation into the single statement the macro
    // takes.
    EXPECT_FATAL((lockSystem(), fonts->CreateFont(TName("Arial"), 17)), "TDxFontManager::CreateFont",
                 "manager system 'initialize' is locked");
    // Finding one that exists creates nothing.
    TManagerManager* unlocked = g_ManagerManager;
    g_ManagerManager = TrackedNew<TManagerManager>();
    EXPECT_EQ(fonts->CreateFont(TName("Arial"), 16), existing);
    TrackedDelete(g_ManagerManager);
    g_ManagerManager = unlocked;
}

TEST_F(DxFontTest, CacheTargetsFollowTheDevice)
{
    // Without the Ex entry a reset refuses while default-pool objects live,
    // so the fonts' sprites must let go of theirs too.
    D3D9Control::HideExEntry(true);
    InitializeDirectX();
    StartAll();
    manager->AddMethod(&listener);
    TDxFontData* font = Font(16);

    const int sizes[4][2] = {{1024, 100}, {512, 200}, {256, 400}, {128, 1000}};
    // In each target a row is 20 pixels high: 100 / 5, 200 / 10, 400 / 20 and 1000 / 50.
    const int rows[4] = {5, 10, 20, 50};
    // The ASSERT inside leaves just the lambda, so the test goes on to its later steps after a
    // failure. The text passed in tells which step failed.
    auto expectTargets = [&](const char* when) {
        for (int i = 0; i < TDxFontManager::CacheTargetCount; ++i)
        {
            TDxRenderTarget* target = static_cast<TDxRenderTarget*>(fonts->GetCacheTarget(i));
            ASSERT_NE(target, nullptr) << when << i;
            EXPECT_EQ(target->name, TName(("Font " + std::to_string(i)).c_str())) << when;
            EXPECT_EQ(target->width, sizes[i][0]) << when;
            EXPECT_EQ(target->height, sizes[i][1]) << when;
            // This is the format the log lines print in decimal, as 2057.
            EXPECT_EQ(target->engineFormat, 0x809) << when;
            EXPECT_NE(target->GetSurface(), nullptr) << when;
            // Every row is free again at each check, also after texts were drawn, so new targets
            // start with an empty cache.
            EXPECT_EQ(fonts->GetFreeRowCount(i), rows[i]) << when;
        }
    };
    expectTargets("initialized");
    EXPECT_TRUE(LogHas("TDxRenderTargetManager::CreateRenderTarget(): new 1024x100 2057 'Font 0'"));

    // A reset: released before the resources drop their device data, made
    // again after they restored it.
    ASSERT_EQ(manager->_CreateDevice(manager->GetPendingSettings(), 0), 0);
    // One default-pool object still held would make the reset refuse, so this covers the targets
    // and the sprites together.
    EXPECT_FALSE(LogHas("default-pool resources still referenced"));
    EXPECT_TRUE(LogHas("TDxRenderTargetManager::DeleteRenderTarget(): delete 'Font 3'"));
    // The target's entry is reused after its deletion, hence "recycle" where the first creation
    // said "new".
    EXPECT_TRUE(LogHas("TDxRenderTargetManager::CreateRenderTarget(): recycle 1024x100 2057 'Font 0'"));
    expectTargets("reset");
    // The font made before the reset is used again without a new request, so its device objects
    // must have been restored.
    const std::vector<uint32_t> afterReset = Drawn([&] { font->DrawText(10, 10, 0xFFFFFFFF, "HIH", 0); });
    EXPECT_NE(LitBox(afterReset).left, -1);

    // A new device: the fonts load again on it.
    ASSERT_EQ(manager->_CreateDevice(manager->GetPendingSettings(), 1), 0);
    expectTargets("re-created");
    // Unlike the reset, a new device leaves the font unloaded. The drawing below succeeds although
    // the test makes no request of its own.
    EXPECT_EQ(font->state, TResource::StateUnloaded);
    const std::vector<uint32_t> afterRecreation = Drawn([&] { font->DrawText(10, 10, 0xFFFFFFFF, "HIH", 0); });
    EXPECT_NE(LitBox(afterRecreation).left, -1);

    // The target manager frees its table when it ends: they go before.
    fonts->EndManager();
    for (int i = 0; i < TDxFontManager::CacheTargetCount; ++i)
        EXPECT_EQ(fonts->GetCacheTarget(i), nullptr);
    EXPECT_EQ(targets->GetFreeCount(), TDxFontManager::CacheTargetCount);
}

// Two sizes of the same missing face are opened, and the substitution is logged for the name and
// not for each size.
TEST_F(DxFontTest, ASubstitutedFaceIsLoggedOnce)
{
    TFontFace::Open("Quellary Font Test Face", -12);
    TFontFace::Open("Quellary Font Test Face", -14);
    EXPECT_EQ(LogLines("face 'Quellary Font Test Face' is drawn with DejaVu Sans").size(), 1u);
}

} // namespace
