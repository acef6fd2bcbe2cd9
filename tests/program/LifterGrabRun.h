#pragma once
// Tutorial 4 on the shipped data, played in the program's own start-up in
// this process with a fixed step for the game: in the lifter, R raises the
// arm to its top; a log is laid on the ground across the tractor's way
// under the open grab; F lowers the grab over it until the jaws' feet are
// near the ground; E closes the grab; R lifts the arm again; the log is
// then watched for a few seconds in the raised grab.
#include <string>

struct TLifterGrabRun
{
    int result = -1;
    std::string log;
    bool levelRunning = false;
    int activeMachine = -1;
    // The grab closed with E, and whether the game said it closed on
    // nothing.
    int grabClosed = 0;
    bool saidEmpty = false;
    // How high the log's middle stood over the ground before the grab
    // closed, and once the arm had risen (m).
    float logHeightBefore = -1.0f;
    float logHeightLifted = -1.0f;
    // How far the lifted log's underside stood over the height of the
    // trailer's sides over their ground (m; below it when negative).
    float overTrailerSides = -10.0f;
    // The most the log's axis strayed from the middle between the jaws'
    // feet while the raised grab held it (m); how long it was watched (s).
    float heldStray = -1.0f;
    float heldSeconds = 0.0f;
    int lastStep = 0;
};

const TLifterGrabRun& RunLifterGrab();
