/*
 * Joins a label, a drop button and a drop-down grid into one choice. Initialize connects the grid
 * to the box's own item collection and hooks the parts' events, so it has to run before the
 * drop-down is of use. Clicks on button or label go to ToggleDropDown; a row click goes to
 * SetSelected, which updates the label and reports the change. The grid keeps its own selection,
 * which is set from the box's on each opening.
 */
#include "ux/controls/TComboBox.h"

#include "ux/forms/ControlDescription.h"
#include "ux/controls/PartLayout.h"

#include <algorithm>

namespace UX {

TComboBox::TComboBox()
{
    Type = TName("TComboBox");
}

int TComboBox::_Initialize()
{
    // Assigning a fresh data set restores its single column and drops any old item pointer. The
    // pointer set next leads into this very box.
    itemCollection = TItemCollectionDataSet();
    itemCollection.SetItems(&Items);
    auto* list = dynamic_cast<TGridView*>(pListBox);
    if (list)
        list->pDataSet = &itemCollection;
    // An index beyond the items leaves the label's text as it is.
    if (selected < Items.GetCount())
        _ShowItem(selected);
    for (TControl* part : {pDrop, pLabel})
    {
        if (part)
            part->OnClick.AssignOnce(this, &TComboBox::_OnToggle);
    }
    if (list)
    {
        list->OnRowClick.AssignOnce(this, &TComboBox::_OnListRowClick);
        list->OnLostFocus.AssignOnce(this, &TComboBox::_OnListLostFocus);
    }
    if (pDropForm)
        pDropForm->Initialize();
    return 0;
}

void TComboBox::_ShowItem(int index)
{
    if (!pLabel)
        return;
    if (const TCellValue* text = Items.GetText(index))
        pLabel->SetCellValue(*text);
}

void TComboBox::SetSelected(int index)
{
    // With 5 items, 9 becomes 4. An empty list gives 0, because the upper bound is kept from
    // falling to -1.
    index = std::clamp(index, 0, std::max(Items.GetCount() - 1, 0));
    if (index == selected)
        return;
    selected = static_cast<uint8_t>(index);
    _ShowItem(index);
    OnChanged.Fire(this, nullptr);
}

void TComboBox::ToggleDropDown()
{
    if (!pDropForm)
        return;
    // Whether this opens or closes depends on the form's own visible flag, so it stays right when
    // the form was hidden by another handler.
    if (pDropForm->Flags & FlagVisible)
    {
        Focus();
        pDropForm->Hide();
        return;
    }
    auto* list = dynamic_cast<TGridView*>(pListBox);
    // Done before the form is shown, so that the list opens with the chosen item selected and
    // inside its window.
    if (list)
        list->SetSelectedIndex(selected);
    pDropForm->Current.scaleX = pDropForm->Base.scaleX = Current.scaleX;
    pDropForm->Current.scaleY = pDropForm->Base.scaleY = Current.scaleY;
    const float rowHeight = list ? list->RowHeight : 0.0f;
    // The form starts at the lower edge of the box and is as tall as all its rows: 5 items of
    // height 20 at scale 1.5 give 150. Without a grid the height is 0.
    pDropForm->SetScreenRect(Rect.x, Rect.y + Rect.h, Rect.w,
                             static_cast<float>(Items.GetCount()) * rowHeight * Current.scaleY);
    pDropForm->Refresh();
    pDropForm->Show(1);
    if (list)
        list->Focus();
}

void TComboBox::_OnToggle(TControl* sender, void* argument)
{
    (void)sender, (void)argument;
    ToggleDropDown();
}

void TComboBox::_OnListRowClick(TControl* sender, TGridView::TRowClickArgs* args)
{
    (void)sender;
    // OnChanged comes first, if the selection changed; OnClick follows for every row click, even
    // on the item already selected.
    SetSelected(args->selectedIndex);
    Focus();
    if (pDropForm)
        pDropForm->Hide();
    OnClick.Fire(this, args);
}

void TComboBox::_OnListLostFocus(TControl* sender, void* argument)
{
    (void)sender, (void)argument;
    // While the box itself has the focus, hiding is left to ToggleDropDown and _OnListRowClick,
    // which take the focus before they hide the form.
    if (!(Flags & FlagFocused) && pDropForm)
        pDropForm->Hide();
}

int TComboBox::_Update(TMouse* mouse, float frameTime, int changed)
{
    (void)mouse, (void)frameTime;
    // There is no left part, so the label starts at the box's left edge and ends at the drop
    // button.
    if (changed)
        PlaceBetween(*this, pLabel, nullptr, pDrop);
    return 0;
}

int TComboBox::_CopyFrom(const TControl* source)
{
    if (const auto* combo = dynamic_cast<const TComboBox*>(source))
        Items = combo->Items;
    // Child 0 has to be the drop button and child 1 the label. The form and list pointers are not
    // set here.
    BindParts(*this, {&pDrop, &pLabel});
    return 0;
}

void TComboBox::_ClampLoaded(const char* className, int index)
{
    TControl::_ClampLoaded(className, index);
    Items.ClampLoaded(className, index);
}

void TComboBox::ReleaseEvents()
{
    TControl::ReleaseEvents();
    OnChanged.Release();
}

TClassDescription& TComboBox::Description()
{
    static const TComboBox prototype;
    static const TRunTimeField runTime[] = {
        UX_CONTROL_RUN_TIME(TComboBox),
        {"UX::TComboBox::itemCollection", static_cast<int32_t>(offsetof(TComboBox, itemCollection)),
         static_cast<int32_t>(sizeof(TItemCollectionDataSet))},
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
