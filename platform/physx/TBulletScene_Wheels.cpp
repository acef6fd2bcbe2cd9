// The wheels of a scene, stepped with it.
#include "platform/physx/TBulletScene.h"

#include "platform/physx/TBulletWheel.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Passes of the tire impulses over all wheels in a step.
constexpr int TirePasses = 8;

// An actor holds while none of its wheels is driven (a machine turning on a
// braked track drives the other one) and every braked wheel may hold; its
// braked wheels rest together.
void SettleHolds(TWheelShape* const* first, TWheelShape* const* last, float step)
{
    bool braked = false, holds = true, held = true;
    for (auto wheel = first; wheel != last; ++wheel)
    {
        holds = holds && (*wheel)->getMotorTorque() == 0;
        if (!(*wheel)->Braked())
            continue;
        braked = true;
        holds = holds && (*wheel)->MayHold();
        held = held && (*wheel)->Holding();
    }
    holds = holds && braked;
    for (auto wheel = first; wheel != last; ++wheel)
    {
        if (!holds || !(*wheel)->Braked())
        {
            (*wheel)->LetGo();
            continue;
        }
        if (!held)
            (*wheel)->HoldHere();
        (*wheel)->AimHold(step);
    }
}

}  // namespace

void TBulletScene::StepWheels(float step)
{
    // The wheels of each awake moving actor, the actors' ranges in turn.
    std::vector<TWheelShape*>& stepped = steppedWheels;
    stepped.clear();
    actorWheels.clear();
    for (TBulletActor* actor : wheelOwners)
    {
        if (!actor->IsMoving() || actor->Sleeping())
            continue;
        const size_t first = stepped.size();
        for (TShapeCore* core : actor->Cores())
            if (core->type == NX_SHAPE_WHEEL)
                stepped.push_back(static_cast<TWheelShape*>(core->face));
        if (stepped.size() > first)
            actorWheels.emplace_back(first, stepped.size());
    }
    std::vector<TWheelShape*> inTurn(stepped);
    if (wheelsReversed)
        std::reverse(inTurn.begin(), inTurn.end());
    wheelsReversed = !wheelsReversed;
    for (TWheelShape* wheel : inTurn)
        wheel->Step(*this, step);
    for (auto [first, last] : actorWheels)
        SettleHolds(stepped.data() + first, stepped.data() + last, step);
    for (int pass = 0; pass < TirePasses; ++pass)
        for (TWheelShape* wheel : inTurn)
            wheel->SolveTire(step, pass == 0);
    for (TWheelShape* wheel : inTurn)
        wheel->FinishStep(step);
}

void TBulletScene::ForgetWheelContacts(const TBulletActor& released)
{
    for (auto& actor : actors)
        for (TShapeCore* core : actor->Cores())
            if (core->type == NX_SHAPE_WHEEL)
                static_cast<TWheelShape*>(core->face)->ForgetContactsWith(released);
}
