// The widgets drawn on the headless device with a texture font, read back.
#include "directx/render/TextureFontDrawFixture.h"

#include "engine/system/localization/TLanguagePack.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUILine.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/TUIStyle.h"
#include "game/frontend/TUIWindow.h"
#include "game/frontend/UIText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t DrawnBlack = 0x000000u;
constexpr uint32_t DrawnRed = 0xFF0000u;
constexpr uint32_t DrawnGreen = 0x00FF00u;
constexpr uint32_t DrawnBlue = 0x0000FFu;
constexpr uint32_t DrawnWhite = 0xFFFFFFu;

// The fixture's font "Pixel" at size 8 with the glyphs ' ', '%', '*', 'A'
// and 'd' (cells 6 x 8, advance 8) and the Slovene 's' with caron (advance
// 16, so that it shows apart from the first glyph, which stands in for a
// missing one) in the texel's white, the localized
// texts "Go" = "A" and "Wide" = "AAAA", and the items' font.
class WidgetDrawTest : public TextureFontDrawTest
{
protected:
    WidgetDrawTest() { layerTexel = 0xFFFFFFFFu; }

    void SetUp() override
    {
        TextureFontDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<TTextureGlyph> glyphs;
        for (char16_t code : {u' ', u'%', u'*', u'A', u'd', u'\u0161'})
        {
            const float advance = code == u'\u0161' ? 16.0f : 8.0f;
            glyphs.push_back(TTextureGlyph{code, 0, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, advance, 0.0f});
        }
        table = WriteTextureGlyphTable(glyphs);
        font.glyphCount = static_cast<int32_t>(glyphs.size());
        font.glyphTable = table.data();
        font.size = static_cast<uint32_t>(table.size());
        previousFonts = g_TextureFontManager;
        g_TextureFontManager = fonts.get();

        previousLocalization = g_LocalizationManager;
        localization = TrackedNew<TLocalizationManager>();
        g_LocalizationManager = localization;
        const TName names[] = {TName("English"), TName("Deutsch"), TName("Slovensko"), TName("Italiano")};
        ASSERT_EQ(localization->SetBlock(0, names, sizeof(names)), 0);
        const std::u16string texts(u"A\0AAAA\0", 7);
        ASSERT_EQ(localization->SetBlock(1, texts.data(), static_cast<int32_t>(texts.size() * 2)), 0);
        TTextEntry entries[] = {{TName("Go"), 0}, {TName("Wide"), 2}};
        std::sort(std::begin(entries), std::end(entries), [](const TTextEntry& a, const TTextEntry& b) {
            return static_cast<int32_t>(a.id.Value()) < static_cast<int32_t>(b.id.Value());
        });
        ASSERT_EQ(localization->SetBlock(3, entries, sizeof(entries)), 0);
        ASSERT_EQ(localization->SetLanguage(TName("Deutsch")), 0);
    }
    void TearDown() override
    {
        g_LocalizationManager = previousLocalization;
        TrackedDelete(localization);
        g_TextureFontManager = previousFonts;
        TextureFontDrawTest::TearDown();
    }

    // Draws the item's tree at its place and reads the frame back.
    std::vector<uint32_t> Drawn(TUIItem& item)
    {
        Clear(0xFF000000u);
        item.Render(TVector(0, 0, 0, 1), 1.0f);
        canvas->Flush();
        return Pixels();
    }
    static void Place(TUIItem& item, float x, float y, float width, float height)
    {
        item.SetPosition(TVector(x, y, 0, 1));
        item.SetSize(TVector(width, height, 0, 1));
        item.fontName = TName("Pixel", 1);
        item.fontSize = 8.0f;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[y * Width + x]; }
    // The leftmost column from left on in the rows where a pixel has the
    // colour; -1 when none has.
    static int LeftmostOf(const std::vector<uint32_t>& pixels, uint32_t color, int top, int bottom, int left = 0)
    {
        for (int x = left; x < Width; ++x)
        {
            for (int y = top; y < bottom; ++y)
            {
                if (At(pixels, x, y) == color)
                    return x;
            }
        }
        return -1;
    }
    static bool AnyIn(const std::vector<uint32_t>& pixels, uint32_t color, int left, int top, int right, int bottom)
    {
        for (int y = top; y < bottom; ++y)
        {
            for (int x = left; x < right; ++x)
            {
                if (At(pixels, x, y) == color)
                    return true;
            }
        }
        return false;
    }

    TTextureFontManager* previousFonts = nullptr;
    TLocalizationManager* localization = nullptr;
    TLocalizationManager* previousLocalization = nullptr;
};

TEST_F(WidgetDrawTest, AStyledButtonShowsTheIconFrameOfEachStateAndItsCaptionInTheTextRectangle)
{
    // Frames red, green, blue and white: normal, mouse over, pressed and
    // disabled by the icon's default frame table.
    TTexture* frames = Texture(1, 4, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    TUIIcon icon;
    icon.pNormal = frames;
    icon.frameCount = 4;
    TUIStyle style;
    style.fontName = TName("Pixel", 1);
    style.fontSize = 8.0f;
    for (int state = 0; state < TUIStyle::StateCount; ++state)
    {
        style.aTextOffset[state] = TVector(state == 2 ? 10.0f : 4.0f, 0.0f, 0.0f, 1.0f);
        style.aTextColor[state] = TColor(0.0f, 0.0f, 0.0f, 1.0f);
    }
    style.pIcon = &icon;

    const struct
    {
        const char* name;
        float highlight;
        float phase;
        bool disabled;
        uint32_t color;
        int textLeft;
    } cases[] = {{"normal", 0.0f, 0.0f, false, DrawnRed, 12},
                 {"hovered", 1.0f, 0.0f, false, DrawnGreen, 18},
                 {"pulsing", 0.0f, 1.0f, false, DrawnBlue, 12},
                 {"disabled", 0.0f, 0.0f, true, DrawnWhite, 12}};
    for (const auto& c : cases)
    {
        TUIButton button;
        Place(button, 8, 8, 40, 16);
        button.pStyle = &style;
        button.text = "Go";
        button.highlight = c.highlight;
        button.pulsePhase = c.phase;
        if (c.disabled)
            button.flags |= TUIItem::FlagDisabled;
        const std::vector<uint32_t> pixels = Drawn(button);
        EXPECT_EQ(At(pixels, 9, 9), c.color) << c.name;
        EXPECT_EQ(At(pixels, 46, 22), c.color) << c.name;
        EXPECT_EQ(At(pixels, 7, 9), DrawnBlack) << c.name;
        // The caption's one glyph, black, from the state's text offset on.
        EXPECT_EQ(LeftmostOf(pixels, DrawnBlack, 8, 24, 8), c.textLeft) << c.name;
        EXPECT_FALSE(AnyIn(pixels, DrawnBlack, c.textLeft + 6, 8, 48, 24)) << c.name;
    }
}

TEST_F(WidgetDrawTest, ACentredCaptionSitsInTheMiddleOfTheVisiblePlankWhateverItsPadding)
{
    // A plank whose picture reaches 6 rows beyond the button above and
    // below, as the shipped planks' clear rows do; the button (40 x 24 at
    // 8, 8) is the visible plank, and its caption's 8 x 8 run belongs in its
    // middle: columns 24 to 29 (the glyph's 6 of its 8-unit advance), rows
    // 16 to 23.
    TTexture* plank = Texture(1, 1, {0xFFFF0000u});
    TUIIcon icon;
    icon.pNormal = plank;
    icon.frameCount = 1;
    icon.aInset[1] = 6.0f;
    icon.aInset[3] = 6.0f;
    const struct
    {
        const char* name;
        float padding[4];
        const char* text;
        int textLeft;
    } cases[] = {{"even padding", {4.0f, 6.0f, 4.0f, 6.0f}, "Go", 24},
                 {"no padding", {0.0f, 0.0f, 0.0f, 0.0f}, "Go", 24},
                 // "Wide" (32 units) fits the button but not its padding:
                 // it stays on one line, centred.
                 {"too wide for the padding", {8.0f, 6.0f, 8.0f, 6.0f}, "Wide", 12}};
    for (const auto& c : cases)
    {
        TUIStyle style;
        style.fontName = TName("Pixel", 1);
        style.fontSize = 8.0f;
        style.textAlignment = 1;
        style.flags = TUIStyle::FlagPadding;
        std::copy(std::begin(c.padding), std::end(c.padding), style.aPadding);
        std::fill(std::begin(style.aTextColor), std::end(style.aTextColor), TColor(0.0f, 0.0f, 0.0f, 1.0f));
        style.pIcon = &icon;
        TUIButton button;
        Place(button, 8, 8, 40, 24);
        button.pStyle = &style;
        button.text = c.text;
        const std::vector<uint32_t> pixels = Drawn(button);
        EXPECT_EQ(At(pixels, 9, 3), DrawnRed) << c.name;
        EXPECT_EQ(LeftmostOf(pixels, DrawnBlack, 2, 38, 8), c.textLeft) << c.name;
        EXPECT_TRUE(AnyIn(pixels, DrawnBlack, c.textLeft, 16, c.textLeft + 1, 17)) << c.name;
        EXPECT_TRUE(AnyIn(pixels, DrawnBlack, c.textLeft, 23, c.textLeft + 1, 24)) << c.name;
        EXPECT_FALSE(AnyIn(pixels, DrawnBlack, 8, 2, 48, 16)) << c.name;
        EXPECT_FALSE(AnyIn(pixels, DrawnBlack, 8, 24, 48, 38)) << c.name;
    }
}

TEST_F(WidgetDrawTest, ALiteralTextHoldingAFormatIsDrawnAsWritten)
{
    TUIButton button;
    Place(button, 0, 0, 64, 16);
    button.textMode = 0;
    button.text = "A%dA";
    const std::vector<uint32_t> pixels = Drawn(button);
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_TRUE(AnyIn(pixels, DrawnWhite, cell * 8, 0, cell * 8 + 6, 16)) << "cell " << cell;
    EXPECT_FALSE(AnyIn(pixels, DrawnWhite, 32, 0, 64, 16));
}

// Neither the null font nor one the loaded cluster does not declare (a level
// built without the front end's fonts) draws text or ends the program.
TEST_F(WidgetDrawTest, AnItemWithoutAFontDrawsNoText)
{
    for (const TName& font : {TName(), TName("Undeclared", 1)})
    {
        TUIButton button;
        Place(button, 0, 0, 64, 16);
        button.fontName = font;
        button.textMode = 0;
        button.text = "AAAA";
        TUILabel label;
        Place(label, 0, 20, 64, 16);
        label.fontName = font;
        label.text = "Go";
        label.valueText = "A";
        const std::vector<uint32_t> first = Drawn(button);
        EXPECT_FALSE(AnyIn(first, DrawnWhite, 0, 0, Width, Height));
        const std::vector<uint32_t> second = Drawn(label);
        EXPECT_FALSE(AnyIn(second, DrawnWhite, 0, 0, Width, Height));
    }
}

TEST_F(WidgetDrawTest, APasswordShowsAsterisksAndATooWideTextItsTail)
{
    TUIEdit edit;
    Place(edit, 0, 0, 40, 16);
    edit.password = 1;
    edit.frameColor = TColor(0.0f, 0.0f, 0.0f, 1.0f);
    // '~' has no glyph: only the asterisks can show.
    edit.SetText(u"~~");
    std::vector<uint32_t> pixels = Drawn(edit);
    EXPECT_TRUE(AnyIn(pixels, DrawnWhite, 0, 0, 6, 8));
    EXPECT_TRUE(AnyIn(pixels, DrawnWhite, 8, 0, 14, 8));
    EXPECT_FALSE(AnyIn(pixels, DrawnWhite, 16, 0, 40, 8));

    // 70 characters show 64 asterisks, of which the last five fit.
    edit.SetText(std::u16string(70, u'~').c_str());
    pixels = Drawn(edit);
    for (int cell = 0; cell < 5; ++cell)
        EXPECT_TRUE(AnyIn(pixels, DrawnWhite, cell * 8, 0, cell * 8 + 6, 8)) << "cell " << cell;
    EXPECT_FALSE(AnyIn(pixels, DrawnWhite, 41, 0, 64, 8));
}

TEST_F(WidgetDrawTest, LabelCaptionsAndValuesFollowTheirAlignment)
{
    const struct
    {
        int32_t textMode;
        int32_t captionAlignment;
        int32_t valueAlignment;
        const char* caption;
        const char* value;
        int left;
    } cases[] = {
        // A key caption: left margin, centred, right.
        {1, 0, 0, "Go", "", 8},
        {1, 1, 0, "Go", "", 8 + (48 - 8) / 2},
        {1, 2, 0, "Go", "", 8 + 48 - 8},
        // A literal caption ends at the value column when right-aligned.
        {0, 0, 0, "A", "", 8},
        {0, 2, 0, "A", "", 8 + 10 - 8},
        // A centred literal caption sits in the middle of the label.
        {0, 1, 0, "A", "", 8 + (48 - 8) / 2},
        // A literal value: at the value column, or that far from the right.
        {0, 0, 0, "", "A", 8 + 10},
        {0, 0, 2, "", "A", 8 + 48 - 10 - 8},
        // A value key.
        {2, 0, 0, "", "Go", 8 + 10},
    };
    for (const auto& c : cases)
    {
        TUILabel label;
        Place(label, 8, 8, 48, 16);
        label.textMode = c.textMode;
        label.textAlignment = c.captionAlignment;
        label.valueAlignment = c.valueAlignment;
        label.valueColumn = 10.0f;
        label.text = c.caption;
        label.valueText = c.value;
        const std::vector<uint32_t> pixels = Drawn(label);
        EXPECT_EQ(LeftmostOf(pixels, DrawnWhite, 8, 24), c.left)
            << "mode " << c.textMode << " caption '" << c.caption << "' value '" << c.value << "' alignments "
            << c.captionAlignment << "," << c.valueAlignment;
    }
}

TEST_F(WidgetDrawTest, AWrappedKeyCaptionIsCentredInABoxOfItsWidth)
{
    TUILabel label;
    Place(label, 0, 8, 64, 24);
    label.flags |= TUIItem::FlagWrap;
    label.text = "Wide";
    const std::vector<uint32_t> pixels = Drawn(label);
    // "AAAA" is four advances, 32 wide; its box of 42 starts at
    // (64 - 42) / 2.
    EXPECT_EQ(LeftmostOf(pixels, DrawnWhite, 0, Height), 11);
}

// A narrow caption is the program's 8-bit text: its Slovene "\u0161" (0x9A
// in the code page) draws as the localization widens the same bytes, on one
// line or wrapped, as a caption or as a value.
TEST_F(WidgetDrawTest, ANarrowTextsLetterBeyondAsciiDrawsAsTheLocalizationWidensIt)
{
    const char* narrow = "A\x9A"
                         "A";
    const std::u16string localized = localization->GetText(TName(narrow), 0);
    EXPECT_EQ(localized, u"A\u0161A");
    EXPECT_EQ(WidenUIText(narrow), localized);
    for (const bool wrapped : {false, true})
    {
        SCOPED_TRACE(wrapped ? "wrapped" : "on one line");
        TUILabel literal;
        TUILabel looked;
        TUILabel wide;
        for (TUILabel* label : {&literal, &looked, &wide})
        {
            Place(*label, 0, 8, 64, 16);
            if (wrapped)
                label->flags |= TUIItem::FlagWrap;
        }
        literal.textMode = 0;
        literal.text = narrow;
        looked.text = narrow;
        wide.textMode = 0;
        SetWideText(&wide, localized.c_str());
        const std::vector<uint32_t> pixels = Drawn(literal);
        EXPECT_EQ(pixels, Drawn(looked));
        EXPECT_EQ(pixels, Drawn(wide));
        // The accented letter's cell and its wide advance: the last 'A'
        // stands 24 from the first.
        const int left = LeftmostOf(pixels, DrawnWhite, 8, 16);
        ASSERT_GE(left, 0);
        EXPECT_TRUE(AnyIn(pixels, DrawnWhite, left + 8, 8, left + 14, 16));
        EXPECT_FALSE(AnyIn(pixels, DrawnWhite, left + 14, 8, left + 24, 16));
        EXPECT_TRUE(AnyIn(pixels, DrawnWhite, left + 24, 8, left + 30, 16));
    }

    TUILabel value;
    Place(value, 0, 8, 64, 16);
    value.valueColumn = 0.0f;
    value.valueText = narrow;
    TUILabel wideValue;
    Place(wideValue, 0, 8, 64, 16);
    wideValue.valueColumn = 0.0f;
    wideValue.valueWideText.SetCount(0);
    for (char16_t unit : localized)
        wideValue.valueWideText.Add(unit);
    wideValue.valueWideText.Add(u'\0');
    const std::vector<uint32_t> pixels = Drawn(value);
    EXPECT_TRUE(AnyIn(pixels, DrawnWhite, 24, 8, 30, 16));
    EXPECT_EQ(pixels, Drawn(wideValue));
}

TEST_F(WidgetDrawTest, AWrappedLiteralCaptionBreaksIntoLinesWithinTheLabel)
{
    for (const bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        TUILabel label;
        Place(label, 0, 8, 64, 32);
        label.flags |= TUIItem::FlagWrap;
        label.textMode = 0;
        if (wide)
            SetWideText(&label, u"AA AA AA AA AA AA");
        else
            label.text = "AA AA AA AA AA AA";
        const std::vector<uint32_t> pixels = Drawn(label);
        // Three lines of "AA AA", 40 wide each, in a box of 50 from
        // (64 - 50) / 2; nothing right of the label or below the third.
        for (int line = 0; line < 3; ++line)
        {
            const int top = 8 + 8 * line;
            EXPECT_EQ(LeftmostOf(pixels, DrawnWhite, top, top + 8), 7) << "line " << line;
        }
        EXPECT_FALSE(AnyIn(pixels, DrawnWhite, 64, 0, Width, Height));
        EXPECT_FALSE(AnyIn(pixels, DrawnWhite, 0, 8 + 3 * 8, Width, Height));
    }
}

TEST_F(WidgetDrawTest, AWindowDrawsItsFrameWithTheTitleBandInItsColour)
{
    TTexture* white = Texture(3, 3, std::vector<uint32_t>(9, 0xFFFFFFFFu));
    TUIWindow window;
    Place(window, 8, 8, 32, 24);
    window.pFrameTexture = white;
    window.titleBandHeight = 4;
    window.titleBandColor = TColor(0.0f, 0.0f, 1.0f, 1.0f);
    const std::vector<uint32_t> pixels = Drawn(window);
    EXPECT_EQ(At(pixels, 20, 9), DrawnBlue);
    EXPECT_EQ(At(pixels, 20, 11), DrawnBlue);
    EXPECT_EQ(At(pixels, 20, 12), DrawnWhite);
    EXPECT_EQ(At(pixels, 39, 31), DrawnWhite);
    EXPECT_EQ(At(pixels, 40, 20), DrawnBlack);
}

TEST_F(WidgetDrawTest, ALineStretchesItsTextureAndASliderShowsItsValueLabel)
{
    TTexture* green = Texture(1, 1, {0xFF00FF00u});
    TUILine line;
    Place(line, 0, 40, 64, 2);
    line.pTexture = green;
    std::vector<uint32_t> pixels = Drawn(line);
    EXPECT_EQ(At(pixels, 0, 40), DrawnGreen);
    EXPECT_EQ(At(pixels, 63, 41), DrawnGreen);
    EXPECT_EQ(At(pixels, 10, 42), DrawnBlack);

    TUISlider slider;
    Place(slider, 0, 0, 64, 16);
    slider.orientation = TUISlider::Horizontal;
    slider.textAlignment = 1;
    slider.AddValueLabel("Wide");
    slider.AddValueLabel("Go");
    slider.value = 1.0f;
    pixels = Drawn(slider);
    // "A" (one advance of 8) centred in the slider's rectangle.
    EXPECT_EQ(LeftmostOf(pixels, DrawnWhite, 0, Height), 28);
    slider.value = 2.0f;
    pixels = Drawn(slider);
    EXPECT_EQ(LeftmostOf(pixels, DrawnWhite, 0, Height), -1);
}

} // namespace
