#include "qgame/sound/TSoundReference.h"

#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "engine/sound/TSoundData.h"
#include "xaudio2/TXAudio2SoundData.h"

void TSoundReference::Set(const char* newText)
{
    text = newText ? newText : "";
    reference.Set(TName(text, 0));
    reported = false;
}

TXAudio2SoundData* TSoundReference::Get()
{
    // The type is asked of the user id table first: an image may name some
    // other object with a sound's name.
    void* data = nullptr;
    if (g_Cluster && g_Cluster->FindUserIdObject(GetName()).TypeId() == TSoundData::TypeId)
        data = reference.Get();
    if (!data && !reported)
    {
        reported = true;
        LOG_ERROR("TSoundReference::Get(): error: ", "'%s': no such sound", text);
    }
    return static_cast<TXAudio2SoundData*>(data);
}

void TSoundReference::Release()
{
    reference.Release();
    reported = false;
}

void TSoundReference::SwapWith(TSoundReference& other)
{
    const char* mine = text;
    const char* theirs = other.text;
    Set(theirs);
    other.Set(mine);
}
