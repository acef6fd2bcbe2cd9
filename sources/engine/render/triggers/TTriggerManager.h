#pragma once
// TTriggerManager: the manager "Trigger". It owns the cluster arrays of
// trigger geometries (class type 66), geometry links (67) and actors (68)
// and runs the tests when nodes move:
// - an actor's move tests the path from its last position to the new one
//   against every geometry, in link order;
// - a geometry's move re-tests every actor, in array order, at its node's
//   position against every geometry, by the inside masks.
// Only enabled nodes take part, and nothing is tested while the manager is
// inactive: a game-state load clears the flag in its first pass and sets it
// in its last, so restoring objects fires nothing. Actor moves still record
// their positions meanwhile.
//
// Entering sets the actor's bit in the geometry's mask and calls, in order,
// the geometry's OnEnter, the actor's enter script and the geometry's enter
// script; leaving clears the bit and does the same with the exit operations.
// A script runs with two object arguments, the actor and the geometry; a
// missing script is skipped. A path straight through a geometry runs both
// sequences' calls and leaves the mask as it was.

#include "core/system/templates/DArray.h"
#include "engine/render/triggers/TTriggerActor.h"
#include "engine/render/triggers/TTriggerGeometry.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/state/TStateMethods.h"

#include <cstdint>

class TTriggerManager : public TManager, public TStateMethods
{
public:
    // Registers the arrays of types 66, 67 and 68.
    TTriggerManager();
    ~TTriggerManager() override;

    // Registers the state listener with the state manager.
    void BeginManager() override;
    int InitializeManager() override { return 0; }

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    // An actor array is checked for indices outside 0..31, one error line
    // for each such actor.
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    // Saves nothing.
    int OnSaveState(int pass, TStream* stream) override;
    // Pass 0 deactivates the tests, pass 4 activates them again.
    int OnLoadState(int pass, TStream* stream) override;

    int IsActive() const { return active; }
    int GetGeometryCount() const { return geometries.Count(); }
    TTriggerGeometry* GetGeometry(int index) { return &geometries[index]; }
    int GetLinkCount() const { return links.Count(); }
    TTriggerGeometryLink* GetLink(int index) { return &links[index]; }
    int GetActorCount() const { return actors.Count(); }
    TTriggerActor* GetActor(int index) { return &actors[index]; }

    // The actor's node moved from the previous position to the actor's
    // (already stored) position.
    void __OnActorMoved(TTriggerActor* actor, const TVector& previous);
    // The geometry's node moved.
    void __OnGeometryMoved(TTriggerGeometry* geometry);

    // The sequences.
    static void __Enter(TTriggerActor* actor, TTriggerGeometry* geometry);
    static void __Exit(TTriggerActor* actor, TTriggerGeometry* geometry);
    static void __Cross(TTriggerActor* actor, TTriggerGeometry* geometry);
    // Runs a script with the actor and the geometry as arguments 0 and 1;
    // nothing for a null script.
    static void __RunScript(TScript* script, TTriggerActor* actor, TTriggerGeometry* geometry);

private:
    // The geometry of a link when its node is enabled, else null.
    TTriggerGeometry* _TestedGeometry(int link);

    DArray<TTriggerGeometry, 1> geometries;
    DArray<TTriggerGeometryLink, 0> links;
    DArray<TTriggerActor, 1> actors;
    int32_t active = 1;
};

// The program's trigger manager.
extern TTriggerManager* g_TriggerManager;
