#include "engine/system/resources/TResourceLink.h"

#include "core/cluster/TClassDescription.h"

#include <cstddef>

namespace {

// Whether the other end is loaded or held is known only while the program
// runs.
const TRunTimeField RunTimeFields[] = {
    {"TResourceLink::flag", offsetof(TResourceLink, flag), sizeof(TResourceLink::flag)},
};

const TImageRules s_ResourceLinkRules{RunTimeFields, {}, nullptr};

TClassDescription s_ResourceLinkDescription(
    "TResourceLink", TResourceLink::TypeId, sizeof(TResourceLink), nullptr, 0,
    {
        TFieldDescription(TFieldDescription::Pointer, "TResourceLink::resource", offsetof(TResourceLink, resource), 0),
    },
    &s_ResourceLinkRules);

} // namespace

TClassDescription* TResourceLink::GetDescription()
{
    return &s_ResourceLinkDescription;
}
