#pragma once
// UX::TSlider: an integer value between a minimum and a maximum, shown as a
// track between two arrow buttons that step it. The track fills with the
// active image up to the value and with the inactive one beyond; a click on
// the track sets the value under the pointer. An arrow is enabled only where
// the value can move.
//
// Rules: a range of no width keeps the value at the minimum and the fill at
// the track's start; a track of no width takes no click.

#include "core/cluster/TClassDescription.h"
#include "ux/forms/TControl.h"
#include "ux/controls/TImage.h"

#include <cstdint>

namespace UX {

class TSlider : public TControl
{
public:
    static constexpr uint16_t TypeId = 187;

    TSlider();

    int _Initialize() override;
    int _Update(TMouse* mouse, float frameTime, int changed) override;
    int _CopyFrom(const TControl* source) override;
    int _OnMessage(TControl* sender, const TName* message) override;

    // Clamped to minimum..maximum; nothing when unchanged; else the arrows'
    // states, the value and OnChanged.
    void SetValue(int value);
    int GetValue() const { return Value; }
    // The share of the range the value covers, 0..1 (0 for an empty range).
    float GetFill() const;
    // The value under a screen x on the track.
    int ValueAt(float x) const;

    void ReleaseEvents() override;

    static TClassDescription& Description();

    int32_t Minimum = 0;
    int32_t Maximum = 10;
    int32_t Step = 1;
    int32_t Value = 0;
    TControl* pLeft = nullptr;
    TControl* pRight = nullptr;
    TControl* pTrackbar = nullptr;
    TImage ImageActive;
    TImage ImageInactive;
    TEvent OnChanged;

private:
    void _OnLeftClick(TControl* sender, void* argument);
    void _OnRightClick(TControl* sender, void* argument);
    void _OnTrackClick(TControl* sender, TMouse* mouse);
    void _OnTrackDraw(TControl* sender, void* argument);
};

} // namespace UX
