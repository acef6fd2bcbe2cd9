// The UX manager's language pass over the controls of every class manager:
// each control's background and state images take the current language's
// variant.
#include "UXClasses.h"
#include "UXLocalizationFixture.h"
#include "UXWorld.h"

#include <gtest/gtest.h>

namespace {

// The texture manager is exchanged before the world and the classes are installed, and TearDown
// goes backwards: the classes release their callbacks while the world still exists.
class UXClassesLocalizationTest : public UXLocalizationTest
{
protected:
    void SetUp() override
    {
        UXLocalizationTest::SetUp();
        previousTextures = g_TextureManager;
        g_TextureManager = &textures;
        world.Install();
        classes.Install();
    }
    void TearDown() override
    {
        classes.Remove();
        world.Remove();
        g_TextureManager = previousTextures;
        UXLocalizationTest::TearDown();
    }

    TNamedTextures textures;
    TTextureManager* previousTextures = nullptr;
    TUXWorld world;
    TUXClasses classes;
};

// The flagged images change from "ui.title.png" to "ui.title.de", where the language takes the
// place of the suffix. Flagging the second text box and not the first shows that the pass goes
// beyond an array's first record and that the flag decides, not the texture.
TEST_F(UXClassesLocalizationTest, TheLanguagePassReachesTheImagesOfEveryClass)
{
    TTexture* title = textures.Add("ui.title.png", 8, 8);
    TTexture* german = textures.Add("ui.title.de", 32, 16);
    UX::TPictureBox* picture = classes.Make<UX::TPictureBox>(1);
    UX::TTextBox* box = classes.Make<UX::TTextBox>(2);
    picture->aTransition[UX::TControl::StateNormal].Image.SetTexture(title);
    picture->aTransition[UX::TControl::StateNormal].Image.flags = UX::TImage::FlagLanguageDependent;
    box[1].BackgroundImage.SetTexture(title);
    box[1].BackgroundImage.flags = UX::TImage::FlagLanguageDependent;
    box[0].BackgroundImage.SetTexture(title);

    world.ux->UpdateLocalization();
    EXPECT_EQ(picture->aTransition[UX::TControl::StateNormal].Image.pTexture, german);
    EXPECT_EQ(box[1].BackgroundImage.pTexture, german);
    // The image's stored size has to follow the new texture, from 8 to 32.
    EXPECT_EQ(box[1].BackgroundImage.width, 32);
    EXPECT_EQ(box[0].BackgroundImage.pTexture, title);
}

} // namespace
