#pragma once
// TDeferredRendering: the renderer with index 1. Opaque geometry is drawn
// into a G-buffer of three screen-sized targets ("Color", "Position",
// "Normal", whose w holds the specular amount); every light is then drawn as
// a full-screen pass into the light-accumulation target "Temp2", and a
// combine shader merges colour and light into the post chain ("Temp3" and
// "Temp2"). When the frame's only light is a directional one without a
// projected shadow, its shader draws the combine itself, with the albedo in
// its slot 1, and the light target is left alone. When that light also has
// no projection texture, casts no shadow, and neither transparent objects nor
// decals change "Color" after the G-buffer, the G-buffer shaders light the
// albedo as they draw it ("DLitSun") into "Temp3", which then stands for
// "Color" as pipeline entry 1 (the background is cleared and drawn there):
// the chain goes on from "Temp3" as after a combine, and no light or combine
// pass is drawn. The frame's choice is made at BeginFrame. The render queue
// "Alpha blend" is drawn twice: as an A-buffer merged into "Color" before
// the lighting, and again after the opaque image is finished, with a second
// lighting and a transparency combine (chain "Temp1" and "Temp2").
//
// Render steps: 0 G-buffer, 1 opaque lighting and combine, 20 transparent
// G-buffer, 21 transparent lighting and combine. A step does nothing while
// the targets are missing (no device yet, disabled, or unsupported). While
// the "Alpha blend" queue holds no object the A-buffer, its combine and
// steps 20 and 21 are skipped: they would leave the picture as it is, and
// the post chain goes on from the opaque combine.
//
// The program has one static object, held in g_DeferredRenderer and
// registered by the render manager. The console variable
// deferredrendering_disable switches between it and the forward renderer:
// nonzero disables it (releasing the targets), 0 enables it when the device
// supports it and otherwise prints "Deferred renderer not supported.";
// values other than numbers and texts disable it.
// Shaders are named cluster objects resolved on first use; while one is
// missing the passes that need it draw nothing. Main thread only.

#include "core/cluster/TClusterReference.h"
#include "engine/render/renderers/TRenderer.h"

class TLight;
class TRenderTarget;
struct TRenderQueue;
class TShader;
class TTexture;

class TDeferredRendering : public TRenderer
{
public:
    // What the device must offer.
    static constexpr int32_t RequiredRenderTargets = 4;
    static constexpr int32_t RequiredPixelShader = 3000;
    // A16B16G16R16F in the engine's format numbering.
    static constexpr int TargetFormat = 1027;

    // The targets, in this order; their pipeline entries are index + 1.
    enum TTarget
    {
        Color = 0,
        Position,
        Normal,
        Temp1,
        Temp2,
        Temp3,
        TargetCount
    };

    // Texture slots of the light shaders.
    static constexpr int SlotPosition = 0;
    static constexpr int SlotNormal = 2;
    // "Color": the directional light then draws the opaque combine itself.
    static constexpr int SlotAlbedo = 1;
    static constexpr int SlotShadowMask = 6;
    static constexpr int SlotProjection = 13;
    // Texture slots of the combine shader.
    static constexpr int SlotColor = 0;
    static constexpr int SlotLight = 1;
    // The finished opaque picture, under the transparent one.
    static constexpr int SlotOpaque = 6;
    // "Position" for the opaque combine: where its w is 0 the G-buffer drew
    // nothing and "Color" is kept.
    static constexpr int SlotCovered = 7;

    TDeferredRendering();

    // The shader defines and the queue name the steps use.
    static void InternNames();

    // Unsupported below 4 render targets, pixel shader 3.0 or without
    // floating-point targets (each logged); an unsupported renderer is
    // disabled, and a nonzero deferredrendering_disable is set back to 0.
    void CheckSupport(const TRendererCapabilities* capabilities) override;
    // Targets, shader references and slots, the alpha-blend queue, then
    // OnRenderTargetsCreated for every device listener. Nothing without a
    // native device or while disabled.
    void CreateResources() override;
    // Gives the targets back to the render-target manager.
    void ReleaseResources() override;
    void RefreshResources() override;
    // Chooses whether the G-buffer is lit, and publishes the targets as
    // pipeline entries 1 to 6.
    void BeginFrame() override;
    void EndFrame() override {}
    // Clears "Color" with the flags (the colour only with flag 1); "Position"
    // becomes 0x00FFFFFF wherever the G-buffer draws nothing (see
    // FillBackground).
    void ClearFrame(int flags, const uint32_t* color) override;
    void Render(TViewport* viewport, int step) override;
    // Asks that this frame's "Color" (pipeline entry 1) be `color` wherever
    // the G-buffer draws nothing, in place of a clear before it. The G-buffer
    // step then draws one quad behind the scene that fills "Color" and
    // "Position" there, instead of clearing each whole target (a whole clear
    // costs the software rasteriser as much as a full-screen pass, a quad the
    // scene hides much less). Until the G-buffer step, nothing may draw into
    // "Color"; ClearFrame forgets the request. False once this frame's first
    // G-buffer step has begun: the caller then clears "Color" itself.
    bool FillBackground(uint32_t color);

    // All six targets exist.
    bool HasTargets() const;
    TTexture* TargetTexture(int target) const;

    TRenderTarget* aTarget[TargetCount] = {};
    // Cleared together with the targets; nothing fills them yet.
    void* aSpare[TargetCount] = {};
    // "Alpha blend" of the first render scene, or null.
    TRenderQueue* pAlphaQueue = nullptr;
    // The light this frame's G-buffer lights the albedo with ("DLitSun"),
    // chosen at BeginFrame; null when the lights and the combine do it.
    TLight* gbufferSun = nullptr;
    // Until this frame's first G-buffer step, or the lighting when there is
    // none: "Position" still holds an earlier frame's.
    bool backgroundPending = false;
    // This frame's FillBackground request, if any.
    bool backgroundAsked = false;
    uint32_t backgroundColor = 0;

    TClusterReference gbufferShader{TName{NameHash("Shader_deferredrendering_gbuffer")}};
    TClusterReference imposterShader{TName{NameHash("Shader_imposter_deferredrendering")}};
    TClusterReference directionalShader{TName{NameHash("Shader_deferredrendering_light_directional")}};
    TClusterReference pointShader{TName{NameHash("Shader_deferredrendering_light_point")}};
    TClusterReference spotShader{TName{NameHash("Shader_deferredrendering_light_spot")}};
    TClusterReference combineShader{TName{NameHash("Shader_deferredrendering_combine")}};

private:
    void _CreateRenderTargets();
    void _ReleaseTargets();

    // The steps.
    void _RenderGBuffer(TViewport* viewport);
    // Before the frame's first G-buffer draws: "Position" cleared, and
    // "Color" to the asked background, unless a quad fills both after it.
    void _ClearBackground(bool quadFollows);
    // After the frame's first G-buffer drew, when a quad was left to follow:
    // "Color" and "Position" where it left the depth at the far plane.
    void _FillBackground(TShader* gbuffer);
    void _RenderOpaqueLighting();
    // "Temp3", lit by the G-buffer, made the first picture of the post chain.
    void _StartChainAtLitGBuffer();
    // "Temp3" for a lit G-buffer, else "Color".
    int _AlbedoTarget() const { return gbufferSun ? Temp3 : Color; }
    void _RenderTransparentGBuffer();
    void _RenderTransparentLighting();
    // Every light into the bound target; mask is the shadow mask's index.
    void _LightPass(int mask);
    // Shadowed: vector 6 keeps the light's own first component.
    void _DrawLight(TLight& light, int number, int directionalCount, bool shadowed);
    // "Temp3" filled with the positions, then the shadow masks drawn.
    void _RenderShadowPositions();
    // The frame's only lit light, or null.
    TLight* _LoneLitLight() const;
    // The frame's only lit light when it is a directional one without a
    // projected shadow, or null.
    TLight* _LoneUnshadowedSun() const;
    // The light the G-buffer shaders can light the albedo with this frame,
    // or null.
    TLight* _GBufferSun() const;
    // The light-settings block of a light's pass.
    void _FillLightSettings(TLight& light, int number, int directionalCount, bool shadowed);
    // The opaque combine and that light's pass in one full-screen pass.
    void _DrawLitCombine(TLight& light);
    // The light manager's first lit light, or null.
    const TLight* _FirstLitLight() const;
    // The "Alpha blend" queue holds an object this frame.
    bool _HasTransparency() const;

    // Binds the target with up to three more and the device depth-stencil
    // (TRenderManager::TargetDepth), clearing what the flags ask.
    void _Bind(int target, int second, int third, int fourth, int flags, uint32_t clearColor = 0);
    // Ends an open scene and forgets the chain, so the next bind starts
    // from nothing.
    void _ResetChain();
    void _Capture(const char* pass, TShader* shader);
    // The canvas draws the shader (with its slot-0 texture) over the target.
    void _DrawQuad(TShader* shader);
    // A point or spot light's pass over the part of the screen its range can
    // reach (the whole screen when that is not known).
    void _DrawLightQuad(TShader* shader, const TLight& light);
    // The canvas copies a target's picture over the bound target.
    void _DrawTarget(int target);
};
