/*
 * Receives the SDK's notices and passes them to the engine. Wake and sleep notices go from the
 * actor's tag to its body, with the manager taken from the scene; a joint break goes to the
 * listeners of both bodies, whose answer decides whether the SDK releases the joint. Reports and
 * asserts become log lines.
 */
#include "ageia/TNxCallbacks.h"

#include "ageia/TNxDynamicsManager.h"
#include "core/system/TSystemLog.h"
#include "engine/system/nodes/TNode.h"

#include <string>

namespace {

// The manager of the actor's scene.
TNxDynamicsManager* ManagerOf(NxActor* actor)
{
    // The cast is unchecked: the scene's user data must be the manager itself, stored as a
    // TNxDynamicsManager pointer.
    return static_cast<TNxDynamicsManager*>(actor->getScene().userData);
}

const char* CodeWord(NxErrorCode code)
{
    switch (code)
    {
    case NXE_INVALID_PARAMETER:
        return "invalid parameter";
    case NXE_INVALID_OPERATION:
        return "invalid operation";
    case NXE_OUT_OF_MEMORY:
        return "out of memory";
    case NXE_DB_INFO:
        return "info";
    case NXE_DB_WARNING:
        return "warning";
    default:
        return "unknown error";
    }
}

// A null path gives an empty string, so callers can log it directly.
std::string ForwardSlashes(const char* path)
{
    std::string text = path ? path : "";
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

} // namespace

// The callback objects outlive every scene and SDK, also those released by
// static destructors at exit: they are never destroyed.
TNxUserNotify& TNxUserNotify::Get()
{
    static TNxUserNotify* notify = new TNxUserNotify;
    return *notify;
}

bool TNxUserNotify::onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint)
{
    auto* joint = static_cast<TNxDynamicsJoint*>(brokenJoint.userData);
    // A joint without an engine object has nobody to ask; true lets the SDK release it.
    if (!joint)
        return true;
    const TNode* node = joint->pNode;
    const TNode* parent = node ? node->pParent : nullptr;
    LOG_PRINT("TNxUserNotify::onJointBreak(): ", "'%s:%s' PropProxy break %.2f", parent ? parent->name.asChar() : "",
              node ? node->name.asChar() : "", double(breakingImpulse));
    // With no listeners the joint is released.
    int result = 1;
    auto* bodyA = static_cast<TNxDynamicsBody*>(joint->pBodyA);
    auto* bodyB = static_cast<TNxDynamicsBody*>(joint->pBodyB);
    if (bodyA && bodyA->pMethods)
        result = bodyA->pMethods->OnJointBreak(joint, breakingImpulse);
    // Body B's answer replaces A's instead of being combined with it: A 0 and B 1 release the
    // joint, A 1 and B 0 keep it.
    if (bodyB && bodyB->pMethods)
        result = bodyB->pMethods->OnJointBreak(joint, breakingImpulse);
    // The SDK releases the joint on any nonzero answer, so the engine lets
    // go of it on any too.
    if (result != 0)
    {
        // The SDK joint is gone once true is returned, so the pointer must not survive this call.
        joint->joint = nullptr;
        joint->broken = 1;
    }
    return result != 0;
}

void TNxUserNotify::onWake(NxActor** actors, NxU32 count)
{
    for (NxU32 i = 0; i < count; ++i)
    {
        // Actors whose tag is not a body's are skipped.
        if (TNxDynamicsBody* body = TNxUserTag::Find<TNxDynamicsBody>(actors[i]->userData, TNxUserTag::KindBody))
            body->__OnWake(ManagerOf(actors[i]));
    }
}

void TNxUserNotify::onSleep(NxActor** actors, NxU32 count)
{
    for (NxU32 i = 0; i < count; ++i)
    {
        if (TNxDynamicsBody* body = TNxUserTag::Find<TNxDynamicsBody>(actors[i]->userData, TNxUserTag::KindBody))
            body->__OnSleep(ManagerOf(actors[i]));
    }
}

TNxErrorStream& TNxErrorStream::Get()
{
    static TNxErrorStream* stream = new TNxErrorStream;
    return *stream;
}

void TNxErrorStream::reportError(NxErrorCode code, const char* message, const char* file, int line)
{
    const std::string where = ForwardSlashes(file);
    // Only the warning code is logged as a warning; even the info code takes the error branch.
    if (code == NXE_DB_WARNING)
        LOG_WARNING("TNxErrorStream::reportError(): warning: ", "%s (%d) :%s : %s", where.c_str(), line,
                    CodeWord(code), message ? message : "");
    else
        LOG_ERROR("TNxErrorStream::reportError(): error: ", "%s (%d) :%s : %s", where.c_str(), line, CodeWord(code),
                  message ? message : "");
}

NxAssertResponse TNxErrorStream::reportAssertViolation(const char* message, const char* file, int line)
{
    const std::string where = ForwardSlashes(file);
    LOG_ERROR("TNxErrorStream::reportAssertViolation(): error: ", "access violation : %s (%s line %d)\n",
              message ? message : "", where.c_str(), line);
    // The answer asks the SDK to break into the debugger, after the log line is written.
    return NX_AR_BREAKPOINT;
}

void TNxErrorStream::print(const char* message)
{
    // The message is passed as an argument, so a percent sign in it is not read as a format.
    LOG_PRINT("TNxErrorStream::print(): ", "%s", message ? message : "");
}
