#include "engine/render/SceneLinkAnchor.h"

int __SceneLinkAnchor()
{
    return __DeviceCommandsLinkAnchor() + __LightManagerLinkAnchor() + __TriggerManagerLinkAnchor() +
           __AutomatManagerLinkAnchor();
}
