#pragma once
// UX::TTrackBar: an integer value between a minimum and a maximum, shown by
// a knob over a scale. A click on the scale sets the value under the
// pointer; the knob can be dragged, and OnChanged fires once when the drag
// ends rather than at every step of it. "Left" and "Right" move the value by
// one.
//
// Rules: a range or a scale of no width keeps the value at the minimum and
// the knob at the scale's start.

#include "core/cluster/TClassDescription.h"
#include "ux/forms/TControl.h"

#include <cstdint>

namespace UX {

class TTrackBar : public TControl
{
public:
    static constexpr uint16_t TypeId = 189;

    TTrackBar();

    int _Initialize() override;
    int _Update(TMouse* mouse, float frameTime, int changed) override;
    // Places the knob.
    int _Refresh() override;
    int _CopyFrom(const TControl* source) override;
    int _OnMessage(TControl* sender, const TName* message) override;

    // Sets the value from a position relative to the track bar's left edge.
    void SetFromPosition(float position);
    int GetValue() const { return Value; }
    bool IsDragging() const { return dragging != 0; }

    void ReleaseEvents() override;

    static TClassDescription& Description();

    int32_t Maximum = 10;
    int32_t Minimum = 0;
    int32_t Value = 5;
    int32_t dragging = 0;
    float grabOffset = 0.0f;
    float dragPosition = 0.0f;
    TControl* pScale = nullptr;
    TControl* pSlider = nullptr;
    int32_t FollowValue = 0;
    TEvent OnChanged;

private:
    void _OnScaleClick(TControl* sender, TMouse* mouse);
    void _OnKnobDown(TControl* sender, TMouse* mouse);
    void _OnKnobUp(TControl* sender, TMouse* mouse);
    void _Step(int by);
};

} // namespace UX
