// The UX manager's console interface: ux_show and ux_showborder with their
// help texts and defaults, and ux_update_localization, which gives every
// control's background and state images their language variants in either
// pass of its execution.
#include "ux/UXLocalizationFixture.h"
#include "ux/UXWorld.h"
#include "core/cluster/TCluster.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/variables/TVariable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Walks the linked list of registered variables and compares identifiers exactly, case included.
// The result belongs to the list; null means that no variable has this name, which callers must
// check before using it.
TVariable* FindVariable(const std::string& identifier)
{
    for (TVariable* variable = TVariable::First(); variable; variable = variable->next)
    {
        if (identifier == variable->identifier)
            return variable;
    }
    return nullptr;
}

// The same walk over the list of commands, also giving null for an unknown name.
TCommand* FindCommand(const std::string& identifier)
{
    for (TCommand* command = TCommand::First(); command; command = command->next)
    {
        if (identifier == command->identifier)
            return command;
    }
    return nullptr;
}

// Runs each test with its own texture manager and its own cluster, so the program's globals are
// only set aside and later restored. The order matters: the world is installed once the new
// cluster stands behind g_Cluster.
class UXConsoleTest : public UXLocalizationTest
{
protected:
    void SetUp() override
    {
        UXLocalizationTest::SetUp();
        previousTextures = g_TextureManager;
        g_TextureManager = &textures;
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        world.Install();
    }
    void TearDown() override
    {
        // Undoes SetUp() backwards. The world leaves the cluster while the cluster still exists,
        // and only then is it deleted and the previous one put back.
        world.Remove();
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        g_TextureManager = previousTextures;
        UXLocalizationTest::TearDown();
    }

    TNamedTextures textures;
    TUXWorld world;
    TTextureManager* previousTextures = nullptr;
    TCluster* previousCluster = nullptr;
};

TEST_F(UXConsoleTest, TheVariablesAndTheCommandAreRegisteredWithTheirTexts)
{
    const TVariable* show = FindVariable("ux_show");
    const TVariable* border = FindVariable("ux_showborder");
    const TCommand* command = FindCommand("ux_update_localization");
    ASSERT_NE(show, nullptr);
    ASSERT_NE(border, nullptr);
    ASSERT_NE(command, nullptr);
    EXPECT_STREQ(show->helpText, "show ui");
    EXPECT_EQ(show->GetValue().type, TVariableValue::TypeInt);
    // A clear modified flag shows that the variable still has its default, whatever ran earlier in
    // the program.
    EXPECT_EQ(show->flags & TVariable::FlagModified, 0);
    EXPECT_STREQ(border->helpText, "show ui control borders");
    EXPECT_EQ(border->GetValue().ToInt(), 0);
    EXPECT_STREQ(command->shortHelp, "update ux loca");
    EXPECT_STREQ(command->longHelp, "Rebuild UX localization texture");
}

// Marks three images as language dependent: a control's background, its hovered state and a
// layer's background. The normal state gets the same texture without the flag, so that the command
// is seen to choose by flag and not by texture name.
TEST_F(UXConsoleTest, TheLocalizationCommandGivesEveryControlImageItsVariant)
{
    TTexture* title = textures.Add("ui.title.png", 64, 32);
    TTexture* german = textures.Add("ui.title.de", 64, 32);
    UX::TControl& control = world.C(3);
    control.BackgroundImage.flags = UX::TImage::FlagLanguageDependent;
    control.BackgroundImage.SetTexture(title);
    control.aTransition[UX::TControl::StateHovered].Image.flags = UX::TImage::FlagLanguageDependent;
    control.aTransition[UX::TControl::StateHovered].Image.SetTexture(title);
    world.Layer(1).BackgroundImage.flags = UX::TImage::FlagLanguageDependent;
    world.Layer(1).BackgroundImage.SetTexture(title);
    control.aTransition[UX::TControl::StateNormal].Image.SetTexture(title);

    TCommandInstruction instruction{};
    // The second argument is the execution pass; the zeroed instruction carries no arguments. The
    // fixture's language is German, hence the expected "ui.title.de".
    FindCommand("ux_update_localization")->Execute(instruction, 1);
    EXPECT_EQ(control.BackgroundImage.pTexture, german);
    EXPECT_EQ(control.aTransition[UX::TControl::StateHovered].Image.pTexture, german);
    EXPECT_EQ(world.Layer(1).BackgroundImage.pTexture, german);
    // Not language dependent: kept.
    EXPECT_EQ(control.aTransition[UX::TControl::StateNormal].Image.pTexture, title);
}

// The library's static objects reach the program's manager system.
TEST(UXRegistrationTest, TheManagerAndTheLayerManagerRegisterAtStart)
{
    // The call makes the program refer to the library. With static linking, an object file that
    // nothing refers to is left out together with its global objects, and their registration would
    // never run.
    __LinkAnchorUX();
    ASSERT_NE(g_ManagerManager, nullptr);
    TManager* manager = g_ManagerManager->FindManager(TName("UX"));
    ASSERT_NE(manager, nullptr);
    // The manager found under the name "UX" must also report that name as its implementation.
    EXPECT_EQ(manager->implementationName, TName("UX"));
    ASSERT_NE(g_UXLayerManager, nullptr);
    EXPECT_EQ(g_UXLayerManager->GetTypeId(), UX::TLayer::TypeId);
    EXPECT_EQ(g_UXLayerManager->GetName(), TName("TLayer"));
}

} // namespace
