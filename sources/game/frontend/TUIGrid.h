#pragma once
// TUIGrid: virtual rows and columns drawn by the cell callbacks, one call per
// visible cell and no item per row. A scroll bar (a slider child) appears
// when the rows outnumber the grid's height and picks the first row shown;
// a click left of it selects a row. Without a scroll bar the grid ignores
// clicks.

#include "game/frontend/TCallback.h"
#include "game/frontend/TUIItem.h"

#include <cstdint>

class TUISlider;

// What a cell callback is handed.
struct TUIGridCell
{
    int32_t column;
    int32_t row;
    float x;
    float y;
    float width;
    float height;
    // The row is the selected one.
    int32_t selected;
};

using TUIGridCellList = TCallbackList<TUIGridCell*>;
// Called as (new row, old row).
using TUIRowSelectionList = TCallbackList<int, int>;

class TUIGrid : public TUIItem
{
public:
    static constexpr int MaxColumns = 32;

    // Shows, sizes and arranges or hides the scroll bar.
    void Update() override;
    int Draw() override;
    void OnInput(float dt, int hovered, int* click) override;

    // Refused (with an error line) beyond 32 columns.
    int SetColumnCount(int count);
    // Refused (with an error line) for a column outside the 32.
    int SetColumnWidth(int column, float width);
    // The slider (a child of the grid) on the grid's right edge, x offset
    // to the right of it, margin from the top and the bottom.
    void SetScrollBar(TUISlider* slider, float xOffset, float margin);
    // A row outside the rows selects none (-1); fires the selection list.
    void SetSelectedRow(int row);
    // Rows the height shows whole.
    int GetVisibleRowCount() const;

    int32_t rowCount = 0;
    int32_t columnCount = 1;
    float rowHeight = 16.0f;
    int32_t selectedRow = -1;
    int32_t reserved2 = 1;
    float aColumnWidth[MaxColumns] = {};
    TUISlider* pScrollBar = nullptr;
    TUIRowSelectionList selectionList;
    TUIGridCellList cellList;
};
