/*
 * Builds the numbered names of a sound's variants and reorders or picks among them at random.
 */
#include "qgame/sound/TSoundList.h"

#include "core/math/TRandom.h"

#include <cstdio>

TSoundList::TSoundList(const char* prefix, int count)
    : count(count < 1 ? 1 : (count > MaxEntries ? MaxEntries : count))
{
    for (int i = 0; i < this->count; ++i)
    {
        // The reference keeps this pointer, so the text has to live in the list itself. "Bush0"
        // with count 3 gives "Bush01" to "Bush03".
        std::snprintf(texts[i], MaxTextLength, "%s%d", prefix ? prefix : "Music", i + 1);
        entries[i].Set(texts[i]);
    }
}

void TSoundList::Shuffle(TRandom& random)
{
    // With one entry no c could differ from d, and the redraw loop would never end.
    if (count < 2)
        return;
    const uint32_t last = static_cast<uint32_t>(count - 1);
    for (int i = 0; i < 2 * count; ++i)
    {
        const int d = i % count;
        int c = d;
        while (c == d)
            c = static_cast<int>(random.GetInt(last));
        entries[d].SwapWith(entries[c]);
    }
}

TSoundReference& TSoundList::PickRandom(TRandom& random)
{
    return entries[random.GetInt(static_cast<uint32_t>(count - 1))];
}

void TSoundList::Release()
{
    for (int i = 0; i < count; ++i)
        entries[i].Release();
    emitter = nullptr;
}
