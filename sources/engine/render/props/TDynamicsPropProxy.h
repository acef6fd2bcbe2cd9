#pragma once
// TDynamicsPropProxy (class type 81): the prop proxy that keeps the physical
// state of a prop's pieces while its full-detail instance is given back and
// lent again. The state (TDynamicsStateSave) names up to 16 bodies and 16
// joints of an instance by the byte offset of their node from the
// instance's root node, with each piece's last local matrix, which bodies
// slept and which joints broke. Instances of one template share their node
// layout, so the offsets name the same piece in every instance.
//
// The state may arrive filled in a cluster image: an entry count above 32
// is cut to 32, and an offset that does not land on a whole node of the
// node manager's array is skipped by capture, restore and GetMatrix.

#include "core/math/TMatrix.h"
#include "engine/render/props/TPropProxy.h"

#include <cstdint>

class TNode;

struct TDynamicsStateSave
{
    static constexpr int MaxBodies = 16;
    static constexpr int MaxJoints = 16;
    static constexpr int MaxEntries = MaxBodies + MaxJoints;

    // State flags.
    static constexpr uint32_t FlagRestored = 0x1;

    // Restore flags.
    static constexpr int RestoreBrokenJoints = 0x1;
    static constexpr int RestoreSleep = 0x2;
    static constexpr int RestoreReenable = 0x4;
    static constexpr int RestoreSleepAll = 0x8;

    // Records the bodies and joints of the tree under root, depth first.
    static void Initialize(TDynamicsStateSave& state, TNode* root);
    // Reads the matrices, sleeping bodies (whose velocities are zeroed
    // otherwise) and broken joints from the instance under root; a broken
    // joint whose node is still off stays broken.
    static void Capture(TDynamicsStateSave& state, TNode* root);
    // Writes the state into the instance under root.
    static void Restore(TDynamicsStateSave& state, TNode* root, int flags);
    // Enables again the nodes of the broken joints a restore disabled, so
    // the instance goes back to its pool whole: the pool lends it to other
    // props next, with their own state or none. A joint is made anew when
    // its node is enabled.
    static void Mend(const TDynamicsStateSave& state, TNode* root);

    // The entry count, cut to MaxEntries.
    int EntryCount() const;
    // Entry i's node in the instance under root, or null.
    TNode* EntryNode(TNode* root, int i) const;

    uint32_t stateFlags = 0;
    int32_t entryCount = 0;
    uint32_t bodyMask = 0;
    uint32_t stateMask = 0;
    int32_t aNodeOffset[MaxEntries] = {};
    TMatrix aMatrix[MaxEntries] = {};
};

class TDynamicsPropProxy : public TPropProxy
{
public:
    static constexpr uint16_t TypeId = 81;

    // Entry 0's world matrix in the lent instance; the identity without an
    // instance or entries.
    void GetMatrix(TMatrix& matrix) override;
    // Takes an instance for a moment to record its pieces, then gives it
    // back.
    void Initialize() override;
    void OnInstanceAttach(TPropData* instance) override;
    void OnInstanceActive(TPropData* instance) override;
    // Captures the state, then mends the instance for its next holder.
    void OnInstanceDetach(TPropData* instance) override;

    static TClassDescription& GetDescription();

    TDynamicsStateSave state;
};
