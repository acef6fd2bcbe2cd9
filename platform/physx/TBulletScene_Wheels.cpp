// The wheels of a scene, stepped with it.
#include "platform/physx/TBulletScene.h"

#include "platform/physx/TBulletWheel.h"

#include <algorithm>
#include <vector>

namespace {

// Passes of the tire impulses over all wheels in a step.
constexpr int TirePasses = 8;

}  // namespace

void TBulletScene::StepWheels(float step)
{
    std::vector<TWheelShape*> stepped;
    for (auto& actor : actors)
    {
        if (!actor->IsMoving() || actor->Sleeping())
            continue;
        for (TShapeCore* core : actor->Cores())
            if (core->type == NX_SHAPE_WHEEL)
                stepped.push_back(static_cast<TWheelShape*>(core->face));
    }
    if (wheelsReversed)
        std::reverse(stepped.begin(), stepped.end());
    wheelsReversed = !wheelsReversed;
    for (TWheelShape* wheel : stepped)
        wheel->Step(*this, step);
    for (int pass = 0; pass < TirePasses; ++pass)
        for (TWheelShape* wheel : stepped)
            wheel->SolveTire(step, pass == 0);
    for (TWheelShape* wheel : stepped)
        wheel->FinishStep(step);
}

void TBulletScene::ForgetWheelContacts(const TBulletActor& released)
{
    for (auto& actor : actors)
        for (TShapeCore* core : actor->Cores())
            if (core->type == NX_SHAPE_WHEEL)
                static_cast<TWheelShape*>(core->face)->ForgetContactsWith(released);
}
