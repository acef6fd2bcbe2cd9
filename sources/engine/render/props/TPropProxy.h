#pragma once
// TPropProxy (class type 31) and TPropMethods: the two hooks a prop carries.
// A proxy serves one prop (physics keeps the pieces of a lent instance in
// it); its slots do nothing here and GetMatrix gives the identity. A prop
// listener hears when a prop gets or gives back a full-detail instance.

#include "core/math/TMatrix.h"

#include <cstdint>

class TClassDescription;
class TProp;
class TPropData;

class TPropProxy
{
public:
    static constexpr uint16_t TypeId = 31;

    virtual ~TPropProxy() = default;
    // Where the prop stands when its flag 0x8 is set.
    virtual void GetMatrix(TMatrix& matrix) { matrix = TMatrix(1.0f); }
    virtual void Initialize() {}
    // The instance is placed and its nodes are about to be enabled.
    virtual void OnInstanceAttach(TPropData* instance) { (void)instance; }
    // The last step of lending.
    virtual void OnInstanceActive(TPropData* instance) { (void)instance; }
    // The first proxy step of giving the instance back.
    virtual void OnInstanceDetach(TPropData* instance) { (void)instance; }
    // Every lending-pass step of the prop.
    virtual void Update(float dt) { (void)dt; }

    static TClassDescription& GetDescription();

    TProp* pProp = nullptr;
};

class TPropMethods
{
public:
    virtual ~TPropMethods() = default;
    virtual void OnPropActivate(TProp* prop, TPropData* instance) = 0;
    virtual void OnPropDeactivate(TProp* prop, TPropData* instance) = 0;
};
