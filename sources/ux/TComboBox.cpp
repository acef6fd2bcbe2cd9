/*
 * Gives the combo box its type name, its checks after loading, its event release and its class
 * description. The load check and the release run the base control's part first and then handle
 * what the combo box adds.
 */
#include "ux/TComboBox.h"

#include "ux/ControlDescription.h"

namespace UX {

TComboBox::TComboBox()
{
    Type = TName("TComboBox");
}

void TComboBox::_ClampLoaded(const char* className, int index)
{
    TControl::_ClampLoaded(className, index);
    Items.ClampLoaded(className, index);
}

void TComboBox::ReleaseEvents()
{
    TControl::ReleaseEvents();
    // An event added to the class needs its release here as well as an entry among the run-time
    // fields below.
    OnChanged.Release();
}

TClassDescription& TComboBox::Description()
{
    static const TComboBox prototype;
    // These members hold run-time state, so they are listed by offset and size apart from the
    // described pointer fields.
    static const TRunTimeField runTime[] = {
        UX_CONTROL_EVENTS(TComboBox),
        {"UX::TComboBox::itemCollection", static_cast<int32_t>(offsetof(TComboBox, itemCollection)),
         static_cast<int32_t>(sizeof(TItemCollectionRecord))},
        UX_EVENT_FIELD(TComboBox, OnChanged),
    };
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    static TClassDescription description(
        "UX::TComboBox", TypeId, sizeof(TComboBox), &prototype, 1,
        {UX_CONTROL_FIELDS(TComboBox), UX_POINTER_FIELD(TComboBox, pDrop, 0), UX_POINTER_FIELD(TComboBox, pLabel, 0),
         UX_POINTER_FIELD(TComboBox, pDropForm, 0), UX_POINTER_FIELD(TComboBox, pListBox, 0),
         UX_POINTER_FIELD(TComboBox, pListBoxItem0, 0)},
        &rules);
    return description;
}

} // namespace UX
