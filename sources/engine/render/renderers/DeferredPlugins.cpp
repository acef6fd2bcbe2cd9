// The deferred renderer's shader-parameter plug-ins: TDeferredLight,
// TDeferredMatrix, TAmbientOcclusionSettings and TBackgroundColor.
#include "engine/render/renderers/DeferredPlugins.h"

#include "engine/render/SceneLinkAnchor.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"

// Feeds values to shader parameters through four plug-ins that share one pattern: SetParameter
// ignores the object, shader, material and context, takes a global or a constant, and writes one
// value into the given parameter. Light data comes from the table and index defined here, the
// matrix from the camera manager and the background from the current viewport. Where a source is
// missing or out of range the plug-in returns early, and the parameter keeps what it held.
const DeferredPlugins::TLightEntry DeferredPlugins::g_LightTable[DeferredPlugins::LightTableSize] = {};
int32_t DeferredPlugins::g_LightIndex = 0;

namespace {

// Null both without a viewport manager and while the manager has no current viewport, so callers
// need a single test.
TViewport* CurrentViewport()
{
    return g_ViewportManager ? g_ViewportManager->pCurrentViewport : nullptr;
}

// Four integers of the chosen table entry.
class TDeferredLight : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        // The index is a writable global, so it is checked at each call: with a table of one entry
        // 0 passes, while 1 or -1 writes nothing.
        const int32_t index = DeferredPlugins::g_LightIndex;
        if (index < 0 || index >= DeferredPlugins::LightTableSize)
            return;
        parameter->SetIntArray(4, DeferredPlugins::g_LightTable[index].values);
    }
};

// The active camera's view matrix while a viewport is drawn.
class TDeferredMatrix : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        // The viewport is only tested, not read; the manager is tested before it is asked for its
        // camera.
        if (!CurrentViewport() || !g_CameraManager || !g_CameraManager->GetActiveCamera())
            return;
        parameter->SetMatrix(&g_CameraManager->GetActiveCamera()->view);
    }
};

// Writes the constant (0, 0, 0, 0.1), whatever is being drawn.
class TAmbientOcclusionSettings : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        const float settings[4] = {0.0f, 0.0f, 0.0f, 0.1f};
        parameter->SetVector(settings);
    }
};

// The current viewport's background bytes in memory order, each / 255.
class TBackgroundColor : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        const TViewport* viewport = CurrentViewport();
        if (!viewport)
            return;
        float color[4];
        // A byte of 51 becomes 0.2 and 255 becomes 1.0.
        for (int i = 0; i < 4; ++i)
            color[i] = static_cast<float>(viewport->backgroundColor[i]) / 255.0f;
        parameter->SetVector(color);
    }
};

QUELLARY_PLUGIN(TDeferredLight, TShaderParameterPlugin);
QUELLARY_PLUGIN(TDeferredMatrix, TShaderParameterPlugin);
QUELLARY_PLUGIN(TAmbientOcclusionSettings, TShaderParameterPlugin);
QUELLARY_PLUGIN(TBackgroundColor, TShaderParameterPlugin);

} // namespace

// Calling this from elsewhere makes the linker keep this object file when it sits in a static
// library, and the registrations above with it.
int __DeferredPluginsLinkAnchor()
{
    // The plug-ins register themselves.
    return 0;
}
