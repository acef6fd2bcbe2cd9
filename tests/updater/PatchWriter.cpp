/*
 * Builds binary patch items for the updater tests in two steps that can be used apart. ApplyEdits
 * turns an edit list into new data and the triples that describe it; WritePatchItem encodes old
 * data, new data and triples as one item. Both advance the old position by x + z per triple, so
 * the result of the first can be passed straight to the second.
 */
#include "PatchWriter.h"

#include <cstdlib>

void AppendWord(TBytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendPatchInteger(TBytes& bytes, int32_t value, uint8_t junk)
{
    // Negating in unsigned arithmetic also covers INT32_MIN, whose magnitude 0x80000000 has no
    // int32_t form. With junk 0, -5 becomes 05 00 00 00 00 00 00 80.
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    AppendWord(bytes, magnitude);
    bytes.insert(bytes.end(), {junk, junk, junk});
    bytes.push_back(value < 0 ? 0x80 : 0x00);
}

TBytes WritePatchItem(const TBytes& oldData, const TBytes& newData, const std::vector<TPatchTriple>& triples)
{
    TBytes control;
    TBytes difference;
    TBytes extra;
    int64_t oldPosition = 0;
    size_t newPosition = 0;
    for (const TPatchTriple& triple : triples)
    {
        AppendPatchInteger(control, triple.x);
        AppendPatchInteger(control, triple.y);
        AppendPatchInteger(control, triple.z);
        for (int32_t j = 0; j < triple.x; ++j)
        {
            const int64_t old = oldPosition + j;
            // The old position may lie before or past the old data; the base is then 0 and the
            // difference byte is the new byte itself.
            const uint8_t base = old >= 0 && old < static_cast<int64_t>(oldData.size()) ? oldData[old] : 0;
            difference.push_back(static_cast<uint8_t>(newData.at(newPosition + j) - base));
        }
        for (int32_t j = 0; j < triple.y; ++j)
            extra.push_back(newData.at(newPosition + triple.x + j));
        oldPosition += triple.x + triple.z;
        newPosition += triple.x + triple.y;
    }
    // Triples that run past newData already throw in at(); this catches triples that stop short of
    // its end.
    if (newPosition != newData.size())
        abort();

    TBytes item;
    // Words 1 and 2 are the ends of the control and difference blocks, counted from the end of
    // this 16-byte header. One triple {310, 0, 0} gives 0, 24, 334, 310.
    AppendWord(item, 0);
    AppendWord(item, static_cast<uint32_t>(control.size()));
    AppendWord(item, static_cast<uint32_t>(control.size() + difference.size()));
    AppendWord(item, static_cast<uint32_t>(newData.size()));
    item.insert(item.end(), control.begin(), control.end());
    item.insert(item.end(), difference.begin(), difference.end());
    item.insert(item.end(), extra.begin(), extra.end());
    return item;
}

// Collects edits in one triple for as long as they come in the order x, y, z. Keep 4, Insert 2,
// Move 3, Keep 1 gives (4, 2, 3) and (1, 0, 0).
TEditResult ApplyEdits(const TBytes& oldData, const std::vector<TEdit>& edits)
{
    TEditResult result;
    TPatchTriple current;
    bool open = false;
    int64_t oldPosition = 0;
    auto flush = [&] {
        if (open)
            result.triples.push_back(current);
        current = TPatchTriple();
        open = false;
    };
    for (const TEdit& edit : edits)
    {
        switch (edit.kind)
        {
        case TEdit::Keep:
        case TEdit::Change:
            // Difference bytes come first in a triple.
            if (current.y != 0 || current.z != 0)
                flush();
            for (int32_t j = 0; j < edit.count; ++j)
            {
                // Unlike the writer, this throws when an edit reads outside the old data.
                const uint8_t old = oldData.at(oldPosition + j);
                result.newData.push_back(edit.kind == TEdit::Keep ? old : static_cast<uint8_t>(old + edit.delta));
            }
            current.x += edit.count;
            oldPosition += edit.count;
            open = true;
            break;
        case TEdit::Insert:
            if (current.z != 0)
                flush();
            for (int32_t j = 0; j < edit.count; ++j)
                result.newData.push_back(static_cast<uint8_t>(edit.delta + j));
            current.y += edit.count;
            open = true;
            break;
        case TEdit::Move:
            current.z += edit.count;
            oldPosition += edit.count;
            open = true;
            break;
        }
    }
    // Stores the last triple; with no edits at all, open is still false and the list stays empty.
    flush();
    return result;
}
