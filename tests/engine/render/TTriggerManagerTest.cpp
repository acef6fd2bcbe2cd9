/*
 * Drives the trigger manager through moving nodes and checks what it reports. A typical test adds
 * geometries and actors through the fixture, moves one of them, then compares the journal of hook
 * and script calls, the geometry's insideMask and the actor's stored position. The mask carries
 * the state between moves: a set bit means that the actor with that index has entered and not yet
 * left. Further tests cover registration, class descriptions, the trip through a saved image, and
 * the silence kept while a game state loads.
 */
#include "engine/render/triggers/TTriggerManager.h"

#include "DescriptionExpectations.h"
#include "TriggerFixture.h"
#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "engine/system/state/TStateManager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST_F(TriggerTest, TheProgramsManagerIsRegisteredAsTrigger)
{
    TManager* registered = previousSystem->FindManager(TName("Trigger"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->implementationName, TName("Trigger"));
    EXPECT_EQ(registered->InitializeManager(), 0);
    EXPECT_EQ(triggers->IsActive(), 1);

    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    // Types the manager does not hold are answered with 1 by both calls. 65 and 69 lie directly
    // beside 66 to 68, the ids that the class descriptions below expect for its own three types.
    for (uint32_t other : {16u, 65u, 69u, 83u})
    {
        EXPECT_EQ(triggers->GetArray(other, &base, &count, &description), 1) << other;
        EXPECT_EQ(triggers->SetArray(other, nullptr, 0), 1) << other;
    }
}

TEST_F(TriggerTest, ClassDescriptions)
{
    struct TCase
    {
        TExpectedDescription expected;
        bool prototype;
    };
    // The lists name pointer members, and the last number of an entry is the type id of the class
    // pointed to: pGeometry carries 66, the id of TTriggerGeometry. Offsets and sizes are taken
    // from the compiler, so a new field needs no change here unless it is a pointer to be
    // described.
    const TCase cases[] = {
        {{TTriggerGeometry::GetDescription(),
          "TTriggerGeometry",
          66,
          sizeof(TTriggerGeometry),
          {{"TNodeObject::pNode", offsetof(TTriggerGeometry, pNode), 18},
           {"TTriggerGeometry::pScriptOnEnter", offsetof(TTriggerGeometry, pScriptOnEnter), 60},
           {"TTriggerGeometry::pScriptOnExit", offsetof(TTriggerGeometry, pScriptOnExit), 60}}},
         true},
        {{TTriggerGeometryLink::GetDescription(),
          "TTriggerGeometryLink",
          67,
          sizeof(TTriggerGeometryLink),
          {{"TTriggerGeometryLink::pGeometry", offsetof(TTriggerGeometryLink, pGeometry), 66}}},
         false},
        {{TTriggerActor::GetDescription(),
          "TTriggerActor",
          68,
          sizeof(TTriggerActor),
          {{"TNodeObject::pNode", offsetof(TTriggerActor, pNode), 18},
           {"TTriggerActor::pScriptOnEnter", offsetof(TTriggerActor, pScriptOnEnter), 60},
           {"TTriggerActor::pScriptOnExit", offsetof(TTriggerActor, pScriptOnExit), 60}}},
         true},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.expected.name);
        ExpectDescription(c.expected);
        EXPECT_EQ(c.expected.description.GetPrototype() != nullptr, c.prototype);
        // The flag is 1 exactly for the classes that have a prototype; the link has neither.
        EXPECT_EQ(c.expected.description.GetFlag(), c.prototype ? 1 : 0);
    }
    const TTriggerActor actor;
    EXPECT_EQ(actor.typeName, ClassNames::TTriggerActor);
    // -1 names no bit of a mask, so a new actor stays out of the tests until it is given an index.
    EXPECT_EQ(actor.index, -1);
    EXPECT_EQ(actor.position.x + actor.position.y + actor.position.z + actor.position.w, 0.0f);
}

TEST_F(TriggerTest, AMoveBelowTheLeastDistanceTestsNothing)
{
    // The actor rests just outside the sphere's radius of 1; a move of
    // 9e-6 would take it in.
    TRecordingGeometry& sphere = AddGeometry("G", TTriggerGeometry::ShapeSphere, TVector(0, 0, 0), 1.0f);
    TTriggerActor& actor = AddActor("A", 0, TVector(1.000005f, 0, 0));
    GiveScripts(actor, sphere);

    MoveTo(actor, TVector(0.999996f, 0, 0));

    EXPECT_EQ(journal.calls, Strings{});
    EXPECT_EQ(sphere.insideMask, 0u);
    // The skipped move still reaches the stored position, although the actor is now within the
    // radius and the mask stays clear.
    EXPECT_EQ(actor.position.x, 0.999996f);
}

TEST_F(TriggerTest, AJumpThroughASphereRunsBothSequencesAndKeepsTheMask)
{
    TRecordingGeometry& sphere = AddGeometry("G", TTriggerGeometry::ShapeSphere, TVector(0, 0, 0), 1.0f);
    TTriggerActor& actor = AddActor("A", 3, TVector(-5, 0, 0));
    GiveScripts(actor, sphere);

    // Both ends are outside, but the path passes x = 0 at y = 0.25, well within the radius of 1.
    // An end-point test alone would miss it.
    MoveTo(actor, TVector(5, 0.5f, 0));

    // Both hooks of the geometry run before the first script. The scripts then follow as enter and
    // exit pairs, the actor's before the geometry's.
    EXPECT_EQ(journal.calls, (Strings{"G.OnEnter A G", "G.OnExit A G", "A.enter A G", "G.enter A G", "A.exit A G",
                                      "G.exit A G"}));
    EXPECT_EQ(sphere.insideMask, 0u);
}

TEST_F(TriggerTest, EnteringAndLeavingSetAndClearTheActorsBit)
{
    TRecordingGeometry& box = AddGeometry("G", TTriggerGeometry::ShapeBox, TVector(10, 0, 0), 1.0f);
    TTriggerActor& actor = AddActor("A", 5, TVector(0, 0, 0));
    GiveScripts(actor, box);

    // The actor has index 5, so entering sets bit 5, the value 32.
    MoveTo(actor, TVector(10.5f, 0, 0));
    EXPECT_EQ(journal.calls, (Strings{"G.OnEnter A G", "A.enter A G", "G.enter A G"}));
    EXPECT_EQ(box.insideMask, 1u << 5);

    journal.calls.clear();
    // A move with both ends inside reports nothing and leaves the bit set, so OnEnter is not
    // repeated.
    MoveTo(actor, TVector(9.5f, 0.5f, -0.5f));
    EXPECT_EQ(journal.calls, Strings{});
    EXPECT_EQ(box.insideMask, 1u << 5);

    MoveTo(actor, TVector(10, 3, 0));
    EXPECT_EQ(journal.calls, (Strings{"G.OnExit A G", "A.exit A G", "G.exit A G"}));
    EXPECT_EQ(box.insideMask, 0u);
}

TEST_F(TriggerTest, GeometriesAreTestedInLinkOrderAndMissingScriptsAreSkipped)
{
    TRecordingGeometry& far = AddGeometry("far", TTriggerGeometry::ShapeSphere, TVector(4, 0, 0), 1.0f);
    TRecordingGeometry& near = AddGeometry("near", TTriggerGeometry::ShapeBox, TVector(2, 0, 0), 0.5f);
    TTriggerActor& actor = AddActor("A", 0, TVector(0, 0, 0));
    // One script each, and none on the actor: the near box has nothing to run on entering and the
    // far sphere nothing on leaving. The hooks are still expected in both cases.
    far.pScriptOnEnter = &MakeScript("far.enter");
    near.pScriptOnExit = &MakeScript("near.exit");
    // The links, not the array, give the order.
    std::swap(geometryLinks[0], geometryLinks[1]);

    // The path from x = 0 to x = 4 crosses the box at 2 and ends at the centre of the sphere at 4.
    // One geometry is finished before the next begins, so near.exit comes before far.OnEnter.
    MoveTo(actor, TVector(4, 0, 0));

    EXPECT_EQ(journal.calls, (Strings{"near.OnEnter A near", "near.OnExit A near", "near.exit A near",
                                      "far.OnEnter A far", "far.enter A far"}));
    EXPECT_EQ(far.insideMask, 1u);
    EXPECT_EQ(near.insideMask, 0u);
}

TEST_F(TriggerTest, AGeometryMovedOntoARestingActorEntersOnce)
{
    TRecordingGeometry& sphere = AddGeometry("G", TTriggerGeometry::ShapeSphere, TVector(10, 0, 0), 1.0f);
    TTriggerActor& inside = AddActor("A", 1, TVector(0, 0, 0));
    TTriggerActor& outside = AddActor("B", 2, TVector(0, 5, 0));
    GiveScripts(inside, sphere);

    // The sphere's centre ends 0.5 from A, within the radius of 1, and about 5 from B. A's index
    // is 1, so bit 1 is set.
    MoveTo(sphere, TVector(0.5f, 0, 0));
    EXPECT_EQ(journal.calls, (Strings{"G.OnEnter A G", "A.enter A G", "G.enter A G"}));
    EXPECT_EQ(sphere.insideMask, 1u << 1);

    journal.calls.clear();
    // A is still inside and its bit is already set, so the move is not a second entry.
    MoveTo(sphere, TVector(-0.5f, 0, 0));
    EXPECT_EQ(journal.calls, Strings{});

    // On its way from (-0.5, 0, 0) to (0, 10, 0) the sphere passes over B at (0, 5, 0), yet B is
    // not reported. A moving geometry is judged by where it ends, unlike a moving actor, whose
    // whole path counts.
    MoveTo(sphere, TVector(0, 10, 0));
    EXPECT_EQ(journal.calls, (Strings{"G.OnExit A G", "A.exit A G", "G.exit A G"}));
    EXPECT_EQ(sphere.insideMask, 0u);
    EXPECT_EQ(outside.position.y, 5.0f);
}

// Actors and spheres on nodes that may be disabled, each pair far from the
// others: the actor jumps through its sphere or the sphere moves onto it.
TEST_F(TriggerTest, DisabledNodesTakePartInNoTest)
{
    struct TCase
    {
        const char* name;
        bool actorEnabled;
        bool geometryEnabled;
        bool moveGeometry;
    };
    const TCase cases[] = {
        {"actor disabled, actor moves", false, true, false},
        {"geometry disabled, actor moves", true, false, false},
        {"actor disabled, geometry moves", false, true, true},
        {"geometry disabled, geometry moves", true, false, true},
    };
    float x = 0.0f;
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Geometries and actors of earlier rows stay in the fixture, so each pair gets its own
        // stretch of 100 units, where no path of another row reaches it.
        x += 100.0f;
        TRecordingGeometry& sphere = AddGeometry(c.name, TTriggerGeometry::ShapeSphere, TVector(x, 0, 0), 1.0f);
        // The count before the addition serves as the index, giving the four actors the separate
        // bits 0 to 3.
        TTriggerActor& actor = AddActor("A", static_cast<int32_t>(actors.size()), TVector(x - 5, 0, 0));
        GiveScripts(actor, sphere);
        actor.pNode->Enable(c.actorEnabled, TNode::Own);
        sphere.pNode->Enable(c.geometryEnabled, TNode::Own);

        if (c.moveGeometry)
            MoveTo(sphere, TVector(x - 5, 0, 0));
        else
            MoveTo(actor, TVector(x + 5, 0, 0));

        EXPECT_EQ(journal.calls, Strings{});
        EXPECT_EQ(sphere.insideMask, 0u);
        // The stored position follows the node even when the actor or the geometry is disabled;
        // what is left out is the test, not the tracking.
        if (!c.moveGeometry)
        {
            EXPECT_EQ(actor.position.x, x + 5);
        }
    }
}

// Indices outside 0..31 name no bit of a mask: such actors are named when
// handed over and never tested.
TEST_F(TriggerTest, AnActorWithAnIndexOutsideTheMaskTakesPartInNoTest)
{
    TRecordingGeometry& sphere = AddGeometry("G", TTriggerGeometry::ShapeSphere, TVector(0, 0, 0), 1.0f);
    TTriggerActor& low = AddActor("low", -1, TVector(-5, 0, 0));
    TTriggerActor& high = AddActor("high", 32, TVector(-5, 1, 0));
    TTriggerActor& last = AddActor("last", 31, TVector(-5, 0.5f, 0));
    GiveScripts(low, sphere);
    // Both actors outside the range have an enter script, so a wrongly run test would show up in
    // the journal.
    high.pScriptOnEnter = low.pScriptOnEnter;

    const std::string error = "TTriggerManager::SetArray(): error: ";
    // The fixture has already handed actors over by now, so the two new lines are counted as a
    // difference.
    const size_t before = LogLines(error).size();
    triggers->SetArray(TTriggerActor::TypeId, actors.data(), 3);
    EXPECT_EQ(LogLines(error).size(), before + 2);
    // Error lines of the log (level 90).
    EXPECT_EQ(LogLines(error)[before], "Add( 90 , 0 , \"TTriggerManager::SetArray(): error: actor 0 has index -1 "
                                       "outside 0..31 and takes part in no trigger test\" );");
    EXPECT_EQ(LogLines(error).back(), "Add( 90 , 0 , \"TTriggerManager::SetArray(): error: actor 1 has index 32 "
                                      "outside 0..31 and takes part in no trigger test\" );");

    // Each way into a test is tried: two actors move inside the radius, then the sphere moves
    // while both are still within it. The actor "last" waits at x = -5, out of reach.
    MoveTo(low, TVector(0, 0, 0));
    MoveTo(high, TVector(0, 0.5f, 0));
    MoveTo(sphere, TVector(0.1f, 0, 0));
    EXPECT_EQ(journal.calls, Strings{});
    EXPECT_EQ(sphere.insideMask, 0u);
    EXPECT_EQ(low.position.x, 0.0f);

    // 31 is the highest index that has a bit. The journal shows no script of the actor because
    // "last" was given none, while the sphere still has its own. The mask is compared with an
    // unsigned shift because bit 31 is the sign bit of a signed int.
    MoveTo(last, TVector(0, 0.5f, 0));
    EXPECT_EQ(journal.calls, (Strings{"G.OnEnter last G", "G.enter last G"}));
    EXPECT_EQ(sphere.insideMask, 1u << 31);
}

TEST_F(TriggerTest, NodesGeometriesAndActorsTravelInAnImage)
{
    std::vector<TNode> sceneNodes(2);
    sceneNodes[0].name = TName("volume");
    sceneNodes[1].name = TName("walker");
    std::vector<TTriggerGeometry> volume(1);
    volume[0].shape = TTriggerGeometry::ShapeBox;
    // 0x10 is 1 << 4, the bit of the walker that gets index 4 below, so the volume is saved with
    // that actor already inside.
    volume[0].insideMask = 0x10;
    volume[0].bounds.maximum = TVector(1, 2, 3, 1);
    std::vector<TTriggerGeometryLink> order{{&volume[0]}};
    // The second walker keeps its defaults, no node and index -1, so that a null pointer and an
    // index without a bit make the trip too.
    std::vector<TTriggerActor> walkers(2);
    walkers[0].index = 4;
    walkers[0].position = TVector(1, 2, 3, 1);
    sceneNodes[0].AddObject(&volume[0]);
    sceneNodes[1].AddObject(&walkers[0]);
    nodeManager->SetArray(TNode::TypeId, sceneNodes.data(), 2);
    triggers->SetArray(TTriggerGeometry::TypeId, volume.data(), 1);
    triggers->SetArray(TTriggerGeometryLink::TypeId, order.data(), 1);
    triggers->SetArray(TTriggerActor::TypeId, walkers.data(), 2);
    TMemoryStream stream;
    ASSERT_EQ(g_Cluster->__SaveManagers(&stream, {nodeManager, triggers}), 0);
    std::vector<uint8_t> image(stream.GetSize());
    memcpy(image.data(), stream.GetBuffer(0), image.size());
    // The managers let go of the test's own vectors before the load, so that the counts and
    // pointers checked afterwards come from the image.
    for (uint32_t type : {TTriggerGeometry::TypeId, TTriggerGeometryLink::TypeId, TTriggerActor::TypeId})
        triggers->SetArray(type, nullptr, 0);
    nodeManager->SetArray(TNode::TypeId, nullptr, 0);
    // Handing over the walkers above has already logged the second one, so the count is taken just
    // before the load.
    const size_t before = LogLines("has index -1 outside 0..31").size();

    ASSERT_EQ(Load(image), 0);

    ASSERT_EQ(triggers->GetGeometryCount(), 1);
    ASSERT_EQ(triggers->GetLinkCount(), 1);
    ASSERT_EQ(triggers->GetActorCount(), 2);
    TTriggerGeometry* geometry = triggers->GetGeometry(0);
    TTriggerActor* walker = triggers->GetActor(0);
    // The link must lead to the loaded geometry and not to the address it held when saved. The
    // node pointers below are checked in the same way, by looking the nodes up by name.
    EXPECT_EQ(triggers->GetLink(0)->pGeometry, geometry);
    EXPECT_EQ(geometry->pNode, nodeManager->FindNode(TName("volume")));
    EXPECT_EQ(walker->pNode, nodeManager->FindNode(TName("walker")));
    EXPECT_EQ(nodeManager->FindNode(TName("walker"))->FindObject(ClassNames::TTriggerActor), walker);
    EXPECT_EQ(geometry->insideMask, 0x10u);
    EXPECT_EQ(geometry->bounds.maximum.z, 3.0f);
    EXPECT_EQ(walker->index, 4);
    EXPECT_EQ(walker->position.z, 3.0f);
    EXPECT_EQ(triggers->GetActor(1)->pNode, nullptr);
    // One line per load for the actor whose index names no bit.
    EXPECT_EQ(LogLines("TTriggerManager::SetArray(): error: actor 1 has index -1 outside 0..31").size(), before + 1);
    // The loaded objects answer through their classes' virtual tables.
    walker->pNode->SetLocalTransform(Translation(0.5f, 0.5f, 0.5f), TName());
    nodeManager->UpdateManager(0.0f);
    EXPECT_EQ(walker->position.x, 0.5f);
    // Both operands are 16: the walker was saved as inside and remains so after moving to (0.5,
    // 0.5, 0.5).
    EXPECT_EQ(geometry->insideMask, 0x10u | (1u << 4));
    // The manager holds no actors after the unload, so walker and geometry are not read past this
    // point.
    g_Cluster->__Unload();
    EXPECT_EQ(triggers->GetActorCount(), 0);
}

// A state object of the test's own that moves actors in the middle of a load.
class TMoveDuringLoad : public TStateMethods
{
public:
    int OnSaveState(int, TStream*) override { return 0; }
    // Pass 2 is the moment at which the test expects the manager to be inactive; other passes do
    // nothing. The function must be set before a load, since calling an empty std::function
    // throws.
    int OnLoadState(int pass, TStream*) override
    {
        if (pass == 2)
            move();
        return 0;
    }
    std::function<void()> move;
};

TEST_F(TriggerTest, AGameStateLoadSilencesTheTestsBetweenItsFirstAndLastPass)
{
    TStateManager* previousState = g_StateManager;
    TStateManager state;
    // The local state manager has to be in place before BeginManager, which registers the trigger
    // manager with it. That makes the trigger manager method 0 and the mover method 1.
    g_StateManager = &state;
    state.SetSaveFolder((Root() / "save").string().c_str());
    TMoveDuringLoad mover;
    triggers->BeginManager();
    state.AddMethod(&mover);
    ASSERT_EQ(state.GetMethodCount(), 2);
    EXPECT_EQ(state.GetMethod(0), static_cast<TStateMethods*>(triggers));

    TRecordingGeometry& sphere = AddGeometry("G", TTriggerGeometry::ShapeSphere, TVector(0, 0, 0), 1.0f);
    TTriggerActor& actor = AddActor("A", 0, TVector(-5, 0, 0));
    GiveScripts(actor, sphere);
    // Starting from -1 shows whether the mover ran at all, as the value expected later is 0.
    int activeDuringLoad = -1;
    mover.move = [&] {
        activeDuringLoad = triggers->IsActive();
        MoveTo(actor, TVector(0, 0, 0));
        MoveTo(sphere, TVector(0.5f, 0, 0));
    };
    ASSERT_EQ(state.Save("game"), 0);

    // Save takes a bare name within the save folder, while Load is given the full path with the
    // extension.
    EXPECT_EQ(state.Load((Root() / "save" / "game.save").string().c_str()), 0);

    EXPECT_EQ(activeDuringLoad, 0);
    EXPECT_EQ(journal.calls, Strings{});
    // The move made during the load was tracked but not tested: the actor lies inside the sphere
    // while the mask is still clear.
    EXPECT_EQ(actor.position.x, 0.0f);
    EXPECT_EQ(sphere.insideMask, 0u);
    EXPECT_EQ(triggers->IsActive(), 1);
    // Afterwards moves test again.
    MoveTo(actor, TVector(0.1f, 0, 0));
    // This path runs from 0 to 0.1 with both ends inside the sphere at 0.5, so it counts as
    // staying inside and does not make up for the missed entry.
    EXPECT_EQ(journal.calls, Strings{});
    // A moved geometry compares where the actor is with its bit. The actor is 0.1 from the new
    // centre and its bit is clear, so the entry is reported now.
    MoveTo(sphere, TVector(0.2f, 0, 0));
    EXPECT_EQ(journal.calls, (Strings{"G.OnEnter A G", "A.enter A G", "G.enter A G"}));
    // The state manager is local to this test, so the global must not keep pointing at it.
    g_StateManager = previousState;
}

} // namespace
