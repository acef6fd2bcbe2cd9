/*
 * Follows a texture font through its life as a resource: unloaded, loaded on request or by the
 * first print, released, and handed over in a new array. Loading gives the font a view of glyph
 * bytes it does not own, so the tests check that the view is dropped whenever those bytes may no
 * longer stand behind it. Lookups are bounded by the entries the bytes really hold. A derived
 * fixture adds a localization manager, so that named texts run through expansion, scaling,
 * measuring and wrapping.
 */
#include "engine/render/text/TTextureFont.h"

#include "TextureFontFixture.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/system/localization/TLocalizationManager.h"

#include <string>
#include <vector>

namespace {

using TextureFontResourceTest = TextureFontTest;

TEST_F(TextureFontResourceTest, LoadingPointsTheTableAtTheRepositoryBytes)
{
    TTextureFont& mono = Font("Mono");
    // Before the request the font has no table and reports no glyphs. Request answers 0 on success
    // and only then is the view set.
    EXPECT_EQ(mono.glyphTable, nullptr);
    EXPECT_EQ(mono.GetGlyphCount(), 0);
    EXPECT_EQ(mono.Request(), 0);
    ASSERT_NE(mono.glyphTable, nullptr);
    EXPECT_EQ(mono.GetGlyphCount(), 96);
    TTextureGlyph glyph;
    ASSERT_TRUE(mono.FindGlyph('B', &glyph));
    EXPECT_EQ(glyph.code, 'B');
    // The test glyphs carry their entry index in the texture coordinate: 'B' is entry 66 - 32 =
    // 34.
    EXPECT_EQ(glyph.uL, 34.0f);
    EXPECT_EQ(mono.GetLayerCount(), 1);
    EXPECT_EQ(mono.GetLayer(0), fill.get());
    // The layers can be read without loading; this test does not request Frac at all.
    EXPECT_EQ(Font("Frac").GetLayer(0), shadow.get());

    // Release must clear the view, so that a later lookup fails instead of reading bytes the font
    // no longer holds.
    mono.Release();
    EXPECT_EQ(mono.glyphTable, nullptr);
    EXPECT_FALSE(mono.FindGlyph('B', &glyph));
}

TEST_F(TextureFontResourceTest, PrintingRequestsTheFont)
{
    manager->SetFont(TName("Mono"), 20.0f, 0.0f);
    // Selecting a font does not load it. The first print does, and it already draws its glyph in
    // that same call.
    EXPECT_EQ(Font("Mono").state, TResource::StateUnloaded);
    manager->Print(0.0f, 15.0f, white, u"A", 0, -1.0f);
    EXPECT_EQ(Font("Mono").state, TResource::StateLoaded);
    EXPECT_EQ(Quads().size(), 1u);
}

// The count an image declares is held to the entries its bytes hold.
TEST_F(TextureFontResourceTest, AGlyphCountPastTheBytesIsLimitedAndLogged)
{
    TTextureFont& font = Font("Short");
    EXPECT_EQ(font.Request(), 0);
    // An entry is 32 bytes, so 96 bytes hold 3 and the declared 10 are cut to that.
    EXPECT_EQ(font.GetGlyphCount(), 3);
    EXPECT_EQ(LogLines("TTextureFont::OnResourceLoad(): error: 'Short': 10 glyphs declared, 96 bytes hold 3; 3 used")
                  .size(),
              1u);
    // 'B' would be entry 34: past the bytes, so the fallback.
    TTextureGlyph glyph;
    ASSERT_TRUE(font.FindGlyph('B', &glyph));
    EXPECT_EQ(glyph.code, ' ');
    manager->SetFont(TName("Short"), 20.0f, 0.0f);
    manager->Print(0.0f, 15.0f, white, u"!B", 0, -1.0f);
    const std::vector<TQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    // '!' is entry 33 - 32 = 1 and lies within the three entries, while 'B' draws the fallback
    // entry 0.
    EXPECT_EQ(Entry(quads[0]), 1);
    EXPECT_EQ(Entry(quads[1]), 0);
}

TEST_F(TextureFontResourceTest, AFontWithoutEntriesHasNoGlyphAndDrawsNothing)
{
    manager->SetFont(TName("Empty"), 20.0f, 0.0f);
    EXPECT_EQ(Font("Empty").Request(), 0);
    TTextureGlyph glyph;
    // With no entries there is no entry 0 to fall back to, so even the space is not found. The
    // width is then 0, not the -1 that stands for no font at all.
    EXPECT_FALSE(Font("Empty").FindGlyph(' ', &glyph));
    EXPECT_EQ(manager->GetTextWidthW(u"AB", 0), 0.0f);
    manager->Print(0.0f, 15.0f, white, u"AB", 0, -1.0f);
    // The space for two characters is still reserved, and both come out as zero quads.
    EXPECT_EQ(canvas.reservations.size(), 1u);
    EXPECT_EQ(ZeroQuads(), 2);
}

TEST_F(TextureFontResourceTest, HandingOverTheFontArrayForgetsTheCurrentFont)
{
    manager->SetFont(TName("Mono"), 20.0f, 0.0f);
    // Even the same array drops the current font, because SetArray may replace the memory the font
    // pointer leads to. Until SetFont is called again, printing draws nothing.
    manager->SetArray(TTextureFont::TypeId, fonts.data(), static_cast<int32_t>(fonts.size()));
    EXPECT_EQ(manager->GetCurrentFont(), nullptr);
    manager->Print(0.0f, 15.0f, white, u"A", 0, -1.0f);
    EXPECT_TRUE(canvas.reservations.empty());

    manager->SetFont(TName("Mono"), 20.0f, 0.0f);
    manager->SetArray(TTextureFont::TypeId, nullptr, 0);
    EXPECT_EQ(manager->GetCurrentFont(), nullptr);
    EXPECT_EQ(manager->GetFontHeight(), -1.0f);
    EXPECT_EQ(manager->GetFontCount(), 0);
}

// An image carries the glyph view its saving program had.
TEST_F(TextureFontResourceTest, AnArrayFromAnImageStartsUnloaded)
{
    // Any non-null address will do here, as it must be thrown away and not read. Were the loaded
    // state kept, a later request could take the font as ready with a table from another program's
    // memory.
    Font("Mono").glyphTable = reinterpret_cast<const uint8_t*>(this);
    Font("Mono").state = TResource::StateLoaded;
    manager->SetArray(TTextureFont::TypeId, fonts.data(), static_cast<int32_t>(fonts.size()));
    EXPECT_EQ(Font("Mono").glyphTable, nullptr);
    EXPECT_EQ(Font("Mono").state, TResource::StateUnloaded);
}

// Puts a localization manager with one language in the global for the length of a test. Its single
// text "AB $(who)" expands through the environment to the five characters "AB CD". Mono at 40
// gives scale 2, which lets the tests tell the current scale from scale 1.
class TextureFontLocalizedTest : public TextureFontTest
{
protected:
    void SetUp() override
    {
        TextureFontTest::SetUp();
        previousLocalization = g_LocalizationManager;
        localization = TrackedNew<TLocalizationManager>();
        g_LocalizationManager = localization;
        // One language of the cluster: names, shared text, entries.
        const TName names[] = {TName("english")};
        // The terminator is added by hand because size() does not count the string's own one, and
        // the block must contain it. The byte count passed below is twice the number of UTF-16
        // units.
        const std::u16string shared = std::u16string(u"AB $(who)") + u'\0';
        const TTextEntry entries[] = {{TName("menu.greet"), 0}};
        ASSERT_EQ(localization->SetBlock(0, names, sizeof(names)), 0);
        ASSERT_EQ(localization->SetBlock(1, shared.data(), static_cast<int32_t>(shared.size() * 2)), 0);
        ASSERT_EQ(localization->SetBlock(2, entries, sizeof(entries)), 0);
        ASSERT_EQ(localization->SetLanguage(TName("english")), 0);
        commands->SetEnvironment(TName("who"), TName("CD"));
        manager->SetFont(TName("Mono"), 40.0f, 0.0f);
    }
    void TearDown() override
    {
        // The global is put back before the manager is deleted, so it does not point at freed
        // memory while the base fixture shuts down.
        g_LocalizationManager = previousLocalization;
        TrackedDelete(localization);
        TextureFontTest::TearDown();
    }

    TLocalizationManager* localization = nullptr;
    TLocalizationManager* previousLocalization = nullptr;
};

TEST_F(TextureFontLocalizedTest, PrintLocalizedExpandsReferencesWithTheCurrentScale)
{
    manager->PrintLocalized(0.0f, 30.0f, white, TName("menu.greet"), 0, -1.0f);
    const std::vector<TQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_EQ(Entry(quads[3]), 'C' - 32);
    EXPECT_EQ(Entry(quads[4]), 'D' - 32);
    // At scale 2 a character is 20 wide, so the fifth starts at 80, less half a pixel.
    EXPECT_EQ(quads[4].left, 79.5f);
    EXPECT_EQ(quads[4].right - quads[4].left, 20.0f);
}

TEST_F(TextureFontLocalizedTest, AWidthOfZeroOrMoreDrawsAtScaleOneUpToThatWidth)
{
    // The font was set at scale 2, but a width of 30 switches to scale 1: 'A', 'B' and the space
    // end at 10, 20 and 30, and the next character would pass the limit.
    manager->PrintLocalized(0.0f, 15.0f, white, TName("menu.greet"), 0, 30.0f);
    const std::vector<TQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[2].left, 19.5f);
    EXPECT_EQ(quads[2].right - quads[2].left, 10.0f);

    canvas.reservations.clear();
    // An empty name draws nothing through either call.
    manager->PrintLocalized(0.0f, 15.0f, white, TName(), 0, -1.0f);
    manager->PrintLocalizedRect(TCanvasRect{0, 0, 100, 100}, white, TName(), 0);
    EXPECT_TRUE(canvas.reservations.empty());
}

TEST_F(TextureFontLocalizedTest, LocalizedTextsAreMeasuredAndWrapped)
{
    const TTextMeasure measure = manager->MeasureLocalized(1000.0f, TName("menu.greet"), 0.0f, 0.0f);
    EXPECT_EQ(measure.width, 100.0f);
    EXPECT_EQ(measure.height, 40.0f);
    EXPECT_EQ(measure.lineCount, 1.0f);
    manager->PrintLocalizedRect(TCanvasRect{0, 0, 1000, 100}, white, TName("menu.greet"), 10);
    EXPECT_EQ(Quads().size(), 5u);
}

} // namespace
