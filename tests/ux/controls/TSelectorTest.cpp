// Selectors and sliders: the arrows enabled only where the value can move,
// stepping by the arrows and by "Left" and "Right", the label between the
// arrows, the slider's track click with rounding, and the faults of counts
// and ranges from images.
#include "ux/UXFormsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using UX::TControl;

// Drives a selector and a slider through the same routes: direct calls, clicks on their arrows and
// the "Left" and "Right" messages. The fixture gives each control two arrows and a middle part, a
// label for the selector and a picture as the slider's track. It fills three items before the form
// is initialized, because the first test expects the label to show the first one without any call
// to Select. Both controls report to one change counter, so a test that counts changes works with
// just one of them.
class UXSelectorTest : public UXFormsTest
{
protected:
    void SetUp() override
    {
        UXFormsTest::SetUp();
        form = classes.Make<UX::TForm>(1);
        selector = classes.Make<UX::TSelector>(1);
        arrows = classes.Make<UX::TButton>(4);
        labels = classes.Make<UX::TLabel>(2);
        slider = classes.Make<UX::TSlider>(1);
        pictures = classes.Make<UX::TPictureBox>(1);
        world.Layer(0).AddForm(form);
        form->SetRect(0.0f, 0.0f, 1000.0f, 400.0f);
        form->AddChild(selector);
        form->AddChild(slider);
        // Left arrow, right arrow, middle part, for both controls. The list type is spelled out
        // because pointers to different classes in bare braces have no common type to deduce.
        for (TControl* part : std::initializer_list<TControl*>{&arrows[0], &arrows[1], &labels[0]})
            selector->AddChild(part);
        for (TControl* part : std::initializer_list<TControl*>{&arrows[2], &arrows[3], pictures})
            slider->AddChild(part);
        selector->_CopyFrom(nullptr);
        slider->_CopyFrom(nullptr);
        selector->SetRect(100.0f, 100.0f, 300.0f, 40.0f);
        slider->SetRect(100.0f, 200.0f, 300.0f, 40.0f);
        for (UX::TButton* arrow : {&arrows[0], &arrows[2]})
            arrow->SetRect(0.0f, 0.0f, 40.0f, 40.0f);
        // The right arrows start at 300 - 40 = 260, so they end flush with the control's right
        // edge.
        for (UX::TButton* arrow : {&arrows[1], &arrows[3]})
            arrow->SetRect(260.0f, 0.0f, 40.0f, 40.0f);
        form->Layout(1);
        for (const char16_t* text : {u"Low", u"Mid", u"High"})
        {
            // Both counts grow together, so text i belongs to value i. The values are 0, 10 and
            // 20, while selecting goes by index: Select(1) means "Mid", not a value of 1.
            const int i = selector->Items.valueCount++;
            selector->Items.values[i] = 10 * i;
            selector->Items.texts[selector->Items.textCount++] = CellOf(text);
        }
        form->Initialize();
        // Attached after initializing, so only what a test does itself is counted.
        selector->OnChanged.Assign(&changes, &TFiringCounter::Count);
        slider->OnChanged.Assign(&changes, &TFiringCounter::Count);
    }
    void TearDown() override
    {
        world.Layer(0).RemoveForm(form);
        world.Layer(0).RemoveChild(form);
        UXFormsTest::TearDown();
    }

    void Message(TControl& control, const char* text)
    {
        const TName message(text);
        control.DispatchMessage(&control, &message, 0);
    }
    // Takes 0 for the selector's pair of arrows and 2 for the slider's; the answer is left, then
    // right.
    std::vector<bool> ArrowsEnabled(int first) const
    {
        return {arrows[first].IsEnabled(), arrows[first + 1].IsEnabled()};
    }

    UX::TForm* form = nullptr;
    UX::TSelector* selector = nullptr;
    UX::TButton* arrows = nullptr;
    UX::TLabel* labels = nullptr;
    UX::TSlider* slider = nullptr;
    UX::TPictureBox* pictures = nullptr;
    TFiringCounter changes;
};

TEST_F(UXSelectorTest, SelectingStepsTheArrowsAndTheLabelAndFiresOnce)
{
    EXPECT_EQ(TextOf(labels[0].Text), u"Low");
    selector->Select(1);
    EXPECT_EQ(selector->GetSelected(), 1);
    EXPECT_EQ(ArrowsEnabled(0), (std::vector<bool>{true, true}));
    EXPECT_EQ(TextOf(labels[0].Text), u"Mid");
    EXPECT_EQ(changes.count, 1);

    // The right arrow's click, then "Right" at the end, which clamps.
    arrows[1].OnClick.Fire(&arrows[1], nullptr);
    EXPECT_EQ(selector->GetSelected(), 2);
    EXPECT_EQ(ArrowsEnabled(0), (std::vector<bool>{true, false}));
    Message(*selector, "Right");
    EXPECT_EQ(selector->GetSelected(), 2);
    // The click moved 1 to 2 and counts; the clamped "Right" changed nothing and must not fire.
    EXPECT_EQ(changes.count, 2);

    // A message and a click each take one step, 2 to 1 to 0, and each fires once, so the count
    // goes from 2 to 4.
    Message(*selector, "Left");
    arrows[0].OnClick.Fire(&arrows[0], nullptr);
    EXPECT_EQ(selector->GetSelected(), 0);
    EXPECT_EQ(ArrowsEnabled(0), (std::vector<bool>{false, true}));
    EXPECT_EQ(TextOf(labels[0].Text), u"Low");
    EXPECT_EQ(changes.count, 4);
}

TEST_F(UXSelectorTest, OneItemDisablesBothArrowsAndNoItemsSelectNothing)
{
    selector->Items.valueCount = 1;
    // Set directly to an index beyond the single item, so that selecting 0 is a real change and
    // fires.
    selector->selected = 2;
    selector->Select(0);
    EXPECT_EQ(ArrowsEnabled(0), (std::vector<bool>{false, false}));
    EXPECT_EQ(changes.count, 1);

    selector->Items.valueCount = 0;
    // With an empty list both calls return without touching the selection or firing.
    selector->Select(1);
    Message(*selector, "Right");
    EXPECT_EQ(selector->GetSelected(), 0);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(UXSelectorTest, TheMiddlePartLiesBetweenTheArrows)
{
    // Changed, as a control shown or moved is.
    selector->Flags |= TControl::FlagChanged;
    slider->Flags |= TControl::FlagChanged;
    Frame(1900.0f, 1190.0f);
    // Arrows 40 wide at both ends of the 300 units.
    EXPECT_FLOAT_EQ(labels[0].Rect.x, selector->Rect.x + 40.0f);
    // What the arrows leave over: 300 - 40 - 40 = 220. The height is the full height of the
    // control.
    EXPECT_FLOAT_EQ(labels[0].Rect.w, 220.0f);
    EXPECT_FLOAT_EQ(labels[0].Rect.h, selector->Rect.h);
    EXPECT_FLOAT_EQ(pictures->Rect.x, slider->Rect.x + 40.0f);
    EXPECT_FLOAT_EQ(pictures->Rect.w, 220.0f);
}

TEST_F(UXSelectorTest, ASliderClampsStepsAndDisablesItsArrowsAtTheEnds)
{
    slider->SetValue(3);
    EXPECT_EQ(ArrowsEnabled(2), (std::vector<bool>{true, true}));
    slider->SetValue(0);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_EQ(ArrowsEnabled(2), (std::vector<bool>{false, true}));
    // Clamped to 0, where the slider already stands, so only the first two calls count as changes.
    slider->SetValue(-4);
    EXPECT_EQ(changes.count, 2);

    // From 0, the message and the click lead to 4 and then 8. The next step would reach 12 and is
    // held at the maximum of 10. Stepping back starts from that held value, so it gives 10 - 4 = 6
    // and not 8 again.
    slider->Step = 4;
    Message(*slider, "Right");
    arrows[3].OnClick.Fire(&arrows[3], nullptr);
    EXPECT_EQ(slider->GetValue(), 8);
    Message(*slider, "Right");
    EXPECT_EQ(slider->GetValue(), 10);
    EXPECT_EQ(ArrowsEnabled(2), (std::vector<bool>{true, false}));
    arrows[2].OnClick.Fire(&arrows[2], nullptr);
    EXPECT_EQ(slider->GetValue(), 6);
}

TEST_F(UXSelectorTest, ATrackClickTakesTheValueUnderThePointerRoundedToTheNearest)
{
    // Marked as changed so that the frame lays out the track; the clicks below are computed from
    // its rectangle.
    slider->Flags |= TControl::FlagChanged;
    Frame(1900.0f, 1190.0f);
    const UX::TRect track = pictures->Rect;
    ASSERT_FLOAT_EQ(track.w, 220.0f);
    // Starts away from 0, so that the first case has to move the value.
    slider->SetValue(5);
    // (share of the track) x 10, + 0.5, truncated.
    const std::vector<std::pair<float, int>> cases = {
        {0.0f, 0}, {0.04f, 0}, {0.06f, 1}, {0.34f, 3}, {0.36f, 4}, {0.96f, 10}, {1.0f, 10}};
    for (const auto& [share, value] : cases)
    {
        SCOPED_TRACE(share);
        UX::TMouse mouse;
        // For example, a share of 0.34 gives 3.4 + 0.5 = 3.9 and so 3, while 0.36 gives 4.1 and so
        // 4. At the far right, 10.5 still gives 10, so rounding never passes the maximum.
        mouse.x = track.x + share * track.w;
        pictures->OnClick.Fire(pictures, &mouse);
        EXPECT_EQ(slider->GetValue(), value);
    }
    EXPECT_EQ(slider->GetFill(), 1.0f);
}

TEST_F(UXSelectorTest, ARangeOrTrackOfNoWidthKeepsTheMinimum)
{
    // The fields are written directly, which fires nothing. SetValue(9) is then held at 4, already
    // the value, so the counter stays at 0. The fill is a share of the range, and for a range of 0
    // it must come out as 0 instead of a division by zero.
    slider->Minimum = 4;
    slider->Maximum = 4;
    slider->Value = 4;
    slider->SetValue(9);
    EXPECT_EQ(slider->GetValue(), 4);
    EXPECT_EQ(slider->GetFill(), 0.0f);
    EXPECT_EQ(changes.count, 0);

    slider->Maximum = 10;
    // Now the range is fine but the track has no width to take a share of, so any pointer position
    // has to give the minimum.
    pictures->Rect.w = 0.0f;
    UX::TMouse mouse;
    mouse.x = pictures->Rect.x + 50.0f;
    EXPECT_EQ(slider->ValueAt(mouse.x), 4);
    pictures->OnClick.Fire(pictures, &mouse);
    EXPECT_EQ(slider->GetValue(), 4);
}

TEST_F(UXSelectorTest, ItemCountsAndTextLengthsFromAnImageAreHeldWithinTheList)
{
    // Both counts and two text lengths lie above their limits of 128 and 64. Each count is logged
    // on its own, but the two long texts together are expected to give a single line.
    selector->Items.valueCount = 300;
    selector->Items.textCount = 129;
    selector->Items.texts[5].length = 65;
    selector->Items.texts[6].length = 1000;
    classes.Manager<UX::TSelector>().SetArray(UX::TSelector::TypeId, selector, 1);
    EXPECT_EQ(selector->Items.GetCount(), 128);
    EXPECT_EQ(selector->Items.textCount, 128);
    EXPECT_EQ(selector->Items.texts[6].length, 64);
    EXPECT_EQ(LogLinesAt(90, "UX::TSelector 0: item value count 300 outside 0..128").size(), 1u);
    EXPECT_EQ(LogLinesAt(90, "UX::TSelector 0: item text count 129 outside 0..128").size(), 1u);
    EXPECT_EQ(LogLinesAt(90, "item text length").size(), 1u);

    // Used as they come from code, out of range, the counts are bounded too.
    selector->Items.valueCount = 1000;
    selector->Items.textCount = -1;
    // Index 200 is held at 127, the last of the 128 values the list can have. The text count of -1
    // is taken as no texts, so asking for text 127 answers null.
    selector->Select(200);
    EXPECT_EQ(selector->GetSelected(), 127);
    EXPECT_EQ(selector->Items.GetText(127), nullptr);
}

} // namespace
