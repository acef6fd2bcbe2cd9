#pragma once
// The scene and render library's link anchor: the program's entry calls it
// in its first static group, so the library's self-registering units stand
// in the program although nothing names them. Each unit that registers
// something adds its registration's result to the sum; the value is never
// read.

int __SceneLinkAnchor();

// One per registering unit of the library.
int __DeviceCommandsLinkAnchor();
int __LightManagerLinkAnchor();
int __RenderSceneManagerLinkAnchor();
int __MeshLinkAnchor();
int __AnimationManagerLinkAnchor();
int __SkeletonManagerLinkAnchor();
int __AnimationSkeletonLinkAnchor();
int __TriggerManagerLinkAnchor();
int __AutomatManagerLinkAnchor();
int __RenderManagerLinkAnchor();
int __ForwardRenderingLinkAnchor();
int __LightSettingsLinkAnchor();
int __DeferredRenderingLinkAnchor();
int __DeferredPluginsLinkAnchor();
int __ShadowManagerLinkAnchor();
int __ImposterManagerLinkAnchor();
int __ImposterPluginsLinkAnchor();
int __EnvironmentManagerLinkAnchor();
int __ReflectionPluginLinkAnchor();
int __TextureFontManagerLinkAnchor();
int __DecalManagerLinkAnchor();
