#pragma once
// UX::TVScroller: the position of a window of `visible` items over `count`
// items, shown by a knob between an up and a down arrow. The arrows step the
// position; the knob can be dragged. An arrow is enabled only where the
// position can move, the knob only when it is shorter than its track.
//
// Rules: no items, or a track of no length, keeps the knob at the track's
// start.

#include "core/cluster/TClassDescription.h"
#include "ux/forms/TControl.h"

#include <cstdint>

namespace UX {

class TVScroller : public TControl
{
public:
    static constexpr uint16_t TypeId = 190;

    TVScroller();

    int _Initialize() override;
    int _Update(TMouse* mouse, float frameTime, int changed) override;
    int _CopyFrom(const TControl* source) override;

    // Places the knob and sets the arrows' states.
    void Relayout();
    // Clamped to 0..count - visible: 0 when the position changed (the knob
    // placed and OnScroll fired), 1 otherwise.
    int SetPosition(int position);
    using TControl::SetPosition;
    int GetPosition() const { return Position; }

    void ReleaseEvents() override;

    static TClassDescription& Description();

    int32_t ItemCount = 10;
    int32_t VisibleCount = 1;
    int32_t Step = 1;
    int32_t Position = 0;
    TControl* pUp = nullptr;
    TControl* pDown = nullptr;
    TControl* pSlider = nullptr;
    int32_t dragging = 0;
    float grabOffset = 0.0f;
    float dragPosition = 0.0f;
    TEvent OnScroll;

private:
    // The knob's track: its top relative to the scroller and its length.
    void _Track(float& top, float& length) const;
    void _OnArrowClick(TControl* sender, void* argument);
    void _OnKnobDown(TControl* sender, TMouse* mouse);
    void _OnKnobUp(TControl* sender, TMouse* mouse);
};

} // namespace UX
