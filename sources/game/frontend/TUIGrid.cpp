/*
 * Shows a table without holding its data: rowCount and the columns are set from outside, and
 * cellList is fired to paint each cell in view. The scroll bar's value links the parts: Update
 * sets its range, Draw takes the first row from it and OnInput adds it to the clicked position.
 * Selection, by click or by call, goes through SetSelectedRow, which tells the listeners.
 */
#include "game/frontend/TUIGrid.h"

#include "core/system/TSystemLog.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/UIItemPlugin.h"

#include <cmath>

QUELLARY_UI_ITEM(TUIGrid);

int TUIGrid::GetVisibleRowCount() const
{
    // A height of 100 with rows of 16 gives 6, leaving out the part row at the bottom. A row
    // height of 0 gives no rows instead of a division by zero.
    return rowHeight > 0.0f ? static_cast<int>(std::floor(size.y / rowHeight)) : 0;
}

void TUIGrid::Update()
{
    if (!pScrollBar)
        return;
    const int visible = GetVisibleRowCount();
    if (visible < rowCount)
    {
        if (!pScrollBar->IsVisible())
            pScrollBar->Show(TUIItem::Faded);
        pScrollBar->SetMax(static_cast<float>(rowCount));
        pScrollBar->thumbSize = static_cast<float>(visible);
        pScrollBar->UpdateLayout();
    }
    else if (pScrollBar->IsVisible())
    {
        pScrollBar->Hide(TUIItem::Faded);
    }
}

int TUIGrid::Draw()
{
    if (!g_CanvasManager)
        return 0;
    // Cells draw through the canvas themselves, above what is batched.
    g_CanvasManager->Flush();
    const int first = pScrollBar ? static_cast<int>(pScrollBar->value) : 0;
    const int visible = GetVisibleRowCount();
    for (int i = 0; i < visible && first + i < rowCount; ++i)
    {
        const int row = first + i;
        float x = absolutePosition.x;
        for (int column = 0; column < columnCount; ++column)
        {
            TUIGridCell cell{column, row, x, absolutePosition.y + static_cast<float>(i) * rowHeight,
                             aColumnWidth[column], rowHeight, row == selectedRow ? 1 : 0};
            cellList.Fire(&cell);
            x += aColumnWidth[column];
        }
    }
    return 0;
}

void TUIGrid::OnInput(float dt, int hovered, int* click)
{
    (void)dt;
    if (!pScrollBar || !hovered || !*click || rowHeight <= 0.0f)
        return;
    const TVector cursor = GetCursorPosition();
    // A click at y 40 with rows of 16 and the bar at 3 gives 2.5 + 3, so row 5; one below the last
    // row clears the selection.
    if (cursor.x < size.x - pScrollBar->size.x)
        SetSelectedRow(static_cast<int>(cursor.y / rowHeight + pScrollBar->value));
}

int TUIGrid::SetColumnCount(int count)
{
    if (count < 0 || count > MaxColumns)
    {
        LOG_ERROR("TUIGrid::SetColumnCount(): error: ", "'%s': %d columns, a grid holds %d", name.asChar(), count,
                  MaxColumns);
        return 1;
    }
    columnCount = count;
    return 0;
}

int TUIGrid::SetColumnWidth(int column, float width)
{
    // Checked against the capacity, not columnCount, so widths may be set before the count.
    if (column < 0 || column >= MaxColumns)
    {
        LOG_ERROR("TUIGrid::SetColumnWidth(): error: ", "'%s': column %d, a grid holds %d", name.asChar(), column,
                  MaxColumns);
        return 1;
    }
    aColumnWidth[column] = width;
    return 0;
}

void TUIGrid::SetScrollBar(TUISlider* slider, float xOffset, float margin)
{
    pScrollBar = slider;
    if (!slider)
        return;
    slider->anchors.SetLeftFromRight(-xOffset);
    slider->UpdateLayout();
    slider->anchors.SetTop(margin);
    slider->UpdateLayout();
    slider->anchors.SetBottomFromBottom(margin);
    slider->UpdateLayout();
    UpdateLayout();
}

void TUIGrid::SetSelectedRow(int row)
{
    if (row < 0 || row >= rowCount)
        row = -1;
    const int old = selectedRow;
    selectedRow = row;
    // selectedRow is stored before the list fires, so listeners already see the new row. The list
    // also fires when the row has not changed.
    selectionList.Fire(row, old);
}
