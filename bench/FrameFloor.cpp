// The floors of the frame benchmark, each a whole frame straight through the
// device: begin, clear, the least drawing the scene's picture needs, end and
// present, timed on the wall and process CPU clocks.
#include "FrameScript.h"

#include "core/cluster/TClusterReference.h"
#include "core/math/TColor.h"
#include "engine/render/scene/LightSettings.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TForwardRendering.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/render/scene/TViewportSet.h"
#include "game/frontend/TUIItem.h"
#include "game/frontend/TUIManager.h"

namespace {

constexpr int ClearAll = TDeviceManager::ClearColor | TDeviceManager::ClearDepth | TDeviceManager::ClearStencil;

// A frame around the drawing, timed.
template <typename TDraw> TFrameSample TimedFrame(TDraw draw)
{
    // Callers look up their shaders, lights and viewports before calling this, so only the work
    // inside draw and the presentation is measured.
    const double wall = WallMs();
    const double cpu = CpuMs();
    draw();
    // Presenting and flushing belong to the timed span, so that work put off until then still
    // counts towards the floor.
    g_DeviceManager->Present();
    g_DeviceManager->__PresentFlush();
    return TFrameSample{WallMs() - wall, CpuMs() - cpu};
}

// Every visible item with an area as one textured quad, in drawing order.
void DrawItem(TUIItem& item, float scale, TShader* shader)
{
    // Returning here also skips the children, so a hidden item hides its whole subtree.
    if (!item.IsVisible())
        return;
    // An item without area draws nothing itself, but its children are still visited below.
    if (item.size.x > 0.0f && item.size.y > 0.0f)
    {
        // Positions are absolute, so no parent offset is passed down. With a scale of 4/3, an item
        // at x 30 and 60 wide covers 40 to 120 on the screen.
        const float left = item.absolutePosition.x * scale;
        const float top = item.absolutePosition.y * scale;
        g_CanvasManager->DrawImage(left, top, left + item.size.x * scale, top + item.size.y * scale, 0.0f, 0.0f,
                                   1.0f, 1.0f, shader, TColor(1.0f, 1.0f, 1.0f, item.effectiveOpacity));
    }
    // Children follow their parent, so they are drawn over it.
    for (int i = 0; i < item.GetChildCount(); ++i)
        DrawItem(*item.GetChild(i), scale, shader);
}

const TLight* FirstDirectionalLight()
{
    // Without a light manager the loop ends at once and the result is null, which LevelFrame
    // handles. A light that is returned still belongs to the manager.
    for (int i = 0; g_LightManager && i < g_LightManager->GetLightCount(); ++i)
    {
        const TLight& light = *g_LightManager->GetLight(i);
        if (light.kind == TLight::KindDirectional && TForwardRendering::IsLightDrawn(light))
            return &light;
    }
    return nullptr;
}

} // namespace

namespace FrameFloor {

TFrameSample MenuFrame()
{
    // One texture serves all items: the first one the manager holds, or null when it has none.
    TTexture* texture = g_TextureManager->GetTextureCount() > 0 ? g_TextureManager->GetTexture(0) : nullptr;
    TShader* shader = g_CanvasManager->GetTextureShader(texture, TRenderManager::CanvasDefaultKind);
    const float height = static_cast<float>(g_DeviceManager->GetHeight());
    return TimedFrame([&] {
        const uint32_t black = 0;
        g_DeviceManager->BeginScene();
        g_DeviceManager->Clear(ClearAll, &black, 1.0f, 0);
        for (int i = 0; i < g_UIManager->GetRootCount(); ++i)
        {
            TUIItem& root = *g_UIManager->GetRoot(i);
            // Both axes use the height ratio, which keeps the proportions: a root laid out for a
            // height of 600 gets 800 / 600 = 1.33 on an 800-pixel device. A root without a height
            // is drawn unscaled, which avoids dividing by zero.
            const float scale = root.effectiveResolution.y > 0.0f ? height / root.effectiveResolution.y : 1.0f;
            DrawItem(root, scale, shader);
        }
        // The canvas is flushed before EndScene, so that the quads it has gathered are drawn
        // within this scene.
        g_CanvasManager->Flush();
        g_DeviceManager->EndScene();
    });
}

TFrameSample LevelFrame()
{
    // Static, so the name is hashed on the first call only.
    static TClusterReference forwardShader{TName{NameHash("Shader_forwardrendering_light_directional")}};
    TViewportSet* set = g_ViewportManager->pCurrentSet;
    TViewport* viewport = set && set->count > 0 ? set->aViewport[0] : nullptr;
    TShader* shader = forwardShader.GetAs<TShader>();
    const TLight* light = FirstDirectionalLight();
    return TimedFrame([&] {
        const uint32_t black = 0;
        g_RenderManager->pCurrentRenderer = g_ForwardRenderer;
        g_ForwardRenderer->ClearFrame(ClearAll, &black);
        // If the viewport, shader or light is absent, the frame is only cleared and presented, and
        // is timed all the same.
        if (viewport && shader && light)
        {
            viewport->Activate();
            g_ShaderManager->UpdateGlobalParameters();
            LightSettings::Fill(*light);
            // This and the next assignment must follow Fill, so that they stand whatever Fill
            // wrote there.
            g_LightSettings[LightSettings::LightingVector3] = TVector(0.0f, 0.0f, 0.0f, 1.0f);
            g_LightSettings[LightSettings::ForwardLightNumber].x = 0.0f;
            TViewportManager::DrawViewportScenes(viewport, shader);
        }
        g_RenderManager->EndFrame();
    });
}

} // namespace FrameFloor
