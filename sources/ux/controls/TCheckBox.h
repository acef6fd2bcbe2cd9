#pragma once
// UX::TCheckBox: a control with a checked state and a text. Its look comes
// from one of two styles (unchecked, checked), copied over its looks when it
// is refreshed; a left click or the message "$OnClick" toggles it and fires
// OnChanged. A toggle from within an OnChanged handler changes the state
// without firing again.

#include "core/cluster/TClassDescription.h"
#include "ux/controls/TCellValue.h"
#include "ux/forms/TControl.h"
#include "ux/manager/TUXRecords.h"

#include <cstdint>

namespace UX {

class TCheckBox : public TControl
{
public:
    static constexpr uint16_t TypeId = 180;

    TCheckBox();

    int _DrawContent() override;
    // Applies the style of the current state.
    int _Refresh() override;
    int _OnClick(TMouse* mouse) override;
    int _OnMessage(TControl* sender, const TName* message) override;
    int _CopyFrom(const TControl* source) override;

    // checked = not checked, the style applied, OnChanged fired unless a
    // handler of it is running.
    void Toggle();
    bool IsChecked() const { return checked != 0; }

    void _ClampLoaded(const char* className, int index);

    void ReleaseEvents() override;

    static TClassDescription& Description();

    uint8_t firing = 0;
    uint8_t checked = 0;
    // Unchecked, checked; laid out as transition styles.
    TTransitionStyle aStyle[2] = {};
    TEvent OnChanged;
    TCellValue Text;
};

} // namespace UX
