// The wheels of a scene, stepped with it.
#include "platform/physx/TBulletScene.h"

#include "platform/physx/TBulletWheel.h"

void TBulletScene::StepWheels(float step)
{
    for (auto& actor : actors)
    {
        if (!actor->IsMoving() || actor->Sleeping())
            continue;
        for (TShapeCore* core : actor->Cores())
            if (core->type == NX_SHAPE_WHEEL)
                static_cast<TWheelShape*>(core->face)->Step(*this, step);
    }
}

void TBulletScene::ForgetWheelContacts(const TBulletActor& released)
{
    for (auto& actor : actors)
        for (TShapeCore* core : actor->Cores())
            if (core->type == NX_SHAPE_WHEEL)
                static_cast<TWheelShape*>(core->face)->ForgetContactsWith(released);
}
