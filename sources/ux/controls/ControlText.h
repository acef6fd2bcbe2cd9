#pragma once
// The text of a control (buttons, labels, check boxes): printed in the
// look's texture font, at its font size times its vertical scale, wrapped
// into the control's rectangle in the look's text colour and alignment.
// A look without a font or an empty text draws nothing. Main thread only,
// during the UX manager's render pass.

#include "ux/controls/TCellValue.h"
#include "ux/forms/TRect.h"
#include "ux/forms/TTransition.h"

namespace UX {

// The rectangle in screen pixels; the text may be null.
void DrawControlText(const TRect& rect, const TTransition& look, const TCellValue* text);

} // namespace UX
