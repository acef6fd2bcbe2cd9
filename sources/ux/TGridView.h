#pragma once
// UX::TGridView: rows of a data set shown in a fixed number of row controls,
// with a vertical scroller. Declared here with its record so that images
// carrying grid views load; the rows are not bound or drawn yet: a loaded
// grid view behaves as a plain control.

#include "core/cluster/TClassDescription.h"
#include "ux/TControl.h"
#include "ux/TImage.h"

#include <cstdint>

namespace UX {

class TGridView : public TControl
{
public:
    static constexpr uint16_t TypeId = 183;
    static constexpr int MaxRows = 64;

    TGridView();

    void _ClampLoaded(const char* className, int index);

    void ReleaseEvents() override;

    static TClassDescription& Description();

    // Set by code; an image's word never reaches it.
    void* pDataSet = nullptr;
    int32_t rowCount = 0;
    TControl* aDetail[MaxRows] = {};
    // Data index + 1000 of the row bound to each row control, -1 unbound.
    int32_t aRowBinding[MaxRows] = {};
    float RowHeight = 75.0f;
    int32_t firstIndex = 0;
    int32_t selectedIndex = -1;
    int32_t seenCount = 0;
    int32_t selectionChanged = 0;
    int32_t refreshedSelection = 0;
    int32_t visibleRows = 0;
    TControl* pVScroller = nullptr;
    int32_t HideScroller = 1;
    int32_t Options = 0;
    TImage SelectedBackground;
    int32_t selectedRow = -1;
    // Kept at run time only.
    TImage savedBackground;
    TEvent OnRowDataBind;
    TEvent OnRowClick;
    TEvent OnSelectionChanged;
};

} // namespace UX
