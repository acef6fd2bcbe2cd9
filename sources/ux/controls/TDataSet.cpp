/*
 * Answers single values by row and column from two kinds of source: a combo box's item list, read
 * as text, and an array of records, read by byte offset. Column lists are copied into the data
 * set, while items and records are only pointed to and must outlive their use here.
 */
#include "ux/controls/TDataSet.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace UX {

namespace {

// The bytes a value of the type takes in a record; 0 for an unknown type.
size_t ValueWidth(int32_t valueType)
{
    switch (valueType)
    {
    case ValueByte:
        return sizeof(uint8_t);
    case ValueInt:
        return sizeof(int32_t);
    case ValueShort:
        return sizeof(int16_t);
    case ValueFloat:
        return sizeof(float);
    case ValueFileTime:
        return sizeof(int64_t);
    case ValueTextId:
        return sizeof(TName);
    case ValueWideText:
        return sizeof(TDataValue::wideText);
    case ValueTexture:
        return sizeof(TTexture*);
    default:
        return 0;
    }
}

} // namespace

int TDataSet::GetColumnCount() const
{
    return std::clamp<int32_t>(columnCount, 0, TColumnList::MaxColumns);
}

int TDataSet::FindColumn(TName name) const
{
    for (int i = 0; i < GetColumnCount(); ++i)
    {
        if (aColumn[i].name == name)
            return i;
    }
    return -1;
}

void TDataSet::_TakeColumns(const TColumnList& columns)
{
    // The count is limited, yet all 32 entries are copied; those past the count are out of reach
    // of FindColumn.
    columnCount = std::clamp<int32_t>(columns.count, 0, TColumnList::MaxColumns);
    std::copy(columns.aColumn, columns.aColumn + TColumnList::MaxColumns, aColumn);
    stride = columns.stride;
}

TItemCollectionDataSet::TItemCollectionDataSet()
{
    columnCount = 1;
    aColumn[0] = TDataColumn{TName("itemname"), ValueWideText, 0};
    stride = 1;
}

int TItemCollectionDataSet::GetCount()
{
    return pItems ? pItems->GetCount() : 0;
}

int TItemCollectionDataSet::GetValue(int row, int column, TDataValue* out, int32_t valueType)
{
    (void)column;
    // The column is ignored, as there is only one; asking for another value type counts as no
    // value.
    if (valueType != ValueWideText || !pItems || row < 0 || row >= GetCount())
        return 1;
    const TCellValue* cell = pItems->GetText(row);
    std::fill(std::begin(out->wideText), std::end(out->wideText), u'\0');
    if (!cell)
        return 0;
    TCellValue::TBuffer buffer;
    const char16_t* text = cell->GetText(buffer);
    // Text is cut at 32 units, and a text that long has no ending 0, so readers must stop at
    // WideTextLength. A null text leaves the zeros written above.
    for (int i = 0; text && text[i] && i < TDataValue::WideTextLength; ++i)
        out->wideText[i] = text[i];
    return 0;
}

void TArrayDataSet::SetCollection(void* elements, int newCount, const TColumnList& columns, int newIndirect)
{
    _TakeColumns(columns);
    // The array is not copied. After records are added or moved, the pointer and count must be set
    // again.
    pElements = elements;
    count = newCount;
    indirect = newIndirect;
}

int TArrayDataSet::GetValue(int row, int column, TDataValue* out, int32_t valueType)
{
    if (!pElements || row < 0 || row >= count || column < 0 || column >= GetColumnCount())
        return 1;
    // A direct row is found by stride: row 3 with stride 24 starts at byte 72. An indirect row is
    // read from a pointer array, where the stride is unused and a null entry means no value.
    unsigned char* element = indirect ? static_cast<unsigned char**>(pElements)[row]
                                      : static_cast<unsigned char*>(pElements) + static_cast<std::ptrdiff_t>(row) * stride;
    if (!element)
        return 1;
    const TDataColumn& descriptor = aColumn[column];
    // The record's address is taken as a TDataElement, so with offset -1 that base has to lie at
    // the very start of the record.
    if (descriptor.offset == -1)
        return reinterpret_cast<TDataElement*>(element)->GetValue(row, descriptor, out, valueType);
    // The width follows the type asked for, not the column's declared type, so callers should pass
    // the column's own type, as TGridView does. Wide text copies its full 64 bytes, which the
    // record must hold from that offset.
    const size_t width = ValueWidth(valueType);
    if (width == 0 || descriptor.offset < 0)
        return 1;
    std::memcpy(out, element + descriptor.offset, width);
    return 0;
}

} // namespace UX
