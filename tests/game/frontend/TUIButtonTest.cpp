/*
 * Checks how a TUIButton fades, lights up, pulses, toggles and takes its size from an icon. Some
 * tests set the fields of a bare button and call OnVisibilityChange, OnInput or GetDrawState
 * directly. Others let the fixture make the button, call Place, and then run frames through Step
 * with a mouse position and a click, so that hovering and the click, show and hide lists take
 * part. Events noted by Record are counted by texts such as "click b". The last test makes widgets
 * of ten classes by name.
 */
#include "game/frontend/TUIButton.h"

#include "WidgetFixture.h"

#include <gtest/gtest.h>

namespace {

using ButtonTest = WidgetTest;

TEST_F(ButtonTest, StartsAsAShownPushButtonThatFadesAndCountsItsHover)
{
    TUIButton* button = Button("b", 0, 0, 10, 10);
    EXPECT_EQ(button->fontSize, 14.0f);
    // The mask is compared with both flags together, so the check fails if either one is missing.
    EXPECT_EQ(button->flags & (TUIItem::FlagInputWhileHidden | TUIItem::FlagCountsHover),
              TUIItem::FlagInputWhileHidden | TUIItem::FlagCountsHover);
    EXPECT_EQ(button->textMargins.w, 1.0f);
    EXPECT_EQ(button->fadeState, TUIButton::FadeShown);
    EXPECT_EQ(button->fadeValue, 1.0f);
    EXPECT_EQ(button->pressTime, 0.25f);
    EXPECT_EQ(button->highlightTime, 0.5f);
    EXPECT_EQ(button->fadeInTime, 0.2f);
    EXPECT_EQ(button->fadeOutTime, 0.2f);
    EXPECT_EQ(button->pulsePeriod, 1.0f);
    EXPECT_EQ(button->toggleTime, 0.5f);
}

// Calls OnVisibilityChange once for each row, from a button put by hand into the row's state: 0
// hidden, 1 fading in, 2 shown, 3 fading out.
TEST_F(ButtonTest, TheFadeMachineByStateDirectionAndImmediacy)
{
    const struct
    {
        int state;
        float fade;
        int show;
        int immediate;
        float fadeInTime;
        // 1 when the change is left to the fade, even if the button is already where it should go;
        // 0 when it takes effect at once. A fade-in time of 0 has the same effect as immediate,
        // for hiding as well as for showing.
        int answer;
        int newState;
        // A fade that is turned round goes on from where it stands: fading in at 0.5 and told to
        // hide, the button fades out from 0.5. A change made at once jumps to 1 or 0.
        float newFade;
    } cases[] = {
        {0, 0.0f, 1, 0, 0.2f, 1, 1, 0.0f}, {0, 0.0f, 1, 1, 0.2f, 0, 2, 1.0f}, {0, 0.0f, 0, 0, 0.2f, 1, 0, 0.0f},
        {0, 0.0f, 0, 1, 0.2f, 0, 0, 0.0f}, {1, 0.5f, 1, 0, 0.2f, 1, 1, 0.5f}, {1, 0.5f, 0, 0, 0.2f, 1, 3, 0.5f},
        {1, 0.5f, 1, 1, 0.2f, 0, 2, 1.0f}, {2, 1.0f, 1, 0, 0.2f, 1, 2, 1.0f}, {2, 1.0f, 0, 0, 0.2f, 1, 3, 1.0f},
        {2, 1.0f, 0, 1, 0.2f, 0, 0, 0.0f}, {2, 1.0f, 0, 0, 0.0f, 0, 0, 0.0f}, {3, 0.5f, 1, 0, 0.2f, 1, 1, 0.5f},
        {3, 0.5f, 0, 0, 0.2f, 1, 3, 0.5f}, {3, 0.5f, 0, 1, 0.2f, 0, 0, 0.0f}, {0, 0.0f, 1, 0, 0.0f, 0, 2, 1.0f},
    };
    for (const auto& c : cases)
    {
        TUIButton button;
        button.fadeState = c.state;
        button.fadeValue = c.fade;
        button.fadeInTime = c.fadeInTime;
        // A hidden or fading-in button still carries the hidden flag.
        if (c.state <= 1)
            button.flags |= TUIItem::FlagHidden;
        SCOPED_TRACE(testing::Message() << "state " << c.state << " show " << c.show << " immediate " << c.immediate
                                        << " fade-in time " << c.fadeInTime);
        EXPECT_EQ(button.OnVisibilityChange(c.show, c.immediate), c.answer);
        EXPECT_EQ(button.fadeState, c.newState);
        EXPECT_EQ(button.fadeValue, c.newFade);
        EXPECT_EQ(button.IsFading(), c.newState == 1 || c.newState == 3 ? 1 : 0);
    }
}

TEST_F(ButtonTest, AFadingOutButtonStaysHoveredAndClickableForHalfItsFadeOutTime)
{
    TUIButton* button = Button("b", 0, 0, 100, 50);
    button->clickList.Add(Record("click"));
    button->hideList.Add(Record("hide"));
    Place();
    button->Hide(TUIItem::Faded);
    ASSERT_TRUE(button->IsVisible());
    ASSERT_EQ(button->IsFading(), 1);

    // 2 x 0.025 / 0.2 a frame: the fade ends in the fourth frame, at 0.1 s.
    for (int frame = 0; frame < 3; ++frame)
    {
        // Step gives back what is left of the click, so 0 in the third frame means the button took
        // it, although three quarters of the fade are over by then.
        EXPECT_EQ(Step(button, 0.025f, 10, 10, frame == 2), 0);
        EXPECT_TRUE(button->IsVisible());
        EXPECT_NE(button->flags & TUIItem::FlagHovered, 0u);
    }
    EXPECT_EQ(Count("click b"), 1);
    // The hide list waits for the end of the fade and runs in the fourth frame, not when Hide is
    // called.
    EXPECT_EQ(Count("hide b"), 0);
    Step(button, 0.025f, 10, 10, 0);
    EXPECT_FALSE(button->IsVisible());
    EXPECT_EQ(button->fadeState, TUIButton::FadeHidden);
    EXPECT_EQ(Count("hide b"), 1);
    // Hidden, it takes no click.
    EXPECT_EQ(Step(button, 0.025f, 10, 10, 1), 1);
    // The step above gave back 1, an untaken click, so the count stays at the one from the fade.
    EXPECT_EQ(Count("click b"), 1);
}

TEST_F(ButtonTest, AFadingInButtonIsDrawnButShowsItselfOnlyWhenTheFadeEnds)
{
    TUIButton* button = Button("b", 0, 0, 100, 50);
    button->clickList.Add(Record("click"));
    button->showList.Add(Record("show"));
    // Hidden at once, so that the fade in starts from 0.
    button->Hide(TUIItem::AtOnce);
    Place();
    button->Show(TUIItem::Faded);
    EXPECT_FALSE(button->IsVisible());
    EXPECT_EQ(button->IsFading(), 1);
    // Still hidden: neither hovered nor clicked while the fade runs.
    EXPECT_EQ(Step(button, 0.05f, 10, 10, 1), 1);
    // 2 x 0.05 / 0.2 is a half, so the second frame completes the fade, and only then do the
    // button become visible and its show list run.
    EXPECT_EQ(button->fadeValue, 0.5f);
    EXPECT_EQ(Count("show b"), 0);
    Step(button, 0.05f, 10, 10, 0);
    EXPECT_TRUE(button->IsVisible());
    EXPECT_EQ(button->IsFading(), 0);
    EXPECT_EQ(Count("show b"), 1);
    // The click made during the fade is not kept for later.
    EXPECT_EQ(Count("click b"), 0);
}

TEST_F(ButtonTest, ThePulseRisesToAHalfWhileTheClickIsHeldAndRunsOnToOne)
{
    TUIButton button;
    float last = 0.0f;
    for (int frame = 0; frame < 4; ++frame)
    {
        // Set anew in each frame, because OnInput receives a pointer to it and may change it.
        int click = 1;
        button.OnInput(0.1f, 1, &click);
        // Not strictly greater, since a held pulse may already stand at its limit of 0.5 before
        // the four frames are over.
        EXPECT_GE(button.GetPulse(), last);
        last = button.GetPulse();
    }
    EXPECT_FLOAT_EQ(button.GetPulse(), 0.5f);
    // Released, it runs on towards 1 and then stops.
    for (int frame = 0; frame < 2; ++frame)
    {
        int click = 0;
        button.OnInput(0.1f, 1, &click);
        EXPECT_GT(button.GetPulse(), last);
        last = button.GetPulse();
    }
    EXPECT_GT(last, 0.9f);
    int click = 0;
    // The third frame after the release carries the pulse past its end, and it falls back to 0.
    button.OnInput(0.1f, 1, &click);
    EXPECT_EQ(button.GetPulse(), 0.0f);

    // Period 0: a plain on and off.
    button.pulsePeriod = 0.0f;
    click = 1;
    button.OnInput(0.1f, 0, &click);
    EXPECT_FLOAT_EQ(button.GetPulse(), 0.5f);
    click = 0;
    button.OnInput(0.1f, 0, &click);
    EXPECT_EQ(button.GetPulse(), 0.0f);
}

// Starts with every condition met and takes them away one by one, so each row shows which of the
// remaining ones wins.
TEST_F(ButtonTest, TheDrawStateTakesOverrideDisabledHighlightPulseAndToggleInThatOrder)
{
    const struct
    {
        int override;
        bool disabled;
        float highlight;
        float phase;
        int toggleMode;
        float blend;
        // The toggle gives state 1 only with a full blend: at 0.5 the button is still drawn in
        // state 0, as it is with toggle mode 0.
        int state;
    } cases[] = {
        {1, true, 1.0f, 0.5f, 1, 1.0f, 4}, {0, true, 1.0f, 0.5f, 1, 1.0f, 5}, {0, false, 0.5f, 0.5f, 1, 1.0f, 2},
        {0, false, 0.0f, 0.5f, 1, 1.0f, 3}, {0, false, 0.0f, 0.0f, 1, 1.0f, 1}, {0, false, 0.0f, 0.0f, 1, 0.5f, 0},
        {0, false, 0.0f, 0.0f, 0, 1.0f, 0},
    };
    for (const auto& c : cases)
    {
        TUIButton button;
        button.stateOverride = c.override;
        // Set in all rows, so stateOverride alone decides whether it counts.
        button.overrideState = 4;
        if (c.disabled)
            button.flags |= TUIItem::FlagDisabled;
        button.highlight = c.highlight;
        button.pulsePhase = c.phase;
        button.toggleMode = c.toggleMode;
        button.toggleBlend = c.blend;
        EXPECT_EQ(button.GetDrawState(), c.state) << "case with state " << c.state;
    }
}

TEST_F(ButtonTest, HighlightPressAndToggleBlendFollowTheirFlagsAtTheirRates)
{
    TUIButton button;
    button.toggleMode = 1;
    button.SetChecked(1);
    button.flags |= TUIItem::FlagPressed;
    int click = 0;
    // Highlight 2 x 0.125 / 0.5, press 2 x 0.125 / 0.25, toggle 0.125 / 0.5.
    button.OnInput(0.125f, 1, &click);
    EXPECT_FLOAT_EQ(button.highlight, 0.5f);
    EXPECT_FLOAT_EQ(button.pressDepth, 1.0f);
    EXPECT_FLOAT_EQ(button.toggleBlend, 0.25f);
    // Five more frames would carry the toggle blend to 0.25 + 5 x 0.25 = 1.5 and the highlight
    // further still; both stop at exactly 1.
    for (int frame = 0; frame < 5; ++frame)
        button.OnInput(0.125f, 1, &click);
    EXPECT_EQ(button.highlight, 1.0f);
    EXPECT_EQ(button.toggleBlend, 1.0f);
    // The toggle blend is full as well, but the highlight comes before it.
    EXPECT_EQ(button.GetDrawState(), 2);

    button.SetChecked(0);
    button.flags &= ~TUIItem::FlagPressed;
    // The values fall at the rates they rose with: one frame takes 0.25 off the toggle blend, 0.5
    // off the highlight and the whole press depth.
    button.OnInput(0.125f, 0, &click);
    EXPECT_FLOAT_EQ(button.toggleBlend, 0.75f);
    EXPECT_FLOAT_EQ(button.highlight, 0.5f);
    EXPECT_EQ(button.pressDepth, 0.0f);
}

TEST_F(ButtonTest, ACheckBoxTogglesOncePerClickAndItsClickListStillRuns)
{
    TUIButton* box = Button("box", 0, 0, 20, 20);
    box->toggleMode = TUIButton::CheckBox;
    box->clickList.Add(Record("click"));
    Place();
    EXPECT_EQ(Step(box, 0.02f, 5, 5, 1), 0);
    EXPECT_NE(box->flags & TUIItem::FlagChecked, 0u);
    EXPECT_EQ(Count("click box"), 1);
    // A frame without a click lies between the two clicks and must leave the check mark as it is.
    Step(box, 0.02f, 5, 5, 0);
    EXPECT_NE(box->flags & TUIItem::FlagChecked, 0u);
    Step(box, 0.02f, 5, 5, 1);
    EXPECT_EQ(box->flags & TUIItem::FlagChecked, 0u);
    EXPECT_EQ(Count("click box"), 2);
}

TEST_F(ButtonTest, AnIconSizesAButtonWithoutASize)
{
    TTexture texture;
    texture.width = 40;
    texture.height = 60;
    TUIIcon icon;
    icon.pNormal = &texture;
    icon.frameCount = 3;
    TUIButton* sized = Button("sized", 0, 0, 0, 0);
    sized->SetIcon(&icon);
    EXPECT_EQ(sized->size.x, 40.0f);
    // The icon's three frames share the texture's height, so one is 60 / 3 = 20 high; the width is
    // taken whole.
    EXPECT_EQ(sized->size.y, 20.0f);
    TUIButton* kept = Button("kept", 0, 0, 7, 9);
    kept->SetIcon(&icon);
    EXPECT_EQ(kept->pIcon, &icon);
    // A button that already has a size keeps it and takes over the icon alone.
    EXPECT_EQ(kept->size.x, 7.0f);
}

TEST_F(ButtonTest, TheTenWidgetClassesAreRegistered)
{
    for (const char* className : {"TUIButton", "TUIWindow", "TUIEdit", "TUITabControl", "TUISlider", "TUIGrid",
                                  "TUIStacker", "TUILabel", "TUILine", "TUIMenu"})
    {
        TUIItem* first = ui->CreateItem(className, "one", 10, 10);
        // A second widget of the same class must be a new object, not the first one handed out
        // again.
        TUIItem* second = ui->CreateItem(className, "two", 10, 10);
        ASSERT_NE(first, nullptr) << className;
        EXPECT_NE(first, second) << className;
    }
}

} // namespace
