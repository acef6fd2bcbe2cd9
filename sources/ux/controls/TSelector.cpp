/*
 * Steps a selection through an item list and shows the chosen text in a label. Arrow clicks and
 * the left and right messages all end in Select, which clamps the index, stores it, updates the
 * arrows and the label and then fires OnChanged. _Initialize hooks the clicks, so they do not
 * reach the selector until it has run; _Refresh only rewrites the label and fires nothing.
 */
#include "ux/controls/TSelector.h"

#include "ux/forms/ControlDescription.h"
#include "ux/controls/PartLayout.h"

#include <algorithm>

namespace UX {

TSelector::TSelector()
{
    Type = TName("TSelector");
}

int TSelector::_Initialize()
{
    if (pLeft)
        pLeft->OnClick.AssignOnce(this, &TSelector::_OnLeftClick);
    if (pRight)
        pRight->OnClick.AssignOnce(this, &TSelector::_OnRightClick);
    _Refresh();
    return 0;
}

int TSelector::_OnShow()
{
    _Refresh();
    return 0;
}

void TSelector::_ShowItem(int index)
{
    if (!pLabel)
        return;
    // An item without a text leaves the label's previous text standing.
    if (const TCellValue* text = Items.GetText(index))
        pLabel->SetCellValue(*text);
}

int TSelector::_Refresh()
{
    // A selection past the items leaves the label as it is, so an empty list touches nothing.
    if (selected < Items.GetCount())
        _ShowItem(selected);
    return 0;
}

void TSelector::Select(int index)
{
    const int count = Items.GetCount();
    // With no items the upper bound of the clamp below would be -1, under its lower bound, which
    // std::clamp does not allow.
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    if (index == selected)
        return;
    // At most 127 by now, as the list holds up to 128 items, so the byte cannot overflow.
    selected = static_cast<uint8_t>(index);
    SetPartEnabled(pLeft, index > 0);
    SetPartEnabled(pRight, index < count - 1);
    _ShowItem(index);
    OnChanged.Fire(this, nullptr);
}

void TSelector::_OnLeftClick(TControl* sender, void* argument)
{
    (void)sender, (void)argument;
    // At item 0 this asks for -1, which Select clamps back to 0 and drops as unchanged.
    Select(selected - 1);
}

void TSelector::_OnRightClick(TControl* sender, void* argument)
{
    (void)sender, (void)argument;
    Select(selected + 1);
}

int TSelector::_OnMessage(TControl* sender, const TName* message)
{
    (void)sender;
    if (*message == LeftMessage())
        Select(selected - 1);
    else if (*message == RightMessage())
        Select(selected + 1);
    return 0;
}

int TSelector::_Update(TMouse* mouse, float frameTime, int changed)
{
    (void)mouse, (void)frameTime;
    if (changed)
        PlaceBetween(*this, pLabel, pLeft, pRight);
    return 0;
}

int TSelector::_CopyFrom(const TControl* source)
{
    // Another kind of source leaves the items alone; the parts are bound either way.
    if (const auto* selector = dynamic_cast<const TSelector*>(source))
        Items = selector->Items;
    BindParts(*this, {&pLeft, &pRight, &pLabel});
    return 0;
}

void TSelector::_ClampLoaded(const char* className, int index)
{
    TControl::_ClampLoaded(className, index);
    Items.ClampLoaded(className, index);
}

void TSelector::ReleaseEvents()
{
    TControl::ReleaseEvents();
    OnChanged.Release();
}

TClassDescription& TSelector::Description()
{
    static const TSelector prototype;
    static const TRunTimeField runTime[] = {UX_CONTROL_RUN_TIME(TSelector), UX_EVENT_FIELD(TSelector, OnChanged)};
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    static TClassDescription description("UX::TSelector", TypeId, sizeof(TSelector), &prototype, 1,
                                         {UX_CONTROL_FIELDS(TSelector), UX_POINTER_FIELD(TSelector, pLeft, 0),
                                          UX_POINTER_FIELD(TSelector, pRight, 0),
                                          UX_POINTER_FIELD(TSelector, pLabel, 0)},
                                         &rules);
    return description;
}

} // namespace UX
