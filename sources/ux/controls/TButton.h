#pragma once
// UX::TButton: a focusable control showing a text, clicked by the mouse or,
// while it has the focus, by "Space" and "Enter".

#include "core/cluster/TClassDescription.h"
#include "ux/controls/TTextControl.h"

#include <cstdint>

namespace UX {

class TButton : public TTextControl
{
public:
    static constexpr uint16_t TypeId = 179;

    // Focusable, with an empty text.
    TButton();
    // "$OnClick" on "Space" and "Enter" while the button has the focus.
    int _BindKeys() override;

    static TClassDescription& Description();
};

} // namespace UX
