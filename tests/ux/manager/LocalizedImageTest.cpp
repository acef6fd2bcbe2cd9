// Language variants of images: the variant's name of a language-dependent
// image's texture, and the image taking the variant when it exists.
#include "ux/UXLocalizationFixture.h"
#include "engine/render/materials/TTexture.h"
#include "ux/manager/LocalizedImage.h"

#include <string>

namespace
{

// Puts a texture manager of its own behind g_TextureManager, so a variant exists only if the test
// added it by name. The previous manager is put back before the base fixture is torn down.
class UXLocalizedImageTest : public UXLocalizationTest
{
protected:
    void SetUp() override
    {
        UXLocalizationTest::SetUp();
        previousTextures = g_TextureManager;
        g_TextureManager = &textures;
    }
    void TearDown() override
    {
        g_TextureManager = previousTextures;
        UXLocalizationTest::TearDown();
    }

    // Language dependent unless told otherwise. The flags are set by hand, and SetTexture() brings
    // in the texture and its size.
    UX::TImage Image(TTexture* texture, int32_t flags = UX::TImage::FlagLanguageDependent)
    {
        UX::TImage image;
        image.flags = flags;
        image.SetTexture(texture);
        return image;
    }
    // The variant's name, or "(none)".
    std::string Variant(const UX::TImage& image)
    {
        char name[64];
        return UX::FormLocalizedTextureName(image, name, sizeof(name)) ? name : "(none)";
    }

    TNamedTextures textures;
    TTextureManager* previousTextures = nullptr;
};

// The code replaces what follows the last dot: "ui.title.png" gives "ui.title.de", and "picture."
// gives "picture.de". A name with no dot has no variant, and neither has one in Italian.
TEST_F(UXLocalizedImageTest, TheVariantNameEndsInTheLanguagesCode)
{
    const struct
    {
        const char* texture;
        const char* language;
        const char* variant;
    } cases[] = {
        {"ui.title.png", "Deutsch", "ui.title.de"}, {"ui.title.png", "English", "ui.title.en"},
        {"ui.title.png", "Slovensko", "ui.title.si"}, {"ui.title.png", "Italiano", "(none)"},
        {"ui.title.de", "English", "ui.title.en"},  {"picture", "Deutsch", "(none)"},
        {"picture.", "Deutsch", "picture.de"},
    };
    for (const auto& c : cases)
    {
        // The switch must succeed for each row, Italian included, so that "(none)" is the answer
        // of the name forming and not of a refused language.
        ASSERT_EQ(localization->SetLanguage(TName(c.language)), 0);
        EXPECT_EQ(Variant(Image(textures.Add(c.texture, 8, 8))), c.variant) << c.texture << " in " << c.language;
    }
}

TEST_F(UXLocalizedImageTest, OnlyALanguageDependentImageWithATextureTakesPart)
{
    TTexture* title = textures.Add("ui.title.png", 8, 8);
    EXPECT_EQ(Variant(Image(title, 0)), "(none)");
    EXPECT_EQ(Variant(Image(nullptr)), "(none)");
    // A name that does not fit the buffer has no variant.
    char small[8];
    // "ui.title.de" needs 12 bytes with its terminating zero and the buffer has 8.
    EXPECT_EQ(UX::FormLocalizedTextureName(Image(title), small, sizeof(small)), 0);
}

// No language is set at first, so this test relies on the fixture starting in German. The image
// takes the variant's size too, going from 8 x 8 to 32 x 16.
TEST_F(UXLocalizedImageTest, AnExistingVariantReplacesTheTextureAndAMissingOneKeepsIt)
{
    TTexture* title = textures.Add("ui.title.png", 8, 8);
    TTexture* german = textures.Add("ui.title.de", 32, 16);
    UX::TImage image = Image(title);
    UX::LocalizeImage(image);
    EXPECT_EQ(image.pTexture, german);
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 16);

    // No English variant: the German one stays.
    ASSERT_EQ(localization->SetLanguage(TName("English")), 0);
    // The image now holds "ui.title.de", from which the English name "ui.title.en" is formed. No
    // such texture was added, so the lookup fails and the image stays as it is.
    UX::LocalizeImage(image);
    EXPECT_EQ(image.pTexture, german);

    // An image that is not language dependent is left alone.
    ASSERT_EQ(localization->SetLanguage(TName("Deutsch")), 0);
    UX::TImage plain = Image(title, 0);
    UX::LocalizeImage(plain);
    EXPECT_EQ(plain.pTexture, title);
    EXPECT_EQ(plain.width, 8);
}

} // namespace
