#include "qgame/player/TPlayerSettings.h"

#include "core/stream/TStream.h"

int TPlayerSettings::OnLoadInternal(int32_t level, TStream* stream)
{
    if (stream->Read(&selectedUid, 8) != 8)
        return 1;
    return OnLoad(level, stream);
}

int TPlayerSettings::OnSaveInternal(TStream* stream)
{
    if (stream->Write(&selectedUid, 8) != 8)
        return 1;
    return OnSave(stream);
}
