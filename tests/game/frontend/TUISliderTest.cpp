/*
 * Checks a slider made of two arrow buttons, a track and a thumb: where UpdateLayout puts them,
 * how clicks change the value, and what is drawn as ticks. ButtonDown raises the value and
 * ButtonUp lowers it, and an arrow is disabled once the value has reached its end. The thumb mode
 * decides how the value maps to the track and what the highest value is. Tests that write value or
 * thumbMode directly call UpdateLayout afterwards, since that call limits the value and refreshes
 * the thumb and the arrows.
 */
#include "game/frontend/TUISlider.h"

#include "WidgetFixture.h"

#include "core/system/templates/DArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SliderTest : public WidgetTest
{
protected:
    // The slider is 120 long with arrows of 10, which leaves a track of 100 from x 10 to 110. The
    // recorder is attached last so that nothing done during set-up counts as a change.
    TUISlider* Horizontal(float maximum, float value, int thumbMode)
    {
        TUISlider* slider = TUISlider::Create(nullptr, "s", 120, 10, "", "", "", "", maximum, 1.0f, nullptr, 10.0f,
                                              0.0f, TUISlider::Horizontal);
        slider->thumbMode = thumbMode;
        slider->value = value;
        slider->UpdateLayout();
        slider->valueChangedList.Add(Record("changed"));
        return slider;
    }
};

TEST_F(SliderTest, CreationPlacesTheArrowsAtTheEndsAndTheTrackBetween)
{
    TUISlider* slider =
        TUISlider::Create(nullptr, "v", 20, 100, "", "", "", "", 8.0f, 1.0f, nullptr, 12.0f, 3.0f, TUISlider::Vertical);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(ui->GetRoot(ui->GetRootCount() - 1), slider);
    // An arrow of 12 is centred in the width of 20, (20 - 12) / 2 = 4. The offset of 3 pushes both
    // arrows outwards, to -3 and 91, but leaves the track alone: it starts at 12 and is 100 - 2 x
    // 12 = 76 long.
    EXPECT_EQ(slider->pButtonUp->position.x, 4.0f);
    EXPECT_EQ(slider->pButtonUp->position.y, -3.0f);
    EXPECT_EQ(slider->pButtonDown->position.y, 100.0f - 12.0f + 3.0f);
    EXPECT_EQ(slider->pButtonUp->size.x, 12.0f);
    EXPECT_EQ(slider->pButtonBackground->position.y, 12.0f);
    EXPECT_EQ(slider->pButtonBackground->size.y, 76.0f);
    // At 0 only ButtonDown can move it.
    EXPECT_TRUE(slider->pButtonUp->IsDisabled());
    EXPECT_FALSE(slider->pButtonDown->IsDisabled());
    // Thumb mode 1 keeps the maximum at 1 or more.
    slider->SetMax(0.0f);
    EXPECT_EQ(slider->maximum, 1.0f);
}

TEST_F(SliderTest, AnArrowSizeOfZeroComesFromTheUpIcon)
{
    TTexture texture;
    texture.width = 16;
    texture.height = 48;
    TUIIcon arrow;
    arrow.name = TName("arrow", 0);
    arrow.pNormal = &texture;
    arrow.frameCount = 4;
    arrow.aInset[0] = 1.0f;
    arrow.aInset[3] = 2.0f;
    ui->icons.Add(arrow);
    TUISlider* vertical =
        TUISlider::Create(nullptr, "v", 20, 100, "arrow", "", "", "", 8.0f, 1.0f, nullptr, 0.0f, 0.0f, 0);
    // A vertical slider takes the frame's width less the side insets, 16 - 1 = 15. A horizontal
    // one takes the height of one of the four frames less its insets, 48 / 4 - 2 = 10. Without an
    // icon the size falls back to 1.
    EXPECT_EQ(vertical->arrowSize, 15.0f);
    TUISlider* horizontal =
        TUISlider::Create(nullptr, "h", 100, 20, "arrow", "", "", "", 8.0f, 1.0f, nullptr, 0.0f, 0.0f, 1);
    EXPECT_EQ(horizontal->arrowSize, 10.0f);
    TUISlider* bare = TUISlider::Create(nullptr, "b", 100, 20, "", "", "", "", 8.0f, 1.0f, nullptr, 0.0f, 0.0f, 1);
    EXPECT_EQ(bare->arrowSize, 1.0f);
    // The icon points at the local texture, so the list is emptied before the texture goes away.
    ui->icons.Clear();
}

TEST_F(SliderTest, AtTheMaximumButtonDownIsOffAndAClickAtTheTracksLeftStepsDownToZero)
{
    TUISlider* slider = Horizontal(10.0f, 10.0f, 0);
    EXPECT_TRUE(slider->pButtonDown->IsDisabled());
    EXPECT_FALSE(slider->pButtonUp->IsDisabled());
    Place();
    // The far left of the track.
    EXPECT_EQ(Step(slider, 0.02f, 10, 5, 1), 0);
    EXPECT_EQ(slider->value, 0.0f);
    // The value does not jump: it goes down from 10 in steps of 1, and each step reports a change.
    EXPECT_EQ(Count("changed s"), 10);
    EXPECT_TRUE(slider->pButtonUp->IsDisabled());

    // Halfway along the track: up to 5.
    Step(slider, 0.02f, 60, 5, 1);
    EXPECT_EQ(slider->value, 5.0f);
    EXPECT_EQ(Count("changed s"), 15);
}

TEST_F(SliderTest, ClicksOnTheArrowsOrOutsideTheTrackAreLeftToOthers)
{
    TUISlider* slider = Horizontal(10.0f, 5.0f, 0);
    Place();
    // On ButtonUp: the arrow takes the click itself.
    EXPECT_EQ(Step(slider, 0.02f, 5, 5, 1), 0);
    EXPECT_EQ(slider->value, 4.0f);
    slider->flags |= TUIItem::FlagTrackIgnoresClicks;
    // This point is on the track, but with the flag set the click passes through and the value
    // stays.
    EXPECT_EQ(Step(slider, 0.02f, 100, 5, 1), 1);
    EXPECT_EQ(slider->value, 4.0f);

    TUISlider* vertical =
        TUISlider::Create(nullptr, "v", 10, 120, "", "", "", "", 10.0f, 1.0f, nullptr, 10.0f, 0.0f, 0);
    vertical->SetPosition(TVector(200, 0, 0, 1));
    Place();
    // The vertical slider spans x 200 to 210, so the click is midway down its track; it is left
    // unused all the same.
    EXPECT_EQ(Step(vertical, 0.02f, 205, 60, 1), 1);
    EXPECT_EQ(vertical->value, 0.0f);
}

TEST_F(SliderTest, ALockedValueIgnoresItsArrows)
{
    TUISlider* slider = Horizontal(10.0f, 5.0f, 0);
    slider->flags |= TUIItem::FlagValueLocked;
    int click = 1;
    // Clicking the arrows directly shows that the lock holds in their handlers too: neither the
    // value nor the change list is touched.
    slider->pButtonDown->Click(&click);
    slider->pButtonUp->Click(&click);
    EXPECT_EQ(slider->value, 5.0f);
    EXPECT_EQ(Count("changed s"), 0);
    slider->flags &= ~TUIItem::FlagValueLocked;
    slider->pButtonDown->Click(&click);
    EXPECT_EQ(slider->value, 6.0f);
    EXPECT_EQ(Count("changed s"), 1);
}

TEST_F(SliderTest, TheThumbCoversItsPartOrSlidesAlongTheTrack)
{
    TUISlider* slider = Horizontal(10.0f, 9.0f, 1);
    slider->thumbSize = 2.0f;
    slider->UpdateLayout();
    // The value stops at maximum - thumb size.
    EXPECT_EQ(slider->value, 8.0f);
    EXPECT_TRUE(slider->pButtonDown->IsDisabled());
    TUIButton* thumb = slider->pButtonMiddle;
    EXPECT_EQ(thumb->clipEnabled, 1);
    EXPECT_EQ(thumb->size.x, 100.0f);
    // In mode 1 the thumb button spans the whole track and is clipped to the part it stands for: 8
    // / 10 to (8 + 2) / 10 of 100.
    EXPECT_EQ(thumb->aClip[0], 80.0f);
    EXPECT_EQ(thumb->aClip[2], 100.0f);

    slider->thumbMode = 2;
    thumb->SetSize(TVector(20, 10, 0, 1));
    slider->value = 4.0f;
    slider->UpdateLayout();
    EXPECT_EQ(thumb->clipEnabled, 0);
    EXPECT_EQ(thumb->size.x, 20.0f);
    // In mode 2 the thumb keeps its size and moves over what is left of the track, 100 - 20 = 80.
    // Value 4 of the highest 8 puts it halfway, at 10 + 40 = 50.
    EXPECT_EQ(thumb->position.x, 10.0f + 80.0f * 4.0f / 8.0f);
}

// A value bar (thumb mode 0) reaches its maximum with its thumb still on the
// track, at the track's end.
TEST_F(SliderTest, AValueBarsThumbStaysOnTheTrackFromZeroToItsMaximum)
{
    TUISlider* slider = Horizontal(10.0f, 0.0f, 0);
    TUIButton* thumb = slider->pButtonMiddle;
    const float track = thumb->size.x;
    ASSERT_GT(track, 0.0f);
    for (const float value : {0.0f, 5.0f, 10.0f})
    {
        slider->value = value;
        slider->UpdateLayout();
        EXPECT_EQ(slider->value, value);
        // Mode 0 splits the track into maximum + 1 equal parts, here 11, so the highest value
        // still has a part of its own: on a track of 100, value 10 covers 90.9 to 100.
        EXPECT_NEAR(thumb->aClip[0], value * track / 11.0f, 1e-4f) << value;
        EXPECT_NEAR(thumb->aClip[2], (value + 1.0f) * track / 11.0f, 1e-4f) << value;
        EXPECT_LE(thumb->aClip[2], track + 1e-4f) << value;
    }
}

TEST_F(SliderTest, TicksEveryStepUpToFiveStepsAndEverySecondStepBeyond)
{
    TTexture tick;
    tick.width = 4;
    tick.height = 4;
    const struct
    {
        float maximum;
        // A tick is centred on its place and shifted by half a pixel, so its left edge is the
        // place - 2 + 0.5. For a maximum of 4 the places are 35, 60 and 85, with none at the ends.
        // For 10 they are 20 apart from 30 on, and the last is the track's end at 110.
        std::vector<float> lefts;
    } cases[] = {{4.0f, {33.5f, 58.5f, 83.5f}}, {10.0f, {28.5f, 48.5f, 68.5f, 88.5f, 108.5f}}};
    for (const auto& c : cases)
    {
        TUISlider* slider = Horizontal(c.maximum, 0.0f, 0);
        slider->pTickTexture = &tick;
        // Emptied for each case so that quads of the previous slider are not counted.
        widgetCanvas.allocations.clear();
        slider->Render(TVector(0, 0, 0, 1), 1.0f);
        std::vector<float> lefts;
        for (const auto& quad : widgetCanvas.allocations)
        {
            lefts.push_back(quad[0].x);
            EXPECT_EQ(quad[1].x - quad[0].x, 4.0f);
            // The tick is stretched over the slider's height of 10, whatever the texture's own
            // height.
            EXPECT_EQ(quad[0].y, 0.5f);
            EXPECT_EQ(quad[2].y, 10.5f);
        }
        EXPECT_EQ(lefts, c.lefts) << "maximum " << c.maximum;
    }
}

TEST_F(SliderTest, AThirtyThirdValueLabelIsRefusedAndTheFirstThirtyTwoStay)
{
    TUISlider* slider = Horizontal(40.0f, 0.0f, 0);
    for (int i = 0; i < TUISlider::MaxValueLabels; ++i)
        ASSERT_EQ(slider->AddValueLabel(("label" + std::to_string(i)).c_str()), 0);
    // The refusal returns 1, logs an error and leaves both the count and the last stored label as
    // they were.
    EXPECT_EQ(slider->AddValueLabel("extra"), 1);
    EXPECT_EQ(slider->valueLabelCount, 32);
    EXPECT_EQ(slider->aValueLabel[31], TName("label31"));
    EXPECT_EQ(LogLinesAt(90, "TUISlider::AddValueLabel(): error: 'extra': a slider holds 32 value labels").size(),
              1u);
}

} // namespace
