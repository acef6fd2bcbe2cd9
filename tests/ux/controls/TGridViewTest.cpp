// Grid views over array data sets: the window following the selection, rows
// hidden and bound again as the data changes, the scroller, row clicks, the
// "ScrollUp"/"ScrollDown" messages, the selection background, and the
// values a row's controls take by their data field (numbers, dates, text
// ids, wide texts, textures answered by the records themselves).
#include "ux/UXFormsFixture.h"
#include "core/system/FileTime.h"
#include "engine/render/materials/TTexture.h"
#include "ux/controls/TDataSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using UX::TControl;

// Checks how a grid view binds rows of a data set to a fixed pool of row controls. Records reach
// the labels through a column list: a label's DataField picks the column by name, and the column
// gives the type and the place in the record. The fixture builds the form, fills ten records and
// refreshes the grid. The tests then change the selection, window, data or fields and read back
// the labels, firstIndex and aRowBinding. The data set reads the records in place, so they must
// stay put while it is in use, and a change shows once the rows are bound again.
struct TGridRecord
{
    int32_t number = 0;
    // Spells out the gap that puts time at byte 8, the offset GridColumns gives for it. Moving a
    // field means changing that list too.
    int32_t padding = 0;
    int64_t time = 0;
};

// A record that answers its texture itself (columns of offset -1).
class TPictureRecord : public UX::TDataElement
{
public:
    // Answers 0 when it has filled the value and 1 when it refuses. On refusal the output is left
    // untouched.
    int GetValue(int row, const UX::TDataColumn& column, UX::TDataValue* out, int32_t valueType) override
    {
        (void)row, (void)column;
        if (valueType != UX::ValueTexture)
            return 1;
        out->pTexture = texture;
        return 0;
    }
    // Borrowed, not owned: the texture must outlive the record's use.
    TTexture* texture = nullptr;
};

// The last number of each column is a byte offset into TGridRecord, and the stride leads from one
// record to the next. With a stride of 16, the time of record 3 lies at 3 x 16 + 8 = 56.
UX::TColumnList GridColumns()
{
    UX::TColumnList columns;
    columns.count = 2;
    columns.aColumn[0] = {TName("number"), UX::ValueInt, 0};
    columns.aColumn[1] = {TName("time"), UX::ValueFileTime, 8};
    columns.stride = sizeof(TGridRecord);
    return columns;
}

// A form holding a grid of six row controls (a button holding a label of
// the data field "number") 100 units high in a 400-unit grid: four rows
// show. A scroller of three buttons beside it.
class UXGridViewTest : public UXFormsTest
{
protected:
    // Two more than the four that fit, so the tests can also see row controls that must stay
    // hidden.
    static constexpr int Rows = 6;

    void SetUp() override
    {
        UXFormsTest::SetUp();
        form = classes.Make<UX::TForm>(1);
        grid = classes.Make<UX::TGridView>(1);
        // One array serves two owners: the first six buttons are the grid's rows, the last three
        // belong to the scroller.
        rows = classes.Make<UX::TButton>(Rows + 3);
        labels = classes.Make<UX::TLabel>(Rows);
        scroller = classes.Make<UX::TVScroller>(1);
        world.Layer(0).AddForm(form);
        form->SetRect(0.0f, 0.0f, 1000.0f, 800.0f);
        form->AddChild(grid);
        grid->SetRect(100.0f, 100.0f, 300.0f, 400.0f);
        grid->RowHeight = 100.0f;
        grid->rowCount = Rows;
        for (int i = 0; i < Rows; ++i)
        {
            grid->AddChild(&rows[i]);
            // The position among the row controls, not the data row. The data row shown is this
            // plus the grid's firstIndex.
            rows[i].RowIndex = i;
            rows[i].Anchors = TControl::AnchorLeft | TControl::AnchorRight | TControl::AnchorTop | TControl::AnchorBottom;
            rows[i].AddChild(&labels[i]);
            labels[i].DataField = TName("number");
            grid->aDetail[i] = &rows[i];
        }
        form->AddChild(scroller);
        scroller->SetRect(400.0f, 100.0f, 20.0f, 400.0f);
        for (int i = 0; i < 3; ++i)
            scroller->AddChild(&rows[Rows + i]);
        scroller->_CopyFrom(nullptr);
        rows[Rows].SetRect(0.0f, 0.0f, 20.0f, 20.0f);
        rows[Rows + 1].SetRect(0.0f, 380.0f, 20.0f, 20.0f);
        grid->pVScroller = scroller;
        form->Layout(1);
        form->Initialize();
        // The first test expects exactly two changes after two selections, so nothing in the rest
        // of the setup may fire this event.
        grid->OnSelectionChanged.Assign(&changes, &TFiringCounter::Count);
        SetCount(10);
        grid->pDataSet = &data;
        grid->Refresh();
    }
    void TearDown() override
    {
        // Undoes the setup's registration while the base fixture still stands, so that the layer
        // no longer holds this form when the base is torn down.
        world.Layer(0).RemoveForm(form);
        world.Layer(0).RemoveChild(form);
        UXFormsTest::TearDown();
    }

    // Changes the count the data set reports, but keeps at least ten records allocated. A resize
    // may move the storage, so the pointer is handed over again each time. The grid is not told: a
    // test must follow with an update, a refresh or a scroll.
    void SetCount(int count)
    {
        records.resize(static_cast<size_t>(std::max(count, 10)));
        // Each number equals its index, so a label's text names the data row it shows.
        for (size_t i = 0; i < records.size(); ++i)
            records[i].number = static_cast<int32_t>(i);
        data.SetCollection(records.data(), count, GridColumns(), 0);
    }
    // The texts the shown row controls hold, "-" for a hidden one.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        for (int i = 0; i < Rows; ++i)
        {
            // Narrowing each UTF-16 unit to a char is enough here, as the labels read this way
            // hold only digits.
            const std::u16string text = TextOf(labels[i].Text);
            shown.push_back(rows[i].IsVisible() ? std::string(text.begin(), text.end()) : "-");
        }
        return shown;
    }
    void Message(const char* text)
    {
        const TName message(text);
        grid->DispatchMessage(grid, &message, 0);
    }

    UX::TForm* form = nullptr;
    UX::TGridView* grid = nullptr;
    UX::TButton* rows = nullptr;
    UX::TLabel* labels = nullptr;
    UX::TVScroller* scroller = nullptr;
    std::vector<TGridRecord> records;
    UX::TArrayDataSet data;
    TFiringCounter changes;
};

TEST_F(UXGridViewTest, SelectingPastTheLastVisibleRowScrollsTheWindowByOne)
{
    // Row 3 is the last of the four that fit, so the window need not move yet.
    grid->SetSelectedIndex(3);
    EXPECT_EQ(grid->firstIndex, 0);
    EXPECT_EQ(grid->visibleRows, 4);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0", "1", "2", "3", "-", "-"}));

    // Row 4 must become the last visible one, so the window starts at 4 - 4 + 1 = 1.
    grid->SetSelectedIndex(4);
    EXPECT_EQ(grid->firstIndex, 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "2", "3", "4", "-", "-"}));
    EXPECT_EQ(grid->aRowBinding[3], 1004);
    // A row control that shows no data row is marked with -1.
    EXPECT_EQ(grid->aRowBinding[4], -1);
    // The pressed mark belongs to the control showing the selected data row: 4 - 1 = 3. Control 2
    // now shows row 3, the earlier selection, and must not carry the mark along.
    EXPECT_TRUE(rows[3].Flags & TControl::FlagPressed);
    EXPECT_FALSE(rows[2].Flags & TControl::FlagPressed);
    EXPECT_EQ(changes.count, 2);

    // Unchanged or past the end: held at the last row, fired once.
    grid->SetSelectedIndex(4);
    // 50 is held at 9, which puts the window at 9 - 4 + 1 = 6. Only this call moves the selection,
    // so the count goes from 2 to 3.
    grid->SetSelectedIndex(50);
    EXPECT_EQ(grid->GetSelectedIndex(), 9);
    EXPECT_EQ(grid->firstIndex, 6);
    EXPECT_EQ(changes.count, 3);
}

TEST_F(UXGridViewTest, ACountShrunkBelowTheFirstShownRowHidesRowsUntilTheWindowMoves)
{
    grid->SetSelectedIndex(9);
    ASSERT_EQ(grid->firstIndex, 6);
    SetCount(5);
    UX::TMouse mouse;
    // No refresh is called: the form's update alone has to notice the shorter data. The window
    // still starts at 6, past the last row 4, so nothing is left to show.
    form->Update(&mouse, 0.0f);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(grid->aRowBinding[0], -1);

    // A row above the window becomes its first row. Rows 2 to 4 use up the data, so the fourth
    // visible control stays hidden.
    grid->SetSelectedIndex(2);
    EXPECT_EQ(grid->firstIndex, 2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"2", "3", "4", "-", "-", "-"}));
}

TEST_F(UXGridViewTest, TheScrollerHidesWhenEveryRowFitsAndOtherwiseShowsCountAndWindow)
{
    SetCount(3);
    grid->Refresh();
    EXPECT_FALSE(scroller->IsVisible());

    SetCount(10);
    // Again without a refresh: scrolling itself must pick up the new count and bring the scroller
    // back. A start of 5 is allowed, since the last one is 10 - 4 = 6.
    grid->ScrollTo(5);
    EXPECT_TRUE(scroller->IsVisible());
    EXPECT_EQ(scroller->ItemCount, 10);
    EXPECT_EQ(scroller->VisibleCount, 4);
    EXPECT_EQ(scroller->GetPosition(), 5);
    // The selection is moved into the window.
    EXPECT_EQ(grid->GetSelectedIndex(), 5);

    // Scrolling past the end stops at count - visible; the scroller's own
    // position scrolls the grid.
    grid->ScrollTo(20);
    EXPECT_EQ(grid->firstIndex, 6);
    scroller->SetPosition(2);
    EXPECT_EQ(grid->firstIndex, 2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"2", "3", "4", "5", "-", "-"}));
}

TEST_F(UXGridViewTest, ScrollMessagesMoveTheSelectionOrWithTheOptionTheWindow)
{
    grid->SetSelectedIndex(0);
    // At the first row the message does nothing; the selection doesn't wrap round to the end.
    Message("ScrollUp");
    EXPECT_EQ(grid->GetSelectedIndex(), 0);
    Message("ScrollDown");
    EXPECT_EQ(grid->GetSelectedIndex(), 1);

    grid->Options = UX::TGridView::OptionScrollWindow;
    // Two steps move the window from 0 to 2. The selection, still at 1, would then lie above it
    // and is pulled along to 2.
    Message("ScrollDown");
    Message("ScrollDown");
    EXPECT_EQ(grid->firstIndex, 2);
    EXPECT_EQ(grid->GetSelectedIndex(), 2);
    Message("ScrollUp");
    EXPECT_EQ(grid->firstIndex, 1);
}

TEST_F(UXGridViewTest, AClickInsideARowSelectsItsDataRowAndReportsTheClickedControl)
{
    struct TClicks
    {
        void Row(TControl* sender, UX::TGridView::TRowClickArgs* args)
        {
            (void)sender;
            seen.push_back({args->selectedIndex, args->clicked});
        }
        std::vector<std::pair<int, TControl*>> seen;
    } clicks;
    grid->OnRowClick.Assign(&clicks, &TClicks::Row);
    grid->ScrollTo(3);
    // The click is fired on the label inside the row, not on the row button, so it has to find its
    // way up to the row. Control 2 in a window starting at 3 gives data row 3 + 2 = 5, while the
    // label is still reported as the clicked control.
    labels[2].OnClick.Fire(&labels[2], nullptr);
    EXPECT_EQ(grid->GetSelectedIndex(), 5);
    ASSERT_EQ(clicks.seen.size(), 1u);
    EXPECT_EQ(clicks.seen[0], (std::pair<int, TControl*>{5, &labels[2]}));
}

TEST_F(UXGridViewTest, TheSelectedRowWearsTheSelectionBackgroundAndTheOldRowGetsItsOwnBack)
{
    TTexture own, selected;
    rows[0].BackgroundImage.SetTexture(&own);
    rows[1].BackgroundImage.SetTexture(&own);
    grid->SelectedBackground.SetTexture(&selected);
    grid->SetSelectedIndex(0);
    EXPECT_EQ(rows[0].BackgroundImage.pTexture, &selected);
    grid->SetSelectedIndex(1);
    EXPECT_EQ(rows[0].BackgroundImage.pTexture, &own);
    EXPECT_EQ(rows[1].BackgroundImage.pTexture, &selected);
    // The window moves past the selection: it follows into the first row.
    grid->ScrollTo(3);
    // Row control 0 now shows data row 3, so it wears the selection image again, and control 1
    // must get back the image it had before it was selected.
    EXPECT_EQ(grid->GetSelectedIndex(), 3);
    EXPECT_EQ(rows[0].BackgroundImage.pTexture, &selected);
    EXPECT_EQ(rows[1].BackgroundImage.pTexture, &own);
}

TEST_F(UXGridViewTest, NumbersDatesTextIdsAndWideTextsFillLabelsByTheirDataField)
{
    TDateTime time{};
    time.year = 2012, time.month = 2, time.day = 1, time.hour = 8, time.minute = 5, time.second = 9;
    // Written straight into the record after the collection was set; refreshing the rows is enough
    // to show it.
    ASSERT_EQ(time.GetFileTime(&records[0].time), 0);
    labels[0].DataField = TName("time");
    grid->RefreshRows();
    // Day and month have no leading zero, while the time parts are padded to two digits.
    EXPECT_EQ(TextOf(labels[0].Text), u"1.2.2012 08:05:09");
    EXPECT_EQ(labels[0].Text.textId, TName());

    // Text ids and wide texts, through an item collection and a record's
    // own column.
    struct TNamed
    {
        TName id;
        char16_t text[32];
    } named[2] = {{TName("HelpTitle"), u"Birch"}, {TName("HelpClose"), u"Spruce"}};
    UX::TColumnList columns;
    columns.count = 3;
    columns.aColumn[0] = {TName("id"), UX::ValueTextId, 0};
    // Offset 4 holds only as long as a TName takes four bytes, since the text follows it directly.
    columns.aColumn[1] = {TName("text"), UX::ValueWideText, 4};
    // A second column of the same name but another type. The label is still expected to take the
    // text id from the first.
    columns.aColumn[2] = {TName("id"), UX::ValueInt, 0};
    columns.stride = sizeof(TNamed);
    data.SetCollection(named, 2, columns, 0);
    labels[0].DataField = TName("id");
    labels[1].DataField = TName("text");
    // A leftover text id that must be cleared once the label takes a plain text from the data.
    labels[1].Text.textId = TName("Something");
    labels[2].DataField = TName("nothing");
    labels[2].Text = CellOf(u"kept");
    grid->RefreshRows();
    EXPECT_EQ(labels[0].Text.textId, TName("HelpTitle"));
    EXPECT_EQ(TextOf(labels[1].Text), u"Spruce");
    EXPECT_EQ(labels[1].Text.textId, TName());
    EXPECT_EQ(TextOf(labels[2].Text), u"kept");
}

TEST_F(UXGridViewTest, PictureBoxesTakeTheTexturesRecordsAnswerAndTheirSize)
{
    TTexture bark, moss;
    bark.width = 64, bark.height = 32;
    moss.width = 16, moss.height = 8;
    TPictureRecord pictures[2];
    pictures[0].texture = &bark;
    pictures[1].texture = &moss;
    // Listed in reverse, so row 0 must show moss. This proves that rows follow the pointer list
    // and not the order of the records in memory.
    UX::TDataElement* pointers[2] = {&pictures[1], &pictures[0]};
    UX::TColumnList columns;
    columns.count = 1;
    columns.aColumn[0] = {TName("picture"), UX::ValueTexture, -1};
    // The last argument is 1 for a list of element pointers; the collections of plain records pass
    // 0.
    data.SetCollection(pointers, 2, columns, 1);
    auto* boxes = classes.Make<UX::TPictureBox>(2);
    for (int i = 0; i < 2; ++i)
    {
        // The boxes sit two levels below the grid's rows, so binding has to reach past a row's
        // direct children.
        labels[i].AddChild(&boxes[i]);
        boxes[i].DataField = TName("picture");
    }
    grid->RefreshRows();
    EXPECT_EQ(boxes[0].BackgroundImage.pTexture, &moss);
    EXPECT_EQ(boxes[1].BackgroundImage.pTexture, &bark);
    EXPECT_EQ(boxes[1].Base.offsets.w, 64.0f);
    EXPECT_EQ(boxes[1].Base.offsets.h, 32.0f);
}

TEST_F(UXGridViewTest, WithoutADataSetOrHeightNothingIsBound)
{
    grid->pDataSet = nullptr;
    grid->SetSelectedIndex(2);
    grid->ScrollTo(2);
    grid->RefreshRows();
    // Without data, selecting row 2 leaves no selection at all rather than an index nothing can
    // back.
    EXPECT_EQ(grid->GetSelectedIndex(), -1);
    EXPECT_EQ(grid->aRowBinding[0], -1);
    grid->pDataSet = &data;
    // The data is back, but no row fits into a height of 0. The layout has to run before the grid
    // works with the new height.
    grid->SetRect(100.0f, 100.0f, 300.0f, 0.0f);
    form->Layout(1);
    grid->RefreshRows();
    EXPECT_EQ(grid->aRowBinding[0], -1);
}

TEST_F(UXGridViewTest, ALoadedRowControlCountAboveTheRowsIsCutWithAnErrorLine)
{
    grid->rowCount = 65;
    // Hands the grid over as a loaded array of one, which is when the count is checked. 65 is just
    // above the limit, so it is cut to 64 and logged once.
    classes.Manager<UX::TGridView>().SetArray(UX::TGridView::TypeId, grid, 1);
    EXPECT_EQ(grid->rowCount, 64);
    EXPECT_EQ(LogLinesAt(90, "UX::TGridView 0: row count 65 outside 0..64").size(), 1u);
}

TEST(UXDataSetTest, AnItemCollectionAnswersItsItemsTextsAsWideText)
{
    UX::TItemList items;
    items.valueCount = 2;
    items.textCount = 2;
    items.texts[0] = CellOf(u"Oak");
    items.texts[1] = CellOf(u"Ash");
    UX::TItemCollectionDataSet collection;
    collection.SetItems(&items);
    EXPECT_EQ(collection.GetCount(), 2);
    EXPECT_EQ(collection.FindColumn(TName("itemname")), 0);
    UX::TDataValue value{};
    ASSERT_EQ(collection.GetValue(1, 0, &value, UX::ValueWideText), 0);
    EXPECT_EQ(std::u16string(value.wideText), u"Ash");
    // Its one column answers wide text only. Another type, or a row one past the last item, is
    // refused with 1.
    EXPECT_EQ(collection.GetValue(1, 0, &value, UX::ValueInt), 1);
    EXPECT_EQ(collection.GetValue(2, 0, &value, UX::ValueWideText), 1);
    // The count comes from the item list, so setting another one has no effect.
    collection.SetCount(7);
    EXPECT_EQ(collection.GetCount(), 2);
}

} // namespace
