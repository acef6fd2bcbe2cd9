// The leaderboard window: the grid's rows follow the chosen level's list,
// the first visible row draws the headers, and the cells' texts.
#include "MenuScreensFixture.h"

#include "game/frontend/LeaderboardCell.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUISlider.h"
#include "game/logic/TGameParameters.h"

#include <gtest/gtest.h>

namespace {

// These tests check how leaderboard entries become grid rows and cell texts. AddEntry puts entries
// on the fixture's board, then RefreshLeaderboard or OnLeaderboardLevelChosen fits the grid's row
// count, selection and scroll bar to the list. Cell then asks GetLeaderboardCellText for one cell,
// without any drawing. The list it reads is the one in the grid's indexInParent, so entries have
// to be added before the refresh, and what Cell returns depends on the level chosen last.
class GameMenuLeaderboardTest : public GameMenuScreensTest
{
protected:
    void AddEntry(int list, int32_t gameType, float time, int32_t logs, int32_t trees)
    {
        // AddItem returns 0 on success. The assertion leaves only this helper when it fails, so
        // the calling test still runs on.
        ASSERT_EQ(board->AddItem(list, new TFernhollowLeaderboardItem(profile, gameType, time, logs, trees)), 0);
    }
    TUIGrid* Grid() { return menu->leaderboard.pLeaderboardGrid; }
    // The row equal to headerRow gives the headers; a row below it gives the entry at row - 1. The
    // cell's box is fixed, which lets the tests compare positions with plain numbers.
    TLeaderboardCellText Cell(int row, int column, int headerRow = 0)
    {
        const TUIGridCell cell{column, row, 100.0f, 200.0f, 130.0f, 34.0f, 0};
        return GetLeaderboardCellText(cell, Grid()->indexInParent, headerRow);
    }
    // A text without an id has a null string, which std::string must not be built from, so it
    // becomes "".
    std::string TextId(const TLeaderboardCellText& shown) { return shown.textId.asChar() ? shown.textId.asChar() : ""; }
};

TEST_F(GameMenuLeaderboardTest, AnEmptyListShowsOnlyTheHeaderWithoutTheCountColumn)
{
    menu->leaderboard.RefreshLeaderboard(nullptr);
    EXPECT_EQ(Grid()->rowCount, 1);
    EXPECT_TRUE(Cell(0, 0).IsEmpty());
    EXPECT_EQ(TextId(Cell(0, 1)), "GridHeaderPlayerName");
    EXPECT_TRUE(Cell(0, 2).IsEmpty());
    EXPECT_EQ(TextId(Cell(0, 3)), "GridHeaderTimeSpent");
    EXPECT_TRUE(Cell(0, 4).IsEmpty());
    EXPECT_TRUE(Cell(1, 1).IsEmpty());
    const TLeaderboardCellText header = Cell(0, 1);
    EXPECT_STREQ(header.fontName.asChar(), "Fontin Bold Shadow 30");
    EXPECT_FLOAT_EQ(header.fontSize, 23.5f);
    // The text starts 6 units right of and 4 below the cell's corner at 100, 200. The time header
    // is placed from the right edge instead: 100 + 130 - 6 = 224.
    EXPECT_FLOAT_EQ(header.x, 106.0f);
    EXPECT_FLOAT_EQ(header.y, 204.0f);
    EXPECT_FLOAT_EQ(Cell(0, 3).x, 224.0f);
}

TEST_F(GameMenuLeaderboardTest, EntryRowsShowRankNameCountsAndTime)
{
    AddEntry(0, 3, 75.0f, 4, 2);
    menu->leaderboard.RefreshLeaderboard(nullptr);
    EXPECT_EQ(Grid()->rowCount, 2);
    EXPECT_EQ(TextId(Cell(0, 2)), "GridHeaderLogCount");
    const TLeaderboardCellText rank = Cell(1, 0);
    EXPECT_EQ(rank.text, u"1.");
    EXPECT_EQ(rank.alignment, 2);
    EXPECT_STREQ(rank.fontName.asChar(), "Fontin Shadow 20");
    EXPECT_FLOAT_EQ(rank.color.r, 190.0f / 255.0f);
    EXPECT_EQ(Cell(1, 1).text, u"Ann");
    EXPECT_EQ(Cell(1, 1).alignment, 0);
    // Trees come before logs, the reverse of AddEntry's arguments: 4 logs and 2 trees read "2+4".
    EXPECT_EQ(Cell(1, 2).text, u"2+4");
    const std::string time = FormatGameTime(75.0f);
    EXPECT_EQ(Cell(1, 3).text, std::u16string(time.begin(), time.end()));
    EXPECT_FLOAT_EQ(Cell(1, 3).color.g, 184.0f / 255.0f);
    EXPECT_TRUE(Cell(1, 4).IsEmpty());
}

// Timed games rank by time: no count column, and the times in white.
TEST_F(GameMenuLeaderboardTest, ATimedListHasNoCountsAndWhiteTimes)
{
    AddEntry(2, 1, 300.0f, 4, 2);
    // The menu item's index in its parent selects the list, so child 2 shows list 2, where the
    // entry was added.
    menu->leaderboard.OnLeaderboardLevelChosen(Menu(5)->GetChild(2));
    EXPECT_EQ(Grid()->indexInParent, 2);
    EXPECT_EQ(Grid()->rowCount, 2);
    EXPECT_TRUE(Cell(0, 2).IsEmpty());
    EXPECT_TRUE(Cell(1, 2).IsEmpty());
    EXPECT_FLOAT_EQ(Cell(1, 3).color.g, 1.0f);
}

TEST_F(GameMenuLeaderboardTest, TheHeaderFollowsTheFirstVisibleRowAndAnotherLevelScrollsBack)
{
    // Twelve entries and the header make 13 rows, so row 12 is the last one.
    for (int i = 0; i < 12; ++i)
        AddEntry(0, 3, 10.0f, i, 0);
    menu->leaderboard.RefreshLeaderboard(nullptr);
    // With row 3 first in view, the headers take its place and the entry ranked third is covered.
    // Row 4 still shows "4.", as ranks count from the top of the list.
    EXPECT_EQ(TextId(Cell(3, 1, 3)), "GridHeaderPlayerName");
    EXPECT_EQ(Cell(4, 0, 3).text, u"4.");
    Grid()->pScrollBar->value = 3.0f;
    Grid()->SetSelectedRow(12);
    menu->leaderboard.OnLeaderboardLevelChosen(Menu(5)->GetChild(1));
    EXPECT_FLOAT_EQ(Grid()->pScrollBar->value, 0.0f);
    // The shorter list moves the selection to its last row.
    EXPECT_EQ(Grid()->rowCount, 1);
    EXPECT_EQ(Grid()->selectedRow, 0);
}

// The frame as large as its picture makes the grid show twelve rows.
TEST_F(GameMenuLeaderboardTest, AListLongerThanTheGridGetsTheScrollBar)
{
    TUIItem* frame = Item("Leaderboard")->FindItem(TName("Window"));
    frame->SetSize(TVector(1000.0f, 600.0f, 0.0f, 1.0f));
    frame->UpdateLayout();
    // Thirteen entries and the header make 14 rows, two more than fit, and the scroll bar's
    // maximum is that row count.
    for (int i = 0; i < 13; ++i)
        AddEntry(0, 3, 10.0f, i, 0);
    menu->leaderboard.RefreshLeaderboard(nullptr);
    Run(0.5f);
    ASSERT_EQ(Grid()->GetVisibleRowCount(), 12);
    EXPECT_TRUE(Grid()->pScrollBar->IsVisible());
    EXPECT_FLOAT_EQ(Grid()->pScrollBar->maximum, 14.0f);
    menu->leaderboard.OnLeaderboardLevelChosen(Menu(5)->GetChild(3));
    Run(0.5f);
    EXPECT_FALSE(Grid()->pScrollBar->IsVisible());
}

TEST_F(GameMenuLeaderboardTest, EntriesOutsideTheListsAreNull)
{
    AddEntry(0, 3, 10.0f, 1, 1);
    EXPECT_NE(TLeaderboardScreen::GetLeaderboardEntry(0, 0), nullptr);
    // Index 1 equals the list's length, the first index out of range; list 12 below is likewise
    // one past the twelve levels.
    EXPECT_EQ(TLeaderboardScreen::GetLeaderboardEntry(0, 1), nullptr);
    EXPECT_EQ(TLeaderboardScreen::GetLeaderboardEntry(0, -1), nullptr);
    EXPECT_EQ(TLeaderboardScreen::GetLeaderboardEntry(12, 0), nullptr);
    EXPECT_EQ(TLeaderboardScreen::GetLeaderboardEntry(-1, 0), nullptr);
}

TEST_F(GameMenuLeaderboardTest, TheWindowsMenuHoldsTheTwelveLevelsAndTheGridItsColumns)
{
    ASSERT_EQ(Menu(5)->GetChildCount(), 12);
    EXPECT_STREQ(Menu(5)->GetChild(11)->text.c_str(), "Level12Title");
    EXPECT_EQ(Menu(5)->GetChild(11)->indexInParent, 11);
    EXPECT_EQ(Grid()->columnCount, 5);
    EXPECT_FLOAT_EQ(Grid()->rowHeight, 34.0f);
    ASSERT_NE(Grid()->pScrollBar, nullptr);
    menu->ShowDialog(TName("Leaderboard"));
    Run(1.0f);
    // The columns share the grid's width less 24 units, in thirteenths. A grid 1324 wide would
    // give columns 0, 1 and 4 widths of 200, 500 and 100.
    const float w = Grid()->size.x - 24.0f;
    EXPECT_FLOAT_EQ(Grid()->aColumnWidth[0], 2.0f * w / 13.0f);
    EXPECT_FLOAT_EQ(Grid()->aColumnWidth[1], 5.0f * w / 13.0f);
    EXPECT_FLOAT_EQ(Grid()->aColumnWidth[4], w / 13.0f);
}

} // namespace
