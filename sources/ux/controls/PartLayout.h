#pragma once
// What the composite controls (selector, slider, track bar, scroller, combo
// box) share about their parts: enabling an arrow, anchoring the middle part
// between the arrows, taking the parts from the first children, and the
// messages "Left" and "Right".

#include "core/system/TName.h"

#include <initializer_list>

namespace UX {

class TControl;

// Enables or disables the part; nothing for a missing part.
void SetPartEnabled(TControl* part, bool enabled);

// Anchors the middle part to the owner's four sides, between the arrows:
// left margin the left arrow's width, right margin minus the right arrow's
// (both in the owner's reference units), top and bottom 0; then lays it out.
void PlaceBetween(TControl& owner, TControl* middle, TControl* left, TControl* right);

// The part pointers become the owner's first children in order (null
// beyond its children).
void BindParts(TControl& owner, std::initializer_list<TControl**> parts);

const TName& LeftMessage();
const TName& RightMessage();

} // namespace UX
