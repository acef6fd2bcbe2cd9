// The back end's shader-parameter plug-ins of the camera: the active
// camera's matrices and the main camera's node. They write nothing while no
// viewport is being drawn, so a parameter keeps its value there.
#include "directx/render/materials/DxShaderPlugins.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/system/nodes/TNode.h"

namespace {

// The active camera while a viewport is current, else null.
const TCamera* DrawingCamera()
{
    if (!g_ViewportManager || !g_ViewportManager->pCurrentViewport || !g_CameraManager)
        return nullptr;
    return g_CameraManager->GetActiveCamera();
}

class TCameraMatrix : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (const TCamera* camera = DrawingCamera())
            parameter->SetMatrix(&camera->world);
    }
};

// The same value as TCameraMatrix, under a second name.
class TCameraMatrix2 : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (const TCamera* camera = DrawingCamera())
            parameter->SetMatrix(&camera->world);
    }
};

class TProjectionMatrix : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (const TCamera* camera = DrawingCamera())
            parameter->SetMatrix(&camera->projection);
    }
};

class TFinalMatrix : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (const TCamera* camera = DrawingCamera())
            parameter->SetMatrix(&camera->viewProjection);
    }
};

// The world matrix of the main camera's node (the player's view).
class TPlayerMatrix : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (!DrawingCamera())
            return;
        if (const TCamera* main = g_CameraManager->GetMainCamera())
            parameter->SetMatrix(&main->GetNodeOrRoot()->worldMatrix);
    }
};

QUELLARY_PLUGIN(TCameraMatrix, TShaderParameterPlugin);
QUELLARY_PLUGIN(TCameraMatrix2, TShaderParameterPlugin);
QUELLARY_PLUGIN(TProjectionMatrix, TShaderParameterPlugin);
QUELLARY_PLUGIN(TFinalMatrix, TShaderParameterPlugin);
QUELLARY_PLUGIN(TPlayerMatrix, TShaderParameterPlugin);

} // namespace

int __DxCameraPluginsLinkAnchor()
{
    return 0;
}
