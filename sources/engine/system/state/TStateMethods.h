#pragma once
// TStateMethods: a participant in game-state files. A manager whose dynamic
// state belongs in a saved game implements it and registers with the state
// manager in its BeginManager. A save asks every registered object, pass 0 to
// 4 in turn and in registration order within a pass, to write its part of
// that pass to one stream; a load asks them in the same order to read the
// parts back. An object reads exactly what it wrote: the state manager checks
// the stream offset after every part that is not empty.

#include <cstdint>

class TStream;

class TStateMethods
{
public:
    virtual ~TStateMethods() = default;

    // Writes this object's part for the pass (0 to 4); 0 on success.
    virtual int OnSaveState(int pass, TStream* stream) = 0;
    // Reads the part back; 0 on success.
    virtual int OnLoadState(int pass, TStream* stream) = 0;
};
