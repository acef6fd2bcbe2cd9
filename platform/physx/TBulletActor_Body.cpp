// Mass properties, velocities, forces and sleep of an actor.
#include "platform/physx/TBulletActor.h"

#include "platform/physx/TBulletScene.h"
#include "platform/physx/TBulletWorld.h"
#include "platform/physx/TConvert.h"
#include "platform/physx/TSdkReport.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace {

// Default wake-up counter an awake body's counter returns to while it moves.
constexpr float AwakeCounter = 0.4f;

// Applies Bullet's per-axis factors to a velocity change, so that frozen axes receive none of it:
// (3, 4, 5) with factors (1, 0, 1) gives (3, 0, 5).
NxVec3 Scale(const NxVec3& v, const btVector3& factor)
{
    return {v.x * float(factor.x()), v.y * float(factor.y()), v.z * float(factor.z())};
}

}  // namespace

// Settles mass, massSpaceInertia and massLocalPose from the description, the shapes or a mix of
// both. Build calls it after the shapes exist and before the body does. The shape loop runs even
// when the description gives everything, because it also stores each solid shape's mass in its
// core.
bool TBulletActor::ComputeMass(const NxActorDesc& desc, const char*& reason)
{
    const NxBodyDesc& b = *desc.body;
    // Mass, centre and inertia of the massive (non-trigger) shapes.
    double shapeMass = 0;
    btVector3 weighted(0, 0, 0);
    struct Part
    {
        float mass;
        btVector3 centre;
        btMatrix3x3 inertia;  // about the part's centre, actor axes
    };
    std::vector<Part> parts;
    for (size_t i = 0; i < cores.size(); ++i)
    {
        TShapeCore& core = *cores[i];
        if (core.IsTrigger())
            continue;
        TShapeMass measure = MeasureShape(*faces[i], core);
        // A positive actor density overrides the shape's own, but an explicit shape mass overrides
        // both: density 2 and volume 3 give 6 unless core.mass is already positive.
        float density = desc.density > 0 ? desc.density : core.density;
        float m = core.mass > 0 ? core.mass : density * measure.volume;
        core.mass = m;
        // Leaves out shapes that add no mass; the negated test also catches NaN.
        if (!(m > 0))
            continue;
        btTransform local = ToBullet(core.localPose);
        btVector3 centre = local * btVector3(measure.centre[0], measure.centre[1], measure.centre[2]);
        const auto& unit = measure.inertia;
        btMatrix3x3 own(unit[0][0], unit[0][1], unit[0][2], unit[1][0], unit[1][1], unit[1][2], unit[2][0],
                        unit[2][1], unit[2][2]);
        btMatrix3x3 rotation = local.getBasis();
        // The measured inertia is scaled by the mass, then turned from shape axes into actor axes
        // as R * I * transpose(R), so that the parts can be added up later.
        parts.push_back({m, centre, rotation * own.scaled(btVector3(m, m, m)) * rotation.transpose()});
        shapeMass += m;
        // Sum of centre times mass, divided by the total further down: mass 1 at x = 0 and mass 3
        // at x = 4 give 12 / 4 = 3.
        weighted += centre * m;
    }
    // With mass and inertia both given, the actor needs no massive shape at all.
    if (b.mass > 0 && !b.massSpaceInertia.isZero())
    {
        mass = b.mass;
        massSpaceInertia = b.massSpaceInertia;
        massLocalPose = b.massLocalPose;
        return true;
    }
    // From here something has to come from the shapes, so their total must be positive. This also
    // protects the divisions by shapeMass below.
    if (!(shapeMass > 0))
    {
        reason = "a body without mass or massive shape";
        return false;
    }
    mass = b.mass > 0 ? b.mass : float(shapeMass);
    // A given inertia is tied to the axes of the given massLocalPose, so the two are taken
    // together, while the mass may still be the shapes' total.
    if (!b.massSpaceInertia.isZero())
    {
        massSpaceInertia = b.massSpaceInertia;
        massLocalPose = b.massLocalPose;
        return true;
    }
    btVector3 centre = weighted / btScalar(shapeMass);
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Part& part : parts)
    {
        btVector3 d = part.centre - centre;
        // The parallel axis term, which moves a part's inertia from its own centre to the common
        // one. A part of mass 3 at d = (2, 0, 0) adds 0, 12 and 12 to the diagonal.
        btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                          d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                          d.dot(d) - d.z() * d.z());
        for (int row = 0; row < 3; ++row)
            tensor[row] += part.inertia[row] + shift[row] * part.mass;
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    // Turns the tensor into its principal axes: the moments end up on its diagonal and the
    // rotation in axes. Bullet takes just a diagonal inertia, so the body's frame has to follow
    // these axes.
    tensor.diagonalize(axes, 1e-7f, 32);
    // Inertia grows in proportion to mass. Shapes totalling 4 under a given mass of 10 scale it by
    // 2.5; without a given mass the factor is 1.
    float scale = mass / float(shapeMass);
    massSpaceInertia = {tensor[0][0] * scale, tensor[1][1] * scale, tensor[2][2] * scale};
    massLocalPose = {FromBullet(axes), FromBullet(centre)};
    return true;
}

void TBulletActor::setLinearVelocity(const NxVec3& velocity)
{
    if (RefuseStatic("setLinearVelocity"))
        return;
    body->setLinearVelocity(ToBullet(velocity));
    // Without the wake, the new velocity would sit on a body that Bullet holds asleep.
    WakeForApi(true);
}

NxVec3 TBulletActor::getLinearVelocity() const
{
    return dynamic ? FromBullet(body->getLinearVelocity()) : NxVec3();
}

void TBulletActor::setAngularVelocity(const NxVec3& velocity)
{
    if (RefuseStatic("setAngularVelocity"))
        return;
    body->setAngularVelocity(ToBullet(velocity));
    WakeForApi(true);
}

NxVec3 TBulletActor::getAngularVelocity() const
{
    return dynamic ? FromBullet(body->getAngularVelocity()) : NxVec3();
}

void TBulletActor::setLinearMomentum(const NxVec3& momentum)
{
    if (RefuseStatic("setLinearMomentum"))
        return;
    // Velocity is momentum over mass, so 10 with mass 2 gives 5. setLinearVelocity also does the
    // waking.
    setLinearVelocity(momentum * (1.0f / mass));
}

NxVec3 TBulletActor::getLinearMomentum() const
{
    return getLinearVelocity() * mass;
}

void TBulletActor::setAngularMomentum(const NxVec3& momentum)
{
    if (RefuseStatic("setAngularMomentum"))
        return;
    // setGlobalPose can turn the body without refreshing the world-space inverse inertia, so it is
    // brought up to date before use.
    body->updateInertiaTensor();
    setAngularVelocity(FromBullet(body->getInvInertiaTensorWorld() * ToBullet(momentum)));
}

NxVec3 TBulletActor::getAngularMomentum() const
{
    if (!dynamic)
        return {};
    btMatrix3x3 basis = body->getWorldTransform().getBasis();
    // Built from the stored inertia rather than Bullet's inverse, which is zero while the actor is
    // kinematic. The product turns the spin into body axes, scales it and turns it back.
    btMatrix3x3 local(massSpaceInertia.x, 0, 0, 0, massSpaceInertia.y, 0, 0, 0, massSpaceInertia.z);
    return FromBullet(basis * local * basis.transpose() * body->getAngularVelocity());
}

void TBulletActor::WakeForApi(bool wakeup)
{
    // Wake replaces the counter outright, so this test keeps a longer one: 1.5 stays, while 0.1
    // rises to 0.4.
    if (wakeup && (sleeping || wakeCounter < AwakeCounter))
        Wake(AwakeCounter);
}

// Forces in "mass" units: force, impulse or smooth impulse; the other modes
// are turned into these by the caller or here.
void TBulletActor::AddMassScaled(const NxVec3& force, NxForceMode mode)
{
    NotePending();
    // Dividing by mass turns a force into an acceleration and an impulse into a velocity change;
    // the mode decides where the result goes.
    NxVec3 dv = force * (1.0f / mass);
    switch (mode)
    {
    case NX_FORCE:
    case NX_ACCELERATION:
        // Held until the next simulate, where BeforeStep adds acceleration * step in every step.
        linearAcceleration += dv;
        break;
    case NX_IMPULSE:
    case NX_VELOCITY_CHANGE:
        // Takes effect at once, so the frozen axes are masked here; the held values are masked in
        // BeforeStep.
        body->setLinearVelocity(body->getLinearVelocity() + ToBullet(Scale(dv, body->getLinearFactor())));
        break;
    case NX_SMOOTH_IMPULSE:
    case NX_SMOOTH_VELOCITY_CHANGE:
        // Held as a total velocity change that BeforeStep divides evenly over the steps.
        linearSpread += dv;
        break;
    }
}

void TBulletActor::AddMassScaledTorque(const NxVec3& torque, NxForceMode mode)
{
    NotePending();
    body->updateInertiaTensor();
    // The angular counterpart of dividing by mass: the world-space inverse inertia turns a torque
    // into angular acceleration, or an angular impulse into a change of spin.
    NxVec3 dw = FromBullet(body->getInvInertiaTensorWorld() * ToBullet(torque));
    switch (mode)
    {
    case NX_FORCE:
    case NX_ACCELERATION:
        angularAcceleration += dw;
        break;
    case NX_IMPULSE:
    case NX_VELOCITY_CHANGE:
        body->setAngularVelocity(body->getAngularVelocity() + ToBullet(Scale(dw, body->getAngularFactor())));
        break;
    case NX_SMOOTH_IMPULSE:
    case NX_SMOOTH_VELOCITY_CHANGE:
        angularSpread += dw;
        break;
    }
}

// A force call made while Bullet steps (from a callback) waits for the next
// step; what the smooth modes would spread over a simulate comes at once.
static NxForceMode DeferredMode(NxForceMode mode)
{
    return mode == NX_SMOOTH_IMPULSE ? NX_IMPULSE : mode == NX_SMOOTH_VELOCITY_CHANGE ? NX_VELOCITY_CHANGE : mode;
}

void TBulletActor::addForce(const NxVec3& force, NxForceMode mode, bool wakeup)
{
    // A static actor gets a report, while a kinematic one ignores the force silently.
    if (RefuseStatic("addForce") || IsKinematic())
        return;
    if (scene.Stepping())
    {
        // The arguments are captured by value, so the caller's vectors may be gone when the call
        // is repeated.
        scene.Defer(*this, [this, force, mode, wakeup] { addForce(force, DeferredMode(mode), wakeup); });
        return;
    }
    bool massless = mode == NX_ACCELERATION || mode == NX_VELOCITY_CHANGE || mode == NX_SMOOTH_VELOCITY_CHANGE;
    // Modes that ignore mass are multiplied by it here because AddMassScaled divides by it: a
    // velocity change of 3 on mass 2 becomes 6, then 3 again.
    AddMassScaled(massless ? force * mass : force, mode);
    WakeForApi(wakeup);
}

void TBulletActor::addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
{
    if (RefuseStatic("addTorque") || IsKinematic())
        return;
    if (scene.Stepping())
    {
        scene.Defer(*this, [this, torque, mode, wakeup] { addTorque(torque, DeferredMode(mode), wakeup); });
        return;
    }
    if (mode == NX_ACCELERATION || mode == NX_VELOCITY_CHANGE || mode == NX_SMOOTH_VELOCITY_CHANGE)
    {
        // An angular acceleration or velocity change, whatever the inertia.
        NotePending();
        // These modes bypass the inertia, so the vector goes straight into the held sums. An
        // immediate velocity change goes to the body instead and leaves both sums alone.
        NxVec3& target = mode == NX_ACCELERATION ? angularAcceleration : angularSpread;
        if (mode == NX_VELOCITY_CHANGE)
            body->setAngularVelocity(body->getAngularVelocity() + ToBullet(Scale(torque, body->getAngularFactor())));
        else
            target += torque;
    }
    else
        AddMassScaledTorque(torque, mode);
    WakeForApi(wakeup);
}

void TBulletActor::addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup)
{
    if (RefuseStatic("addForceAtPos") || IsKinematic())
        return;
    if (scene.Stepping())
    {
        scene.Defer(*this, [this, force, position, mode, wakeup] {
            addForceAtPos(force, position, DeferredMode(mode), wakeup);
        });
        return;
    }
    bool massless = mode == NX_ACCELERATION || mode == NX_VELOCITY_CHANGE || mode == NX_SMOOTH_VELOCITY_CHANGE;
    // The lever arm below needs a true force or impulse, so the mass is multiplied in before the
    // torque is formed as well.
    NxVec3 scaled = massless ? force * mass : force;
    AddMassScaled(scaled, mode);
    // The torque is arm cross force, with the arm measured from the centre of mass: a force (0,
    // 10, 0) applied 1 along x gives (0, 0, 10). A force through the centre adds no spin.
    AddMassScaledTorque((position - getCMassGlobalPosition()).cross(scaled), mode);
    WakeForApi(wakeup);
}

NxReal TBulletActor::computeKineticEnergy() const
{
    if (!dynamic)
        return 0;
    NxVec3 v = getLinearVelocity();
    // The spin is turned into body axes, where massSpaceInertia is diagonal and three products are
    // enough.
    btVector3 w = body->getWorldTransform().getBasis().transpose() * body->getAngularVelocity();
    float rotational = massSpaceInertia.x * float(w.x() * w.x()) + massSpaceInertia.y * float(w.y() * w.y()) +
                       massSpaceInertia.z * float(w.z() * w.z());
    return 0.5f * (mass * v.magnitudeSquared() + rotational);
}

NxVec3 TBulletActor::getPointVelocity(const NxVec3& point) const
{
    if (!dynamic)
        return {};
    // Adds the spin's share, angular velocity cross the arm from the centre of mass, so the centre
    // itself moves at the linear velocity.
    return getLinearVelocity() + getAngularVelocity().cross(point - getCMassGlobalPosition());
}

void TBulletActor::setSleepLinearVelocity(NxReal threshold)
{
    // A negative threshold restores the fixed default, and zero is accepted as a value.
    sleepLinearVelocity = threshold >= 0 ? threshold : 0.15f;
}

void TBulletActor::setSleepAngularVelocity(NxReal threshold)
{
    sleepAngularVelocity = threshold >= 0 ? threshold : 0.14f;
}

void TBulletActor::setSleepEnergyThreshold(NxReal threshold)
{
    sleepEnergyThreshold = threshold >= 0 ? threshold : 0.005f;
}

void TBulletActor::wakeUp(NxReal wakeCounterValue)
{
    if (RefuseStatic("wakeUp"))
        return;
    Wake(wakeCounterValue);
}

void TBulletActor::putToSleep()
{
    if (RefuseStatic("putToSleep"))
        return;
    Sleep();
}

// Sets the counter as given, even to a shorter time; callers that must not shorten it compare
// first. A repeated call on an awake actor restarts the counter and the filter but tells the scene
// nothing.
void TBulletActor::Wake(float counter)
{
    wakeCounter = counter;
    filteredMeasure = 0;
    // In this state Bullet does not put the body to sleep itself, which leaves that decision to
    // the wake counter.
    if (sleeping || body->getActivationState() != DISABLE_DEACTIVATION)
        body->forceActivationState(DISABLE_DEACTIVATION);
    if (sleeping)
    {
        sleeping = false;
        scene.NoteSleepChange(*this);
        scene.NoteAwake(*this);
    }
}

void TBulletActor::NotePending()
{
    // Registers the actor once however many forces arrive; EndSimulate clears the mark so that the
    // next call registers again.
    if (pending)
        return;
    pending = true;
    scene.NotePending(*this);
}

void TBulletActor::Sleep()
{
    wakeCounter = 0;
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // Forces still held are dropped, so a later wake starts from rest without an old push.
    linearAcceleration.zero();
    angularAcceleration.zero();
    linearSpread.zero();
    angularSpread.zero();
    // The state has to be forced, because Bullet's plain setter does not leave
    // DISABLE_DEACTIVATION, the state Wake put the body in.
    body->forceActivationState(ISLAND_SLEEPING);
    if (!sleeping)
    {
        sleeping = true;
        scene.NoteSleepChange(*this);
        scene.NoteAsleep(*this);
    }
}

bool TBulletActor::isGroupSleeping() const
{
    if (!isSleeping())
        return false;
    // Bullet gives touching or jointed moving bodies a common island tag, so one awake moving
    // actor with this tag means the group is not asleep. Kinematic actors are passed over.
    int island = body->getIslandTag();
    for (const TBulletActor* actor : scene.AwakeActors())
        if (actor->IsMoving() && actor->body->getIslandTag() == island)
            return false;
    return true;
}

float TBulletActor::SleepMeasure() const
{
    if (bodyFlags & NX_BF_ENERGY_SLEEP_TEST)
    {
        btVector3 w = body->getWorldTransform().getBasis().transpose() * body->getAngularVelocity();
        float rotational = massSpaceInertia.x * float(w.x() * w.x()) + massSpaceInertia.y * float(w.y() * w.y()) +
                           massSpaceInertia.z * float(w.z() * w.z());
        // Energy per unit of mass, so heavy and light bodies share one threshold: a speed of 0.1
        // without spin gives about 0.005.
        return 0.5f * (float(body->getLinearVelocity().length2()) + (mass > 0 ? rotational / mass : 0));
    }
    // Velocity test: at or above 1 when either velocity reaches its threshold.
    float linear = float(body->getLinearVelocity().length()) / std::max(sleepLinearVelocity, 1e-6f);
    // Each speed is taken as a ratio to its threshold, so 0.28 against 0.14 gives 2. The small
    // floor avoids dividing by zero and makes almost any motion count when the threshold is zero.
    float angular = float(body->getAngularVelocity().length()) / std::max(sleepAngularVelocity, 1e-6f);
    return std::max(linear, angular);
}

void TBulletActor::BeforeStep(float step, int index, int count)
{
    if (sleeping)
        return;
    if (IsKinematic())
    {
        if (!moving)
            return;
        // The first step already moves and the last one lands on the target: four steps give 0.25,
        // 0.5, 0.75 and 1.
        float t = float(index + 1) / float(count);
        btTransform from = ToBullet(moveFrom), to = ToBullet(moveTo);
        btTransform pose(from.getRotation().slerp(to.getRotation(), t), from.getOrigin().lerp(to.getOrigin(), t));
        // The previous pose is kept here so that Bullet can work out the kinematic body's velocity
        // for this step, which contacts need to carry other bodies along.
        body->setInterpolationWorldTransform(body->getWorldTransform());
        // The blend runs between actor poses, so the mass offset is applied last.
        body->setWorldTransform(pose * ToBullet(massLocalPose));
        return;
    }
    // With a step of 0.02, an acceleration of 10 adds 0.2 in each step, while a held change of 6
    // over 3 steps adds 2 in each.
    NxVec3 dv = linearAcceleration * step + linearSpread * (1.0f / float(count));
    NxVec3 dw = angularAcceleration * step + angularSpread * (1.0f / float(count));
    if (!dv.isZero())
        body->setLinearVelocity(body->getLinearVelocity() + ToBullet(Scale(dv, body->getLinearFactor())));
    if (!dw.isZero())
        body->setAngularVelocity(body->getAngularVelocity() + ToBullet(Scale(dw, body->getAngularFactor())));
}

void TBulletActor::AfterStep(float step)
{
    if (sleeping)
        return;
    if (IsMoving())
    {
        // Damping 0.5 with a step of 0.02 keeps 0.99 of the velocity. The clamp at zero stops a
        // large damping * step from reversing the motion.
        if (linearDamping > 0)
            body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1 - linearDamping * step));
        if (angularDamping > 0)
            body->setAngularVelocity(body->getAngularVelocity() * std::max(0.0f, 1 - angularDamping * step));
        float spin = float(body->getAngularVelocity().length());
        // Scales the whole vector, so the axis of spin is kept: 14 against a limit of 7 is halved.
        // A negative limit turns the cap off.
        if (maxAngularVelocity >= 0 && spin > maxAngularVelocity)
            body->setAngularVelocity(body->getAngularVelocity() * (maxAngularVelocity / spin));
    }
    float measure = SleepMeasure();
    // Averages with the previous result, so one quiet step does not count as rest: after 2, a
    // measure of 0 gives 1, then 0.5.
    if (bodyFlags & NX_BF_FILTER_SLEEP_VEL)
        measure = filteredMeasure = 0.5f * (filteredMeasure + measure);
    float threshold = bodyFlags & NX_BF_ENERGY_SLEEP_TEST ? sleepEnergyThreshold : 1.0f;
    // Motion keeps the counter at 0.4 or more; at rest it runs down to zero, in about 20 steps of
    // 0.02. The actor is not put to sleep here: CounterElapsed just starts to return true.
    if (moving || measure >= threshold)
        wakeCounter = std::max(wakeCounter, AwakeCounter);
    else
        wakeCounter = std::max(0.0f, wakeCounter - step);
}

void TBulletActor::EndSimulate()
{
    pending = false;
    // Held forces last for one simulate, so they are cleared even if the actor slept through it.
    linearAcceleration.zero();
    angularAcceleration.zero();
    linearSpread.zero();
    angularSpread.zero();
    if (moving)
    {
        moving = false;
        // Closes the gap between the two transforms, so a kinematic body that has arrived shows no
        // leftover velocity in the next step.
        body->setInterpolationWorldTransform(body->getWorldTransform());
    }
}
