#pragma once
// The SDK's callback objects that the dynamics manager hands over: the user
// notify (wake and sleep of bodies, joint breaks) and the output stream.
// Both are stateless; the notices find the manager through the scene's user
// data and the bodies through the actors' tags.

#include "platform/physx/NxScene.h"

class TNxUserNotify : public NxUserNotify
{
public:
    // Logs the break; body A's and then body B's listener answer (1
    // without listeners). Any nonzero answer marks the engine joint broken,
    // clears its SDK joint and lets the SDK release it; 0 keeps the broken
    // SDK joint, inert, with the engine joint.
    bool onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint) override;
    // Appends each body to the awake list, clears its sleeping flag and
    // tells its listener.
    void onWake(NxActor** actors, NxU32 count) override;
    // Unlinks each body, sets its sleeping flag and tells its listener.
    void onSleep(NxActor** actors, NxU32 count) override;

    static TNxUserNotify& Get();
};

// Logs the SDK's reports: warnings (206) at level 50, every other code at
// level 90, as "FILE (LINE) :WORD : MESSAGE" with '\' turned into '/'.
class TNxErrorStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode code, const char* message, const char* file, int line) override;
    NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) override;
    void print(const char* message) override;

    static TNxErrorStream& Get();
};
