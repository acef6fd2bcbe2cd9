#pragma once
// TMachine: the index of a machine the player can control. The same index
// names the machine's sync record, its avatar on the HUD, its tutorial
// pages and the machine a network message is about; 9 and 10 are camera
// views the player switches to like machines.

#include <cstdint>

enum TMachine : int32_t
{
    MachineCutter = 0,
    MachinePuller = 1,
    MachineSawmillCrane = 2,
    MachineLifter = 3,
    MachineTruckCrane = 4,
    MachineTruck = 5,
    MachineFeller = 6,
    MachinePlayer = 7,
    MachineChipTruck = 8,
    // Camera modes, not machines: no sync record belongs to them.
    ViewChipFactory = 9,
    ViewPlayerOrbit = 10,
};

// The machines proper, 0 to 8: those with a sync record.
inline constexpr int MachineRecordCount = MachineChipTruck + 1;

// The machine keys' machines in the keys' order, "1" to "8" then "0": the
// HUD's machine bar shows them in this order, so that key n lights its icon
// n and the player on foot, on 0, comes last as 0 does on the keyboard.
inline constexpr TMachine MachineKeyOrder[] = {
    MachineCutter,       MachineFeller,     MachinePuller, MachineSawmillCrane, MachineLifter,
    MachineTruckCrane,   MachineTruck,      MachineChipTruck, MachinePlayer,
};
