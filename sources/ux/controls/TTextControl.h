#pragma once
// UX::TTextControl: the common part of buttons and labels, a control that
// shows one text (UX::TCellValue) in its content rectangle with the look's
// font. Records of both classes continue the control record with the text.

#include "ux/controls/TCellValue.h"
#include "ux/forms/TControl.h"

namespace UX {

class TTextControl : public TControl
{
public:
    int _DrawContent() override;
    // Takes the source's text when it is a text control too.
    int _CopyFrom(const TControl* source) override;
    // A text length outside 0..64 is held within it, with an error line.
    void _ClampLoaded(const char* className, int index);

    TCellValue Text;
};

} // namespace UX
