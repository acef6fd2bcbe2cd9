#include "game/logic/TBush.h"

#include "core/cluster/TClassDescription.h"

TClassDescription& TBush::GetDescription()
{
    static TClassDescription description = TClassDescription::Init("TBush", TypeId, sizeof(TBush), nullptr, 0);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_BushDescription = TBush::GetDescription();

} // namespace
