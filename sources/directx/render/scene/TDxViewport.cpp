/*
 * Activating a viewport carries its rectangle to the camera, its device viewport to Direct3D and
 * its camera to the shader parameters. The two descriptions tell the cluster how viewports and
 * viewport sets are laid out and which of their fields are pointers.
 */
#include "directx/render/scene/TDxViewport.h"

#include "core/cluster/TClassDescription.h"
#include "directx/render/device/DxState.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/render/scene/TViewportSet.h"

TDxViewport::TDxViewport()
{
    deviceViewport = {0, 0, DefaultSize, DefaultSize, 0.0f, 1.0f};
}

// The order matters: the camera's matrices are brought up to date and the camera made active
// before the global parameters are updated, as the camera plug-ins read the active camera's
// matrices. Without a camera, the previously active one stays.
void TDxViewport::Activate()
{
    if (pCamera)
    {
        // The projection gets the rectangle's size, so left 100 and right 740 give a width of 640.
        pCamera->UpdateProjection(static_cast<int>(right - left), static_cast<int>(bottom - top));
        pCamera->UpdateMatrices();
    }
    if (g_Dx.device)
    {
        const D3DVIEWPORT9 viewport = {static_cast<DWORD>(deviceViewport.x),     static_cast<DWORD>(deviceViewport.y),
                                       static_cast<DWORD>(deviceViewport.width), static_cast<DWORD>(deviceViewport.height),
                                       deviceViewport.minDepth,                  deviceViewport.maxDepth};
        g_Dx.device->SetViewport(&viewport);
    }
    if (pCamera && g_CameraManager)
        g_CameraManager->SetActiveCamera(pCamera);
    if (g_ShaderManager)
        g_ShaderManager->UpdateGlobalParameters();
}

TClassDescription& TDxViewport::GetDescription()
{
    // Constructed before the description, which keeps its address.
    static const TDxViewport prototype;
    static TClassDescription description(
        "TViewport", TypeId, sizeof(TDxViewport), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TViewport::pCamera", offsetof(TViewport, pCamera),
                              TCamera::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TViewport::pRenderer", offsetof(TViewport, pRenderer), 0),
            TFieldDescription(TFieldDescription::Pointer, "TViewport::aRenderScene",
                              offsetof(TViewport, aRenderScene), 0, MaxRenderScenes),
        });
    return description;
}

TClassDescription& GetViewportSetDescription()
{
    // Sets have no prototype, unlike viewports.
    static TClassDescription description(
        "TViewportSet", TViewportSet::TypeId, sizeof(TViewportSet), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TViewportSet::aViewport",
                              offsetof(TViewportSet, aViewport), TViewport::TypeId, TViewportSet::MaxViewports),
        });
    return description;
}

// Loaded TViewport data is used as an array of TDxViewport, so a member added to the subclass
// would shift each element after the first.
static_assert(sizeof(TDxViewport) == sizeof(TViewport), "loaded viewports take the prototype's table only");
