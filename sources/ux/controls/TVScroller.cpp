/*
 * Keeps a window's position over a list of items and sizes and places a knob to show it. Arrow
 * clicks and knob drags both end in SetPosition, which clamps, stores, lays out again and fires
 * OnScroll if the position changed. While dragging is set, Relayout places the knob by the pointer
 * instead of the position, so _OnKnobUp clears it first and then lays out to settle the knob.
 */
#include "ux/controls/TVScroller.h"

#include "ux/forms/ControlDescription.h"
#include "ux/controls/PartLayout.h"

#include <algorithm>

namespace UX {

TVScroller::TVScroller()
{
    Type = TName("TVScroller");
}

int TVScroller::_Initialize()
{
    // The knob gets the click handler too, but _OnArrowClick acts on the two arrows alone.
    for (TControl* part : {pUp, pDown, pSlider})
    {
        if (part)
            part->OnClick.AssignOnce(this, &TVScroller::_OnArrowClick);
    }
    if (pSlider)
    {
        pSlider->Flags |= FlagCapturesMouse;
        pSlider->OnMouseDown.AssignOnce(this, &TVScroller::_OnKnobDown);
        pSlider->OnMouseUp.AssignOnce(this, &TVScroller::_OnKnobUp);
    }
    return 0;
}

void TVScroller::_Track(float& top, float& length) const
{
    // A missing arrow leaves its end of the track at the scroller's own edge.
    top = pUp ? pUp->Rect.y + pUp->Rect.h - Rect.y : 0.0f;
    length = (pDown ? pDown->Rect.y - Rect.y : Rect.h) - top;
}

void TVScroller::Relayout()
{
    // Also guards the divisions by ItemCount below.
    if (ItemCount <= 0)
        return;
    float top = 0.0f, length = 0.0f;
    _Track(top, length);
    // A track of 200 with 4 of 10 items visible gives a knob of 80. Position 3 puts it at offset
    // 60, and the last position, 6, at 120, where it meets the track's end.
    float knob = length * static_cast<float>(VisibleCount) / static_cast<float>(ItemCount);
    float offset = 0.0f;
    // With more items visible than exist, the knob fills the track and stays at its start.
    if (length < knob)
        knob = length;
    else
    {
        // dragPosition is measured from the scroller's top, the offset from the track's.
        offset = dragging ? dragPosition - top : length * static_cast<float>(Position) / static_cast<float>(ItemCount);
        offset = std::max(std::min(offset, length - knob), 0.0f);
    }
    if (pSlider)
    {
        pSlider->SetScreenRect(0.0f, top + offset, Rect.w, knob);
        SetPartEnabled(pSlider, length > knob);
    }
    SetPartEnabled(pUp, Position >= 1);
    SetPartEnabled(pDown, Position < ItemCount - VisibleCount);
}

int TVScroller::SetPosition(int position)
{
    // The inner max keeps the upper bound at 0 when everything fits.
    position = std::clamp(position, 0, std::max(ItemCount - VisibleCount, 0));
    if (position == Position)
        return 1;
    // Stored before the layout and the event, since Relayout and the handlers read it.
    Position = position;
    Relayout();
    OnScroll.Fire(this, nullptr);
    return 0;
}

void TVScroller::_OnArrowClick(TControl* sender, void* argument)
{
    (void)argument;
    if (sender == pUp)
        SetPosition(Position - Step);
    else if (sender == pDown)
        SetPosition(Position + Step);
}

void TVScroller::_OnKnobDown(TControl* sender, TMouse* mouse)
{
    (void)sender;
    if (!mouse || !pSlider)
        return;
    dragging = 1;
    grabOffset = mouse->y - (pSlider->Rect.y - Rect.y);
}

void TVScroller::_OnKnobUp(TControl* sender, TMouse* mouse)
{
    (void)sender, (void)mouse;
    dragging = 0;
    Relayout();
}

int TVScroller::_Update(TMouse* mouse, float frameTime, int changed)
{
    (void)frameTime;
    if (mouse && pSlider && (pSlider->Flags & FlagMouseDown) && dragging)
    {
        float top = 0.0f, length = 0.0f;
        _Track(top, length);
        const float knob = ItemCount > 0 ? length * static_cast<float>(VisibleCount) / static_cast<float>(ItemCount)
                                         : length;
        dragPosition = mouse->y - grabOffset;
        const float a = std::min(dragPosition - top, length - knob);
        // The reverse of Relayout's offset, rounded to the nearest item: on a track of 200 with 10
        // items, an offset of 50 gives 2.5 + 0.5, position 3, while 49 gives 2.
        const int position =
            length > 0.0f ? static_cast<int>(static_cast<float>(ItemCount) / length * std::max(a, 0.0f) + 0.5f) : 0;
        // A changed position has already been laid out by SetPosition. Otherwise the knob must
        // still follow the pointer through moves smaller than one item.
        if (SetPosition(position) != 0)
            Relayout();
    }
    else if (changed)
        Relayout();
    return 0;
}

int TVScroller::_CopyFrom(const TControl* source)
{
    (void)source;
    BindParts(*this, {&pUp, &pDown, &pSlider});
    return 0;
}

void TVScroller::ReleaseEvents()
{
    TControl::ReleaseEvents();
    OnScroll.Release();
}

TClassDescription& TVScroller::Description()
{
    static const TVScroller prototype;
    static const TRunTimeField runTime[] = {UX_CONTROL_RUN_TIME(TVScroller), UX_EVENT_FIELD(TVScroller, OnScroll)};
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    static TClassDescription description("UX::TVScroller", TypeId, sizeof(TVScroller), &prototype, 1,
                                         {UX_CONTROL_FIELDS(TVScroller), UX_POINTER_FIELD(TVScroller, pUp, 0),
                                          UX_POINTER_FIELD(TVScroller, pDown, 0),
                                          UX_POINTER_FIELD(TVScroller, pSlider, 0)},
                                         &rules);
    return description;
}

} // namespace UX
