// The deferred renderer's support check, resources, frame and switch.
#include "engine/render/renderers/TDeferredRendering.h"

#include "core/system/TSystemLog.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/shadows/TShadowManager.h"
#include "engine/render/renderers/TRenderTargetManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstdlib>

namespace {

// Holds the program's one deferred renderer and runs everything about it except the drawing steps.
// Static construction publishes the object in g_DeferredRenderer; CheckSupport then settles
// whether the device can run it, and CreateResources makes the targets and ties them to the
// shaders. In a frame BeginFrame comes first, because its choice of gbufferSun decides which
// target ClearFrame clears, and FillBackground follows ClearFrame, which opens the time for
// requests. Releasing sets the target pointers to null, which is what stops the drawing. The
// console variable at the end of the namespace switches the same object on and off.
constexpr const char* const TargetNames[TDeferredRendering::TargetCount] = {"Color", "Position", "Normal",
                                                                             "Temp1", "Temp2",    "Temp3"};

// The program's deferred renderer.
struct TDeferredRenderingInstance
{
    TDeferredRendering renderer;
    TDeferredRenderingInstance() { g_DeferredRenderer = &renderer; }
    // The global is cleared only while it still points here, so another renderer put in its place
    // is left alone.
    ~TDeferredRenderingInstance()
    {
        if (g_DeferredRenderer == &renderer)
            g_DeferredRenderer = nullptr;
    }
};

// Defined ahead of s_DisableVariable: objects in one source file are constructed in order of
// definition and destroyed in reverse, so the renderer outlives the variable that switches it.
TDeferredRenderingInstance s_DeferredRendering;
// The comma expression runs InternNames during static initialisation; the integer itself is not
// used.
[[maybe_unused]] const int s_NamesInterned = (TDeferredRendering::InternNames(), 0);

// Whether a value of deferredrendering_disable asks to disable: numbers and
// texts by their value, anything else always.
bool AsksToDisable(const TVariableValue& value)
{
    switch (value.type)
    {
    case TVariableValue::TypeInt:
    case TVariableValue::TypeHex:
        return value.scalar.integer != 0;
    case TVariableValue::TypeInt64:
        return value.GetInt64() != 0;
    case TVariableValue::TypeFloat:
        return value.scalar.real != 0.0f;
    // strtol reads leading decimal digits: "1" and "2x" disable, while "0" and "off" both give 0
    // and do not.
    case TVariableValue::TypeName:
        return std::strtol(value.name.asChar(), nullptr, 10) != 0;
    default:
        return true;
    }
}

// Switches the program's deferred renderer on and off.
class Tdeferredrendering_disableVariable : public TVariable
{
public:
    Tdeferredrendering_disableVariable()
        : TVariable("deferredrendering_disable", "Disable deferred rendering (use forward rendering).",
                    TVariable::FlagStartup, TVariableValue::Int(0))
    {
    }
    // A nonzero value acts only on an enabled renderer, so going from 1 to 2 releases nothing
    // twice. A 0 calls Enable whenever the device is supported, even if the renderer is already
    // on.
    void OnValueChanged() override
    {
        TRenderer* renderer = g_DeferredRenderer;
        if (!renderer)
            return;
        if (AsksToDisable(value))
        {
            if (renderer->enabled)
            {
                // This must precede the release: ReleaseResources switches shadows off only when
                // it finds the renderer disabled.
                renderer->enabled = 0;
                renderer->ReleaseResources();
            }
        }
        else if (renderer->supported)
            TRenderer::Enable();
        else if (g_CommandManager)
            g_CommandManager->Print("Deferred renderer not supported.");
    }
};

Tdeferredrendering_disableVariable s_DisableVariable;

} // namespace

int __DeferredRenderingLinkAnchor()
{
    // Gives 1 while the global refers to this file's object, and 0 once it was cleared or
    // replaced.
    return g_DeferredRenderer == &s_DeferredRendering.renderer;
}

TDeferredRendering::TDeferredRendering()
{
    name = TName("TDeferredRendering");
    // Both flags start at 1 before any device is known, and CheckSupport withdraws them. Until
    // CreateResources has filled the targets, Render draws nothing anyway.
    enabled = 1;
    supported = 1;
    rendererFlags = 3;
    index = IndexDeferred;
}

// Each requirement is tested on its own, so a device that fails two logs two lines. The minimums
// themselves pass: 4 targets are enough, 3 are not. A later call can set supported back to 1, but
// it does not set enabled again.
void TDeferredRendering::CheckSupport(const TRendererCapabilities* capabilities)
{
    constexpr const char* Prefix = "TDeferredRendering::CheckSupport(): ";
    supported = 1;
    if (capabilities->maxRenderTargets < RequiredRenderTargets)
    {
        LOG_PRINT(Prefix, "disabled (device does not support 4 MRT)");
        supported = 0;
    }
    if (capabilities->pixelShaderVersion < RequiredPixelShader)
    {
        LOG_PRINT(Prefix, "disabled (device does not support pixel shader 3)");
        supported = 0;
    }
    if (!capabilities->floatTargetBlending)
    {
        LOG_PRINT(Prefix, "disabled (device floating point RT capabilities are inadequate)");
        supported = 0;
    }
    if (supported)
        return;
    // An unsupported renderer must never be chosen for a frame.
    if (enabled)
    {
        enabled = 0;
        ReleaseResources();
    }
    // Reset only after supported is 0, so that a change handler run by SetInt cannot take the
    // branch that enables the renderer.
    if (AsksToDisable(s_DisableVariable.GetValue()))
        s_DisableVariable.SetInt(0);
}

// A partial set counts as none: ClearFrame and Render then do nothing, and _CreateRenderTargets
// tries again.
bool TDeferredRendering::HasTargets() const
{
    for (const TRenderTarget* target : aTarget)
    {
        if (!target)
            return false;
    }
    return true;
}

TTexture* TDeferredRendering::TargetTexture(int target) const
{
    // The index is not checked and must lie in 0 to TargetCount - 1.
    return aTarget[target] ? aTarget[target]->GetTexture() : nullptr;
}

void TDeferredRendering::CreateResources()
{
    if (!enabled || !g_DeviceManager || !g_DeviceManager->GetDirect3DDevice())
        return;
    _CreateRenderTargets();

    for (TClusterReference* reference :
         {&gbufferShader, &imposterShader, &directionalShader, &pointShader, &spotShader, &combineShader})
        reference->Release();
    TTexture* position = TargetTexture(Position);
    // The steps do not set this slot themselves, so it has to be set again whenever the targets
    // are recreated.
    for (TClusterReference* reference : {&directionalShader, &pointShader, &spotShader})
    {
        if (TShader* shader = reference->GetAs<TShader>())
            shader->SetTexture(SlotPosition, position);
    }
    if (TShader* combine = combineShader.GetAs<TShader>())
    {
        combine->SetTexture(SlotColor, TargetTexture(Color));
        combine->SetTexture(SlotLight, TargetTexture(Temp2));
    }

    // A cluster without scenes must not leave the queue of an unloaded one.
    pAlphaQueue = nullptr;
    // With no queue found _HasTransparency is false, and the A-buffer and steps 20 and 21 are
    // skipped.
    if (g_RenderSceneManager && g_RenderSceneManager->GetRenderSceneCount() > 0)
        pAlphaQueue = TRenderScene::FindRenderQueue(AlphaBlendQueue, g_RenderSceneManager->GetRenderScene(0));

    // Last, so that listeners find the targets, slots and queue already in place.
    g_DeviceManager->__NotifyRenderTargetsCreated();
}

void TDeferredRendering::_CreateRenderTargets()
{
    const int width = g_DeviceManager->GetWidth();
    const int height = g_DeviceManager->GetHeight();
    LOG_PRINT("TDeferredRendering::_CreateRenderTargets(): ", "%dx%d", width, height);
    // A complete set is kept whatever the device's size is now; a new size takes effect only after
    // a release, as in RefreshResources.
    if (HasTargets() || !g_RenderTargetManager)
        return;
    for (int i = 0; i < TargetCount; ++i)
    {
        // Only the gaps are filled, so targets left from an incomplete attempt are kept and not
        // created twice.
        if (!aTarget[i])
            aTarget[i] =
                g_RenderTargetManager->CreateRenderTarget(TName(TargetNames[i]), width, height, TargetFormat, 0, 1, 0);
    }
}

void TDeferredRendering::ReleaseResources()
{
    _ReleaseTargets();
    // Shadows need this renderer.
    if (!enabled && g_ShadowManager)
        g_ShadowManager->SetEnable(0);
}

void TDeferredRendering::_ReleaseTargets()
{
    for (int i = 0; i < TargetCount; ++i)
    {
        if (!aTarget[i])
            continue;
        // The pipeline must not hand a released target to the chain (a lit
        // G-buffer's "Temp3" stands in entry 1 too).
        for (int entry = 1; g_RenderManager && entry <= TargetCount; ++entry)
        {
            if (g_RenderManager->aPipeline[entry] == aTarget[i])
                g_RenderManager->aPipeline[entry] = nullptr;
        }
        // The reference is given back once: with the pointer null, a later call skips this target.
        aTarget[i]->ReleaseReference();
        aTarget[i] = nullptr;
    }
    for (void*& spare : aSpare)
        spare = nullptr;
}

// Calls _ReleaseTargets rather than ReleaseResources, so refreshing leaves the shadow setting
// alone even while disabled.
void TDeferredRendering::RefreshResources()
{
    _ReleaseTargets();
    CreateResources();
}

void TDeferredRendering::BeginFrame()
{
    if (!g_RenderManager)
        return;
    // Chosen before the entries are filled, because _AlbedoTarget reads it below. Without targets
    // or the G-buffer shader it is null, and "Color" stays the albedo target.
    gbufferSun = HasTargets() && gbufferShader.GetAs<TShader>() ? _GBufferSun() : nullptr;
    for (int i = 0; i < TargetCount; ++i)
        g_RenderManager->aPipeline[i + 1] = aTarget[i];
    // The lit G-buffer draws the opaque picture where the chain starts: the
    // background is cleared and drawn there too.
    g_RenderManager->aPipeline[Color + 1] = aTarget[_AlbedoTarget()];
}

void TDeferredRendering::ClearFrame(int flags, const uint32_t* color)
{
    if (!HasTargets() || !g_RenderManager)
        return;
    // Asking for a colour clear with a null colour still clears, to 0.
    const uint32_t clearColor = (flags & TDeviceManager::ClearColor) && color ? *color : 0u;
    int clear = 0;
    if (flags & TDeviceManager::ClearColor)
        clear |= TRenderManager::TargetClearColor;
    if (flags & TDeviceManager::ClearDepth)
        clear |= TRenderManager::TargetClearDepth;
    if (flags & TDeviceManager::ClearStencil)
        clear |= TRenderManager::TargetClearStencil;
    // The depth-stencil is bound even when no clear flag is given.
    _Bind(_AlbedoTarget(), -1, -1, -1, TRenderManager::TargetDepth | clear, clearColor);
    // "Position" is cleared or filled by the G-buffer step; whoever reads
    // "Normal" where the G-buffer drew nothing takes the position's w of 0
    // there as no surface: "Normal" is not cleared. "Temp2" is cleared by a
    // light pass whose first light does not replace it.
    backgroundPending = true;
    backgroundAsked = false;
}

bool TDeferredRendering::FillBackground(uint32_t color)
{
    if (!backgroundPending)
        return false;
    // Only records the wish, which the G-buffer step or the lighting carries out later; of several
    // calls in a frame the last colour wins.
    backgroundAsked = true;
    backgroundColor = color;
    return true;
}
