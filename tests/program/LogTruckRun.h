#pragma once
// The lifter's and the log truck's levels played as a user plays them, in
// the program's own start-up in this process (the shipped start-up script,
// binds and default profile on a copy of the shipped data), every frame a
// fixed step long once the level runs.
//
// The delivery: a level of the test's own, built by the level builder in
// place of tutorial 4 (game type 0, four logs to deliver, tutorial 4's
// lifter, the truck 30 from the delivery point), started from the main
// menu in the lifter; once it runs the script lays four logs on the
// trailer, "7" takes the truck, B lets its handbrake go and W drives it
// on until the level has ended.
//
// Tutorial 4 on the shipped data: the lifter's logs are out when it runs;
// F lowers the lifter's arm, R raises it and E closes its grab; B lets the
// lifter's handbrake go, "7" takes the truck and "5" the lifter again.
#include <string>

struct TLogTruckRun
{
    int result = -1;
    std::string log;
    // The level builder's errors; empty once the level was built.
    std::string buildErrors;
    bool levelRunning = false;
    // When it ran: the truck waiting on the way to the delivery point in
    // its driver's hands, the arrow hidden while another machine is
    // controlled.
    bool onDeliveryPath = false;
    int manualControl = -1;
    bool arrowShownBefore = true;
    // The logs laid on the trailer, and the truck taken, found waiting
    // with its handbrake latched.
    int logsLaid = 0;
    int truckMachine = -1;
    bool waitedLatched = false;
    bool arrowShownWhileDriving = false;
    // The game's seconds from W to the arrival, and the fastest the truck
    // went (km/h).
    float secondsDriven = 0.0f;
    float topSpeed = 0.0f;
    // The level's end: its state, the logs counted, and how far the truck
    // stands from where it started.
    int levelStateAtEnd = -1;
    int logCount = -1;
    float distanceFromStart = -1.0f;
    int lastStep = 0;
};

struct TTutorialFourRun
{
    int result = -1;
    std::string log;
    bool levelRunning = false;
    int activeMachine = -1;
    // Every log of the level out and in play when it ran.
    int logCount = 0;
    int logsInPlay = 0;
    // The arm's angle after F, then after R; the grab after E.
    float rotationAfterLower = 0.0f;
    float rotationAfterRaise = 0.0f;
    int grabClosed = 0;
    // After B, then "7" and "5": the lifter's handbrake stays off.
    bool lifterReleased = false;
    int machineAfterSwitches = -1;
    bool latchedAfterSwitches = true;
    // The parked truck with its crane at the end: how far its tractor
    // stands from where the level placed it, and its up axis's height.
    float truckMoved = -1.0f;
    float truckUp = 0.0f;
    int lastStep = 0;
};

const TLogTruckRun& RunLogTruck();
const TTutorialFourRun& RunTutorialFour();
