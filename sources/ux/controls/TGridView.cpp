/*
 * Shows a window of a data set in a fixed set of row controls: row i holds data row firstIndex +
 * i. Changes of selection, window or row count lead to a refresh, which works out how many rows
 * fit, binds rows whose data row changed and hides the rest. Binding matches the DataField of a
 * row's controls to a column name. aRowBinding remembers what each row holds, so changed values
 * under an unchanged index need RefreshRows. Scroller and grid report positions to each other,
 * with a guard against echoes. Without a data set, selecting, scrolling and refreshing do nothing.
 */
#include "ux/controls/TGridView.h"

#include "core/system/FileTime.h"
#include "core/system/WideText.h"
#include "ux/forms/ControlDescription.h"
#include "ux/controls/TDataSet.h"
#include "ux/controls/TTextControl.h"
#include "ux/controls/TVScroller.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace UX {

namespace {

const TName& ScrollUpMessage()
{
    static const TName name("ScrollUp");
    return name;
}

const TName& ScrollDownMessage()
{
    static const TName name("ScrollDown");
    return name;
}

// A label's text from a number or a date: at most 63 characters, with the
// empty text id.
void SetFormattedText(TTextControl& label, const char* format, ...)
{
    char text[TCellValue::Capacity];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf returns the length the whole text would have had, or a negative number on failure.
    // The clamp turns 70 into 63, which is what the buffer holds, and -1 into 0.
    const int written = std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    const int length = std::clamp(written, 0, TCellValue::Capacity - 1);
    // A text id left in place would win over the characters written here.
    label.Text.textId = TName();
    label.Text.length = length;
    __ToWide(label.Text.text, TCellValue::Capacity, text, length);
}

} // namespace

TGridView::TGridView()
{
    Type = TName("TGridView");
    // -1 marks a row that has to be bound at the next refresh.
    for (int32_t& binding : aRowBinding)
        binding = -1;
}

int TGridView::_RowCount() const
{
    // Keeps loops over aDetail and aRowBinding inside their arrays, whatever rowCount holds.
    return std::clamp<int32_t>(rowCount, 0, MaxRows);
}

int TGridView::_Initialize()
{
    if (auto* scroller = dynamic_cast<TVScroller*>(pVScroller))
        scroller->OnScroll.AssignOnce(this, &TGridView::_OnScroll);
    for (int i = 0; i < _RowCount(); ++i)
    {
        if (!aDetail[i])
            continue;
        // The handler goes on the whole subtree, so a click on a label inside a row counts as a
        // click on the row.
        aDetail[i]->AssignLastClickToSubtree(this, &TGridView::_OnRowClick);
        aDetail[i]->OnUpdateSize.AssignOnce(this, &TGridView::_OnRowUpdateSize);
    }
    OnMessage.AssignOnce(this, &TGridView::_OnGridMessage);
    return 0;
}

int TGridView::_OnShow()
{
    TControl::Refresh();
    return 0;
}

void TGridView::_OnScroll(TControl* sender, void* argument)
{
    (void)argument;
    // The unchecked cast holds because _Initialize attaches this handler to a TVScroller only.
    const auto* scroller = static_cast<TVScroller*>(sender);
    // A position set by the grid itself must not scroll it again: _PlaceScroller raises the guard,
    // and ScrollTo has already stored the same firstIndex.
    if (!placingScroller && scroller->Position != firstIndex)
        ScrollTo(scroller->Position);
}

void TGridView::_OnRowClick(TControl* sender, void* argument)
{
    (void)argument;
    // Climbs from the clicked control to the row that contains it. With firstIndex 10, a click
    // anywhere in row 2 selects data row 12.
    for (TControl* control = sender; control; control = control->pParent)
    {
        for (int i = 0; i < _RowCount(); ++i)
        {
            if (aDetail[i] != control)
                continue;
            SetSelectedIndex(firstIndex + i);
            // Built after the selection, so it carries the index as clamped. The event fires even
            // if that row was already selected.
            TRowClickArgs args{selectedIndex, sender};
            OnRowClick.Fire(this, &args);
            return;
        }
    }
}

void TGridView::_OnRowUpdateSize(TControl* sender, TUpdateSizeArgs* args)
{
    const int i = sender->RowIndex;
    if (i < 0 || i >= _RowCount())
        return;
    // Gives the row its own strip of the grid: row 2 with height 20 at scale 1.5 is moved down by
    // 60 and made 30 high.
    args->parent.y += static_cast<float>(i) * RowHeight * args->scaleY;
    args->parent.h = RowHeight * args->scaleY;
}

void TGridView::_OnGridMessage(TControl* sender, TName* message)
{
    (void)sender;
    int step = 0;
    if (*message == ScrollUpMessage())
        step = -1;
    else if (*message == ScrollDownMessage())
        step = 1;
    if (step == 0)
        return;
    // The option decides whether the message moves the window or the selection; both calls keep
    // the result within the data.
    if (Options & OptionScrollWindow)
        ScrollTo(firstIndex + step);
    else
        SetSelectedIndex(selectedIndex + step);
}

void TGridView::SetSelectedIndex(int index)
{
    if (!pDataSet)
        return;
    // An empty data set gives index 0, not -1.
    index = std::clamp(index, 0, std::max(pDataSet->GetCount() - 1, 0));
    if (index == selectedIndex)
        return;
    selectedIndex = index;
    // A grid not laid out yet holds one row: the selection is its first.
    const int visible = std::max(visibleRows, 1);
    // Moves the window just far enough. With 5 visible rows from 10, index 17 sets firstIndex to
    // 13 and becomes the last row shown; index 14 is already the last and changes nothing.
    if (index < firstIndex)
        firstIndex = index;
    else if (index >= firstIndex + visible - 1)
        firstIndex = index - visible + 1;
    // Needs the final firstIndex, since the highlighted row is found from the difference of the
    // two.
    _UpdateSelectionBackground();
    TSelectionChangedArgs args{index, this};
    OnSelectionChanged.Fire(this, &args);
    // Makes the next _Update refresh once more, after the handlers have run.
    selectionChanged = 1;
    TControl::Refresh();
}

void TGridView::ScrollTo(int first)
{
    if (!pDataSet)
        return;
    const int count = pDataSet->GetCount();
    // Stops at the last full window: with 20 rows and 5 visible, 18 becomes 15. With only 3 rows
    // the difference is negative and 0 is used.
    first = std::max(std::min(first, count - visibleRows), 0);
    firstIndex = first;
    const int last = first + std::max(visibleRows, 1) - 1;
    // The selection is pulled along to stay in the window: from 4 with 5 visible rows, 2 becomes 4
    // and 10 becomes 8. firstIndex is already set, so SetSelectedIndex does not move the window
    // back.
    if (selectedIndex < first)
        SetSelectedIndex(first);
    else if (selectedIndex > last)
        SetSelectedIndex(last);
    _UpdateSelectionBackground();
    TControl::Refresh();
    if (auto* scroller = dynamic_cast<TVScroller*>(pVScroller))
    {
        scroller->SetPosition(first);
        scroller->Relayout();
    }
}

void TGridView::_UpdateSelectionBackground()
{
    // Before the first layout visibleRows is 0, and all rows count as shown.
    const int shown = visibleRows > 0 ? std::min(visibleRows, _RowCount()) : _RowCount();
    int row = selectedIndex - firstIndex;
    if (selectedIndex < 0 || row < 0 || row >= shown || !aDetail[row])
        row = -1;
    if (row == selectedRow)
        return;
    // savedBackground has room for one image, so the old row must get its own back before the new
    // row's image is saved.
    if (selectedRow >= 0 && selectedRow < _RowCount() && aDetail[selectedRow])
        aDetail[selectedRow]->BackgroundImage = savedBackground;
    selectedRow = row;
    if (row < 0)
        return;
    savedBackground = aDetail[row]->BackgroundImage;
    aDetail[row]->BackgroundImage = SelectedBackground;
}

int TGridView::_Update(TMouse* mouse, float frameTime, int changed)
{
    (void)mouse, (void)frameTime, (void)changed;
    if (!pDataSet)
        return 0;
    RowHeight = std::max(RowHeight, 1.0f);
    const int count = pDataSet->GetCount();
    // Only the count is compared; a data set that changes values but keeps its count goes
    // unnoticed here.
    if (count != seenCount || selectionChanged)
    {
        seenCount = count;
        selectionChanged = 0;
        TControl::Refresh();
    }
    return 0;
}

int TGridView::_Refresh()
{
    if (!pDataSet || ContentRect.h <= 0.0f)
        return 0;
    const float scaleY = Current.scaleY != 0.0f ? Current.scaleY : 1.0f;
    // A row that fits only in part is not counted: height 160 at scale 1.5 with rows of 20 gives
    // 5.33, so 5. The result may exceed the number of row controls, which the loop below checks
    // separately.
    visibleRows = static_cast<int32_t>(ContentRect.h / scaleY / std::max(RowHeight, 1.0f));
    const int count = pDataSet->GetCount();
    const bool selectionMoved = refreshedSelection != selectedIndex;
    int i = 0;
    for (; i < visibleRows && firstIndex + i < count && i < _RowCount(); ++i)
    {
        TControl* row = aDetail[i];
        if (!row)
            continue;
        const int d = firstIndex + i;
        // The row already holds this data row, so its values stay and only its pressed state
        // follows a moved selection.
        if (aRowBinding[i] == d + BindingBase)
        {
            if (selectionMoved)
                row->SetPressed(d == selectedIndex, 0);
            continue;
        }
        row->Show(0);
        BindRow(*row, d);
        row->TControl::Refresh();
        row->SetPressed(d == selectedIndex, selectionMoved ? 0 : 1);
        TRowDataBindArgs args{d, row};
        // Fired after the columns are bound, so a handler can replace what they put into the row.
        OnRowDataBind.Fire(this, &args);
        aRowBinding[i] = d + BindingBase;
    }
    refreshedSelection = selectedIndex;
    // Goes on from where the first loop ended. Rows left over lose their binding, so they are
    // filled again when they come back into use.
    for (; i < _RowCount(); ++i)
    {
        aRowBinding[i] = -1;
        if (aDetail[i])
            aDetail[i]->Hide();
    }
    _PlaceScroller(count);
    return 0;
}

void TGridView::_PlaceScroller(int count)
{
    auto* scroller = dynamic_cast<TVScroller*>(pVScroller);
    if (!scroller)
        return;
    if (HideScroller && visibleRows >= count)
        scroller->Hide();
    else
        scroller->Show(0);
    scroller->ItemCount = count;
    scroller->VisibleCount = visibleRows;
    // A count shrunk below the first shown row leaves the window where it
    // is until a selection or a scroll moves it.
    placingScroller = 1;
    scroller->SetPosition(firstIndex);
    placingScroller = 0;
    scroller->Relayout();
}

void TGridView::RefreshRows()
{
    // Forgetting the bindings makes the refresh read every shown row again, even where its index
    // is the same.
    for (int32_t& binding : aRowBinding)
        binding = -1;
    TControl::Refresh();
}

void TGridView::BindRow(TControl& row, int d)
{
    // Controls at any depth in the row are bound to the same data row. The data set must be
    // present, as it is not tested from here on; _Refresh has done so.
    _BindControl(row, d);
    for (int i = 0; i < row.GetChildCount(); ++i)
    {
        if (row.GetChild(i))
            BindRow(*row.GetChild(i), d);
    }
}

void TGridView::_BindControl(TControl& control, int d)
{
    if (control.DataField == TName())
        return;
    const int column = pDataSet->FindColumn(control.DataField);
    if (column < 0)
        return;
    const int32_t valueType = pDataSet->GetColumn(column).valueType;
    TDataValue value{};
    if (pDataSet->GetValue(d, column, &value, valueType) != 0)
        return;
    static const TName labelType("TLabel");
    static const TName pictureType("TPictureBox");
    // The type name decides, not the class: a TButton is a TTextControl too, but its name keeps it
    // from being bound.
    if (control.Type == pictureType)
    {
        if (valueType == ValueTexture)
            control.SetBackgroundImage(value.pTexture, 1);
        return;
    }
    auto* label = control.Type == labelType ? dynamic_cast<TTextControl*>(&control) : nullptr;
    if (!label)
        return;
    switch (valueType)
    {
    case ValueTextId:
        // The label's own characters can stay, because GetText prefers the id.
        label->Text.textId = value.textId;
        break;
    case ValueWideText:
    {
        int length = 0;
        // A text of 32 units has no ending 0, so the length limit has to be tested first. The
        // label's 64 units hold it in full.
        while (length < TDataValue::WideTextLength && value.wideText[length])
            ++length;
        label->Text.textId = TName();
        label->Text.length = length;
        std::copy(value.wideText, value.wideText + length, label->Text.text);
        break;
    }
    case ValueInt:
        SetFormattedText(*label, "%d", value.intValue);
        break;
    case ValueFileTime:
    {
        TDateTime time{};
        time.SetFileTime(value.fileTime);
        // Day and month carry no leading zero, the time does, as in 5.3.2009 07:04:09.
        SetFormattedText(*label, "%d.%d.%d %02d:%02d:%02d", time.day, time.month, static_cast<int16_t>(time.year),
                         time.hour, time.minute, time.second);
        break;
    }
    case ValueTexture:
        label->SetBackgroundImage(value.pTexture, 0);
        break;
    // Byte, short and float columns leave the label as it was.
    default:
        break;
    }
}

void TGridView::_ClampLoaded(const char* className, int index)
{
    TControl::_ClampLoaded(className, index);
    // The stored count is corrected after the base class has checked its own fields.
    ClampLoadedCount(rowCount, MaxRows, className, index, "row count");
}

void TGridView::ReleaseEvents()
{
    // The base releases only what it knows; the grid's three events have to be released by name.
    TControl::ReleaseEvents();
    OnRowDataBind.Release();
    OnRowClick.Release();
    OnSelectionChanged.Release();
}

TClassDescription& TGridView::Description()
{
    static const TGridView prototype;
    // The data set pointer, the saved image and the scroller guard belong to the running grid, so
    // they are listed as run-time fields beside the events.
    static const TRunTimeField runTime[] = {
        UX_CONTROL_RUN_TIME(TGridView),
        {"UX::TGridView::pDataSet", static_cast<int32_t>(offsetof(TGridView, pDataSet)),
         static_cast<int32_t>(sizeof(void*))},
        {"UX::TGridView::savedBackground", static_cast<int32_t>(offsetof(TGridView, savedBackground)),
         static_cast<int32_t>(sizeof(TImage))},
        UX_EVENT_FIELD(TGridView, OnRowDataBind),
        UX_EVENT_FIELD(TGridView, OnRowClick),
        UX_EVENT_FIELD(TGridView, OnSelectionChanged),
        {"UX::TGridView::placingScroller", static_cast<int32_t>(offsetof(TGridView, placingScroller)),
         static_cast<int32_t>(sizeof(int32_t))},
    };
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    // aDetail is described with all MaxRows slots, not just the rowCount in use.
    static TClassDescription description(
        "UX::TGridView", TypeId, sizeof(TGridView), &prototype, 1,
        {UX_CONTROL_FIELDS(TGridView),
         TFieldDescription(TFieldDescription::Pointer, "UX::TGridView::aDetail", offsetof(TGridView, aDetail), 0,
                           MaxRows),
         UX_POINTER_FIELD(TGridView, pVScroller, 0),
         TFieldDescription(TFieldDescription::Pointer, "UX::TGridView::SelectedBackground.pTexture",
                           offsetof(TGridView, SelectedBackground) + offsetof(TImage, pTexture),
                           ControlTextureTypeId)},
        &rules);
    return description;
}

} // namespace UX
