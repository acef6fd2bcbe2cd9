#pragma once
// TSoundHandle: a pooled sound the sound player keeps (a loop it will stop
// or steer), with its pool position, which is what images and saved games
// keep of it. Empty: position -1 and no sound.

#include <cstdint>

class TSound;

struct TSoundHandle
{
    // Keeps the sound and its pool position; null empties the handle.
    void Set(TSound* newSound);
    // The pool record at the position; a position outside the pool (-1
    // among them) empties the handle.
    void Restore(int32_t newPosition);
    void Clear()
    {
        position = -1;
        sound = nullptr;
    }
    bool IsEmpty() const { return sound == nullptr; }

    int32_t position = -1;
    TSound* sound = nullptr;
};
