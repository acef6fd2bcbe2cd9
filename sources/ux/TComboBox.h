#pragma once
// UX::TComboBox: a choice among the items of an item list, shown by a label
// and a button that opens a drop-down list. Declared here with its record so
// that images carrying combo boxes load; the drop-down is not wired yet: a
// loaded combo box behaves as a plain control.

#include "core/cluster/TClassDescription.h"
#include "core/system/TName.h"
#include "ux/TControl.h"
#include "ux/TItemList.h"

#include <cstdint>

namespace UX {

// The combo box's item-collection data set as its record holds it: filled
// at run time, never from an image.
struct TItemCollectionRecord
{
    struct TColumn
    {
        TName name;
        int32_t valueType;
        int32_t offset;
    };
    static constexpr int MaxColumns = 32;

    void* vtable;
    int32_t columnCount;
    TColumn aColumn[MaxColumns];
    int32_t stride;
    TItemList* pItems;
    int32_t reserved;
};

class TComboBox : public TControl
{
public:
    static constexpr uint16_t TypeId = 181;

    TComboBox();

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
    TItemCollectionRecord itemCollection = {};
    TEvent OnChanged;
};

} // namespace UX
