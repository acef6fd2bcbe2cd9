/*
 * Keeps ranked lists of entries in memory and mirrors them in one file of the save folder.
 * Initialize takes the registered factory, makes the lists and loads the file; after that AddItem
 * ranks an entry, drops what no longer fits and rewrites the file. RegisterItemFactory must
 * therefore run before Initialize. OnSave and OnLoad, with _LoadItem, define the same byte layout
 * and have to change together.
 */
#include "qgame/player/TLeaderboard.h"

#include "core/stream/TFileStream.h"
#include "core/system/TSystemLog.h"
#include "qgame/player/FormatMarker.h"
#include "qgame/player/PlayerFile.h"
#include "qgame/player/PlayerPaths.h"
#include "qgame/player/TLeaderboardItem.h"

#include <string>

namespace {

constexpr const char* LeaderboardInitializePrefix = "TLeaderboard::Initialize(): ";

// Null until a factory is registered. As a static inside a function it can be set from another
// file's static initialiser, whatever the order.
TLeaderboard::TItemFactory& RegisteredFactory()
{
    static TLeaderboard::TItemFactory factory = nullptr;
    return factory;
}

std::u16string BoardFile()
{
    return PlayerPaths::SaveFolderFile(u"leaderboard");
}

TLeaderboard s_Leaderboard;

} // namespace

TLeaderboard* g_Leaderboard = &s_Leaderboard;

void TLeaderboard::RegisterItemFactory(TItemFactory factory)
{
    RegisteredFactory() = factory;
}

// Entries go first: ReleaseLists resets the pointer and count that ClearLists needs to find them.
// Nothing is saved here.
TLeaderboard::~TLeaderboard()
{
    ClearLists();
    ReleaseLists();
}

int TLeaderboard::Initialize(int32_t lists, int32_t keepDuplicates, int32_t maximumEntries)
{
    LOG_PRINT(LeaderboardInitializePrefix, "start");
    int result = 1;
    if (!initialized)
    {
        if (!RegisteredFactory())
            LOG_ERROR("TLeaderboard::Initialize(): error: ", "Item factory not registered.");
        else
        {
            // Set before _Create, which loads at once and needs the factory to make entries. A
            // factory registered later does not reach a started board.
            itemFactory = RegisteredFactory();
            result = _Create(lists, keepDuplicates, maximumEntries);
        }
    }
    LOG_PRINT(LeaderboardInitializePrefix, "end");
    return result;
}

int TLeaderboard::_Create(int32_t lists, int32_t keep, int32_t maximum)
{
    ClearLists();
    ReleaseLists();
    listCount = lists > 0 ? lists : 0;
    if (listCount > 0)
        this->lists = new TList[listCount];
    keepDuplicates = keep ? 1 : 0;
    maximumEntries = maximum;
    // Set before the load, so the board counts as initialised even when the load fails, and a
    // second Initialize returns 1.
    initialized = 1;
    return _Load();
}

int TLeaderboard::_Load()
{
    ClearLists();
    const std::u16string path = BoardFile();
    // A missing file means an empty board, not a failure.
    if (!PlayerFile::IsFile(path))
        return 0;
    TFileStream file;
    if (file.OpenW(path.c_str(), FileStreamModeRead) != FileStreamOpened)
        return 1;
    return TPlayerContainer::_Load(&file, this);
}

int TLeaderboard::_Save()
{
    int saveResult = 0;
    const std::u16string path = BoardFile();
    switch (TPlayerContainer::_SaveWhole(path, this, &saveResult))
    {
    case SaveWholeDone:
        return 0;
    case SaveWholeObjectFailed:
        return saveResult;
    default:
        LOG_ERROR("TLeaderboard::_Save(): error: ", "Can't save leaderboard to %s.", PlayerPaths::Utf8(path).c_str());
        return 1;
    }
}

// Returns 2 on a short write and 1 when an entry's own OnSave fails.
int TLeaderboard::OnSave(TStream* stream)
{
    if (FormatMarker::Write(stream) != 0 || stream->Write(&listCount, 4) != 4)
        return 2;
    for (int32_t list = 0; list < listCount; ++list)
    {
        const int32_t count = lists[list].Count();
        if (stream->Write(&count, 4) != 4)
            return 2;
        for (int32_t i = 0; i < count; ++i)
        {
            TLeaderboardItem* item = lists[list][i];
            // The terminator is not stored: a count of 6 writes length 5 and 10 bytes. A count of
            // 0 would give -1, hence the clamp.
            int32_t length = item->name.Count() - 1;
            if (length < 0)
                length = 0;
            if (stream->Write(&length, 4) != 4 || (length > 0 && stream->Write(item->name.Data(), length * 2) != length * 2) ||
                stream->Write(&item->timeStamp, 8) != 8)
                return 2;
            if (item->OnSave(stream) != 0)
                return 1;
        }
    }
    return 0;
}

int TLeaderboard::OnLoad(int32_t level, TStream* stream)
{
    const int version = FormatMarker::Read(stream);
    if (version < 0)
        return 1;
    int32_t storedLists = 0;
    if (stream->Read(&storedLists, 4) != 4)
        return 2;
    if (storedLists < 0)
        return 1;
    // The file may hold another number of lists than the board. With 12 stored and 10 on the
    // board, the last 2 are left unread; with 8 stored, the board's last 4 of 12 stay empty.
    const int32_t read = storedLists < listCount ? storedLists : listCount;
    for (int32_t list = 0; list < read; ++list)
    {
        int32_t count = 0;
        if (stream->Read(&count, 4) != 4)
            return 2;
        // Bounds the loop before an entry is made. A file written with a larger maximum is refused
        // once a list exceeds the present one.
        if (count < 0 || count > maximumEntries)
            return 1;
        for (int32_t i = 0; i < count; ++i)
        {
            TLeaderboardItem* item = itemFactory ? itemFactory() : nullptr;
            if (!item)
                return 1;
            if (_LoadItem(version, level, stream, item) != 0)
            {
                // The entry is in no list yet, so ClearLists would not find it.
                delete item;
                return 1;
            }
            lists[list].Add(item);
        }
    }
    return 0;
}

int TLeaderboard::_LoadItem(int version, int32_t level, TStream* stream, TLeaderboardItem* item)
{
    int32_t length = 0;
    if (stream->Read(&length, 4) != 4)
        return 2;
    if (version >= 1)
    {
        if (length < 0 || length > 31)
            return 1;
        // Zero-filled and one unit longer than the longest name, so the text is terminated without
        // a further step.
        char16_t units[32] = {};
        if (length > 0 && stream->Read(units, length * 2) != length * 2)
            return 2;
        item->name.Set(units);
    }
    else
    {
        // Earlier-format names of 32 to 127 bytes keep their first 31
        // characters: names only label entries.
        if (length < 0 || length > 127)
            return 1;
        char bytes[128] = {};
        if (length > 0 && stream->Read(bytes, length) != length)
            return 2;
        // All length bytes have been read, so the stream stands at the time stamp even when the
        // name is cut.
        bytes[length < 31 ? length : 31] = 0;
        item->name.Set(static_cast<const char*>(bytes));
    }
    if (stream->Read(&item->timeStamp, 8) != 8)
        return 2;
    return item->OnLoad(level, stream) != 0 ? 1 : 0;
}

// Finds the rank and a same-named entry in one pass, inserts, removes the old entry, trims, then
// saves.
int TLeaderboard::AddItem(int32_t listIndex, TLeaderboardItem* item)
{
    if (listIndex < 0 || !item)
        return 1;
    if (listIndex >= listCount)
        return 2;
    TList& list = lists[listIndex];
    int duplicate = -1;
    int insertion = -1;
    for (int i = 0; i < list.Count(); ++i)
    {
        if (!keepDuplicates && PlayerPaths::EqualIgnoringCase(list[i]->name.Text(), item->name.Text()))
            duplicate = i;
        // The first entry the new one beats marks its place. On a tie the earlier entry stays
        // ahead.
        if (insertion < 0 && item->Compare(list[i]) < 0)
            insertion = i;
    }
    list.Add(item);
    if (insertion >= 0)
    {
        for (int i = list.Count() - 1; i > insertion; --i)
            list[i] = list[i - 1];
        list[insertion] = item;
        // The insertion moved the old entry one place down. With A, B, C and a new B at 0,
        // duplicate goes from 1 to 2, and B, A, B, C becomes B, A, C.
        if (duplicate >= insertion)
            ++duplicate;
    }
    if (duplicate >= 0)
    {
        delete list[duplicate];
        for (int i = duplicate; i + 1 < list.Count(); ++i)
            list[i] = list[i + 1];
        list.SetCount(list.Count() - 1);
    }
    // The new entry itself is deleted when it ranks last on a full list, so the caller must not
    // use item after the call. The second test stops at an empty list if the maximum is negative.
    while (list.Count() > maximumEntries && list.Count() > 0)
    {
        delete list[list.Count() - 1];
        list.SetCount(list.Count() - 1);
    }
    return _Save() != 0 ? 1 : 0;
}

void TLeaderboard::ClearLists()
{
    for (int32_t list = 0; lists && list < listCount; ++list)
    {
        for (int i = 0; i < lists[list].Count(); ++i)
            delete lists[list][i];
        lists[list].Clear();
    }
}

void TLeaderboard::ReleaseLists()
{
    delete[] lists;
    lists = nullptr;
    listCount = 0;
}

const TLeaderboard::TList* TLeaderboard::GetList(int index) const
{
    if (!lists || index < 0 || index >= listCount)
        return nullptr;
    return &lists[index];
}
