// Tab controls, stackers and grids.
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/TUIStacker.h"
#include "game/frontend/TUITabControl.h"

#include "WidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Journals what a page change or a row selection hands over.
class TIndexRecorder
{
public:
    // Returns 0 like OnCell below, so the recorder only watches. The entry puts the new index
    // first: a change from page 0 to page 1 reads "1 from 0".
    int OnChange(int now, int old)
    {
        changes.push_back(std::to_string(now) + " from " + std::to_string(old));
        return 0;
    }
    int OnCell(TUIGridCell* cell)
    {
        // The position is cut to whole units, so an entry reads "1:0 at 70,30". The suffix follows
        // the cell's own selected mark, not a row number the test knows.
        cells.push_back(std::to_string(cell->column) + ":" + std::to_string(cell->row) + " at " +
                        std::to_string(static_cast<int>(cell->x)) + "," + std::to_string(static_cast<int>(cell->y)) +
                        (cell->selected ? " selected" : ""));
        return 0;
    }
    std::vector<std::string> changes;
    std::vector<std::string> cells;
};

using ContainerTest = WidgetTest;

TEST_F(ContainerTest, TabsShowOnePageAndReportEachChange)
{
    auto* tabs = Widget<TUITabControl>("TUITabControl", "tabs", 0, 0, 300, 200);
    TIndexRecorder recorder;
    tabs->pageChangeList.Add(TrackedNew<TObject2<TIndexRecorder, int, int>>(&recorder, &TIndexRecorder::OnChange));
    TUITabControl::TPage* first = tabs->AddTab("TUIButton", "TTestButton");
    TUITabControl::TPage* second = tabs->AddTab("TUIButton", "TTestButton");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->pTab->name, TName("tabtab"));
    EXPECT_EQ(first->pPage->name, TName("tabcontrol"));
    // The page fills the control.
    EXPECT_EQ(second->pPage->size.x, 300.0f);
    EXPECT_EQ(second->pPage->size.y, 200.0f);
    // The first tab added becomes current by itself, and the listener added earlier hears nothing
    // of it: the journal checked after the click holds the click's entry alone.
    EXPECT_EQ(tabs->currentPage, 0);
    EXPECT_TRUE(first->pPage->IsVisible());
    EXPECT_FALSE(second->pPage->IsVisible());
    EXPECT_EQ(first->pTab->flags & (TUIItem::FlagPressed | TUIItem::FlagChecked),
              TUIItem::FlagPressed | TUIItem::FlagChecked);

    int click = 1;
    EXPECT_EQ(second->pTab->Click(&click), 0);
    EXPECT_EQ(recorder.changes, std::vector<std::string>{"1 from 0"});
    EXPECT_EQ(tabs->currentPage, 1);
    EXPECT_FALSE(first->pPage->IsVisible());
    EXPECT_TRUE(second->pPage->IsVisible());
    EXPECT_EQ(first->pTab->flags & (TUIItem::FlagPressed | TUIItem::FlagChecked), 0u);
    // Here the control passes itself as the clicked item. It is none of its own tabs, and the
    // answer is 1.
    EXPECT_EQ(tabs->OnTabClick(tabs), 1);
}

TEST_F(ContainerTest, ASeventeenthTabIsRefusedWithAnErrorLine)
{
    auto* tabs = Widget<TUITabControl>("TUITabControl", "tabs", 0, 0, 300, 200);
    for (int i = 0; i < TUITabControl::MaxPages; ++i)
        ASSERT_NE(tabs->AddTab("TUIButton", "TTestButton"), nullptr);
    // Counted just before the refused call, so the comparison below shows that a refusal leaves no
    // half-built tab or page attached.
    const int children = tabs->GetChildCount();
    EXPECT_EQ(tabs->AddTab("TUIButton", "TTestButton"), nullptr);
    EXPECT_EQ(tabs->pageCount, 16);
    EXPECT_EQ(tabs->GetChildCount(), children);
    EXPECT_EQ(LogLinesAt(90, "TUITabControl::AddTab(): error: 'tabs': a tab control holds 16 tabs").size(), 1u);
}

TEST_F(ContainerTest, AVerticalStackerOfTwentyAndThirtySpacedFiveIsSixtyHigh)
{
    auto* stacker = Widget<TUIStacker>("TUIStacker", "stack", 10, 10, 0, 0);
    stacker->spacing = 5.0f;
    TUIItem* top = Child(stacker, "top", 0, 0, 40, 20);
    TUIItem* bottom = Child(stacker, "bottom", 0, 0, 70, 30);
    TUIItem* hidden = Child(stacker, "hidden", 0, 0, 90, 90);
    // Hidden before the layout runs. If its 90 x 90 counted, the stack would be 90 wide instead of
    // the 70 of the widest visible child.
    hidden->Hide(TUIItem::AtOnce);
    stacker->UpdateLayout();
    // Each visible child adds its height and one spacing, the last one included: 20 + 5 + 30 + 5 =
    // 60. The bottom child therefore starts at 20 + 5 = 25.
    EXPECT_EQ(stacker->size.y, 60.0f);
    EXPECT_EQ(stacker->size.x, 70.0f);
    EXPECT_EQ(top->position.y, 0.0f);
    EXPECT_EQ(bottom->position.y, 25.0f);
}

TEST_F(ContainerTest, AHorizontalStackerWithMarginCentresItsChildren)
{
    auto* stacker = Widget<TUIStacker>("TUIStacker", "stack", 0, 0, 0, 0);
    stacker->vertical = 0;
    stacker->spacing = 4.0f;
    stacker->useMargin = 1;
    TUIItem* small = Child(stacker, "small", 0, 0, 10, 6);
    TUIItem* tall = Child(stacker, "tall", 0, 0, 20, 16);
    stacker->UpdateLayout();
    // 2 x 4 + (10 + 4) + (20 + 4) across, 2 x 4 + 16 down.
    EXPECT_EQ(stacker->size.x, 46.0f);
    EXPECT_EQ(stacker->size.y, 24.0f);
    // The margin equals the spacing. The small child starts at 4 and the tall one at 4 + 10 + 4 =
    // 18; its 20, its gap and the closing margin then reach 46.
    EXPECT_EQ(small->position.x, 4.0f);
    EXPECT_EQ(tall->position.x, 18.0f);
    EXPECT_EQ(small->position.y, (24.0f - 6.0f) / 2.0f + 4.0f);
    EXPECT_EQ(tall->position.y, (24.0f - 16.0f) / 2.0f + 4.0f);
}

// A grid at 20,30 of 200 x 160 with columns of 50 and 80 and a scroll bar. Rows come out 16 high,
// so ten fit. Cells and selection changes go to one recorder, a member so that the address held by
// the callbacks stays good until the fixture is destroyed.
class GridTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        grid = Widget<TUIGrid>("TUIGrid", "grid", 20, 30, 200, 160);
        grid->cellList.Add(TrackedNew<TObject1<TIndexRecorder, TUIGridCell*>>(&recorder, &TIndexRecorder::OnCell));
        grid->selectionList.Add(
            TrackedNew<TObject2<TIndexRecorder, int, int>>(&recorder, &TIndexRecorder::OnChange));
        ASSERT_EQ(grid->SetColumnCount(2), 0);
        grid->SetColumnWidth(0, 50.0f);
        grid->SetColumnWidth(1, 80.0f);
        bar = TUISlider::Create(grid, "bar", 12, 50, "", "", "", "", 1.0f, 1.0f, nullptr, 10.0f, 0.0f, 0);
        // With a side margin of 0 and an end margin of 2, the layout puts the bar at 200 - 12 =
        // 188 across and 2 down. It also stretches the bar to 160 - 2 x 2 = 156, whatever height
        // it was created with.
        grid->SetScrollBar(bar, 0.0f, 2.0f);
    }

    TIndexRecorder recorder;
    TUIGrid* grid = nullptr;
    TUISlider* bar = nullptr;
};

TEST_F(GridTest, AGridOfThreeRowsWithRoomForTenDrawsRowsZeroToTwoOnly)
{
    // The count is set before the selection, because SetSelectedRow turns a row at or beyond
    // rowCount into -1.
    grid->rowCount = 3;
    grid->SetSelectedRow(1);
    grid->UpdateLayout();
    ui->RenderManager();
    // Cells arrive row by row, columns within the row. Row 1 lies at 30 + 16 = 46 and column 1 at
    // 20 + 50 = 70; both cells of the selected row carry the mark.
    EXPECT_EQ(recorder.cells, (std::vector<std::string>{"0:0 at 20,30", "1:0 at 70,30", "0:1 at 20,46 selected",
                                                        "1:1 at 70,46 selected", "0:2 at 20,62", "1:2 at 70,62"}));
    // The scroll bar is not needed.
    EXPECT_FALSE(bar->IsVisible());
}

TEST_F(GridTest, TheScrollBarShowsOnlyWhenTheRowsExceedTheHeightAndPicksTheFirstRow)
{
    grid->rowCount = 25;
    grid->UpdateLayout();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->maximum, 25.0f);
    EXPECT_EQ(bar->thumbSize, 10.0f);
    // On the grid's right edge, the margin above and below.
    EXPECT_EQ(bar->position.x, 188.0f);
    EXPECT_EQ(bar->position.y, 2.0f);
    EXPECT_EQ(bar->size.y, 156.0f);

    bar->value = 12.0f;
    bar->UpdateLayout();
    ui->RenderManager();
    // A bar value of 12 makes row 12 the first one drawn. Ten rows of two columns give 20 cells,
    // and the last row, 21, lies at 30 + 9 x 16 = 174.
    ASSERT_EQ(recorder.cells.size(), 20u);
    EXPECT_EQ(recorder.cells.front(), "0:12 at 20,30");
    EXPECT_EQ(recorder.cells.back(), "1:21 at 70,174");

    // A click on the rows selects by the scroll position; on the bar it
    // selects nothing. The click is left for others.
    Place();
    // The click is 40 below the grid's top: 40 / 16 gives visible row 2, and the scroll position
    // of 12 makes it row 14.
    EXPECT_EQ(Step(grid, 0.02f, 40, 30 + 40, 1), 1);
    EXPECT_EQ(grid->selectedRow, 14);
    EXPECT_EQ(recorder.changes, std::vector<std::string>{"14 from -1"});
    // 195 from the grid's left edge falls inside the bar, which covers 188 to 200, so the
    // selection stays at 14.
    Step(grid, 0.02f, 20 + 195, 30 + 40, 1);
    EXPECT_EQ(grid->selectedRow, 14);

    grid->rowCount = 5;
    grid->UpdateLayout();
    EXPECT_FALSE(bar->IsVisible());
}

TEST_F(GridTest, RowsOutsideTheGridSelectNoneAndAThirtyThirdColumnIsRefused)
{
    grid->rowCount = 3;
    grid->SetSelectedRow(3);
    EXPECT_EQ(grid->selectedRow, -1);
    grid->SetSelectedRow(2);
    grid->SetSelectedRow(-5);
    // Row 3 of three rows and row -5 both become -1. The list is called even when the selection
    // stays the same, hence "-1 from -1".
    EXPECT_EQ(recorder.changes, (std::vector<std::string>{"-1 from -1", "2 from -1", "-1 from 2"}));

    EXPECT_EQ(grid->SetColumnCount(33), 1);
    EXPECT_EQ(grid->columnCount, 2);
    EXPECT_EQ(LogLinesAt(90, "TUIGrid::SetColumnCount(): error: 'grid': 33 columns, a grid holds 32").size(), 1u);
    // Columns count from 0, so 31 is the last valid index while 32 is still a valid count, as the
    // last check shows.
    EXPECT_EQ(grid->SetColumnWidth(32, 5.0f), 1);
    EXPECT_EQ(LogLinesAt(90, "TUIGrid::SetColumnWidth(): error: 'grid': column 32, a grid holds 32").size(), 1u);
    EXPECT_EQ(grid->SetColumnCount(32), 0);
}

TEST_F(ContainerTest, AGridWithoutAScrollBarIgnoresClicks)
{
    auto* grid = Widget<TUIGrid>("TUIGrid", "grid", 0, 0, 100, 100);
    grid->rowCount = 3;
    Place();
    // The point lies on the rows, yet nothing is selected. The answer of 1 matches that of a click
    // that does select, so only selectedRow tells the two apart.
    EXPECT_EQ(Step(grid, 0.02f, 10, 20, 1), 1);
    EXPECT_EQ(grid->selectedRow, -1);
}

} // namespace
