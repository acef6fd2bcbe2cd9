#pragma once
// UX::TGridView: rows of a data set (UX::TDataSet) shown in a fixed number of
// row controls that are recycled while the window scrolls. Each row control
// is a tree made in the tools; binding a row fills every control below it
// whose DataField names a column of the data set: labels take text ids,
// wide texts, numbers ("%d") and dates ("%d.%d.%d %02d:%02d:%02d"), labels
// and picture boxes textures (a picture box takes the texture's size). A
// vertical scroller shows the window's position; the selected row wears
// SelectedBackground.
//
// Rules:
// - The data set is set by code (pDataSet); without one, or while the grid
//   has no height, nothing is bound or drawn.
// - The selection stays inside the window: selecting scrolls, scrolling
//   moves the selection.
// - A row control is bound again only when its data index changed
//   (RefreshRows forces it); rows past the data are hidden and unbound.
// - A loaded row control count above 64 is cut with an error line.
// Main thread only.

#include "core/cluster/TClassDescription.h"
#include "ux/forms/TControl.h"
#include "ux/controls/TImage.h"

#include <cstdint>

namespace UX {

class TDataSet;

class TGridView : public TControl
{
public:
    static constexpr uint16_t TypeId = 183;
    static constexpr int MaxRows = 64;
    // A row binding: the data index plus this; -1 unbound.
    static constexpr int32_t BindingBase = 1000;
    // Options: "ScrollUp" and "ScrollDown" move the window, not the selection.
    static constexpr int32_t OptionScrollWindow = 1;

    struct TRowDataBindArgs
    {
        int32_t dataIndex;
        TControl* row;
    };
    struct TRowClickArgs
    {
        int32_t selectedIndex;
        TControl* clicked;
    };
    struct TSelectionChangedArgs
    {
        int32_t selectedIndex;
        TGridView* grid;
    };

    TGridView();

    int _Initialize() override;
    int _OnShow() override;
    int _Update(TMouse* mouse, float frameTime, int changed) override;
    int _Refresh() override;

    // Clamped to the data; nothing without a data set or when unchanged.
    // Scrolls the window to hold it, fires OnSelectionChanged, refreshes.
    void SetSelectedIndex(int index);
    int GetSelectedIndex() const { return selectedIndex; }
    // The first shown index, held within 0..count - visible; the selection
    // is moved into the window.
    void ScrollTo(int first);
    // Every row is bound again from the data set.
    void RefreshRows();
    // Fills a control tree from data index d of the data set.
    void BindRow(TControl& row, int d);

    void _ClampLoaded(const char* className, int index);

    void ReleaseEvents() override;

    static TClassDescription& Description();

    // Set by code; an image's word never reaches it.
    TDataSet* pDataSet = nullptr;
    int32_t rowCount = 0;
    TControl* aDetail[MaxRows] = {};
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
    // Set while the grid places its scroller: the scroller's own clamping
    // does not move the window then.
    int32_t placingScroller = 0;

private:
    int _RowCount() const;
    void _UpdateSelectionBackground();
    void _PlaceScroller(int count);
    void _BindControl(TControl& control, int d);
    void _OnScroll(TControl* sender, void* argument);
    void _OnRowClick(TControl* sender, void* argument);
    void _OnRowUpdateSize(TControl* sender, TUpdateSizeArgs* args);
    void _OnGridMessage(TControl* sender, TName* message);
};

} // namespace UX
