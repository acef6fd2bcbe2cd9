#pragma once
// TForwardRendering: the renderer with index 0, drawing straight into the
// back buffer with one additive pass per light: every directional light draws
// the viewport's scenes, every spot light only the objects it can reach
// (LightTest). Point lights are not drawn. A light counts only with an
// enabled node, an active light set and a forward-skip value below 1.
//
// The program has one static object, held in g_ForwardRenderer. Shaders are
// named cluster objects resolved on first use; while one is missing its
// passes draw nothing.

#include "core/cluster/TClusterReference.h"
#include "engine/render/renderers/TRenderer.h"

class TLight;
class TRenderObject;
struct TRenderQueue;
class TShader;

class TForwardRendering : public TRenderer
{
public:
    // Pixel shader 2.0.
    static constexpr int32_t RequiredPixelShader = 2000;

    TForwardRendering();

    void CheckSupport(const TRendererCapabilities* capabilities) override;
    void CreateResources() override { RefreshResources(); }
    void ReleaseResources() override {}
    // Releases the shader references so they resolve again.
    void RefreshResources() override;
    void BeginFrame() override {}
    void EndFrame() override {}
    // Binds the back buffer with depth and clears it.
    void ClearFrame(int flags, const uint32_t* color) override;
    // Step 0 draws the viewport's lights; step 21 binds the back buffer.
    void Render(TViewport* viewport, int step) override;

    // The spot loop's visibility test; data is the light.
    static int LightTest(TRenderObject* object, void* data);
    // The light takes part in a frame.
    static bool IsLightDrawn(const TLight& light);

    TClusterReference directionalShader{TName{NameHash("Shader_forwardrendering_light_directional")}};
    TClusterReference spotShader{TName{NameHash("Shader_forwardrendering_light_spot")}};
    TClusterReference imposterShader{TName{NameHash("Shader_imposter_forwardrendering")}};

private:
    void _DrawViewport(TViewport* viewport);
    void _DrawDirectional(TViewport* viewport, TShader* shader, TLight& light);
    void _DrawSpot(TViewport* viewport, TShader* shader, TLight& light);
    static void _FillSettings(const TLight& light, int number);

    // The first scene's "Alpha blend" queue while a viewport is drawn.
    TRenderQueue* alphaQueue = nullptr;
};
