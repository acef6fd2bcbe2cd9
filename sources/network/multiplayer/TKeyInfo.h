#pragma once
// TKeyInfo: how a machine updates its key state (the packed states of its
// input actions, TInputState) and, on a client, sends it to the host.
//
// The key state stays as it is while the keys belong to something else: a
// game-UI item holds the input focus or the console is shown. The front end
// installs the question (TKeyInfoFocus); without one, the keys are the
// machines'.

#include "engine/input/TInputState.h"

class TInputAction;
class TSyncObject;

// Whether the keys belong to something else than the machines.
class TKeyInfoFocus
{
public:
    virtual bool HasInputFocus() = 0;

protected:
    ~TKeyInfoFocus() = default;
};

class TKeyInfo
{
public:
    explicit TKeyInfo(TInputState* keys) : keys(keys) {}

    // Packs the states of the first actions from state 0 and of the second
    // ones after them; when any changed and there is an object, sends the
    // key state. The number of changed states; 0 without packing when the
    // object is remote-controlled in a game or an item holds the focus.
    int Update(int count, TInputAction* const* actions, int secondCount, TInputAction* const* secondActions,
               TSyncObject* object);
    int UpdateActions(int count, TInputAction* const* actions, TSyncObject* object);
    // ServerKeyInfo to the host: 1 outside a game, 2 on the host (nothing
    // sent), 0 sent.
    int Send(TSyncObject* object);

    // The front end's focus question, or none.
    static void SetFocus(TKeyInfoFocus* focus);

    TInputState* keys;
};
