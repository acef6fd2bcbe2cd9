#pragma once
// UX data sets: rows of values a grid view (UX::TGridView) shows. A data set
// answers its row count and, for a row and a column, one value of a value
// type; its columns name the values, and a grid row's controls pick theirs by
// their DataField.
//
//   UX::TItemCollectionDataSet  the items of a combo box's item list: one
//                               column "itemname" of wide text
//   UX::TArrayDataSet           a plain array of records (or of record
//                               pointers) described by columns: the value
//                               lies at an offset in the record, or, for
//                               the offset -1, the record answers it itself
//                               (UX::TDataElement)
//
// Rules: at most 32 columns; values are copied into the caller's buffer
// (UX::TDataValue) with the width of their type; a row outside the data or
// an unknown column answers 1 and writes nothing. Main thread only.

#include "core/system/TName.h"
#include "ux/controls/TItemList.h"

#include <cstdint>

class TTexture;

namespace UX {

// Value types of columns.
enum TValueType : int32_t
{
    ValueByte = 1,
    ValueInt = 2,
    ValueShort = 3,
    ValueFloat = 4,
    // A file time: 8 bytes, 100-nanosecond ticks since 1601.
    ValueFileTime = 5,
    // A text id (TName), shown as its localized text.
    ValueTextId = 6,
    // Up to WideTextLength UTF-16 units, ended by 0 when shorter.
    ValueWideText = 7,
    // A texture pointer.
    ValueTexture = 8,
};

struct TDataColumn
{
    TName name;
    int32_t valueType = 0;
    // Byte offset of the value in a record; -1: the record answers.
    int32_t offset = 0;
};

// A column list as array data sets take it.
struct TColumnList
{
    static constexpr int MaxColumns = 32;

    int32_t count = 0;
    TDataColumn aColumn[MaxColumns];
    int32_t stride = 0;
};

// Room for any one value.
union TDataValue
{
    static constexpr int WideTextLength = 32;

    uint8_t byteValue;
    int32_t intValue;
    int16_t shortValue;
    float floatValue;
    int64_t fileTime;
    TName textId;
    char16_t wideText[WideTextLength];
    TTexture* pTexture;
};

class TDataSet
{
public:
    virtual ~TDataSet() = default;

    virtual int GetCount() = 0;
    virtual void SetCount(int count) = 0;
    // 0 with the value written, 1 when there is none.
    virtual int GetValue(int row, int column, TDataValue* out, int32_t valueType) = 0;

    // The first column of the name; -1 when none.
    int FindColumn(TName name) const;
    int GetColumnCount() const;
    const TDataColumn& GetColumn(int i) const { return aColumn[i]; }

protected:
    // The columns and the stride of a column list.
    void _TakeColumns(const TColumnList& columns);

    int32_t columnCount = 0;
    TDataColumn aColumn[TColumnList::MaxColumns];
    int32_t stride = 0;
};

// What a combo box's data set adds: a second interface of its own, with no
// operation the framework calls.
class TDataAdapter
{
public:
    virtual ~TDataAdapter() = default;
};

// A record that answers the values of its columns of offset -1.
class TDataElement
{
public:
    virtual ~TDataElement() = default;
    // As TDataSet::GetValue, for the record's row and the column.
    virtual int GetValue(int row, const TDataColumn& column, TDataValue* out, int32_t valueType) = 0;
};

class TItemCollectionDataSet : public TDataSet, public TDataAdapter
{
public:
    TItemCollectionDataSet();

    void SetItems(const TItemList* items) { pItems = items; }

    // The item list's item count; 0 without one.
    int GetCount() override;
    // The count is the item list's.
    void SetCount(int count) override { (void)count; }
    // Wide text only: the text of item row.
    int GetValue(int row, int column, TDataValue* out, int32_t valueType) override;

private:
    const TItemList* pItems = nullptr;
    int32_t reserved = 0;
};

class TArrayDataSet : public TDataSet
{
public:
    // The columns and the stride from the list, then the elements: count
    // records at elements, or, indirect, count record pointers there.
    void SetCollection(void* elements, int count, const TColumnList& columns, int indirect);

    int GetCount() override { return count; }
    void SetCount(int newCount) override { count = newCount; }
    int GetValue(int row, int column, TDataValue* out, int32_t valueType) override;

private:
    int32_t count = 0;
    void* pElements = nullptr;
    int32_t indirect = 0;
};

} // namespace UX
