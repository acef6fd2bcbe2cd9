#include "game/logic/TTrunk.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/NameHash.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/TProp.h"

#include <cstddef>

// The two leading words are the interfaces' virtual tables, which a loaded
// log takes from the prototype.
static_assert(offsetof(TTrunk, controlPlayerId) == 2 * sizeof(void*), "a log begins with two virtual tables");

void TTrunk::OnPropActivate(TProp* prop, TPropData* instance)
{
    (void)prop, (void)instance;
}

void TTrunk::OnPropDeactivate(TProp* prop, TPropData* instance)
{
    (void)prop, (void)instance;
}

const TName* TTrunk::GetClassName()
{
    static constexpr TName name{NameHash("TTrunk")};
    return &name;
}

void TTrunk::OnLoadSync(TSyncStream* stream)
{
    (void)stream;
    LOG_ERROR("TTrunk::OnLoadSync(): error: ", "log sync payloads are not read by this build");
}

int TTrunk::OnSaveSync(TSyncStream* stream)
{
    (void)stream;
    LOG_ERROR("TTrunk::OnSaveSync(): error: ", "log sync payloads are not written by this build");
    return 1;
}

TClassDescription& TTrunk::GetDescription()
{
    using F = TFieldDescription;
    static const TTrunk prototype;
    // Found by the activation in the prop's instance.
    static const TRunTimeField runTime[] = {
        {"TTrunk::pBody", offsetof(TTrunk, pBody), sizeof(TDynamicsBody*)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TTrunk", TypeId, sizeof(TTrunk), &prototype, 2,
        {
            F(F::Pointer, "TTrunk::pProp", offsetof(TTrunk, pProp), TProp::TypeId),
            F(F::Pointer, "TTrunk::pBody", offsetof(TTrunk, pBody), TDynamicsBody::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_TrunkDescription = TTrunk::GetDescription();

} // namespace
