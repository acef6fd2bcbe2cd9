// The control's states and transitions, and its layout in the reference
// space: scale modes, anchors, rectangles set at run time, and the colour a
// child takes from its parent.
#include "ux/UXControlFixture.h"
#include "engine/render/materials/TTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using UX::TControl;

// A failure is reported at these lines and not at the caller's, so a test that calls this in a
// loop over cases sets a SCOPED_TRACE first.
void ExpectRect(const UX::TRect& rect, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(rect.x, x);
    EXPECT_FLOAT_EQ(rect.y, y);
    EXPECT_FLOAT_EQ(rect.w, w);
    EXPECT_FLOAT_EQ(rect.h, h);
}

// With no time on any state, a single Step(0) both picks the wanted state and arrives in it, so a
// test can read State directly.
void InstantLooks(TControl& control)
{
    for (UX::TTransition& look : control.aTransition)
        look.time = 0.0f;
}

TEST_F(UXControlTest, AConstructedControlIsEnabledVisibleAndNormal)
{
    const TControl control;
    EXPECT_EQ(control.Flags, 0xF);
    EXPECT_EQ(control.State, TControl::StateNormal);
    EXPECT_EQ(control.TargetState, TControl::StateNone);
}

// The cases fix the order in which the flags win: hidden over all, then disabled by the control or
// its parent, then hovered, then pressed, then focused. A control that is hovered and pressed
// therefore counts as hovered, while one that is focused and pressed counts as pressed.
TEST_F(UXControlTest, TheWantedStateFollowsVisibilityEnabledHoverPressAndFocus)
{
    struct TCase
    {
        const char* name;
        int32_t set;
        int32_t cleared;
        int32_t state;
    } cases[] = {
        {"plain", 0, 0, TControl::StateNormal},
        {"pressed", TControl::FlagPressed, 0, TControl::StatePressed},
        {"hovered", TControl::FlagHovered, 0, TControl::StateHovered},
        {"hovered and pressed", TControl::FlagHovered | TControl::FlagPressed, 0, TControl::StateHovered},
        {"focused", TControl::FlagFocused, 0, TControl::StateFocused},
        {"focused and pressed", TControl::FlagFocused | TControl::FlagPressed, 0, TControl::StatePressed},
        {"disabled and hovered", TControl::FlagHovered, TControl::FlagEnabled, TControl::StateDisabled},
        {"parent disabled", 0, TControl::FlagParentEnabled, TControl::StateDisabled},
        {"hidden", TControl::FlagHovered, TControl::FlagVisible, TControl::StateHidden},
        {"child hovered, not a form", TControl::FlagChildHovered, 0, TControl::StateNormal},
    };
    for (const TCase& test : cases)
    {
        TControl control;
        InstantLooks(control);
        // Each case starts from the flags of a new control. The clearing is done last, so it wins
        // over a flag that is also set.
        control.Flags = (TControl::FlagsConstructed | test.set) & ~test.cleared;
        control.Step(0.0f);
        EXPECT_EQ(control.State, test.state) << test.name;
        // No target may be left over; a state that is right while a transition still runs would be
        // a failure.
        EXPECT_EQ(control.TargetState, TControl::StateNone) << test.name;
    }
}

// The type's name is what sets this control apart: the table above has the same flag for a hovered
// child on a plain control, and there the state stays normal.
TEST_F(UXControlTest, AFormShowsHoveredWhileAChildIsHoveredOrTheFocusIsInside)
{
    for (int32_t flag : {TControl::FlagChildHovered, TControl::FlagContainsFocus})
    {
        TControl form;
        form.Type = TName("TForm");
        InstantLooks(form);
        form.Flags |= flag;
        form.Step(0.0f);
        EXPECT_EQ(form.State, TControl::StateHovered) << flag;
    }
}

// The time that counts is that of the state being entered. The normal state's time is left as
// constructed and plays no part.
TEST_F(UXControlTest, AStateTimeOfZeroChangesAtTheNextStep)
{
    TControl control;
    control.aTransition[TControl::StateHovered].time = 0.0f;
    control.Flags |= TControl::FlagHovered;
    control.Step(0.0f);
    EXPECT_EQ(control.State, TControl::StateHovered);
    EXPECT_EQ(control.TargetState, TControl::StateNone);
}

TEST_F(UXControlTest, ATransitionRunsForTheTargetStatesTimeAndMixesTheTwoLooks)
{
    TControl control;
    UX::TTransition& normal = control.aTransition[TControl::StateNormal];
    UX::TTransition& hovered = control.aTransition[TControl::StateHovered];
    hovered.time = 1.0f;
    hovered.color = TColor(0.0f, 0.0f, 0.0f, 0.5f);
    hovered.offsets = UX::TRect{40.0f, 0.0f, 0.0f, 0.0f};
    hovered.fontSize = 30.0f;
    normal.fontSize = 10.0f;
    normal.font = TName("Fontin 20");
    hovered.scaleX = 3.0f;
    control.Base.offsets = UX::TRect{100.0f, 0.0f, 10.0f, 10.0f};

    control.Flags |= TControl::FlagHovered;
    control.Step(0.25f);
    EXPECT_EQ(control.State, TControl::StateNormal);
    EXPECT_EQ(control.TargetState, TControl::StateHovered);
    EXPECT_FLOAT_EQ(control.TransitionLeft, 0.75f);
    EXPECT_FLOAT_EQ(control.Current.color.r, 0.75f);
    EXPECT_FLOAT_EQ(control.Current.color.a, 0.875f);
    EXPECT_FLOAT_EQ(control.Current.offsets.x, 110.0f);
    EXPECT_FLOAT_EQ(control.Current.fontSize, 15.0f);
    EXPECT_EQ(control.Current.font, normal.font);
    // The scale animates only into a state that asks for it.
    EXPECT_FLOAT_EQ(control.Current.scaleX, 1.0f);
    // The flag is read at every step, so setting it midway works at once: at half the time the
    // scale is halfway from 1 to 3.
    hovered.flags |= UX::TTransition::FlagAnimateScale;
    control.Step(0.25f);
    EXPECT_FLOAT_EQ(control.Current.scaleX, 2.0f);

    // Leaving the hover while the transition runs: it completes first.
    control.Flags &= ~TControl::FlagHovered;
    control.Step(0.25f);
    EXPECT_EQ(control.TargetState, TControl::StateHovered);
    // The step is longer than the 0.25 that is left. It ends the transition and goes no further,
    // and the way back to normal begins with the next step, even one of no time.
    control.Step(0.5f);
    EXPECT_EQ(control.State, TControl::StateHovered);
    EXPECT_EQ(control.TargetState, TControl::StateNone);
    EXPECT_FLOAT_EQ(control.Current.offsets.x, 140.0f);
    control.Step(0.0f);
    EXPECT_EQ(control.TargetState, TControl::StateNormal);
}

// Both axes take the factor from the width, 1280 / 1920 = 2/3, so the rectangle (300, 150, 600,
// 120) becomes (200, 100, 400, 80) in pixels.
TEST_F(UXControlTest, ScaleModeOneFitsTheReferenceWidthToTheParent)
{
    world.device.width = 1280;
    world.device.height = 800;
    // The layers have to take the new device size before the control is laid out, because the
    // scale is worked out from the parent's width.
    world.FitLayers();
    TControl& control = world.C(0);
    control.ScaleMode = TControl::ScaleReferenceWidth;
    world.Layer(0).AddChild(&control);
    control.SetRect(300.0f, 150.0f, 600.0f, 120.0f);
    control.Layout(0);
    const float scale = 1280.0f / 1920.0f;
    EXPECT_NEAR(control.Current.scaleX, scale, 1e-6f);
    EXPECT_NEAR(control.Current.scaleY, scale, 1e-6f);
    EXPECT_NEAR(control.Rect.x, 300.0f * scale, 1e-3f);
    EXPECT_NEAR(control.Rect.y, 150.0f * scale, 1e-3f);
    EXPECT_NEAR(control.Rect.w, 600.0f * scale, 1e-3f);
    EXPECT_NEAR(control.Rect.h, 120.0f * scale, 1e-3f);
}

// The parent is 1920 by 1200. Margins at the right and bottom are negative and count inwards:
// right gives 1920 - 30 - 100 = 1790, left and right give a width of 1920 - 10 - 20 = 1890. For
// the centred anchors the margin is a fraction of the parent: 0.5 x 1920 less half the width of
// 100 is 910. An axis without an anchor keeps its base offset and size.
TEST_F(UXControlTest, AnchorsPinTheControlToTheParentsEdges)
{
    struct TCase
    {
        const char* name;
        int32_t anchors;
        TControl::TMargins margins;
        UX::TRect expected;
    } cases[] = {
        {"left and right", TControl::AnchorLeft | TControl::AnchorRight, {10.0f, 0.0f, -20.0f, 0.0f},
         {10.0f, 5.0f, 1890.0f, 40.0f}},
        {"right", TControl::AnchorRight, {0.0f, 0.0f, -30.0f, 0.0f}, {1790.0f, 5.0f, 100.0f, 40.0f}},
        {"bottom", TControl::AnchorBottom, {0.0f, 0.0f, 0.0f, -40.0f}, {0.0f, 1120.0f, 100.0f, 40.0f}},
        {"top and bottom", TControl::AnchorTop | TControl::AnchorBottom, {0.0f, 20.0f, 0.0f, -80.0f},
         {0.0f, 20.0f, 100.0f, 1100.0f}},
        {"centred", TControl::AnchorCentreHorizontal | TControl::AnchorCentreVertical, {0.5f, 0.25f, 0.0f, 0.0f},
         {910.0f, 280.0f, 100.0f, 40.0f}},
    };
    for (const TCase& test : cases)
    {
        TControl control;
        world.Layer(0).AddChild(&control);
        control.Base.offsets = UX::TRect{0.0f, 5.0f, 100.0f, 40.0f};
        control.Anchors = test.anchors;
        control.AnchorMargins = test.margins;
        control.Layout(0);
        SCOPED_TRACE(test.name);
        ExpectRect(control.Rect, test.expected.x, test.expected.y, test.expected.w, test.expected.h);
        // The control lives for one turn of the loop, so it has to leave the layer before it is
        // destroyed.
        world.Layer(0).RemoveChild(&control);
    }
}

// A size of -1 asks for the texture's own size, here 64 by 32, taken at the moment of the call.
// The position is used as given, and both flags record that the rectangle was set at run time.
TEST_F(UXControlTest, SetRectWithMinusOneTakesTheNormalImagesSize)
{
    TTexture texture;
    texture.width = 64;
    texture.height = 32;
    TControl& control = world.C(0);
    control.aTransition[TControl::StateNormal].Image.SetTexture(&texture);
    control.SetRect(5.0f, 6.0f, -1.0f, -1.0f);
    EXPECT_FLOAT_EQ(control.Base.offsets.w, 64.0f);
    EXPECT_FLOAT_EQ(control.Base.offsets.h, 32.0f);
    EXPECT_EQ(control.Flags & (TControl::FlagPositionSet | TControl::FlagSizeSet),
              TControl::FlagPositionSet | TControl::FlagSizeSet);

    // Without a texture, -1 stays as given.
    TControl bare;
    bare.SetSize(-1.0f, 10.0f);
    EXPECT_FLOAT_EQ(bare.Base.offsets.w, -1.0f);
}

// The control has to end at 100 + 50 and 100 + 40, as set, and not be pulled back to the form's
// right and bottom edges by its anchors. Both sets of anchors matter, since opposite anchors
// together would also stretch the size.
TEST_F(UXControlTest, ARectangleSetAtRunTimeOnARightAndBottomAnchoredControlIsKept)
{
    TControl& form = world.Form(0, 0, 100.0f, 100.0f, 800.0f, 600.0f);
    for (int32_t anchors : {TControl::AnchorRight | TControl::AnchorBottom,
                            TControl::AnchorLeft | TControl::AnchorRight | TControl::AnchorTop | TControl::AnchorBottom})
    {
        TControl control;
        control.Anchors = anchors;
        form.AddChild(&control);
        // Laid out once before SetRect, so that the rectangle really changes on a control that
        // already has its place.
        control.Layout(0);
        control.SetRect(50.0f, 40.0f, 200.0f, 80.0f);
        control.Layout(0);
        ExpectRect(control.Rect, 150.0f, 140.0f, 200.0f, 80.0f);
        // The form is laid out again, the control keeps its place.
        form.Layout(1);
        ExpectRect(control.Rect, 150.0f, 140.0f, 200.0f, 80.0f);
        form.RemoveChild(&control);
    }
}

// The parent's alpha multiplies the child's, for the image and the text alike: 1 x 0.5 = 0.5 and
// 0.8 x 0.5 = 0.4. The product is kept in Current, so the child's own transition colours stay as
// they were.
TEST_F(UXControlTest, AChildTakesItsParentsAlphaAtLayout)
{
    TControl& form = world.Form(0, 0, 0.0f, 0.0f, 400.0f, 300.0f);
    form.aTransition[TControl::StateNormal].color = TColor(1.0f, 1.0f, 1.0f, 0.5f);
    TControl& child = world.Child(1, form, 10.0f, 10.0f, 50.0f, 50.0f);
    child.aTransition[TControl::StateNormal].color = TColor(1.0f, 0.5f, 1.0f, 1.0f);
    child.aTransition[TControl::StateNormal].textColor = TColor(1.0f, 1.0f, 1.0f, 0.8f);

    form.Layout(1);
    EXPECT_FLOAT_EQ(child.Current.color.g, 0.5f);
    EXPECT_FLOAT_EQ(child.Current.color.a, 0.5f);
    EXPECT_FLOAT_EQ(child.Current.textColor.a, 0.4f);
    // A step alone gives the child its own colour again.
    child.Step(0.0f);
    EXPECT_FLOAT_EQ(child.Current.color.a, 1.0f);
    // Controls set at run time are laid out every update.
    UX::TMouse mouse;
    // Within an update the layout has to follow the step, or the child would be left with its own
    // alpha of 1.
    form.Update(&mouse, 0.0f);
    EXPECT_FLOAT_EQ(child.Current.color.a, 0.5f);
}

// A control without a parent has no edges to be pinned to and no width to scale by. The margin
// moves the corner and shrinks the size, 10 + 2 = 12 and 30 - 2 = 28; the padding narrows the
// content alone, 28 - 5 = 23.
TEST_F(UXControlTest, ARootControlIgnoresAnchorsAndScaleModes)
{
    TControl control;
    control.Anchors = TControl::AnchorRight;
    control.ScaleMode = TControl::ScaleReferenceWidth;
    control.Base.offsets = UX::TRect{10.0f, 20.0f, 30.0f, 40.0f};
    control.Base.margin = UX::TInset{UX::TInset::FlagLeft | UX::TInset::FlagTop, 2.0f, 3.0f, 0.0f, 0.0f};
    control.Base.padding = UX::TInset{UX::TInset::FlagRight, 0.0f, 0.0f, 5.0f, 0.0f};
    control.Layout(1);
    ExpectRect(control.Rect, 12.0f, 23.0f, 28.0f, 37.0f);
    ExpectRect(control.ContentRect, 12.0f, 23.0f, 23.0f, 37.0f);
}

} // namespace
