// The leaderboard file: the bytes read from memory into two boards of the
// game's shape (12 lists, 40 entries each), one of small test entries and
// one of the game's own entries. A board that loads is written again and
// must read back to the same bytes.
#include "FuzzEnvironment.h"
#include "PlayerFuzzClasses.h"

#include "core/stream/TMemoryStream.h"
#include "game/logic/TFernhollowLeaderboardItem.h"
#include "qgame/player/TLeaderboard.h"

#include <string>
#include <vector>

namespace {

TLeaderboardItem* NewGameItem()
{
    return new TFernhollowLeaderboardItem;
}

// Of the test entries, then of the game's own.
constexpr int BoardCount = 2;
TLeaderboard* s_Boards = nullptr;

std::string Written(TLeaderboard* board)
{
    TMemoryStream stream;
    if (TPlayerContainer::_Save(&stream, board) != 0)
        __builtin_trap();
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer(0)), static_cast<size_t>(stream.GetSize()));
}

void Check(TLeaderboard* board, const uint8_t* data, size_t size)
{
    board->ClearLists();
    std::vector<uint8_t> bytes(data, data + size);
    TMemoryStream input;
    input.Open(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
    const int result = TPlayerContainer::_Load(&input, board);
    for (int list = 0; list < board->GetListCount(); ++list)
        if (board->GetList(list)->Count() > board->maximumEntries)
            __builtin_trap(); // a list never holds more than its maximum
    if (result == 0)
    {
        const std::string written = Written(board);
        std::vector<uint8_t> copy(written.begin(), written.end());
        TMemoryStream again;
        again.Open(copy.data(), static_cast<int>(copy.size()));
        board->ClearLists();
        if (TPlayerContainer::_Load(&again, board) != 0 || Written(board) != written)
            __builtin_trap(); // what was written reads back as itself
    }
    board->ClearLists();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    s_Boards = new TLeaderboard[BoardCount];
    for (int kind = 0; kind < BoardCount; ++kind)
    {
        TLeaderboard& board = s_Boards[kind];
        board.itemFactory = kind == 0 ? PlayerFuzz::NewItem : NewGameItem;
        board.listCount = 12;
        board.lists = new TLeaderboard::TList[12];
        board.keepDuplicates = 1;
        board.maximumEntries = 40;
        board.initialized = 1;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    for (int kind = 0; kind < BoardCount; ++kind)
        Check(&s_Boards[kind], data, size);
    return 0;
}
