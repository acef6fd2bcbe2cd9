#pragma once
// TTree (class type 159): a tree of the level. It stands as one prop and,
// once felled, lies as another; it listens to both props' activation, since
// its bodies and nodes exist only while a prop holds its full-detail
// instance, and it is synchronised between the players of a game. The tree
// owns none of its props, bodies or nodes.
//
// The body and node pointers that the activation finds are the running
// program's: a loaded tree starts without them, whatever the image holds.

#include "core/math/TMatrix.h"
#include "engine/render/props/TPropProxy.h"
#include "network/sync/TSyncObject.h"

#include <cstdint>

class TClassDescription;
class TDynamicsBody;
class TGameSaveContext;
class TNode;
class TProp;

class TTree : public TPropMethods, public TSyncObject
{
public:
    static constexpr uint16_t TypeId = 159;
    static constexpr int MaxBranches = 20;
    // Who cut it.
    static constexpr int32_t CutByCutter = 0;
    static constexpr int32_t CutByFeller = 6;
    static constexpr int32_t CutByChainsaw = 10;
    // mpmessage bits.
    static constexpr int32_t MessageRemoved = 2;
    static constexpr int32_t MessageLanded = 4;

    // Binds the bodies and nodes of the prop's instance: the standing
    // tree's body and mark, or the lying tree's body, ends and branches,
    // each put back where the tree last had them.
    void OnPropActivate(TProp* prop, TPropData* instance) override;
    // Stores the poses and drops every pointer into the instance.
    void OnPropDeactivate(TProp* prop, TPropData* instance) override;

    // Allows cutting and shows the mark, or neither.
    void EnableCutting(int on);
    // The standing tree starts to fall (once). A body the forced instance
    // does not bind (no instance free) is logged and changes nothing.
    void StartFall();
    // The fallen tree lies: the lying prop stands in for it. Land for the
    // cutter and the game logic, FellByChainsaw for the player on foot, with
    // the landing sound; TakeByFeller without sound, answering the lying
    // body (null when none was bound). Each is logged and refused without
    // a bound standing body.
    void Land();
    TDynamicsBody* TakeByFeller();
    void FellByChainsaw();
    // The delivered tree leaves the world.
    void Remove();

    // The "tree" chunk's payload: 0, or 1 after logging the field.
    int OnSaveGame(TGameSaveContext& context);
    int OnLoadGame(TGameSaveContext& context);

    const TName* GetClassName() override;
    // The sync payload: 0, or 1 after logging. The reader answers 1 also
    // when the payload holds a body's record and no instance is free to
    // bind this tree's body: the rest of the record is then left unread.
    void OnLoadSync(TSyncStream* stream) override;
    int LoadSync(TSyncStream* stream);
    int OnSaveSync(TSyncStream* stream) override;
    // A tree given up goes to sleep and counts as idle a second later; a
    // tree that another process controls, or nobody, keeps its standing
    // instance, and its lying bodies simulate on the host and follow the
    // sync payloads on the clients.
    void _SetControlPlayerId(int32_t id) override;

    static TClassDescription& GetDescription();

    // The standing tree.
    TProp* pProp = nullptr;
    // The standing tree's body, in pProp's instance; null while inactive.
    TDynamicsBody* pBody = nullptr;
    TNode* pBodyNode = nullptr;
    // The lying tree.
    TProp* pImposterProp = nullptr;
    TDynamicsBody* pImposterBody = nullptr;
    TMatrix CurrentImposterBodyMatrix = TMatrix(1.0f);
    TMatrix CurrentImposterBodyMatrixLocal = TMatrix(1.0f);
    // The lying tree's two ends, which the sawmill delivery measures.
    TNode* pTreeEndLocator1 = nullptr;
    TNode* pTreeEndLocator2 = nullptr;
    // Each child carries one branch body.
    TNode* pDebranching = nullptr;
    // The standing tree's mark.
    TNode* pCrossSign = nullptr;
    int32_t bodyvisible = 1;
    // The standing body simulates (the tree is falling).
    int32_t bodyenabled = 0;
    // The next activation of the standing prop records the body's first pose.
    int32_t initialize = 1;
    // The next activation of the lying prop records the branch poses.
    int32_t initializebranches = 1;
    TMatrix aBranchMtx[MaxBranches] = {};
    // The tree lies.
    int32_t dead = 0;
    int32_t cutted = 0;
    // CutBy...; -1 none, or the notice was shown.
    int32_t cuttingVehicle = -1;
    int32_t cuttingenabled = 0;
    int32_t showsign = 0;
    TMatrix InitialBodyMatrix = TMatrix(1.0f);
    TMatrix CurrentBodyMatrix = TMatrix(1.0f);
    int32_t mpmessage = 0;
    // Timer seconds after which an uncontrolled tree counts as idle.
    float mpidletime = 0.0f;
    // Timer seconds of the last sync write; -1 never.
    float lastsynctime = -1.0f;

private:
    void _ActivateStanding(TNode* bodyNode);
    void _ActivateLying(TNode* bodyNode, TPropData* instance);
    void _NoticeChopped();
    void _StoreBranches();
    // The shared steps of Land, TakeByFeller and FellByChainsaw: false
    // (logged) without a bound standing body.
    bool _LieDown(int32_t cutBy);
    // Refreshes the stored poses from the bound bodies.
    void _StorePoses();
};
