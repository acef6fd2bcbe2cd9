#pragma once
// TMachineControls: the 19 input actions every machine reads, one reference
// per control in slot order. The game logic manager holds one record and
// every machine (cutter, chip truck, feller, lifter, puller, truck, each
// crane) its own copy. The references are the running program's: a machine
// record loaded from a cluster image never keeps the image's words here.

#include <cstdint>

struct TInputAction;
class TGameVehicle;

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

    // The frame's step of a machine's input record: a record merged from
    // a remote one keeps its edges this frame, any other loses them; with
    // pack, the vehicle's 7 actions and these 19 are packed into it (and
    // sent to the host from a client). The record's key words; null
    // without a record.
    uint16_t* StepRecord(TGameVehicle* record, bool pack) const;
    // The record's edges only, as StepRecord begins: the record is marked
    // as used and loses its pressed and released bits unless a remote
    // record was merged into it this frame. The key words; null without a
    // record.
    static uint16_t* BeginRecord(TGameVehicle* record);
    // The state bits of a slot in a record's key words.
    static int SlotState(const uint16_t* keys, TSlot slot);

    TInputAction* aAction[SlotCount] = {};
};
