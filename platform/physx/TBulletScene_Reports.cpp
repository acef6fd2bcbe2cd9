// Contact and trigger reports of a scene, and the force calls that
// callbacks make while Bullet steps.
#include "platform/physx/TBulletScene.h"

#include "platform/physx/TBulletSdk.h"
#include "platform/physx/TBulletWorld.h"
#include "platform/physx/TConvert.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <LinearMath/btAabbUtil2.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <vector>

namespace {

// Turns the outcome of each step into contact and trigger events and holds them until they are
// delivered. After Bullet's step, CollectContacts and CollectTriggers compare the pairs found now
// with those remembered in touches and overlaps, which tells a start from a stay and an end, and
// queue the events that were asked for. DeliverReports, called from fetchResults, hands the queues
// to the user's report objects. Force calls put off by Defer run at the start of the next step.
// ForgetReportsOf takes a released actor out of all this state.
constexpr NxU32 ThresholdEvents = NX_NOTIFY_ON_START_TOUCH_FORCE_THRESHOLD | NX_NOTIFY_ON_END_TOUCH_FORCE_THRESHOLD |
                                  NX_NOTIFY_ON_TOUCH_FORCE_THRESHOLD;

// Whether two shapes overlap at their current poses.
class TAnyPenetration : public btCollisionWorld::ContactResultCallback
{
public:
    bool found = false;

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        // Only real penetration counts: a point at distance 0 or more, where the shapes just touch
        // or are merely close, is no overlap.
        if (point.getDistance() < 0)
            found = true;
        return 0;
    }
};

// The actors whose bounds in the broad phase meet a box.
class TActorsInBox : public btBroadphaseAabbCallback
{
public:
    std::vector<TBulletActor*> found;

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (TBulletActor* actor = TBulletActor::Of(static_cast<const btCollisionObject*>(proxy->m_clientObject)))
            found.push_back(actor);
        return true;
    }
};

}  // namespace

std::vector<TBulletActor*> TBulletScene::ActorsInBox(const btVector3& min, const btVector3& max) const
{
    TActorsInBox near;
    world->getBroadphase()->aabbTest(min, max, near);
    return std::move(near.found);
}

void TBulletScene::Defer(TBulletActor& actor, std::function<void()> call)
{
    // The actor is stored beside the call so that ForgetReportsOf can drop the call when the actor
    // is released.
    deferred.push_back({&actor, std::move(call)});
}

void TBulletScene::RunDeferred()
{
    // The list is moved out first, so a call that defers another one does not change the vector
    // being walked; the new call waits for the next RunDeferred.
    std::vector<TDeferredCall> calls = std::move(deferred);
    deferred.clear();
    for (TDeferredCall& entry : calls)
        entry.call();
}

void TBulletScene::CollectContacts(float step)
{
    float skin = sdk.getParameter(NX_SKIN_WIDTH);
    struct TSum
    {
        PairKey key;
        NxActor* actors[2];
        btVector3 normal;
        btVector3 friction;
    };
    // The touching pairs, one entry per manifold, then sorted by pair and
    // summed: a pair's first manifold gives its actors' order.
    std::vector<TSum> now;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        NxActor* actor0 = TBulletActor::Of(manifold->getBody0());
        NxActor* actor1 = TBulletActor::Of(manifold->getBody1());
        // Objects without a TBulletActor behind them have nobody to report to.
        if (!actor0 || !actor1)
            continue;
        bool touching = false;
        btVector3 normal(0, 0, 0), friction(0, 0, 0);
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // A manifold can hold points whose shapes are still apart. Those farther than the skin
            // width neither make the pair touch nor add to its forces.
            if (point.getDistance() > skin)
                continue;
            touching = true;
            // The impulses on body 0.
            normal += point.m_normalWorldOnB * point.m_appliedImpulse;
            // Like the normal impulse, this is summed over the points as the impulse on body 0;
            // the sign matters when manifolds are merged below.
            friction += point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                        point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
        }
        if (touching)
            now.push_back({KeyOf(actor0, actor1), {actor0, actor1}, normal, friction});
    }
    // The sort must be stable: the first manifold of a pair has to stay first, since its actor
    // order becomes the order of the report.
    std::stable_sort(now.begin(), now.end(), [](const TSum& a, const TSum& b) { return a.key < b.key; });
    size_t pairs = 0;
    for (size_t i = 0; i < now.size(); ++i)
    {
        if (pairs > 0 && now[pairs - 1].key == now[i].key)
        {
            TSum& sum = now[pairs - 1];
            // Another manifold of the pair may hold the actors the other way round, and its
            // impulses then act on the other actor. With 3 up on A from (A, B) and 2 down on B
            // from (B, A), the second is flipped to 2 up on A, and the sum is 5.
            float sign = sum.actors[0] == now[i].actors[0] ? 1.0f : -1.0f;
            sum.normal += now[i].normal * sign;
            sum.friction += now[i].friction * sign;
        }
        else
            now[pairs++] = now[i];
    }
    // The sums were packed into the front of the same vector; pairs never runs ahead of i, so no
    // unread entry was overwritten.
    now.resize(pairs);

    // The touches of the last step and of this one, both in pair order.
    std::vector<std::pair<PairKey, TTouch>> next;
    next.reserve(now.size());
    // Marks the old touches that are met again; those left false have ended and are reported after
    // the loop.
    std::vector<bool> kept(touches.size(), false);
    size_t old = 0;
    for (TSum& sum : now)
    {
        // Both lists are sorted by pair, so one forward walk matches them. It relies on touches
        // keeping that order, which next inherits from now and erasing single entries does not
        // disturb.
        while (old < touches.size() && touches[old].first < sum.key)
            ++old;
        bool started = !(old < touches.size() && touches[old].first == sum.key);
        bool wasAbove = !started && touches[old].second.above;
        if (!started)
            kept[old] = true;
        NxActor& a = *sum.actors[0];
        NxActor& b = *sum.actors[1];
        // A flag set on either actor, on their groups or on the pair itself is enough to ask for
        // an event.
        NxU32 wanted = (a.getContactReportFlags() | b.getContactReportFlags() |
                        getActorGroupPairFlags(a.getGroup(), b.getGroup()) | getActorPairFlags(a, b)) &
                       ~NxU32(NX_IGNORE_PAIR);
        // An impulse divided by the step's length is the mean force over the step: 0.5 over 1/120
        // s gives 60.
        NxVec3 normal = FromBullet(sum.normal) * (1.0f / step);
        NxVec3 friction = FromBullet(sum.friction) * (1.0f / step);
        // The lower threshold of the dynamic actors counts: 100 and 40 give 40. An actor that is
        // not dynamic puts in NX_MAX_REAL and so never lowers it.
        float threshold = std::min(a.isDynamic() ? a.getContactReportThreshold() : NX_MAX_REAL,
                                   b.isDynamic() ? b.getContactReportThreshold() : NX_MAX_REAL);
        bool above = normal.magnitude() > threshold;
        NxU32 events = NX_NOTIFY_ON_TOUCH | (started ? NX_NOTIFY_ON_START_TOUCH : 0);
        if (above)
            events |= NX_NOTIFY_ON_TOUCH_FORCE_THRESHOLD | (wasAbove ? 0 : NX_NOTIFY_ON_START_TOUCH_FORCE_THRESHOLD);
        else if (wasAbove)
            events |= NX_NOTIFY_ON_END_TOUCH_FORCE_THRESHOLD;
        events &= wanted;
        // The touch is remembered even if nobody wants its events; otherwise a pair whose flags
        // are set later would be seen as starting again in the middle of a contact.
        next.push_back({sum.key, {{sum.actors[0], sum.actors[1]}, above}});
        if (!events)
            continue;
        TContactReportEntry report;
        report.pair.actors[0] = sum.actors[0];
        report.pair.actors[1] = sum.actors[1];
        // Added only after the check for events, so asking for forces alone never causes a report.
        if (wanted & NX_NOTIFY_FORCES)
        {
            events |= NX_NOTIFY_FORCES;
            report.pair.sumNormalForce = normal;
            report.pair.sumFrictionForce = friction;
        }
        report.events = events;
        contactReports.push_back(report);
    }
    // Pairs that no longer touch. One that was above its threshold leaves that state too, so it
    // can give both end events in a single report, without forces.
    for (size_t i = 0; i < touches.size(); ++i)
    {
        if (kept[i])
            continue;
        const TTouch& touch = touches[i].second;
        NxActor& a = *touch.actors[0];
        NxActor& b = *touch.actors[1];
        NxU32 wanted = a.getContactReportFlags() | b.getContactReportFlags() |
                       getActorGroupPairFlags(a.getGroup(), b.getGroup()) | getActorPairFlags(a, b);
        NxU32 events = (NX_NOTIFY_ON_END_TOUCH | (touch.above ? NX_NOTIFY_ON_END_TOUCH_FORCE_THRESHOLD : 0)) & wanted;
        if (events)
        {
            TContactReportEntry report;
            report.pair.actors[0] = &a;
            report.pair.actors[1] = &b;
            report.events = events;
            contactReports.push_back(report);
        }
    }
    touches = std::move(next);
}

std::vector<TBulletActor*> TBulletScene::TriggerCandidates(const btVector3& min, const btVector3& max) const
{
    std::vector<TBulletActor*> found;
    for (TBulletActor* actor : ActorsInBox(min, max))
        if (actor->Sleeping() || !actor->isDynamic())
            found.push_back(actor);
    for (TBulletActor* actor : awakeActors)
    {
        btVector3 actorMin, actorMax;
        actor->Body()->getAabb(actorMin, actorMax);
        if (TestAabbAgainstAabb2(actorMin, actorMax, min, max))
            found.push_back(actor);
    }
    return found;
}

void TBulletScene::CollectTriggers()
{
    // Each pair is the trigger's shape first and the other shape second. The set lets a pair count
    // once, and its order is used only for lookup and reporting.
    std::set<std::pair<NxShape*, NxShape*>> current;
    for (TBulletActor* owner : triggerOwners)
        for (TShapeCore* trigger : owner->Cores())
        {
            if (!trigger->IsTrigger())
                continue;
            // Temporary objects carry one shape each at its global pose, so the test answers for
            // this very shape and not for the whole body, which may have several.
            btCollisionObject triggerObject;
            triggerObject.setCollisionShape(trigger->bullet.get());
            triggerObject.setWorldTransform(ToBullet(trigger->GlobalPose()));
            btVector3 triggerMin, triggerMax;
            trigger->bullet->getAabb(triggerObject.getWorldTransform(), triggerMin, triggerMax);
            for (TBulletActor* other : TriggerCandidates(triggerMin, triggerMax))
            {
                if (!ActorsMayCollide(*owner, *other))
                    continue;
                for (TShapeCore* shape : other->Cores())
                {
                    // Two triggers do not report; wheels have no volume.
                    if (shape->IsTrigger() || shape->type == NX_SHAPE_WHEEL || !PairFiltersPass(*trigger, *shape))
                        continue;
                    btCollisionObject shapeObject;
                    shapeObject.setCollisionShape(shape->bullet.get());
                    shapeObject.setWorldTransform(ToBullet(shape->GlobalPose()));
                    btVector3 min, max;
                    shape->bullet->getAabb(shapeObject.getWorldTransform(), min, max);
                    // The candidates were chosen by the bounds of whole actors; this cheap test on
                    // the single shape spares most of the costly contact tests.
                    if (!TestAabbAgainstAabb2(min, max, triggerMin, triggerMax))
                        continue;
                    TAnyPenetration test;
                    world->contactPairTest(&triggerObject, &shapeObject, test);
                    if (test.found)
                        current.insert({trigger->face, shape->face});
                }
            }
        }
    for (const auto& pair : current)
    {
        NxU32 bits = pair.first->getFlags();
        // A pair in current but not in overlaps has just entered, and one in both stays. The flags
        // are those the trigger has now, and an event not asked for is dropped while the overlap
        // is still remembered.
        bool entered = !overlaps.count(pair);
        if (entered && (bits & NX_TRIGGER_ON_ENTER))
            triggerReports.push_back({pair.first, pair.second, NX_TRIGGER_ON_ENTER});
        else if (!entered && (bits & NX_TRIGGER_ON_STAY))
            triggerReports.push_back({pair.first, pair.second, NX_TRIGGER_ON_STAY});
    }
    // What was there last step and is missing now has left. The shape is read here, so overlaps
    // must not hold shapes of a destroyed actor.
    for (const auto& pair : overlaps)
        if (!current.count(pair) && (pair.first->getFlags() & NX_TRIGGER_ON_LEAVE))
            triggerReports.push_back({pair.first, pair.second, NX_TRIGGER_ON_LEAVE});
    overlaps = std::move(current);
}

void TBulletScene::DeliverReports()
{
    // Both queues are moved out before any callback runs, so reports queued by a callback wait for
    // the next delivery. With no report object set, the entries are discarded.
    std::vector<TContactReportEntry> contacts = std::move(contactReports);
    contactReports.clear();
    std::vector<TTriggerReportEntry> triggers = std::move(triggerReports);
    triggerReports.clear();
    if (userContactReport)
        for (TContactReportEntry& entry : contacts)
            userContactReport->onContactNotify(entry.pair, entry.events);
    if (userTriggerReport)
        for (TTriggerReportEntry& entry : triggers)
            userTriggerReport->onTrigger(*entry.trigger, *entry.other, entry.status);
}

void TBulletScene::ForgetReportsOf(TBulletActor& actor)
{
    // The actor's flags, group and shapes are still read below, so this has to run before it is
    // destroyed.
    NxActor* released = &actor;
    for (TContactReportEntry& entry : contactReports)
        for (int i = 0; i < 2; ++i)
            if (entry.pair.actors[i] == released)
                entry.pair.isDeletedActor[i] = true;
    for (auto touch = touches.begin(); touch != touches.end();)
    {
        TTouch& t = touch->second;
        if (t.actors[0] != released && t.actors[1] != released)
        {
            ++touch;
            continue;
        }
        NxActor& a = *t.actors[0];
        NxActor& b = *t.actors[1];
        NxU32 wanted = a.getContactReportFlags() | b.getContactReportFlags() |
                       getActorGroupPairFlags(a.getGroup(), b.getGroup()) | getActorPairFlags(a, b);
        // A release ends the actor's touches. The end event is queued here because the entry is
        // erased, and CollectContacts would not find it next step.
        NxU32 events = (NX_NOTIFY_ON_END_TOUCH | (t.above ? NX_NOTIFY_ON_END_TOUCH_FORCE_THRESHOLD : 0)) & wanted;
        if (events)
        {
            TContactReportEntry report;
            report.pair.actors[0] = &a;
            report.pair.actors[1] = &b;
            report.pair.isDeletedActor[0] = &a == released;
            report.pair.isDeletedActor[1] = &b == released;
            report.events = events;
            contactReports.push_back(report);
        }
        touch = touches.erase(touch);
    }
    auto ownShape = [&](NxShape* shape) { return &shape->getActor() == released; };
    // Trigger state is dropped without a leave event, and queued trigger reports go as well:
    // unlike contact pairs, these entries have no mark for a deleted actor.
    std::erase_if(overlaps, [&](const auto& pair) { return ownShape(pair.first) || ownShape(pair.second); });
    std::erase_if(triggerReports,
                  [&](const TTriggerReportEntry& entry) { return ownShape(entry.trigger) || ownShape(entry.other); });
    std::erase_if(deferred, [&](const TDeferredCall& call) { return call.actor == &actor; });
}
