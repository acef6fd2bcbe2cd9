#pragma once
// TSoundReference: sound data named by the text of its cluster user id
// ("CutterEngine", "Music3"), resolved at first use and cached until the
// next unload. A name the loaded cluster lacks, or one that names no sound
// data, resolves to null and is logged once per name until the reference
// is released (every unload releases the sound player's references), so a
// level without a sound plays nothing where it would have played.
//
// The text is not copied: it is a literal or storage that outlives the
// reference.

#include "core/cluster/TClusterReference.h"
#include "core/system/TName.h"

class TXAudio2SoundData;

class TSoundReference
{
public:
    TSoundReference() = default;
    explicit TSoundReference(const char* text) { Set(text); }
    TSoundReference(const TSoundReference&) = delete;
    TSoundReference& operator=(const TSoundReference&) = delete;

    // Names other sound data; the cache of the old one is dropped.
    void Set(const char* newText);
    // The sound data, or null (logged once) when the cluster has none of
    // that name.
    TXAudio2SoundData* Get();
    // Forgets the cache, and that a miss was logged.
    void Release();
    // Exchanges the names of two references, dropping both caches.
    void SwapWith(TSoundReference& other);

    const char* GetText() const { return text; }
    TName GetName() const { return reference.GetUserId(); }

private:
    const char* text = "";
    TClusterReference reference;
    bool reported = false;
};
