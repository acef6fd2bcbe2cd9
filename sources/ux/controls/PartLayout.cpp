/*
 * Small helpers for controls built from child parts. Pixel widths are turned into margins here,
 * and parts are found by their order among the children.
 */
#include "ux/controls/PartLayout.h"

#include "ux/forms/TControl.h"

namespace UX {

void SetPartEnabled(TControl* part, bool enabled)
{
    if (!part)
        return;
    if (enabled)
        part->Enable();
    else
        part->Disable();
}

void PlaceBetween(TControl& owner, TControl* middle, TControl* left, TControl* right)
{
    if (!middle)
        return;
    // Rect.w is divided by the scale to give reference units: an arrow 30 wide at scale 1.5 makes
    // a margin of 20. A scale of 0 counts as 1, which avoids a division by zero.
    const float scaleX = owner.Current.scaleX != 0.0f ? owner.Current.scaleX : 1.0f;
    middle->Anchors = TControl::AnchorLeft | TControl::AnchorRight | TControl::AnchorTop | TControl::AnchorBottom;
    middle->AnchorMargins.left = left ? left->Rect.w / scaleX : 0.0f;
    middle->AnchorMargins.right = right ? -(right->Rect.w / scaleX) : 0.0f;
    middle->AnchorMargins.top = 0.0f;
    middle->AnchorMargins.bottom = 0.0f;
    middle->Layout(1);
}

void BindParts(TControl& owner, std::initializer_list<TControl**> parts)
{
    // The order of the list has to match the order of the owner's children.
    int i = 0;
    for (TControl** part : parts)
    {
        *part = i < owner.GetChildCount() ? owner.GetChild(i) : nullptr;
        ++i;
    }
}

const TName& LeftMessage()
{
    static const TName name("Left");
    return name;
}

const TName& RightMessage()
{
    static const TName name("Right");
    return name;
}

} // namespace UX
