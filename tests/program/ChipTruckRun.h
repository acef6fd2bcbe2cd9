#pragma once
// The chip truck's level played as a user plays it, in the program's own
// start-up in this process (the shipped start-up script, binds and default
// profile on a copy of the shipped data), every frame a fixed step long
// once the level runs.
//
// A level of the test's own, built by the level builder in place of
// tutorial 4 (game type 0, one load of chips to deliver) on level ground:
// the chip truck parked under the chip machine, the factory's shed 20
// metres ahead of it. Once the level runs "8" takes the truck, and the
// script gives it a
// fill of 96 and lays one log at the machine's feed place; when the truck
// is full B lets its handbrake go and W drives it into the factory, where
// it is held while it empties, until the level has ended. While the truck
// chips, and while it empties, the frame is read with the falling chips
// (the sawdust) and again once they have stopped, the truck held still.
#include <string>

struct TEffectLook
{
    int changed = -1;
    int still = -1;
};

struct TChipTruckRun
{
    int result = -1;
    std::string log;
    // The level builder's errors; empty once the level was built.
    std::string buildErrors;
    bool levelRunning = false;
    // The machine after "8".
    int truckMachine = -1;
    // The log taken by the machine, and the truck full once it has chipped.
    bool logTaken = false;
    int fillWhenFull = -1;
    int contentWhenFull = -1;
    // The pixels of the truck's camera's frame that the falling chips
    // change, and of the factory's camera's frame that the sawdust over the
    // emptying container changes; beside each, those that change between
    // two frames without it.
    TEffectLook chips;
    TEffectLook dust;
    // In the factory: the view, the bodies kinematic, the fill emptied.
    int machineInFactory = -1;
    bool bodiesKinematic = false;
    int lowestFill = 101;
    // The level's end: its state, the chip loads counted.
    int levelStateAtEnd = -1;
    int chipCount = -1;
    int lastStep = 0;
};

const TChipTruckRun& RunChipTruck();
