#pragma once
// Level 10 as shipped (its source built in place of tutorial 4, whose plank
// the new game window lists: only the level's code differs), played in the
// program's own start-up in this process, every frame a fixed step long
// from the main menu on. The script releases the first logs of the sawmill's
// row, takes the sawmill crane with "4" and works it with the player's keys
// only: A and D slew the crane over the nearest log and W and S move the
// boom out to it, F lowers the grapple onto it, E closes the forks, R
// raises it to the hoist's top, A and D slew it with the log over the truck's
// trailer's bed and W and S bring it a little ahead of the bed's middle;
// Comma and Period turn the grapple until the log lies along the trailer, F
// lets it down until it hangs just over the bed, E opens the forks and R
// raises the empty grapple again. Every target comes from where the level
// put the crane, the logs and the trailer.
#include <string>

struct TSawmillCraneRun
{
    int result = -1;
    std::string log;
    // The level builder's errors; empty once the level was built.
    std::string buildErrors;
    bool levelRunning = false;
    // The crane taken with "4".
    int activeMachine = -1;
    int activeCrane = -2;
    // The log picked (the nearest of the row to the crane's column) and
    // how far out from the column it and the bed's middle lie (m).
    int logIndex = -1;
    float logReach = -1.0f;
    float bedReach = -1.0f;
    // How far the grapple hung from the log (horizontally) once the crane
    // was brought over it.
    float missOverLog = -1.0f;
    // How far the log and the grapple rose once the forks had closed and
    // R had been held (m).
    float logRise = 0.0f;
    float grappleRise = 0.0f;
    // The log under the grapple once the crane had slewed over the bed with
    // it: its middle's horizontal distance from the grapple's, its drop
    // below it (m), and how far one end hung below the other (m).
    float heldOffCentre = -1.0f;
    float heldDrop = -1.0f;
    float heldTilt = -1.0f;
    // The boom brought the held log over the bed: the log's
    // middle's horizontal distance from the grapple's and its drop below
    // it then (m), the grapple's horizontal distance from the jib's tip
    // (m) and the boom's angle there (degrees).
    float reachedOffCentre = -1.0f;
    float reachedDrop = -1.0f;
    float grappleOffTip = -1.0f;
    float boomAtBed = 0.0f;
    // The angle left between the log and the trailer once the grapple had
    // turned it along the bed (degrees).
    float turnLeft = 180.0f;
    // The log laid on the bed, the forks opened and the grapple risen
    // again: the grapple's height over the log, the log's middle in the
    // trailer's frame (its height over the bed's top), its ends' sideways
    // and lengthwise places on the trailer, and how far it moved after the
    // forks had let it go (m).
    float emptyGrappleOverLog = -100.0f;
    // How far the log hung over the bed when the forks opened (m).
    float layGap = -1.0f;
    float laidAt[3] = {100.0f, 100.0f, 100.0f};
    float laidEnds[2][2] = {{100.0f, 100.0f}, {100.0f, 100.0f}};
    float movedAfterRelease = -1.0f;
    // The bed's half width and half length; the tractor's and the
    // trailer's up axes' heights at the end.
    float bedHalfWidth = 0.0f;
    float bedHalfLength = 0.0f;
    float tractorUp = 0.0f;
    float trailerUp = 0.0f;
    // The truck crane's grapple at the end, in the trailer's frame (-z
    // points to the tractor): it hangs where the builder put it at rest.
    float truckGrappleAlong = -100.0f;
    float truckGrappleHeight = -100.0f;
    // The crane's tip's height over the grapple with the hoist at its top.
    float tipOverGrapple = -100.0f;
    int lastStep = 0;
};

const TSawmillCraneRun& RunSawmillCrane();
