#pragma once
// The effects' console switches and the ambient-occlusion size factor.

// The clamped value of `ambient_occlusion_rtsizefactor` (0.1 to 1; 0.5 at
// start): the ambient-occlusion target's size over the device's.
float GetAmbientOcclusionSizeFactor();
