#pragma once
// TCraneManager: the manager ("Crane", "Crane") of the level's cranes. It
// receives the cluster's crane array (class type 160, used in place until
// the next load), steps every crane on the update list, stretches each
// crane's rope ("<crane>_Cable", a node drawing a rope one metre long
// downwards) from the jib's tip to the grapple, knows the crane the
// player drives, draws that crane's debug overlay (while info.crane is set
// and the game, not the menu, is on screen) and writes the "cranes" chunk
// of the saved game.

#include "core/cluster/TClusterMethods.h"
#include "core/math/TMatrix.h"
#include "core/system/templates/DArray.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "game/logic/TCrane.h"
#include "qgame/savegame/TGameSaveOwner.h"

#include <cstdint>

class TCraneManager : public TManager,
                      public TResourceMethods,
                      public TClusterMethods,
                      public TGameSaveOwner
{
public:
    static constexpr int32_t NoCrane = -1;
    // The debug overlay's place.
    static constexpr float OverlayX = 400.0f;
    static constexpr float OverlayY = 100.0f;
    static constexpr float OverlayLineStep = 20.0f;

    // Registers as the owner of the crane class.
    TCraneManager();
    ~TCraneManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    // Adopts the cluster's crane array; the active crane is kept only while
    // it stays inside the new array.
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    int InitializeManager() override { return 0; }
    // Listens to resources and clusters; fatal once the manager system has
    // left its creation phase.
    void BeginManager() override;
    // Every crane's step and its rope; the frame's requests are cleared
    // instead on the list entry of step 1.
    void UpdateManager(float dt) override;
    // The active crane's control state, four lines, while info.crane is set
    // and the game's UI shows.
    void RenderManager() override;

    // Makes the crane of that name the active one: its index, or the crane
    // count when none has the name (the active crane unchanged).
    int SetActiveCrane(TName name);
    // No crane active.
    void ClearActiveCrane() { activecrane = NoCrane; }
    // The active crane; null when none.
    TCrane* GetActiveCrane();
    // The crane of that name; null when none.
    TCrane* FindCrane(TName name);
    int GetCraneCount() const { return cranes.Count(); }
    TCrane* GetCrane(int index) { return index >= 0 && index < cranes.Count() ? &cranes[index] : nullptr; }
    int GetActiveCraneIndex() const { return activecrane; }
    // The node of the crane's rope; null when the level has none.
    TNode* GetRope(int index);
    // The rope's node matrix that stretches it from the tip down to the
    // grapple: its unit length along -y becomes the span between them.
    static TMatrix RopeMatrix(const TVector& tip, const TVector& grapple);

    // The "cranes" chunk: the active crane's index, then one "crane" chunk
    // per crane in array order. A stored index outside -1..count-1 loads
    // as -1, logged.
    int OnSaveGame(TGameSaveContext& context) override;
    int OnLoadGame(TGameSaveContext& context) override;

private:
    // Finds the ropes of a new crane array, once.
    void _FindRopes();

    DArray<TCrane, 1> cranes;
    // By crane; null where a crane has no rope.
    DArray<TNode*, 0> ropes;
    bool ropesFound = false;
    int32_t activecrane = NoCrane;
};

// The program's crane manager; null before it is made.
extern TCraneManager* g_CraneManager;
