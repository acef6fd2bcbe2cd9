#pragma once
// TMachineControls: the 19 input actions every machine reads, one reference
// per control in slot order. The game logic manager holds one record and
// every machine (cutter, chip truck, feller, lifter, puller, truck, each
// crane) its own copy. The references are the running program's: a machine
// record loaded from a cluster image never keeps the image's words here.

#include <cstdint>

struct TInputAction;

struct TMachineControls
{
    enum TSlot
    {
        Action = 0,
        RotateForkLeft,
        RotateForkRight,
        MoveUp,
        MoveDown,
        MoveLeft,
        MoveRight,
        LiftUp,
        LiftDown,
        Shift,
        RotateBodyLeft,
        RotateBodyRight,
        MoveForkClose,
        MoveForkFar,
        MoveFork2Close,
        MoveFork2Far,
        SendTruck,
        ResetVehicle,
        ToggleLights,
        SlotCount,
    };

    // The action names of the slots, in slot order.
    static const char* const Names[SlotCount];

    TInputAction* aAction[SlotCount] = {};
};
