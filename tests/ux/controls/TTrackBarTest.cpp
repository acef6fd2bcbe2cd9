// Track bars, vertical scrollers and check boxes: the knob placed from the
// value, a drag that fires OnChanged once at its end, clicks on the scale,
// the scroller's positions, knob and arrows, and the check box's toggle with
// its style and its firing guard; each with its faults of empty ranges.
#include "ux/UXFormsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using UX::TControl;

// The parts are shared out by index: 0 is the scale and 1 the knob of the track bar; 2 is the up
// arrow, 3 the down arrow and 4 the knob of the scroller. No frame is run: the tests fire the
// parts' events and call _Update themselves, so the screen rectangles that a layout would give are
// written by hand.
class UXTrackBarTest : public UXFormsTest
{
protected:
    void SetUp() override
    {
        UXFormsTest::SetUp();
        trackBar = classes.Make<UX::TTrackBar>(1);
        scroller = classes.Make<UX::TVScroller>(1);
        checkBox = classes.Make<UX::TCheckBox>(1);
        parts = classes.Make<UX::TButton>(5);
        // The parts' rectangles, in screen pixels.
        trackBar->Rect = {100.0f, 50.0f, 220.0f, 20.0f};
        // The parts are given no name or role here. The tests rely on the first child being the
        // scale and the second the knob, so the order of these calls matters.
        trackBar->AddChild(&parts[0]);
        trackBar->AddChild(&parts[1]);
        trackBar->_CopyFrom(nullptr);
        scale().Rect = {110.0f, 50.0f, 200.0f, 20.0f};
        // The knob is 10 wide, so half of it is 5, and its top lies 5 above the bar's. Both
        // numbers come back in the expected offsets.
        knob().Rect = {0.0f, 45.0f, 10.0f, 30.0f};
        trackBar->Initialize();
        // Attached after Initialize, so the counter sees what a test does and not the setup.
        trackBar->OnChanged.Assign(&changes, &TFiringCounter::Count);

        scroller->Rect = {500.0f, 0.0f, 20.0f, 300.0f};
        for (int i = 2; i < 5; ++i)
            scroller->AddChild(&parts[i]);
        scroller->_CopyFrom(nullptr);
        parts[2].Rect = {500.0f, 0.0f, 20.0f, 20.0f};
        parts[3].Rect = {500.0f, 280.0f, 20.0f, 20.0f};
        // Ten items with two visible leave the positions 0 to 8.
        scroller->ItemCount = 10;
        scroller->VisibleCount = 2;
        scroller->Initialize();
        scroller->OnScroll.Assign(&scrolls, &TFiringCounter::Count);
    }

    UX::TButton& scale() { return parts[0]; }
    UX::TButton& knob() { return parts[1]; }
    static UX::TMouse At(float x, float y)
    {
        UX::TMouse mouse;
        mouse.x = x;
        mouse.y = y;
        return mouse;
    }

    UX::TTrackBar* trackBar = nullptr;
    UX::TVScroller* scroller = nullptr;
    UX::TCheckBox* checkBox = nullptr;
    UX::TButton* parts = nullptr;
    TFiringCounter changes;
    TFiringCounter scrolls;
};

// The knob's offset is relative to the track bar: the scale starts at 110 - 100 = 10, value 5 adds
// 200 x 5 / 10 = 100, and half the knob's width is taken off.
TEST_F(UXTrackBarTest, TheKnobShowsTheValueAndAClickOnTheScaleSetsIt)
{
    trackBar->_Refresh();
    // Value 5 of 0..10: the scale's middle, less half the knob.
    EXPECT_FLOAT_EQ(knob().Base.offsets.x, 10.0f + 100.0f - 5.0f);
    EXPECT_FLOAT_EQ(knob().Base.offsets.y, -5.0f);

    // A click gives (x - 110) / 200 x 10, rounded and held within 0..10. So 160 gives 2.5 and
    // becomes 3, 178 gives 3.4 and stays at 3, 182 gives 3.6 and becomes 4, while 400 and 20 lie
    // off the scale and stop at its ends.
    const std::vector<std::pair<float, int>> clicks = {{110.0f, 0}, {160.0f, 3}, {178.0f, 3}, {182.0f, 4},
                                                       {305.0f, 10}, {400.0f, 10}, {20.0f, 0}};
    int fired = 0;
    int value = trackBar->GetValue();
    for (const auto& [x, expected] : clicks)
    {
        SCOPED_TRACE(x);
        UX::TMouse mouse = At(x, 60.0f);
        scale().OnClick.Fire(&scale(), &mouse);
        EXPECT_EQ(trackBar->GetValue(), expected);
        // OnChanged is due when the value differs from the one before. The clicks at 178 and 400
        // repeat a value and must not fire, which leaves five firings for seven clicks.
        fired += expected != value ? 1 : 0;
        value = expected;
        EXPECT_EQ(changes.count, fired);
    }
    EXPECT_FLOAT_EQ(knob().Base.offsets.x, 10.0f - 5.0f);
}

// While the button is down the value follows the pointer silently; the mouse-up fires the one
// OnChanged. A step by message has no such end to wait for and fires at once.
TEST_F(UXTrackBarTest, ADragFiresOnChangedOnceAtItsEnd)
{
    trackBar->_Refresh();
    // No layout runs here, so the knob's screen rectangle is brought in line with its offset: 100
    // + 105 = 205. The press at 210 then hits its centre.
    knob().Rect.x = trackBar->Rect.x + knob().Base.offsets.x;
    UX::TMouse mouse = At(knob().Rect.x + 5.0f, 60.0f);
    knob().OnMouseDown.Fire(&knob(), &mouse);
    EXPECT_TRUE(trackBar->IsDragging());
    // The moves pass through the values 6, 8 and 9: at 290 the pointer is 190 from the bar's left
    // edge, and (190 - 10) / 200 x 10 = 9.
    for (float x : {230.0f, 260.0f, 290.0f})
    {
        mouse.x = x;
        trackBar->_Update(&mouse, 0.0f, 0);
    }
    // The pointer's x less the track bar's, on the scale from 10 to 210.
    EXPECT_EQ(trackBar->GetValue(), 9);
    EXPECT_FLOAT_EQ(knob().Base.offsets.x, 190.0f - 5.0f);
    EXPECT_EQ(changes.count, 0);
    knob().OnMouseUp.Fire(&knob(), &mouse);
    EXPECT_FALSE(trackBar->IsDragging());
    EXPECT_EQ(changes.count, 1);

    const TName left("Left");
    trackBar->DispatchMessage(trackBar, &left, 0);
    EXPECT_EQ(trackBar->GetValue(), 8);
    EXPECT_EQ(changes.count, 2);
}

TEST_F(UXTrackBarTest, ARangeOrScaleOfNoWidthKeepsTheMinimumAndTheKnobAtTheStart)
{
    trackBar->Minimum = 3;
    trackBar->Maximum = 3;
    UX::TMouse mouse = At(250.0f, 60.0f);
    scale().OnClick.Fire(&scale(), &mouse);
    EXPECT_EQ(trackBar->GetValue(), 3);
    EXPECT_FLOAT_EQ(knob().Base.offsets.x, 10.0f - 5.0f);
    const TName right("Right");
    trackBar->DispatchMessage(trackBar, &right, 0);
    EXPECT_EQ(trackBar->GetValue(), 3);

    trackBar->Maximum = 10;
    scale().Rect.w = 0.0f;
    scale().OnClick.Fire(&scale(), &mouse);
    EXPECT_EQ(trackBar->GetValue(), 3);
    EXPECT_FLOAT_EQ(knob().Base.offsets.x, 10.0f - 5.0f);
}

TEST_F(UXTrackBarTest, AScrollerPlacesItsKnobAndArrowsAndAnswersWhetherItMoved)
{
    // SetPosition answers 0 when the position changed and 1 when it did not; OnScroll is fired for
    // a change alone.
    EXPECT_EQ(scroller->SetPosition(3), 0);
    EXPECT_EQ(scrolls.count, 1);
    // Track 20..280 (260 long), knob 260 x 2 / 10 = 52, at 260 x 3 / 10.
    UX::TButton& knobPart = parts[4];
    EXPECT_FLOAT_EQ(knobPart.Base.offsets.y, 20.0f + 78.0f);
    EXPECT_FLOAT_EQ(knobPart.Base.offsets.h, 52.0f);
    EXPECT_FLOAT_EQ(knobPart.Base.offsets.w, 20.0f);
    EXPECT_EQ(scroller->SetPosition(3), 1);
    EXPECT_EQ(scrolls.count, 1);
    EXPECT_TRUE(parts[2].IsEnabled() && parts[3].IsEnabled() && knobPart.IsEnabled());

    // Held at 10 - 2 = 8, the last position that still fills the visible part. The down arrow is
    // disabled there, as the up arrow is at 0.
    EXPECT_EQ(scroller->SetPosition(100), 0);
    EXPECT_EQ(scroller->GetPosition(), 8);
    EXPECT_FALSE(parts[3].IsEnabled());
    parts[2].OnClick.Fire(&parts[2], nullptr);
    EXPECT_EQ(scroller->GetPosition(), 7);
    parts[3].OnClick.Fire(&parts[3], nullptr);
    // The second click finds the scroller at 8 already and leaves it there.
    parts[3].OnClick.Fire(&parts[3], nullptr);
    EXPECT_EQ(scroller->GetPosition(), 8);
    EXPECT_EQ(scroller->SetPosition(-5), 0);
    EXPECT_FALSE(parts[2].IsEnabled());
    EXPECT_TRUE(knobPart.Flags & TControl::FlagCapturesMouse);
}

// The knob is pressed 10 below its top, and that distance is kept. With the pointer at 160 the top
// is at 150, which is 130 down a track of 260, so the position is 130 x 10 / 260 = 5.
TEST_F(UXTrackBarTest, DraggingTheScrollersKnobSetsThePosition)
{
    UX::TButton& knobPart = parts[4];
    scroller->Relayout();
    knobPart.Rect = {500.0f, 20.0f, 20.0f, 52.0f};
    UX::TMouse mouse = At(510.0f, 30.0f);
    knobPart.OnMouseDown.Fire(&knobPart, &mouse);
    // The press was fired straight at the knob, without the input manager, so the flag that goes
    // with a held button is set here.
    knobPart.Flags |= TControl::FlagMouseDown;
    // Moved by 130 of the 260: position 5.
    mouse.y = 160.0f;
    scroller->_Update(&mouse, 0.0f, 0);
    EXPECT_EQ(scroller->GetPosition(), 5);
    EXPECT_FLOAT_EQ(knobPart.Base.offsets.y, 150.0f);
    knobPart.OnMouseUp.Fire(&knobPart, &mouse);
    EXPECT_EQ(scroller->dragging, 0);
    // After the release the knob is placed from the position again: 260 x 5 / 10 = 130 below the
    // track's start, here the same spot as under the pointer.
    EXPECT_FLOAT_EQ(knobPart.Base.offsets.y, 20.0f + 130.0f);
}

TEST_F(UXTrackBarTest, AScrollerWithoutItemsOrTrackKeepsItsKnobAtTheStart)
{
    UX::TButton& knobPart = parts[4];
    // The down arrow right under the up arrow: a track of no length.
    parts[3].Rect.y = 20.0f;
    // The position still changes without a track, as it depends on the counts of items; the knob
    // is the part that has nowhere to go, so it gets no height and is disabled.
    EXPECT_EQ(scroller->SetPosition(4), 0);
    EXPECT_FLOAT_EQ(knobPart.Base.offsets.y, 20.0f);
    EXPECT_FLOAT_EQ(knobPart.Base.offsets.h, 0.0f);
    EXPECT_FALSE(knobPart.IsEnabled());
    UX::TMouse mouse = At(510.0f, 25.0f);
    knobPart.OnMouseDown.Fire(&knobPart, &mouse);
    knobPart.Flags |= TControl::FlagMouseDown;
    mouse.y = 200.0f;
    scroller->_Update(&mouse, 0.0f, 0);
    // A drag along a track of no length gives position 0, so the 4 set above is lost.
    EXPECT_EQ(scroller->GetPosition(), 0);

    scroller->ItemCount = 0;
    // No mouse-up was fired, so the drag is ended by hand before the case without items.
    scroller->dragging = 0;
    // A mark that no layout would give: if it survives Relayout, the knob was left untouched.
    knobPart.Base.offsets.y = 77.0f;
    scroller->Relayout();
    EXPECT_FLOAT_EQ(knobPart.Base.offsets.y, 77.0f);
    EXPECT_EQ(scroller->SetPosition(3), 1);
}

// A handler that toggles its own sender. If that inner toggle fired OnChanged again, the two would
// call each other without end, so calls staying at one per outer toggle shows that the guard
// works.
class TToggleAgain
{
public:
    void Changed(UX::TControl* sender, void* argument)
    {
        (void)argument;
        ++calls;
        static_cast<UX::TCheckBox*>(sender)->Toggle();
        // Read after the inner toggle, so it tells whether the state really changed while firing
        // was held back.
        checkedInside = static_cast<UX::TCheckBox*>(sender)->IsChecked();
    }
    int calls = 0;
    bool checkedInside = false;
};

// Style 1 belongs to the checked state and style 0 to the unchecked one; a toggle copies the
// matching look into the control, so red or green shows which was taken. A right release must
// change nothing, while the message toggles without any mouse.
TEST_F(UXTrackBarTest, ACheckBoxTogglesOnALeftReleaseOrItsMessageWithTheStyleOfItsState)
{
    checkBox->aStyle[1].aTransition[TControl::StateNormal].color = TColor(0.0f, 1.0f, 0.0f, 1.0f);
    checkBox->aStyle[0].aTransition[TControl::StateNormal].color = TColor(1.0f, 0.0f, 0.0f, 1.0f);
    checkBox->OnChanged.Assign(&changes, &TFiringCounter::Count);
    UX::TMouse mouse;
    mouse.buttons = UX::TMouse::RightReleased;
    checkBox->_OnClick(&mouse);
    EXPECT_FALSE(checkBox->IsChecked());
    mouse.buttons = UX::TMouse::LeftReleased;
    checkBox->_OnClick(&mouse);
    EXPECT_TRUE(checkBox->IsChecked());
    EXPECT_EQ(checkBox->aTransition[TControl::StateNormal].color.g, 1.0f);
    EXPECT_EQ(changes.count, 1);

    const TName click("$OnClick");
    checkBox->DispatchMessage(checkBox, &click, 0);
    EXPECT_FALSE(checkBox->IsChecked());
    EXPECT_EQ(checkBox->aTransition[TControl::StateNormal].color.r, 1.0f);
    EXPECT_EQ(changes.count, 2);
}

// The outer toggle checks the box and fires; the handler unchecks it silently, so it ends
// unchecked after one call. The guard has to be back at 0 afterwards, or the second toggle would
// not reach the handler.
TEST_F(UXTrackBarTest, ACheckBoxToggledInsideItsOwnOnChangedChangesWithoutFiringAgain)
{
    TToggleAgain handler;
    checkBox->OnChanged.Assign(&handler, &TToggleAgain::Changed);
    checkBox->Toggle();
    EXPECT_EQ(handler.calls, 1);
    EXPECT_FALSE(handler.checkedInside);
    EXPECT_FALSE(checkBox->IsChecked());
    EXPECT_EQ(checkBox->firing, 0);
    checkBox->Toggle();
    EXPECT_EQ(handler.calls, 2);
}

} // namespace
