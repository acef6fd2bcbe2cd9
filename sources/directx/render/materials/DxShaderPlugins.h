#pragma once
// The back end's shader-parameter plug-ins, each a static plug-in object
// registered under its name with the interface "TShaderParameterPlugin":
//
//   TObjectMatrix, TObjectInstanceMatrix, TObjectInstanceColor, TMeshVelocity
//       the object being drawn (DxObjectPlugins.cpp);
//   TCameraMatrix, TCameraMatrix2, TProjectionMatrix, TFinalMatrix,
//   TPlayerMatrix
//       the cameras, only while a viewport is drawn (DxCameraPlugins.cpp);
//   TDeviceSize, TRenderTargetSize, TShaderNoise, TShaderRandom
//       screen sizes and time (DxScreenPlugins.cpp).
//
// Each writes exactly one value through one setter of the parameter.

// One per unit, tying the plug-ins into the program.
int __DxObjectPluginsLinkAnchor();
int __DxCameraPluginsLinkAnchor();
int __DxScreenPluginsLinkAnchor();
