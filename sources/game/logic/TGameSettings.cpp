/*
 * Stores and restores the hosted game's settings as a fixed record of 136 bytes: two texts of 64
 * bytes, then two 32-bit integers. OnSave and OnLoad must keep the same field order and widths,
 * since nothing in the record names its fields. Loading goes through local buffers, and the
 * members change only after the whole record has been read and both texts checked. The
 * constructor's defaults stand when a file is too old to carry the record.
 */
#include "game/logic/TGameSettings.h"

#include "core/stream/TStream.h"
#include "core/system/SystemServices.h"
#include "core/system/TSystemLog.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int TextBytes = TGameSettings::TextUnits * 2;

// A stored text: its units, zero-filled after the terminator.
int WriteText(TStream* stream, const TPlayerName& text)
{
    char16_t units[TGameSettings::TextUnits] = {};
    const char16_t* source = text.Data();
    // Count() is taken to include the terminator, so a count of 6 copies 5 units. A count of 40
    // copies 31, which leaves the last unit zero, as ReadText requires.
    const int length = text.Count() > 0 ? std::min(text.Count() - 1, TGameSettings::TextUnits - 1) : 0;
    std::copy(source, source + length, units);
    return stream->Write(units, TextBytes) == TextBytes ? 0 : 1;
}

// A stored text must end within its 32 units: the text assignment would
// otherwise run past its capacity.
int ReadText(TStream* stream, char16_t (&units)[TGameSettings::TextUnits], bool* terminated)
{
    if (stream->Read(units, TextBytes) != TextBytes)
        return 1;
    *terminated = std::find(units, units + TGameSettings::TextUnits, u'\0') != units + TGameSettings::TextUnits;
    return 0;
}

constexpr char16_t ServerSuffix[] = u"'s server";
constexpr int ServerSuffixLength = static_cast<int>(std::size(ServerSuffix)) - 1;

} // namespace

TGameSettings::TGameSettings()
{
    serverName = DefaultServerName(__GetUserName());
    serverPassword.Set(u"");
}

TPlayerName TGameSettings::DefaultServerName(const char16_t* user)
{
    // The user's name gives way, so that the suffix always fits.
    TPlayerName name;
    // The suffix has 9 units without its terminator, so 32 - 1 - 9 leaves at most 22 for the
    // user's name.
    name.SetRange(user, 0, TextUnits - 1 - ServerSuffixLength);
    name.Append(ServerSuffix);
    return name;
}

int TGameSettings::OnLoad(int32_t level, TStream* stream)
{
    // Success, not an error: nothing is consumed from the stream and the current values stay.
    if (level < 6)
        return 0;
    char16_t name[TextUnits];
    char16_t password[TextUnits];
    bool nameTerminated = false;
    bool passwordTerminated = false;
    int32_t storedMap = 0;
    int32_t storedMaxPlayers = 0;
    if (ReadText(stream, name, &nameTerminated) != 0 || ReadText(stream, password, &passwordTerminated) != 0 ||
        stream->Read(&storedMap, 4) != 4 || stream->Read(&storedMaxPlayers, 4) != 4)
        return 1;
    // Must come before the Set calls, which take a bare pointer and rely on the terminator to find
    // the end.
    if (!nameTerminated || !passwordTerminated)
    {
        LOG_ERROR("TGameSettings::OnLoad(): error: ", "unterminated text");
        return 1;
    }
    serverName.Set(name);
    serverPassword.Set(password);
    map = storedMap;
    maxPlayers = storedMaxPlayers;
    return 0;
}

int TGameSettings::OnSave(TStream* stream)
{
    // A failed write stops here, but whatever was already written remains in the stream.
    if (WriteText(stream, serverName) != 0 || WriteText(stream, serverPassword) != 0)
        return 1;
    if (stream->Write(&map, 4) != 4 || stream->Write(&maxPlayers, 4) != 4)
        return 1;
    return 0;
}
