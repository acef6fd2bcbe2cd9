/*
 * Turns pointer positions and step messages into an integer value and places the knob to match.
 * _Initialize connects the parts' mouse events: a click on the scale goes straight to
 * SetFromPosition, while pressing the knob starts a drag that _Update carries on each time it runs
 * with a mouse. SetFromPosition and _Step both store the value, hold back OnChanged during a drag
 * and finish with _Refresh. Releasing the knob ends the drag and fires the event.
 */
#include "ux/controls/TTrackBar.h"

#include "ux/forms/ControlDescription.h"
#include "ux/controls/PartLayout.h"

#include <algorithm>

namespace UX {

TTrackBar::TTrackBar()
{
    Type = TName("TTrackBar");
}

int TTrackBar::_Initialize()
{
    if (pScale)
        pScale->OnClick.AssignOnce(this, &TTrackBar::_OnScaleClick);
    if (pSlider)
    {
        pSlider->OnMouseDown.AssignOnce(this, &TTrackBar::_OnKnobDown);
        pSlider->OnMouseUp.AssignOnce(this, &TTrackBar::_OnKnobUp);
    }
    return 0;
}

int TTrackBar::_Refresh()
{
    if (!pScale || !pSlider)
        return 0;
    // During a drag the knob's centre follows the pointer, unless FollowValue makes it jump from
    // value to value.
    float x = dragPosition;
    if (!dragging || FollowValue)
    {
        const float range = static_cast<float>(Maximum - Minimum);
        // With the range 0..10, value 5 and a scale 200 wide starting at 20, the share is 0.5 and
        // the centre 120; a knob 10 wide then starts at 115.
        const float share = range > 0.0f ? static_cast<float>(Value - Minimum) / range : 0.0f;
        x = (pScale->Rect.x - Rect.x) + share * pScale->Rect.w;
    }
    x -= pSlider->Rect.w * 0.5f;
    const float y = pSlider->Rect.y - Rect.y;
    // A scale of zero counts as 1, since the position is divided by it below.
    const float scaleX = pSlider->Current.scaleX != 0.0f ? pSlider->Current.scaleX : 1.0f;
    const float scaleY = pSlider->Current.scaleY != 0.0f ? pSlider->Current.scaleY : 1.0f;
    pSlider->SetPosition(x / scaleX, y / scaleY);
    return 0;
}

void TTrackBar::SetFromPosition(float position)
{
    if (!pScale)
        return;
    const float low = pScale->Rect.x - Rect.x;
    const float high = low + pScale->Rect.w;
    // std::clamp needs its upper bound not below the lower one, which a negative scale width would
    // break.
    position = std::clamp(position, low, std::max(low, high));
    int value = Minimum;
    // Adding 0.5 before the cast rounds to the nearest step. On that 0..10 scale from 20 to 220,
    // position 127 gives 5.35 + 0.5, cut to 5.
    if (high > low && Maximum > Minimum)
        value = static_cast<int>(static_cast<float>(Maximum - Minimum) * (position - low) / (high - low) +
                                 static_cast<float>(Minimum) + 0.5f);
    if (value != Value)
    {
        Value = value;
        if (!dragging)
            OnChanged.Fire(this, nullptr);
    }
    _Refresh();
}

// The position is taken from the track bar's left edge, as SetFromPosition
// reads it: measured from the scale's, a click would land one scale offset
// short of the value under the pointer.
void TTrackBar::_OnScaleClick(TControl* sender, TMouse* mouse)
{
    (void)sender;
    if (mouse)
        SetFromPosition(mouse->x - Rect.x);
}

void TTrackBar::_OnKnobDown(TControl* sender, TMouse* mouse)
{
    (void)sender;
    if (!mouse || !pSlider)
        return;
    dragging = 1;
    // The pointer's distance from the knob's centre, plus the bar's own screen x. Subtracting it
    // from a later mouse x gives the centre relative to the bar, so the knob doesn't jump when
    // grabbed off centre.
    grabOffset = mouse->x - (pSlider->Rect.x - Rect.x) - pSlider->Rect.w * 0.5f;
}

void TTrackBar::_OnKnobUp(TControl* sender, TMouse* mouse)
{
    (void)sender, (void)mouse;
    // Cleared before the event and _Refresh, so handlers find the drag over and the knob settles
    // on its value. The event fires even if the drag left the value as it was.
    dragging = 0;
    OnChanged.Fire(this, nullptr);
    _Refresh();
}

int TTrackBar::_Update(TMouse* mouse, float frameTime, int changed)
{
    (void)frameTime, (void)changed;
    if (dragging && mouse)
    {
        // Stored first, because _Refresh, called from SetFromPosition, places the knob by it.
        dragPosition = mouse->x - grabOffset;
        SetFromPosition(dragPosition);
    }
    return 0;
}

void TTrackBar::_Step(int by)
{
    // An empty or reversed range gives the minimum and never reaches std::clamp with crossed
    // bounds.
    const int value = Maximum > Minimum ? std::clamp(Value + by, Minimum, Maximum) : Minimum;
    if (value != Value)
    {
        Value = value;
        if (!dragging)
            OnChanged.Fire(this, nullptr);
    }
    _Refresh();
}

int TTrackBar::_OnMessage(TControl* sender, const TName* message)
{
    (void)sender;
    if (*message == LeftMessage())
        _Step(-1);
    else if (*message == RightMessage())
        _Step(1);
    return 0;
}

int TTrackBar::_CopyFrom(const TControl* source)
{
    (void)source;
    BindParts(*this, {&pScale, &pSlider});
    return 0;
}

void TTrackBar::ReleaseEvents()
{
    TControl::ReleaseEvents();
    OnChanged.Release();
}

TClassDescription& TTrackBar::Description()
{
    // The description is given pointers to the prototype and the rules, so both are static and
    // outlive this call.
    static const TTrackBar prototype;
    static const TRunTimeField runTime[] = {UX_CONTROL_RUN_TIME(TTrackBar), UX_EVENT_FIELD(TTrackBar, OnChanged)};
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    static TClassDescription description("UX::TTrackBar", TypeId, sizeof(TTrackBar), &prototype, 1,
                                         {UX_CONTROL_FIELDS(TTrackBar), UX_POINTER_FIELD(TTrackBar, pScale, 0),
                                          UX_POINTER_FIELD(TTrackBar, pSlider, 0)},
                                         &rules);
    return description;
}

} // namespace UX
