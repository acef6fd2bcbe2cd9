#pragma once
// UX::TComboBox: a choice among the items of an item list, shown by a label
// beside a button (pDrop) that opens a drop-down form holding a grid view
// over the items. A click on the button or the label toggles the drop-down;
// a click on a row selects its item, closes the drop-down and fires the
// combo box's OnClick; the drop-down also closes when its list loses the
// focus to anything but the combo box.
//
// Rules: the parts are the record's pointer fields, resolved by the loader;
// a missing part is skipped. The list's data set is the combo box's own item
// collection over its item list.

#include "core/cluster/TClassDescription.h"
#include "core/system/TName.h"
#include "ux/forms/TControl.h"
#include "ux/controls/TDataSet.h"
#include "ux/controls/TGridView.h"
#include "ux/controls/TItemList.h"

#include <cstdint>

namespace UX {

class TComboBox : public TControl
{
public:
    static constexpr uint16_t TypeId = 181;

    TComboBox();

    int _Initialize() override;
    int _Update(TMouse* mouse, float frameTime, int changed) override;
    int _CopyFrom(const TControl* source) override;

    // Clamped to the items; nothing when unchanged; else the label shows
    // the item's text and OnChanged fires.
    void SetSelected(int index);
    int GetSelected() const { return selected; }
    // Opens the drop-down under the box, or closes it.
    void ToggleDropDown();

    void _ClampLoaded(const char* className, int index);

    void ReleaseEvents() override;

    static TClassDescription& Description();

    uint8_t selected = 0;
    TItemList Items;
    TControl* pDrop = nullptr;
    TControl* pLabel = nullptr;
    TControl* pDropForm = nullptr;
    TControl* pListBox = nullptr;
    TControl* pListBoxItem0 = nullptr;
    // Run time only: its class and item list are set by Initialize.
    TItemCollectionDataSet itemCollection;
    TEvent OnChanged;

private:
    void _ShowItem(int index);
    void _OnToggle(TControl* sender, void* argument);
    void _OnListRowClick(TControl* sender, TGridView::TRowClickArgs* args);
    void _OnListLostFocus(TControl* sender, void* argument);
};

} // namespace UX
