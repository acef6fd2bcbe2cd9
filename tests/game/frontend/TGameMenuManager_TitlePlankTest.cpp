// A menu window's title plank after a language change: it takes a plank
// that fits the caption in the new language, in its place.
#include "OptionsFixture.h"

#include "engine/render/text/TTextureFont.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/text/TextureGlyphTable.h"
#include "engine/system/localization/TLanguagePack.h"
#include "game/frontend/TUIStyle.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

// "Controls" is 4 glyphs (32 units) in English and Slovensko and 28 (224
// units) in Deutsch, each glyph 8 units wide at size 8.
constexpr int EnglishGlyphs = 4;
constexpr int GermanGlyphs = 28;
constexpr float GlyphAdvance = 8.0f;
constexpr float GermanWidth = GermanGlyphs * GlyphAdvance;

} // namespace

// The options fixture with the six "Wood" planks (128 to 288 units wide, as
// shipped), a measuring font for their captions and the title texts.
class TitlePlankTest : public OptionsTest
{
protected:
    void AddRecords() override
    {
        table = WriteTextureGlyphTable({TTextureGlyph{'A', 0, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, GlyphAdvance, 0.0f}});
        font.name = TName("Plank Font");
        font.lineHeight = 8;
        font.cellWidth = 6.0f;
        font.cellHeight = 8.0f;
        font.glyphCount = 1;
        fonts.SetArray(TTextureFont::TypeId, &font, 1);
        font.glyphTable = table.data();
        font.size = static_cast<uint32_t>(table.size());
        font.state = TResource::StateLoaded;
        previousFonts = g_TextureFontManager;
        g_TextureFontManager = &fonts;

        for (size_t i = 0; i < planks.size(); ++i)
        {
            planks[i].width = static_cast<int>(128 + 32 * i);
            icons[i].pNormal = &planks[i];
            icons[i].frameCount = 1;
            char styleName[32];
            snprintf(styleName, sizeof(styleName), "WoodStyle%zu", i + 1);
            TUIStyle style;
            style.name = TName(styleName);
            style.fontName = font.name;
            style.fontSize = 8.0f;
            style.pIcon = &icons[i];
            ui->styles.Add(style);
        }

        const std::u16string texts = u"Options" + std::u16string(1, u'\0') + std::u16string(EnglishGlyphs, u'A') +
                                     std::u16string(1, u'\0') + std::u16string(GermanGlyphs, u'A') +
                                     std::u16string(1, u'\0');
        ASSERT_EQ(localization->SetBlock(1, texts.data(), static_cast<int32_t>(texts.size() * 2)), 0);
        for (int language = 0; language < 3; ++language)
        {
            const uint32_t controls = language == 1 ? 8 + EnglishGlyphs + 1 : 8;
            TTextEntry entries[] = {{TName("Options"), 0}, {TName("Controls"), controls}};
            std::sort(std::begin(entries), std::end(entries), [](const TTextEntry& a, const TTextEntry& b) {
                return static_cast<int32_t>(a.id.Value()) < static_cast<int32_t>(b.id.Value());
            });
            ASSERT_EQ(localization->SetBlock(2 + language, entries, sizeof(entries)), 0);
        }
        ASSERT_EQ(localization->SetLanguage(TName("English")), 0);
    }
    void TearDown() override
    {
        OptionsTest::TearDown();
        if (g_TextureFontManager == &fonts)
            g_TextureFontManager = previousFonts;
        fonts.SetArray(TTextureFont::TypeId, nullptr, 0);
    }

    TTextureFontManager fonts;
    TTextureFont font;
    std::vector<uint8_t> table;
    std::array<TTexture, 6> planks;
    std::array<TUIIcon, 6> icons;
    TTextureFontManager* previousFonts = nullptr;
};

TEST_F(TitlePlankTest, AfterALanguageChangeAWindowsTitleTakesAPlankItsNewCaptionFits)
{
    TUIItem* title = Control("OptionsControls", "Title");
    ASSERT_NE(title->pStyle, nullptr);
    // The English caption fits the narrowest planks; the German one only
    // the widest three.
    EXPECT_LT(title->size.x, GermanWidth);
    const TVector place = title->position;

    Open("OptionsControls");
    Raise(Slider("OptionsControls", "LanguageSelectSlider"));
    ASSERT_EQ(localization->GetCurrentLanguageName(), TName("Deutsch"));

    ASSERT_NE(title->pStyle, nullptr);
    EXPECT_GE(title->size.x, GermanWidth);
    EXPECT_GE(title->pStyle->pIcon->pNormal->width, GermanWidth);
    // It stays where its anchors put it.
    EXPECT_FLOAT_EQ(title->position.x, place.x);
    EXPECT_FLOAT_EQ(title->position.y, place.y);
}
