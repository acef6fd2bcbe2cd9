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
#include "engine/render/TPropProxy.h"
#include "network/TSyncObject.h"

#include <cstdint>

class TClassDescription;
class TDynamicsBody;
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

    // The props' activation steps are not built yet: the tree only keeps
    // what the cluster gave it.
    void OnPropActivate(TProp* prop, TPropData* instance) override;
    void OnPropDeactivate(TProp* prop, TPropData* instance) override;

    const TName* GetClassName() override;
    // Tree sync payloads are not written or read by this build: both log
    // and refuse.
    void OnLoadSync(TSyncStream* stream) override;
    int OnSaveSync(TSyncStream* stream) override;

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
};
