/*
 * Calls one function from each registering unit and adds the results; these references make the
 * linker pull in the object files that define them, even from a static library.
 */
#include "engine/render/SceneLinkAnchor.h"

int __SceneLinkAnchor()
{
    // C++ leaves the order of these calls unspecified, so no anchor may rely on another having
    // run.
    return __DeviceCommandsLinkAnchor() + __LightManagerLinkAnchor() + __RenderSceneManagerLinkAnchor() +
           __MeshLinkAnchor() + __TriggerManagerLinkAnchor() + __AutomatManagerLinkAnchor() +
           __AnimationManagerLinkAnchor() + __SkeletonManagerLinkAnchor() + __AnimationSkeletonLinkAnchor() +
           __RenderManagerLinkAnchor() + __ForwardRenderingLinkAnchor() + __LightSettingsLinkAnchor() +
           __DeferredRenderingLinkAnchor() + __DeferredPluginsLinkAnchor() + __ImposterManagerLinkAnchor() +
           __ImposterPluginsLinkAnchor() + __EnvironmentManagerLinkAnchor() + __ReflectionPluginLinkAnchor() +
           __TextureFontManagerLinkAnchor() + __DecalManagerLinkAnchor() +
           __ShadowManagerLinkAnchor();
}
