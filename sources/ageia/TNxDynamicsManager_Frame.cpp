/*
 * Steps the simulation, carries its results into the scene nodes and draws the debug view.
 * ThreadUpdateManager advances the scene in slices and waits for each to finish. UpdateManager
 * then moves interpolated bodies, copies awake dynamic ones back through _CopyBack, which limits
 * sudden speeds, and ends by recording a snapshot. RenderManager draws from that snapshot alone.
 * The flag g_DynamicsUpdating decides whether a node change also moves its actor, so where it is
 * raised and lowered matters.
 */
#include "ageia/TNxDynamicsManager.h"

#include "ageia/DynamicsConsole.h"
#include "ageia/TNxPose.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/system/nodes/TNode.h"
#include "platform/physx/NxWheelShape.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int HoldStillFrames = 5;
constexpr float JumpLimit = 2.0f;
constexpr float SpeedLimit = 100.0f;
constexpr float JumpThreshold = 10.0f;

const TColor White(1.0f, 1.0f, 1.0f, 1.0f);
const TColor Red(1.0f, 0.0f, 0.0f, 1.0f);
const TColor Blue(0.0f, 0.0f, 1.0f, 1.0f);

float Length3(const TVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Text at a world point, on the screen of the active camera, when the point
// lies in front of it.
void PrintAt(TCanvasManager* canvas, const TColor& colour, const char* text, const TVector& point)
{
    TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    if (!camera)
        return;
    const TVector screen = camera->WorldToScreen(point);
    if (screen.z >= 1.0f)
        return;
    canvas->DrawText(screen.x, screen.y, colour, text, 0);
}

} // namespace

// Expects a scene; ThreadUpdateManager checks for one. The blocking fetch means the results are in
// place on return, so the next slice can start at once. With fixed timing one call may run several
// steps: 0.1 seconds at 120 steps per second is 12.
void TNxDynamicsManager::_Simulate(float dt)
{
    scene->simulate(dt);
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
}

void TNxDynamicsManager::ThreadUpdateManager(float dt)
{
    if (!scene)
        return;
    scene->flushStream();
    // Cuts long frames so that one call does not need more steps than the scene's maximum: 0.25
    // seconds becomes 0.1, 0.1 and a rest of about 0.05. The rest is simulated even when it is 0,
    // so there is at least one call per frame.
    while (dt > SliceSeconds)
    {
        _Simulate(SliceSeconds);
        dt -= SliceSeconds;
    }
    _Simulate(dt);
}

void TNxDynamicsManager::UpdateManager(float dt)
{
    const float now = g_Timer ? g_Timer->GetGameTime() : 0.0f;
    // Bodies that are not dynamic follow their interpolation keys, provided the second key has a
    // time above 0. This runs before g_DynamicsUpdating is raised, so the transform hooks carry
    // the new node pose on to the actors.
    for (int i = 0; i < bodies.Count(); ++i)
    {
        TNxDynamicsBody& body = bodies[i];
        if ((body.state & TDynamicsBody::StateDynamic) || !(body.interpolation.keys[1].time > 0.0f) || !body.pNode)
            continue;
        body.pNode->SetWorldTransform(body.interpolation.Get(now), TName());
        _UpdateWheelPoses(&body, dt, true);
    }

    // From here poses travel from actor to node. Without the flag, the hooks would push each
    // copied pose back into the actor it came from.
    g_DynamicsUpdating = 1;
    for (TNxDynamicsBody* body = awakeHead; body; body = body->pNext)
    {
        if (!(body->state & TDynamicsBody::StateDynamic))
            continue;
        if (body->state & TDynamicsBody::StateHoldStill)
        {
            // Counting from 0, the velocities are zeroed while the counter is 0 to 4, five updates
            // in all; the sixth clears the state bit and lets the body move.
            if (body->frameCounter < HoldStillFrames)
            {
                body->SetLinearVelocity(TVector(0, 0, 0, 1));
                body->SetAngularVelocity(TVector(0, 0, 0, 1));
            }
            else
                body->state &= ~TDynamicsBody::StateHoldStill;
        }
        // Counted ahead of the copy-back test, so the hold also runs out for bodies that are not
        // copied back.
        ++body->frameCounter;
        if (body->state & TDynamicsBody::StateNotCopiedBack)
            continue;
        _CopyBack(body, dt);
        _UpdateWheelPoses(body, dt, false);
        // The pose is read afresh because _CopyBack may have moved the actor while limiting its
        // speed.
        if (body->actor)
            body->__WriteSkeleton(FromNxPose(body->actor->getGlobalPose()));
    }
    g_DynamicsUpdating = 0;
    // Taken last, so the recorded world matrices are those just written to the nodes.
    _TakeDebugSnapshot();
}

void TNxDynamicsManager::_UpdateWheelPoses(TNxDynamicsBody* body, float dt, bool interpolated)
{
    for (int i = 0; i < body->geometryCount; ++i)
    {
        TNxDynamicsGeometry* geometry = body->aGeometry[i];
        if (geometry && geometry->kind == TDynamicsGeometry::KindWheel)
            geometry->__UpdateWheelPose(dt, interpolated);
    }
}

void TNxDynamicsManager::_CopyBack(TNxDynamicsBody* body, float dt)
{
    if (!body->actor || !body->pNode)
        return;
    TNode* node = body->pNode;
    const NxMat34 pose = body->actor->getGlobalPose();
    NxVec3 velocity = body->actor->getLinearVelocity();
    const float speed = velocity.magnitude();
    const float previous = Length3(node->velocity);
    float limit = 0.0f;
    // Compares the actor's speed with the node's last one. Going from 5 to 20 is a gain of 15,
    // above the threshold of 10, so the speed is cut to 2. Going from 95 to 102 gains only 7 but
    // exceeds 100, so it is cut to 100. Slowing down never triggers the first test.
    if (speed - previous > JumpThreshold)
        limit = JumpLimit;
    else if (speed > SpeedLimit)
        limit = SpeedLimit;

    if (limit == 0.0f)
    {
        node->SetWorldTransform(FromNxPose(pose), TName());
        node->SetVelocity(TVector(velocity.x, velocity.y, velocity.z, 0.0f));
        return;
    }
    if (speed >= 1e-30f)
        velocity = velocity * (limit / speed);
    // A limited body ignores the simulated pose: it keeps the node's old rotation and moves on
    // from the old position by the limited velocity. At speed 2 and a dt of 0.02 that is 0.04
    // units.
    TMatrix moved = node->worldMatrix;
    const TVector from = moved.GetRow(3);
    moved.SetRow(3, TVector(from.x + dt * velocity.x, from.y + dt * velocity.y, from.z + dt * velocity.z, 1.0f));
    // This one node update moves the actor too.
    g_DynamicsUpdating = 0;
    node->SetWorldTransform(moved, TName());
    g_DynamicsUpdating = 1;
    node->SetVelocity(TVector(velocity.x, velocity.y, velocity.z, 0.0f));
    // The actor gets the limited velocity too; otherwise the next step would continue at the
    // excessive speed.
    body->actor->setLinearVelocity(velocity);
    body->actor->setAngularVelocity(NxVec3());
}

// Copies values instead of keeping pointers, so drawing needs neither bodies nor actors. Bodies
// without an actor record zero energies, and geometries without an enabled node are left out.
void TNxDynamicsManager::_TakeDebugSnapshot()
{
    debugSnapshot.clear();
    for (TNxDynamicsBody* body = awakeHead; body; body = body->pNext)
    {
        TDynamicsDebugBody entry;
        entry.world = body->GetNodeOrRoot()->worldMatrix;
        entry.dynamic = (body->state & TDynamicsBody::StateDynamic) != 0;
        entry.bound = body->IsBound();
        entry.boundFrame = TMatrix::Multiply(body->binding, entry.world);
        entry.kineticEnergy = body->actor ? body->actor->computeKineticEnergy() : 0.0f;
        entry.sleepEnergy = body->actor ? body->actor->getSleepEnergyThreshold() : 0.0f;
        for (int i = 0; i < body->geometryCount; ++i)
        {
            TNxDynamicsGeometry* geometry = body->aGeometry[i];
            if (!geometry || !geometry->pNode || !geometry->pNode->IsEnabled())
                continue;
            TDynamicsDebugBody::TShape shape{geometry->kind, geometry->IsTrigger(), geometry->size,
                                             geometry->pNode->worldMatrix};
            // Null for geometries without a wheel shape, which then keep the zero defaults of
            // TShape.
            if (NxWheelShape* wheel = geometry->_Wheel())
            {
                shape.motorTorque = wheel->getMotorTorque();
                shape.brakeTorque = wheel->getBrakeTorque();
                shape.radius = wheel->getRadius();
                shape.travel = wheel->getSuspensionTravel();
            }
            entry.shapes.push_back(shape);
        }
        debugSnapshot.push_back(std::move(entry));
    }
}

void TNxDynamicsManager::RenderManager()
{
    const int level = __DynamicsDebugLevel();
    if (level == 0)
        return;
    TCanvasManager* canvas = g_CanvasManager;
    if (!canvas)
    {
        LOG_PRINT("TNxDynamicsManager::RenderManager(): ", "no canvas manager; the dynamics view is not drawn");
        return;
    }
    canvas->SetFont(TName("Arial"), 10.0f);
    // Level 1 draws axes and shapes, levels 2 to 99 add the energy text, and from 100 on the
    // bodies are skipped although the canvas is still flushed.
    if (level < 100)
    {
        for (const TDynamicsDebugBody& body : debugSnapshot)
        {
            canvas->DrawAxes(body.world, 0.5f);
            if (body.bound)
                canvas->DrawAxes(body.boundFrame, 1.5f);
            if (level > 1)
            {
                char text[64];
                // Kinetic energy and sleep threshold are scaled by 1000 to be readable with two
                // decimals: 0.005 and 0.0025 print as 5.00/2.50.
                snprintf(text, sizeof(text), "%.2f/%.2f", double(body.kineticEnergy * 1000.0f),
                         double(body.sleepEnergy * 1000.0f));
                PrintAt(canvas, White, text, body.world.GetRow(3));
            }
            const TColor& colour = body.dynamic ? White : Red;
            for (const TDynamicsDebugBody::TShape& shape : body.shapes)
            {
                if (shape.kind == TDynamicsGeometry::KindBox)
                {
                    TBox box;
                    // The size holds half extents: (1, 2, 3) spans -1 to 1, -2 to 2 and -3 to 3 in
                    // the shape's own space, which shape.world then places.
                    box.minimum = TVector(-shape.size.x, -shape.size.y, -shape.size.z, 1.0f);
                    box.maximum = TVector(shape.size.x, shape.size.y, shape.size.z, 1.0f);
                    box.Update();
                    canvas->DrawOrientedBox(shape.world, box, shape.trigger ? Blue : colour);
                }
                else if (shape.kind == TDynamicsGeometry::KindSphere)
                    canvas->DrawSphere(shape.world.GetRow(3), shape.size.x, colour, 1.0f);
                else if (shape.kind == TDynamicsGeometry::KindWheel)
                    _DrawWheel(canvas, shape, colour);
            }
        }
    }
    canvas->Flush();
}

void TNxDynamicsManager::_DrawWheel(TCanvasManager* canvas, const TDynamicsDebugBody::TShape& wheel,
                                    const TColor& colour)
{
    const TVector at = wheel.world.GetRow(3);
    char text[64];
    snprintf(text, sizeof(text), "%.1f %.1f", double(wheel.motorTorque), double(wheel.brakeTorque));
    PrintAt(canvas, colour, text, at);
    canvas->DrawSphere(at, wheel.radius, colour, 1.0f);
    const TVector up = wheel.world.GetRow(1);
    const float t = wheel.travel;
    // The line runs along the wheel's up axis by the travel in both directions, so a travel of 0.3
    // draws 0.6 units with the wheel at the middle.
    canvas->DrawLine3D(TVector(at.x - t * up.x, at.y - t * up.y, at.z - t * up.z, 1.0f),
                       TVector(at.x + t * up.x, at.y + t * up.y, at.z + t * up.z, 1.0f), White);
}
