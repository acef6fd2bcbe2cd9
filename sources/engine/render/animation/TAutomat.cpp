/*
 * Describes automats and their states to the cluster system and copies automats. The descriptions
 * list the pointer members by offset and target type. A copy shares its states with the source:
 * only the pointers are copied, never the states or scripts behind them.
 */
#include "engine/render/animation/TAutomat.h"
#include "engine/system/commands/TScript.h"

#include "core/cluster/TClassDescription.h"

#include <cstddef>

TClassDescription& TAutomatState::GetDescription()
{
    using F = TFieldDescription;
    static TClassDescription description(
        "TAutomatState", TypeId, sizeof(TAutomatState), nullptr, 0,
        {
            F(F::Pointer, "TAutomatState::pAutomat", offsetof(TAutomatState, pAutomat), TAutomat::TypeId),
            F(F::Pointer, "TAutomatState::pScriptOnActivate", offsetof(TAutomatState, pScriptOnActivate),
              TScript::TypeId),
            F(F::Pointer, "TAutomatState::pScriptOnDeactivate", offsetof(TAutomatState, pScriptOnDeactivate),
              TScript::TypeId),
            F(F::Pointer, "TAutomatState::pScriptOnUpdate", offsetof(TAutomatState, pScriptOnUpdate),
              TScript::TypeId),
        });
    return description;
}

TClassDescription& TAutomat::GetDescription()
{
    using F = TFieldDescription;
    // All 32 slots of aState are described, whatever stateCount says, so unused slots must hold
    // null or a valid pointer.
    static TClassDescription description(
        "TAutomat", TypeId, sizeof(TAutomat), nullptr, 0,
        {
            F(F::Pointer, "TAutomat::aState", offsetof(TAutomat, aState), TAutomatState::TypeId, MaxStates),
            F(F::Pointer, "TAutomat::pActiveState", offsetof(TAutomat, pActiveState), TAutomatState::TypeId),
        });
    return description;
}

TAutomat::TAutomat(const TAutomat& other)
{
    *this = other;
}

TAutomat& TAutomat::operator=(const TAutomat& other)
{
    if (this == &other)
        return *this;
    // A count of 40 is held to 32 and one of -3 to 0. Slots past the count are not written: they
    // stay null in a newly constructed copy and keep their old pointers in an assigned one.
    reserved = other.reserved;
    // The count may come from an image: the array has room for MaxStates.
    stateCount = other.stateCount < 0 ? 0 : other.stateCount > MaxStates ? MaxStates : other.stateCount;
    for (int i = 0; i < stateCount; ++i)
        aState[i] = other.aState[i];
    pActiveState = other.pActiveState;
    enabled = other.enabled;
    return *this;
}
