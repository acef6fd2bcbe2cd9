#pragma once
// TDxViewport: a viewport of the back end (class type 46). A new one has
// flags 6, no camera, no scenes, the device viewport (0, 0, 256, 256) and the
// depth range 0 to 1. Activate fits the camera to the rectangle, sets the
// device viewport, makes the camera the active one and has the shader
// manager update its global parameters.

#include "engine/render/scene/TViewport.h"

class TClassDescription;

class TDxViewport : public TViewport
{
public:
    static constexpr int32_t DefaultSize = 256;

    TDxViewport();

    void Activate() override;

    // The description of TViewport arrays, with this class as prototype.
    static TClassDescription& GetDescription();
};

// The description of viewport sets (class type 47).
TClassDescription& GetViewportSetDescription();
