#pragma once
// TProp (class type 32): a placed prop, a node object whose full-detail look
// is an instance (TPropData) lent from its template's pool. Props without an
// instance show their imposter; between the inner and the outer distance of
// "imposter_distance" the instance and the imposter are cross-faded. The
// prop manager ranks props by key (priority x 5000 + distance, 100,000 more
// out of view) on a worker and lends instances to the lowest keys in its
// update; everything else here runs on the main thread.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "core/system/TName.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TClassDescription;
class TImposter;
class TPropData;
class TPropDataPool;
class TPropMethods;
class TPropProxy;
class TScript;

class TProp : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 32;
    static constexpr int MaxNamedValues = 2;

    // Flags.
    static constexpr uint32_t FlagNotify = 0x1;
    static constexpr uint32_t FlagQueued = 0x2;
    static constexpr uint32_t FlagFrozen = 0x4;
    static constexpr uint32_t FlagProxyMatrix = 0x8;
    static constexpr uint32_t FlagRequestOnEnable = 0x10;
    static constexpr uint32_t FlagKeepWhenDisabled = 0x20;
    static constexpr uint32_t FlagImposterForced = 0x400;
    static constexpr uint32_t FlagInView = 0x1000;

    static constexpr int32_t PriorityStep = 5000;
    static constexpr float OutOfViewPenalty = 100000.0f;
    // Added to the outer distance for a holder beyond it.
    static constexpr float BeyondOuter = 0.1f;

    using TNamedValues = SSet<TMapKey<TName, float>, MaxNamedValues, TName, 0>;

    TProp();

    void OnEnable(int flag) override;
    void OnTransform(TName cause) override { (void)cause; }

    // Hide (false): the level of detail is frozen at full detail. Show: back
    // to distance control.
    void SetVisible(bool show);
    // 0 nothing more to do, 1 queued, 2 no instance, the imposter shows.
    int Activate(int mode);
    void Deactivate(bool stayOnImposter);
    // The value slot of the name; a new entry starts at 0.0. A third name is
    // fatal.
    float& FindOrAddValue(TName valueName);
    // The value slot of the name, or null when the prop has none; adds
    // nothing.
    float* FindValue(TName valueName);

    float __ComputeLodKey(const TVector& cameraPosition);
    // 1 when the imposter shows.
    int __CheckLod(int force);
    // 0 success or already holding, 1 none available.
    int __CreateInstance();
    void __ReleaseInstance();
    void __UpdateLod(float dt);
    void __RemoveFromUpdateList();
    // Queues the prop for the lending pass unless queued.
    void __Queue();
    // The instance request of enabling, activation and the lending pass.
    void __RequestInstance();
    bool __IsEnabled() const;

    static TClassDescription& GetDescription();

    // Where the prop stands: its node's world matrix or its proxy's.
    TMatrix GetPlacement() { return _Placement(); }

    uint32_t flags = 0;
    int32_t priority = 5;
    TPropData* pPropData = nullptr;
    TPropDataPool* pPropDataPool = nullptr;
    TNamedValues namedValues;
    TImposter* pImposter = nullptr;
    TPropMethods* pMethods = nullptr;
    TPropProxy* pProxy = nullptr;
    TProp* pNext = nullptr;
    TProp* pPrev = nullptr;
    float key = 0.0f;
    TProp* pNext2 = nullptr;
    TProp* pPrev2 = nullptr;
    float distance = -1.0f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t reserved = 0;

private:
    // The prop's position: its node's world matrix or its proxy's.
    TMatrix _Placement();
    void _Notify(TPropData* instance, bool activate);
    void _RunScript(TScript* script);
};

// p below a, q above b, linear between.
float LinearRamp(float v, float a, float b, float p, float q);
