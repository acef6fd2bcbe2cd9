#include "engine/system/TResourceLink.h"

#include "core/cluster/TClassDescription.h"

#include <cstddef>

namespace {

TClassDescription s_ResourceLinkDescription(
    "TResourceLink", TResourceLink::TypeId, sizeof(TResourceLink), nullptr, 0,
    {
        TFieldDescription(TFieldDescription::Pointer, "TResourceLink::resource", offsetof(TResourceLink, resource), 0),
    });

} // namespace

TClassDescription* TResourceLink::GetDescription()
{
    return &s_ResourceLinkDescription;
}
