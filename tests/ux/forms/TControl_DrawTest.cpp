// Controls and the UX manager drawn on the headless device and read back:
// state images with their flag, the cross-fade of a running transition, and
// ux_show 0 drawing nothing while the mouse is still routed.
#include "ux/UXDrawFixture.h"
#include "ux/UXWorld.h"
#include "engine/system/variables/TVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using UX::TControl;

// Colours without alpha, in the form in which At returns a pixel: black cleared as 0xFF000000
// reads back as 0.
constexpr uint32_t Red = 0xFF0000u;
constexpr uint32_t Green = 0x00FF00u;

// The form covers x 8 to 40 and y 8 to 32, so (24, 20) is its centre. Its normal state has a red
// image and its hovered state a green one, neither with the draw flag, so the colour read back
// tells which state's image was drawn.
class UXControlDrawTest : public UXDrawTest
{
protected:
    void SetUp() override
    {
        UXDrawTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so this one has to
        // stop by itself before it makes textures.
        if (HasFatalFailure())
            return;
        world.device.width = Width;
        world.device.height = Height;
        world.Install();
        red = Texture(2, 2, std::vector<uint32_t>(4, 0xFFFF0000u));
        green = Texture(2, 2, std::vector<uint32_t>(4, 0xFF00FF00u));
        form = &world.Form(0, 0, 8.0f, 8.0f, 32.0f, 24.0f);
        form->aTransition[TControl::StateNormal].Image.SetTexture(red);
        form->aTransition[TControl::StateHovered].Image.SetTexture(green);
    }
    void TearDown() override
    {
        // SetUp may have returned before Install, and then there is no manager to remove.
        if (world.ux)
            world.Remove();
        UXDrawTest::TearDown();
    }

    // The form drawn over black; the pixel at its centre.
    uint32_t DrawForm()
    {
        Clear(0xFF000000u);
        form->Draw();
        canvas->Flush();
        return At(Pixels(), 24, 20);
    }

    static int Channel(uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

    TUXWorld world;
    TCanvasTestTexture* red = nullptr;
    TCanvasTestTexture* green = nullptr;
    TControl* form = nullptr;
};

// Setting a texture is not enough to have it drawn. The first draw has the image but not the flag
// and leaves the pixel black.
TEST_F(UXControlDrawTest, AStateDrawsItsImageOnlyWithItsFlag)
{
    EXPECT_EQ(DrawForm(), 0u);
    form->aTransition[TControl::StateNormal].flags |= UX::TTransition::FlagDrawImage;
    EXPECT_EQ(DrawForm(), Red);
    // Outside the rectangle nothing is drawn.
    EXPECT_EQ(At(Pixels(), 4, 4), 0u);
}

TEST_F(UXControlDrawTest, NoStateImageShowsBetweenTwoStatesWithoutTheFlag)
{
    form->aTransition[TControl::StateHovered].time = 1.0f;
    form->Flags |= TControl::FlagHovered;
    form->Step(0.5f);
    ASSERT_EQ(form->TargetState, TControl::StateHovered);
    EXPECT_EQ(DrawForm(), 0u);
}

// Each image is first drawn alone to measure its own alpha: 255 x sin(67.5 degrees) is about 235,
// and 255 x cos(67.5 degrees) about 97. With both, the result depends on how they are blended, so
// the bounds are loose.
TEST_F(UXControlDrawTest, ARunningTransitionCrossFadesTheTwoImages)
{
    UX::TTransition& normal = form->aTransition[TControl::StateNormal];
    UX::TTransition& hovered = form->aTransition[TControl::StateHovered];
    hovered.time = 1.0f;
    form->Flags |= TControl::FlagHovered;
    form->Step(0.25f);
    ASSERT_EQ(form->TargetState, TControl::StateHovered);

    // A quarter of the way: the settled image at alpha sin(0.75 pi/2), the
    // target's at cos(0.75 pi/2).
    normal.flags = UX::TTransition::FlagDrawImage;
    EXPECT_NEAR(Channel(DrawForm(), 16), 235, 3);
    normal.flags = 0;
    hovered.flags = UX::TTransition::FlagDrawImage;
    EXPECT_NEAR(Channel(DrawForm(), 8), 97, 3);
    normal.flags = UX::TTransition::FlagDrawImage;
    const uint32_t both = DrawForm();
    EXPECT_GT(Channel(both, 16), 0);
    EXPECT_GT(Channel(both, 8), 80);

    // More than the 0.75 that is left, so the form settles as hovered. The red image keeps its
    // flag but is no longer drawn.
    form->Step(1.0f);
    EXPECT_EQ(form->TargetState, TControl::StateNone);
    EXPECT_EQ(DrawForm(), Green);
}

TEST_F(UXControlDrawTest, UxShowZeroDrawsNothingWhileTheMouseIsStillRouted)
{
    form->aTransition[TControl::StateNormal].flags |= UX::TTransition::FlagDrawImage;
    // Needed for the last check, by which time the pointer has entered the form.
    form->aTransition[TControl::StateHovered].flags |= UX::TTransition::FlagDrawImage;
    // Moved to the origin, where the pointer is.
    form->SetRect(0.0f, 0.0f, 32.0f, 24.0f);
    TEventJournal journal;
    journal.Watch(*form, "form");
    TVariable* show = nullptr;
    for (TVariable* variable = TVariable::First(); variable; variable = variable->next)
    {
        if (std::string(variable->identifier) == "ux_show")
            show = variable;
    }
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->GetValue().ToInt(), 1);

    show->SetInt(0);
    Clear(0xFF000000u);
    world.ux->RenderManager();
    EXPECT_EQ(At(Pixels(), 10, 10), 0u);
    // The pointer, at the origin, still enters the form.
    world.ux->OnFrame();
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"form:OnMouseEnter"}));

    // The value may also be given as text; "1" has to count as shown.
    show->SetName(TName("1"));
    EXPECT_TRUE(TUXManager::IsShown());
    // The variable is not part of the world built for this test, so it is also left at its initial
    // 1 for tests that follow.
    show->SetInt(1);
    Clear(0xFF000000u);
    world.ux->RenderManager();
    // Normal and hovered images may be mixed at this point, so the check asks for any colour but
    // black.
    EXPECT_NE(At(Pixels(), 10, 10), 0u);
}

} // namespace
