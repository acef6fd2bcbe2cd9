#include "game/logic/TGameSettings.h"

#include "core/stream/TStream.h"
#include "core/system/SystemServices.h"

#include <algorithm>

namespace {

constexpr int TextBytes = TGameSettings::TextUnits * 2;

// A stored text: its units, zero-filled after the terminator.
int WriteText(TStream* stream, const TPlayerName& text)
{
    char16_t units[TGameSettings::TextUnits] = {};
    const char16_t* source = text.Data();
    const int length = text.Count() > 0 ? std::min(text.Count() - 1, TGameSettings::TextUnits - 1) : 0;
    std::copy(source, source + length, units);
    return stream->Write(units, TextBytes) == TextBytes ? 0 : 1;
}

int ReadText(TStream* stream, TPlayerName* text)
{
    char16_t units[TGameSettings::TextUnits];
    if (stream->Read(units, TextBytes) != TextBytes)
        return 1;
    if (std::find(units, units + TGameSettings::TextUnits, u'\0') == units + TGameSettings::TextUnits)
        return 1;
    text->Set(units);
    return 0;
}

} // namespace

TGameSettings::TGameSettings()
{
    serverName.Set(u"");
    serverName.Append(__GetUserName(), 1);
    serverName.Append(u"'s server", 1);
    serverPassword.Set(u"");
}

int TGameSettings::OnLoad(int32_t level, TStream* stream)
{
    if (level < 6)
        return 0;
    if (ReadText(stream, &serverName) != 0 || ReadText(stream, &serverPassword) != 0)
        return 1;
    if (stream->Read(&map, 4) != 4 || stream->Read(&maxPlayers, 4) != 4)
        return 1;
    return 0;
}

int TGameSettings::OnSave(TStream* stream)
{
    if (WriteText(stream, serverName) != 0 || WriteText(stream, serverPassword) != 0)
        return 1;
    if (stream->Write(&map, 4) != 4 || stream->Write(&maxPlayers, 4) != 4)
        return 1;
    return 0;
}
