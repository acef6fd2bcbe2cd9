// The chip truck's saved payload (both sequences with their timers and the
// three animations' play state) and its sync payload inside machine record
// 8 (the sequences as two flags, the fill, the machine's content, the
// distance to the machine and the bodies' pose).
#include "game/logic/TChipTruck.h"

#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/BodyDynamics.h"
#include "game/logic/FigureNodes.h"
#include "game/logic/SaveFields.h"
#include "game/logic/SyncContext.h"

#include <algorithm>

namespace {

constexpr const char* ChipTruckSavePrefix = "TChipTruck::OnSaveGame(): error: ";
constexpr const char* ChipTruckLoadPrefix = "TChipTruck::OnLoadGame(): error: ";
constexpr const char* SyncSavePrefix = "TChipTruck::OnSaveSync(): error: ";
constexpr const char* SyncLoadPrefix = "TChipTruck::OnLoadSync(): error: ";

// An animation's play state as the payload keeps it.
struct TPlayState
{
    int32_t playing = 0;
    float frame = 0.0f;
    float speed = 1.0f;
};

// A missing animation still writes its flag, as 0, but no time or speed. The stream does not say
// which layout follows, so ReadAnimation has to be given an animation exactly where one was
// present at saving.
void WriteAnimation(SaveFields::TWriter& out, const TAnimation* animation)
{
    out.Flag(animation && animation->state == TAnimation::StatePlaying, "animationplaying");
    if (!animation)
        return;
    out.Float(animation->time, "frame");
    out.Float(animation->speed, "speed");
}

TPlayState ReadAnimation(SaveFields::TReader& in, const TAnimation* animation)
{
    TPlayState state;
    state.playing = in.Flag("animationplaying");
    if (animation)
    {
        in.Float(state.frame, "frame");
        in.Float(state.speed, "speed");
    }
    return state;
}

// Paused, set to the stored time and speed, and played again when it
// played.
void Resume(TAnimation* animation, const TPlayState& state)
{
    if (!animation)
        return;
    // Pausing first stops an animation that runs now but was stored as stopped. The time comes
    // last because Play would start a stopped animation at 0.
    animation->Pause(true);
    animation->speed = state.speed;
    if (state.playing)
        animation->Play(-1);
    animation->SetTime(state.frame);
}

// A state read from a file or a peer: one of the table's, else idle.
int32_t CheckedState(int32_t state, int32_t last, const char* field)
{
    // Both ends count, as the value is signed: with last at 8, the states 0 to 8 pass, while -1
    // and 9 become 0.
    if (state >= 0 && state <= last)
        return state;
    LOG_ERROR(ChipTruckLoadPrefix, "invalid state %d (%s)", state, field);
    return 0;
}

} // namespace

TNode* TChipTruck::_BodyRoot() const
{
    return SyncContext::BodyParent(pBody);
}

// The order of the calls is the payload's layout, and OnLoadGame has to read in the same order. An
// uninitialised truck stores its flag and nothing else.
int TChipTruck::OnSaveGame(TGameSaveContext& context)
{
    SaveFields::TWriter out(context, ChipTruckSavePrefix);
    out.Int(initialized, "initialized");
    if (!initialized)
        return out.Failed();
    out.Int(FactoryState, "FactoryState");
    out.Int(MachineState, "MachineState");
    out.Int(fill, "fill");
    out.Int(machinecontent, "machinecontent");
    out.Int(machinework, "machinework");
    out.Matrix(p1, "p1");
    out.Matrix(p2, "p2");
    out.Float(openwaittimer, "openwaittimer");
    out.Float(machinetimer, "machinetimer");
    for (const TAnimation* animation : {pChipTruckDoorAni, pChipPileAni, pChipFactoryDoorAni})
        WriteAnimation(out, animation);
    return out.Failed();
}

int TChipTruck::OnLoadGame(TGameSaveContext& context)
{
    SaveFields::TReader in(context, ChipTruckLoadPrefix);
    int32_t present = 0;
    in.Int(present, "initialized");
    if (in.Failed())
        return 1;
    // Taken over before the rest, since it decides whether more follows. The other values wait in
    // locals until the whole payload has been read, so a failed read leaves them as they were.
    initialized = present;
    if (!initialized)
        return 0;
    int32_t factory = 0, machine = 0, loaded = 0, content = 0, work = 0;
    in.Int(factory, "FactoryState");
    in.Int(machine, "MachineState");
    in.Int(loaded, "fill");
    in.Int(content, "machinecontent");
    in.Int(work, "machinework");
    TMatrix bodyPose = p1, trailerPose = p2;
    in.Matrix(bodyPose, "p1");
    in.Matrix(trailerPose, "p2");
    float emptying = 0.0f, chipping = 0.0f;
    in.Float(emptying, "openwaittimer");
    in.Float(chipping, "machinetimer");
    TAnimation* animations[] = {pChipTruckDoorAni, pChipPileAni, pChipFactoryDoorAni};
    TPlayState states[3];
    for (int i = 0; i < 3; ++i)
        states[i] = ReadAnimation(in, animations[i]);
    if (in.Failed())
        return 1;

    // Every step indexes its table by these: keep them in it.
    FactoryState = CheckedState(factory, fsLeave, "FactoryState");
    MachineState = CheckedState(machine, cmsFull, "MachineState");
    // The fill has a fixed top of 100, but the machine's content has only a lower bound, because
    // logs can queue: five of them make 125.
    fill = std::clamp(loaded, 0, FullLoad);
    machinecontent = std::max(content, 0);
    machinework = work ? 1 : 0;
    p1 = bodyPose;
    p2 = trailerPose;
    openwaittimer = emptying;
    machinetimer = chipping;
    for (int i = 0; i < 3; ++i)
        Resume(animations[i], states[i]);
    // The effects are not in the payload and are derived from the restored state. The smoke
    // belongs to the two states between the factory door standing open and the end of emptying, as
    // in _StepFactory.
    FigureNodes::RunExhaust(pChipMachineEffect, machinework != 0);
    FigureNodes::RunExhaust(pChipFactorySmoke, FactoryState == fsContainerOpening || FactoryState == fsEmptying);
    return 0;
}

int TChipTruck::OnSaveSync(TGameSaveContext& context)
{
    SaveFields::TWriter out(context, SyncSavePrefix);
    // Only whether a sequence runs is sent, not its step; the receiver starts its own sequence and
    // plays it through.
    const bool factory = FactoryState != fsIdle;
    const bool machine = MachineState != cmsIdle;
    out.Flag(factory, "FactoryState != fsIdle ? 1 : 0");
    out.Flag(machine, "MachineState != cmsIdle ? 1 : 0");
    out.Int(fill, "fill");
    out.Int(machinecontent, "machinecontent");
    out.Float(machinedistance, "machinedistance");
    if (out.Failed())
        return 1;
    // While both sequences run the truck stands still: no pose to send.
    if (factory && machine)
        return 0;
    // Without a body or its node no pose is written and the save still succeeds. The reader
    // decides by its own body in the same way.
    if (TNode* root = _BodyRoot(); root && _SaveDynamics(root, context))
    {
        LOG_ERROR(SyncSavePrefix, "save context write error (_SaveDynamics())");
        return 1;
    }
    return 0;
}

int TChipTruck::OnLoadSync(TGameSaveContext& context, float dt)
{
    SaveFields::TReader in(context, SyncLoadPrefix);
    const int32_t factory = in.Flag("factorystateflag");
    const int32_t machine = in.Flag("machinestateflag");
    int32_t loaded = fill, content = machinecontent;
    float distance = machinedistance;
    in.Int(loaded, "fill");
    in.Int(content, "machinecontent");
    in.Float(distance, "machinedistance");
    if (in.Failed())
        return 1;
    // This looks at the fill held before this payload, as the received one is stored further down;
    // a truck that was empty here does not start. A set flag starts only an idle sequence, and a
    // cleared flag stops none: a running one ends by its own steps.
    if (factory && FactoryState == fsIdle && fill > 0)
        FactoryState = fsEnter;
    if (machine && MachineState == cmsIdle)
        MachineState = cmsOpen;
    fill = std::clamp(loaded, 0, FullLoad);
    machinecontent = std::max(content, 0);
    // Where Update does not measure the distance itself, this value tells it that the truck has
    // left the machine.
    machinedistance = distance;
    // Has to match the condition in OnSaveSync, which wrote no pose in this case; reading one
    // would take bytes that belong to whatever follows.
    if (factory && machine)
        return 0;
    if (TNode* root = _BodyRoot(); root && _LoadDynamics(root, context, dt))
    {
        LOG_ERROR(SyncLoadPrefix, "load context read error (_LoadDynamics())");
        return 1;
    }
    return 0;
}
