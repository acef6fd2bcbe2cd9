/*
 * Answers the SDK's callbacks for contacts, triggers, wheel contacts and contact constraints. The
 * contact and trigger reports pass events on to the listeners of the bodies involved, while the
 * wheel and constraint callbacks change the SDK's values in place through their reference
 * parameters. The constraint callback tries conveyor belts first and returns once one is found;
 * otherwise it limits the impulse for sphere against sphere and sphere against collision mesh.
 */
#include "ageia/TNxSimulationReports.h"

#include "ageia/TNxCollisionMesh.h"
#include "ageia/TNxDynamicsBody.h"
#include "ageia/TNxDynamicsGeometry.h"
#include "ageia/TNxDynamicsManager.h"
#include "ageia/TNxPose.h"
#include "core/math/TPerlinNoise.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float WheelRimAllowance = 0.02f;
// The SDK takes over a changed contact value only when its flag is raised, so this set has to
// match the five fields Convey writes.
constexpr uint32_t FrictionAndRestitutionChanges = NX_CCC_STATICFRICTION0 | NX_CCC_STATICFRICTION1 |
                                                   NX_CCC_DYNAMICFRICTION0 | NX_CCC_DYNAMICFRICTION1 |
                                                   NX_CCC_RESTITUTION;

TNxDynamicsBody* BodyOf(const NxActor* actor)
{
    return actor ? TNxUserTag::Find<TNxDynamicsBody>(actor->userData, TNxUserTag::KindBody) : nullptr;
}

TNxDynamicsGeometry* GeometryOf(const NxShape* shape)
{
    return shape ? TNxUserTag::Find<TNxDynamicsGeometry>(shape->userData, TNxUserTag::KindGeometry) : nullptr;
}

// The engine object behind an actor's user data, whatever its kind.
void* ObjectOf(const NxActor* actor)
{
    const auto* tag = actor ? static_cast<const TNxUserTag*>(actor->userData) : nullptr;
    return tag ? tag->object : nullptr;
}

// A substring match, so "ConveyerBelt_02" counts as well. Case and spelling must be exactly these,
// and a body without a node is no belt.
bool IsConveyorBelt(TDynamicsBody* body)
{
    const TNode* node = body->pNode;
    const char* name = node ? node->name.asChar() : nullptr;
    return name && strstr(name, "ConveyerBelt");
}

float Length(const NxVec3& v)
{
    return v.magnitude();
}

// Pushes the other body along the belt's Z axis while it is slower than 1
// along it, and gives the contact the belt's grip.
void Convey(TDynamicsBody* belt, TDynamicsBody* other, bool beltIsBody1, NxU32& changeFlags,
            NxContactCallbackData& data)
{
    // The contact data holds the point in each body's own space. With the belt as body 1 the
    // pushed body is body 0, so its point is localpos0; its world matrix then takes the point to
    // world space.
    const NxVec3& local = beltIsBody1 ? data.localpos0 : data.localpos1;
    const TMatrix& otherWorld = other->GetNodeOrRoot()->worldMatrix;
    const TVector point = otherWorld.TransformPoint(TVector(local.x, local.y, local.z, 1.0f));
    const TVector along = belt->GetNodeOrRoot()->worldMatrix.GetRow(2);
    const TVector velocity = other->GetLinearVelocity();
    // The dot product gives the speed along the belt only; sideways motion does not count.
    const float speed = velocity.x * along.x + velocity.y * along.y + velocity.z * along.z;
    if (speed < 1.0f)
    {
        auto* manager = dynamic_cast<TNxDynamicsManager*>(g_DynamicsManager);
        const float step = manager ? manager->GetFixedStep() : 1.0f / 120.0f;
        // The cap holds up to a speed of 0.99, and only the last hundredth tapers off: speed 0.5
        // would give 0.0001 and is cut to 0.000002, while 0.995 gives 0.000001.
        const float share = std::min((1.0f - speed) * 0.0002f, 0.000002f);
        // A body whose mass comes from its shapes' densities stores none;
        // its actor knows the mass it was given.
        float mass = other->GetMass();
        if (auto* nxOther = dynamic_cast<TNxDynamicsBody*>(other); !(mass > 0.0f) && nxOther && nxOther->actor)
            mass = nxOther->actor->getMass();
        // Scaling by mass makes light and heavy bodies gain speed alike. With mass 10 and a step
        // of 1/120 the capped share gives 10 * 14400 * 0.000002 = 0.288.
        const float scale = mass / (step * step) * share;
        other->AddForceAtPosition(TVector(along.x * scale, along.y * scale, along.z * scale, 0.0f), point,
                                  NX_SMOOTH_IMPULSE, 1);
    }
    // The contact has no friction in its first direction and strong friction in its second, and no
    // bounce.
    data.staticFriction0 = 0.0f;
    data.staticFriction1 = 2.0f;
    data.dynamicFriction0 = 0.0f;
    data.dynamicFriction1 = 3.0f;
    data.restitution = 0.0f;
    changeFlags |= FrictionAndRestitutionChanges;
}

// How hard soft ground may push a sphere sunk into it by `sink`.
float GroundImpulse(TName material, float sink, float x, float z)
{
    // Mud and grass vary their threshold with the position, so the ground gives way unevenly.
    // Other materials have none and push firmly from the start: 10 at sink 0, 14.4 at sink 0.1.
    float threshold;
    if (material == TName("Mud"))
        threshold = 0.2f + 0.1f * TPerlinNoise::Fractal2D(x, z, 2.0f, 2.0f, 3);
    else if (material == TName("Grass"))
        threshold = 0.1f + 0.07f * TPerlinNoise::Fractal2D(0.2f * x, 0.2f * z, 2.0f, 2.0f, 3);
    else
        return 10.0f * (1.0f + 2.0f * sink) * (1.0f + 2.0f * sink);
    // The limit jumps at the threshold. With a threshold of 0.2, a sink of 0.1 allows 0.55 and the
    // sphere goes on sinking easily, while 0.3 allows 9.5.
    return sink < threshold ? (sink + 1.0f) * 0.5f : 30.0f * sink + 0.5f;
}

} // namespace

// The callback objects outlive every scene: they are never destroyed.
TNxContactReport& TNxContactReport::Get()
{
    static TNxContactReport* report = new TNxContactReport;
    return *report;
}

void TNxContactReport::onContactNotify(NxContactPair& pair, NxU32 events)
{
    // A deleted actor's user data must not be read, so the surviving body hears nothing of this
    // pair either.
    if (pair.isDeletedActor[0] || pair.isDeletedActor[1])
        return;
    TNxDynamicsBody* bodyA = BodyOf(pair.actors[0]);
    TNxDynamicsBody* bodyB = BodyOf(pair.actors[1]);
    const TVector normal = TVector(pair.sumNormalForce.x, pair.sumNormalForce.y, pair.sumNormalForce.z, 0.0f);
    const TVector friction =
        TVector(pair.sumFrictionForce.x, pair.sumFrictionForce.y, pair.sumFrictionForce.z, 0.0f);
    // Both listeners get the same force vectors, not negated for the second body. The other object
    // comes without its kind and is null for an untagged actor.
    if (bodyA && bodyA->pMethods)
        bodyA->pMethods->OnContact(bodyA, ObjectOf(pair.actors[1]), normal, friction, events, &pair);
    if (bodyB && bodyB->pMethods)
        bodyB->pMethods->OnContact(bodyB, ObjectOf(pair.actors[0]), normal, friction, events, &pair);
}

TNxTriggerReport& TNxTriggerReport::Get()
{
    static TNxTriggerReport* report = new TNxTriggerReport;
    return *report;
}

void TNxTriggerReport::onTrigger(NxShape& triggerShape, NxShape& otherShape, NxTriggerFlag status)
{
    TNxDynamicsGeometry* triggerGeometry = GeometryOf(&triggerShape);
    TNxDynamicsGeometry* otherGeometry = GeometryOf(&otherShape);
    TNxDynamicsBody* triggerBody = BodyOf(&triggerShape.getActor());
    TNxDynamicsBody* otherBody = BodyOf(&otherShape.getActor());
    // Both listeners get the trigger geometry first, whichever side they are on. Either geometry
    // may be null when its shape has no geometry tag.
    if (triggerBody && triggerBody->pMethods)
        triggerBody->pMethods->OnTrigger(triggerGeometry, otherGeometry, status);
    if (otherBody && otherBody->pMethods)
        otherBody->pMethods->OnTrigger(triggerGeometry, otherGeometry, status);
}

TNxWheelContactReport& TNxWheelContactReport::Get()
{
    static TNxWheelContactReport* report = new TNxWheelContactReport;
    return *report;
}

bool TNxWheelContactReport::onWheelContact(NxWheelShape* wheelShape, NxVec3& contactPoint, NxVec3&,
                                           NxReal& contactPosition, NxReal&, NxShape*, NxMaterialIndex&, NxU32)
{
    TNxDynamicsGeometry* geometry = GeometryOf(wheelShape);
    if (!geometry)
        return true;
    const float nearest = wheelShape->getRadius() - WheelRimAllowance;
    // With a radius of 0.35 the nearest distance is 0.33: a contact at 0.30 is moved out to 0.33,
    // one at 0.34 stays. The point is recomputed down the node's up axis so that it agrees with
    // the new distance.
    if (nearest > contactPosition)
    {
        contactPosition = nearest;
        const TMatrix& world = geometry->GetNodeOrRoot()->worldMatrix;
        const TVector at = world.GetRow(3);
        const TVector up = world.GetRow(1);
        contactPoint = NxVec3(at.x - nearest * up.x, at.y - nearest * up.y, at.z - nearest * up.z);
    }
    return true;
}

TNxContactModify& TNxContactModify::Get()
{
    static TNxContactModify* modify = new TNxContactModify;
    return *modify;
}

bool TNxContactModify::onContactConstraint(NxU32& changeFlags, const NxShape* shape0, const NxShape* shape1, NxU32,
                                           NxU32, NxContactCallbackData& data)
{
    TNxDynamicsGeometry* geometry0 = GeometryOf(shape0);
    TNxDynamicsGeometry* geometry1 = GeometryOf(shape1);
    TDynamicsBody* body0 = geometry0 ? geometry0->GetBody() : nullptr;
    TDynamicsBody* body1 = geometry1 ? geometry1->GetBody() : nullptr;
    if (body0 && body1)
    {
        const bool belt0 = IsConveyorBelt(body0);
        const bool belt1 = IsConveyorBelt(body1);
        // When both bodies are belts, body 1 acts as the belt and body 0 is pushed.
        if (belt1)
        {
            Convey(body1, body0, true, changeFlags, data);
            return true;
        }
        if (belt0)
        {
            Convey(body0, body1, false, changeFlags, data);
            return true;
        }
    }

    // A collision mesh's shape carries a mesh tag, so GeometryOf gives null for it and the
    // geometry on the other side is taken, whichever order the SDK passes them in.
    TNxDynamicsGeometry* sphere = geometry1 ? geometry1 : geometry0;
    const NxShape* otherShape = geometry1 ? shape0 : shape1;
    if (!sphere || sphere->kind != TDynamicsGeometry::KindSphere)
        return true;
    TNxDynamicsGeometry* otherGeometry = GeometryOf(otherShape);
    if (otherGeometry && otherGeometry->kind == TDynamicsGeometry::KindSphere)
    {
        // With a maximum impulse of zero the solver cannot push the two spheres apart, though the
        // contact itself is kept.
        changeFlags |= NX_CCC_MAXIMPULSE;
        data.maxImpulse = 0.0f;
        return true;
    }
    auto* mesh = otherShape ? TNxUserTag::Find<TNxCollisionMesh>(otherShape->userData, TNxUserTag::KindCollisionMesh)
                            : nullptr;
    if (!mesh)
        return true;
    changeFlags |= NX_CCC_MAXIMPULSE;
    const TVector at = sphere->GetNodeOrRoot()->worldMatrix.GetRow(3);
    // The length of the contact's error serves as the sink depth, and the sphere's world x and z
    // pick the spot in the ground's noise.
    data.maxImpulse = GroundImpulse(mesh->materialName, Length(data.error), at.x, at.z);
    return true;
}
