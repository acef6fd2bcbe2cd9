// The localization manager's memory blocks in cluster images.
#include "engine/system/localization/TLocalizationManager.h"

#include "core/system/TSystemLog.h"

#include <cstring>

namespace {

// The three setters below log under SetBlock()'s name too, since SetBlock() is what hands them
// their blocks.
constexpr const char* SetBlockPrefix = "TLocalizationManager::SetBlock(): error: ";

} // namespace

// Sums the sizes GetBlock() reports, so a language read from a pack adds nothing. Two names (8
// bytes), ten units of shared text (20) and three entries (24) give 52.
int TLocalizationManager::GetDataSize()
{
    int size = 0;
    for (int i = 0; i < BlockCount; ++i)
    {
        const void* data = nullptr;
        int32_t blockSize = 0;
        GetBlock(i, &data, &blockSize);
        size += blockSize;
    }
    return size;
}

int TLocalizationManager::GetBlock(int index, const void** data, int32_t* size)
{
    *data = nullptr;
    *size = 0;
    if (index == 0)
    {
        *data = names.Data();
        *size = static_cast<int32_t>(sizeof(TName) * names.Count());
    }
    else if (index == 1)
    {
        *data = sharedText.Data();
        *size = static_cast<int32_t>(sizeof(char16_t) * sharedText.Count());
    }
    else if (index >= 2 && index < BlockCount)
    {
        // A pack's entries name texts of its own block, which no image holds.
        const TLanguageTable& table = tables[index - 2];
        // A table with its own text came from a pack; its block is reported as empty, but still
        // with 0 for success.
        if (table.text.Count() == 0)
        {
            *data = table.entries.Data();
            *size = static_cast<int32_t>(sizeof(TTextEntry) * table.entries.Count());
        }
    }
    else
    {
        // Data and size were already set to null and 0, so a caller that ignores the result sees
        // an empty block.
        return 1;
    }
    return 0;
}

// The shared text must be set before the entries, because _SetEntries() checks every offset
// against the text held at that moment.
int TLocalizationManager::SetBlock(int index, const void* data, int32_t size)
{
    // Null data is accepted only with size 0, which means an empty block.
    if (size < 0 || (size > 0 && !data))
        return 1;
    if (index == 0)
        return _SetNames(data, size);
    if (index == 1)
        return _SetSharedText(data, size);
    if (index >= 2 && index < BlockCount)
        return _SetEntries(index - 2, data, size);
    LOG_ERROR(SetBlockPrefix, "there is no block %d", index);
    return 1;
}

int TLocalizationManager::_SetNames(const void* data, int32_t size)
{
    if (size == 0)
    {
        names.SetCount(0);
        current = -1;
        return 0;
    }
    const int count = size / static_cast<int32_t>(sizeof(TName));
    names.SetCount(count);
    memcpy(names.Data(), data, sizeof(TName) * count);
    // The current index is kept while it still lies inside the new list, even if another language
    // now has that place. With two names, 1 stays 1, while 3 or -1 becomes 0.
    if (current < 0 || current >= count)
        current = 0;
    return 0;
}

int TLocalizationManager::_SetSharedText(const void* data, int32_t size)
{
    if (size % 2 != 0)
    {
        LOG_ERROR(SetBlockPrefix, "a text block of %d bytes is no UTF-16 text", size);
        return 1;
    }
    const int units = size / 2;
    sharedText.Clear();
    sharedText._Resize(units);
    sharedText.SetCount(units);
    // An empty block may come with null data, which must not reach memcpy.
    if (units > 0)
        memcpy(sharedText.Data(), data, size);
    sharedLastZero = -1;
    // Searches from the end, so the first zero met is the last one. For the units A, 0, B, 0, C
    // the result is 3.
    for (int i = units - 1; i >= 0 && sharedLastZero < 0; --i)
    {
        if (sharedText[i] == 0)
            sharedLastZero = i;
    }
    return 0;
}

int TLocalizationManager::_SetEntries(int language, const void* data, int32_t size)
{
    // An empty block leaves the language's table as it is. GetBlock() reports a pack's language
    // this way, so setting that block again does not wipe the pack's entries.
    if (size == 0)
        return 0;
    if (size % static_cast<int32_t>(sizeof(TTextEntry)) != 0)
    {
        LOG_ERROR(SetBlockPrefix, "language %d: %d bytes are no whole entries", language, size);
        return 1;
    }
    const int count = size / static_cast<int32_t>(sizeof(TTextEntry));
    // The entries are built aside, so a refusal halfway through leaves the language's old table
    // whole.
    DArray<TTextEntry, 0> entries;
    entries._Resize(count);
    entries.SetCount(count);
    memcpy(entries.Data(), data, size);
    for (int i = 0; i < count; ++i)
    {
        // Equal neighbouring ids pass; only a step down is refused.
        if (i > 0 && entries[i].id < entries[i - 1].id)
        {
            LOG_ERROR(SetBlockPrefix, "language %d: entry %d is not sorted by id", language, i);
            return 1;
        }
        // A text is known to end if it starts at or before the last zero. With that zero at 3,
        // offset 3 is an empty text and offset 4 is refused. Comparing as signed 64-bit numbers
        // lets a last zero of -1 refuse every offset from 0 up.
        if (static_cast<int64_t>(entries[i].text) > sharedLastZero)
        {
            LOG_ERROR(SetBlockPrefix, "language %d: the text of entry %d does not end inside the shared text",
                      language, i);
            return 1;
        }
    }
    tables[language].entries = std::move(entries);
    // Having no own text is what marks a cluster language, so text left from a pack has to go.
    tables[language].text.Clear();
    return 0;
}

// A successful SetLanguage() tells the input manager itself, so publishing here covers only the
// cases of no request and of a request that failed.
void TLocalizationManager::OnClusterLoad()
{
    // The new names may have changed the current language without a choice.
    if (requested.IsEmpty() || SetLanguage(requested) != 0)
        _PublishLanguage();
}
