// The shadow manager's registration, variables, plug-ins, targets and the
// per-frame entry.
#include "engine/render/shadows/TShadowManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterHandle.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/renderers/TRenderTargetManager.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/variables/TVariable.h"

#include <cstdarg>
#include <cstdio>

// Owns the shadow manager as a static object, links it to its tuning variables and runs the
// per-frame shadow pass. A variable change goes through OnValueChanged to a setter, which stores
// the value and makes or releases the render targets if a device is ready. RenderShadows creates
// targets still lacking, clears used masks, then gives each accepted light to the spot or
// directional method. Those methods write g_ShadowParameters, and the two plug-ins copy it into
// shader parameters, so it has to be filled before a draw. Device and cluster events drop targets,
// cached shaders and caster lists, which are rebuilt on demand.
TShadowManager* g_ShadowManager = nullptr;
TShadowManager::TParameters g_ShadowParameters;

namespace {

struct TShadowManagerInstance
{
    // Declared before registered because members are constructed in declaration order: the manager
    // is complete when its address goes to RegisterManager.
    TShadowManager manager;
    int registered;
    TShadowManagerInstance()
        : registered(g_ManagerManager->RegisterManager("Shadow", "Shadow", &g_ShadowManager, &manager))
    {
    }
    ~TShadowManagerInstance()
    {
        // The global is cleared just when it still points at this instance, so the null checks in
        // the variable handlers hold during shutdown and another manager's pointer is left alone.
        if (g_ShadowManager == &manager)
            g_ShadowManager = nullptr;
    }
};

// Defined ahead of the variables below, so within this file it is constructed before them and
// destroyed after them.
TShadowManagerInstance s_ShadowManager;

class Tshadow_enableVariable : public TVariable
{
public:
    Tshadow_enableVariable() : TVariable("shadow_enable", "Enable shadows.", 0, TVariableValue::Int(1)) {}
    void OnValueChanged() override
    {
        // With no manager the handler does nothing, so the new value stays in the variable alone.
        if (g_ShadowManager)
            g_ShadowManager->SetEnable(value.ToInt());
    }
};

class Tshadow_map_sizeVariable : public TVariable
{
public:
    Tshadow_map_sizeVariable()
        : TVariable("shadow_map_size", "Shadow map size.", 0, TVariableValue::Float4(512.0f, 512.0f, 0.0f, 1.0f))
    {
    }
    void OnValueChanged() override
    {
        if (g_ShadowManager)
            g_ShadowManager->SetMapSize(value.x, value.y);
    }
};

class Tshadow_distance_factorVariable : public TVariable
{
public:
    Tshadow_distance_factorVariable()
        : TVariable("shadow_distance_factor", "Shadow max distance scale.", 0, TVariableValue::Float(1.0f))
    {
    }
    void OnValueChanged() override
    {
        if (g_ShadowManager)
            g_ShadowManager->SetDistanceFactor(value.ToFloat());
    }
};

class Tshadow_map_splitweightVariable : public TVariable
{
public:
    Tshadow_map_splitweightVariable()
        : TVariable("shadow_map_splitweight", "Shadow map split weight override (directional light).", 0,
                    TVariableValue::Float(0.8f))
    {
    }
    void OnValueChanged() override
    {
        // Written straight into the field with no setter: _ComputeSplits reads it afresh for each
        // directional light, so no target has to be remade.
        if (g_ShadowManager)
            g_ShadowManager->splitWeight = value.ToFloat();
    }
};

Tshadow_enableVariable s_EnableVariable;
Tshadow_map_sizeVariable s_MapSizeVariable;
Tshadow_distance_factorVariable s_DistanceFactorVariable;
Tshadow_map_splitweightVariable s_SplitWeightVariable;

class TShadowProjection : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        // The matrix changes between passes. The directional path stores the light's
        // view-projection while the map is drawn and the view-to-map matrix while it is projected,
        // so the value taken is whatever was stored last.
        parameter->SetMatrix(&g_ShadowParameters.matrix);
    }
};

class TShadowParameters : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        // The address of the first x stands for the whole array, read as one run of floats. The
        // count of 8 has to match the length of TParameters::vectors.
        parameter->SetVectorArray(8, &g_ShadowParameters.vectors[0].x);
    }
};

QUELLARY_PLUGIN(TShadowProjection, TShaderParameterPlugin);
QUELLARY_PLUGIN(TShadowParameters, TShaderParameterPlugin);

// Bits 0 and 1 of the node's flags, and the light set's active bit.
bool TakesPart(const TLight& light)
{
    // The pointers are tested before they are followed, and a light that passes has a node, which
    // _FillLightVectors and the directional code use without a check. With MinIntensity at 0.5, a
    // light of 0.5 takes part and one of 0.49 does not.
    return light.castsShadow && light.pNode && light.pNode->IsEnabled() && light.pLightSet &&
           light.pLightSet->IsActive() && light.intensity >= TShadowManager::MinIntensity;
}

// Lets the setters run before a device exists: they store their value and leave the targets to a
// later _CreateTargets.
bool DeviceReady()
{
    return g_DeviceManager && g_DeviceManager->IsInitialized();
}

// Nothing while no cluster registry exists to look the shader up in.
void SetShaderTexture(TShader* shader, int slot, TRenderTarget* target)
{
    // A null target still writes the slot, which unbinds a texture left there earlier.
    if (shader)
        shader->SetTexture(slot, target ? target->GetTexture() : nullptr);
}

} // namespace

// A reference to this function from another object file makes the linker keep this one when it
// comes from a static library, and with it the static objects that register the manager and the
// variables.
int __ShadowManagerLinkAnchor()
{
    return s_ShadowManager.registered;
}

TVariable& __ShadowMapSplitsVariable()
{
    // A function-local static is built on the first call, so other files can ask for it during
    // static initialization whatever their order. The default 0 means no override: the directional
    // path then takes the light's own splitCount.
    static TVariable variable("shadow_map_splits", "Shadow map splits override (directional light).", 0,
                              TVariableValue::Int(0));
    return variable;
}

namespace {
// Calls the function at start-up, so the variable exists before the first directional light asks
// for it.
[[maybe_unused]] TVariable& s_SplitsVariable = __ShadowMapSplitsVariable();
}

char* __FormatShortText(char* buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The size is written out because buffer arrives as a pointer and sizeof would give the
    // pointer's size. Longer text is cut, still terminated.
    vsnprintf(buffer, 32, format, arguments);
    va_end(arguments);
    return buffer;
}

TShadowManager::TShadowManager() = default;

TShadowManager::~TShadowManager() = default;

void TShadowManager::BeginManager()
{
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    created = 0;
}

void TShadowManager::EndManager()
{
    _ReleaseTargets();
}

void TShadowManager::OnDeviceLost()
{
    _ReleaseTargets();
}

void TShadowManager::OnDeviceChanged()
{
    // Runs first so that the cached shaders are dropped before _CreateTargets looks up the
    // projection shader and binds the new map to it.
    OnClusterLoad();
    _CreateTargets();
}

void TShadowManager::OnDeviceCreated()
{
    OnDeviceChanged();
}

void TShadowManager::OnClusterUnload()
{
    _ReleaseTargets();
    // The split lists point at render objects of the cluster.
    for (TSplit& split : aSplit)
    {
        split.valid = 0;
        split.casters.Clear();
    }
    cache.Clear();
    visible.Clear();
}

void TShadowManager::OnClusterLoad()
{
    for (TShader** cached : {&pBufferShader, &pProjectionShader, &pImposterShader})
    {
        // The pointer's registration is taken back before it is nulled, because _Shader registers
        // the same address again at the next look-up.
        if (*cached && g_Cluster)
            g_Cluster->RemovePointer(cached);
        *cached = nullptr;
    }
    // Makes the point and spot caster cache due for a new gather; RenderShadows resets it after a
    // frame that went through its lights.
    regather = 1;
    for (TSplit& split : aSplit)
    {
        split.valid = 0;
        split.casters.Clear();
    }
}

// Looks a shader up on first use and keeps it in the given field. The field's address is
// registered with the cluster, so cached has to be a member that outlives the call, not a local.
// Without a cluster the result is whatever is cached, possibly null.
TShader* TShadowManager::_Shader(TShader*& cached, const char* userId)
{
    if (cached || !g_Cluster)
        return cached;
    cached = static_cast<TShader*>(g_Cluster->__GetUserIdObject(TName(userId)).Get());
    g_Cluster->AddPointer(&cached);
    return cached;
}

TShader* TShadowManager::BufferShader()
{
    return _Shader(pBufferShader, "Shader_shadow_buffer");
}

TShader* TShadowManager::ProjectionShader()
{
    return _Shader(pProjectionShader, "Shader_shadow_projection");
}

TShader* TShadowManager::ImposterShader()
{
    return _Shader(pImposterShader, "Shader_imposter_shadow");
}

TRenderTarget* TShadowManager::GetTarget(int index) const
{
    switch (index)
    {
    case -1:
        return pShadowTarget;
    case -2:
        return pShadowDepth;
    case 0:
    case 1:
        return aMask[index];
    default:
        return nullptr;
    }
}

TRenderTarget* TShadowManager::GetProjectedMask(int index) const
{
    // RenderShadows zeroes projections before its early returns, so a frame with shadows disabled
    // gives null here too.
    return projections > 0 ? GetTarget(index) : nullptr;
}

void TShadowManager::_CreateTargets()
{
    // Safe to repeat: RenderShadows calls this each enabled frame, and once created is set it
    // returns at once. After a device loss this is how the targets come back.
    if (!enabled || created || !g_RenderTargetManager || !g_DeviceManager)
        return;
    const int width = g_DeviceManager->GetWidth();
    const int height = g_DeviceManager->GetHeight();
    for (int i = 0; i < 2; ++i)
    {
        char name[32];
        __FormatShortText(name, "Shadow Mask %d", i);
        aMask[i] = g_RenderTargetManager->CreateRenderTarget(TName(name, 1), width, height, MaskFormat, 0, 1, 0);
    }
    const int mapW = static_cast<int>(mapWidth);
    const int mapH = static_cast<int>(mapHeight);
    pShadowTarget = g_RenderTargetManager->CreateRenderTarget(TName("Shadow RT", 1), mapW, mapH, MapFormat, 0, 1, 0);
    pShadowDepth = g_RenderTargetManager->CreateRenderTarget(TName("Shadow BB", 1), mapW, mapH, DepthFormat, 0, 1, 0);
    // Bound once here since the map's texture stays the same until the targets are remade; the
    // position slots are bound again by RenderShadows.
    SetShaderTexture(ProjectionShader(), SlotMap, pShadowTarget);
    created = 1;
    // New targets hold whatever the device gives them.
    masksDrawn = 1;
}

void TShadowManager::_ReleaseTargets()
{
    if (!created)
        return;
    created = 0;
    for (TRenderTarget** target : {&aMask[0], &aMask[1], &pShadowTarget, &pShadowDepth})
    {
        if (*target)
            (*target)->ReleaseReference();
        *target = nullptr;
    }
    // Uses the cached pointer, not ProjectionShader(), so that a release during an unload starts
    // no cluster look-up. The slots are emptied because the shader would otherwise go on naming
    // textures of released targets.
    if (TShader* shader = pProjectionShader)
    {
        shader->SetTexture(SlotPosition, nullptr);
        shader->SetTexture(SlotTemp3, nullptr);
        shader->SetTexture(SlotMap, nullptr);
    }
}

void TShadowManager::SetEnable(int value)
{
    if (value == enabled)
        return;
    // Stored before SetInt is called: if that runs the change handler, SetEnable comes back with
    // an equal value and returns at once.
    enabled = value;
    TRenderer* deferred = g_RenderManager ? g_RenderManager->aRenderer[TRenderer::IndexDeferred] : nullptr;
    // Enabling needs the "Position" pipeline entry and an enabled deferred renderer. If either is
    // missing, the request is turned down and the variable is set back to 0 to show it.
    if (value && (!g_RenderManager || !g_RenderManager->aPipeline[EntryPosition] || !deferred || !deferred->enabled))
    {
        enabled = 0;
        s_EnableVariable.SetInt(0);
        return;
    }
    s_EnableVariable.SetInt(value);
    if (!DeviceReady())
        return;
    if (value)
        _CreateTargets();
    else
        _ReleaseTargets();
}

void TShadowManager::SetMapSize(float width, float height)
{
    if (width <= 0.0f)
        return;
    if (height <= 0.0f)
        height = width;
    if (width == mapWidth && height == mapHeight)
        return;
    mapWidth = width;
    mapHeight = height;
    if (DeviceReady() && enabled)
    {
        // The targets have a fixed size, so a new size means making them again. The masks are
        // remade as well, since all four are released together.
        _ReleaseTargets();
        _CreateTargets();
    }
}

void TShadowManager::SetDistanceFactor(float factor)
{
    if (factor > 0.0f)
    {
        // Scales a light's shadowRange: in the directional path a range of 100 with a factor of
        // 0.5 gives a reach of 50.
        distanceFactor = factor;
        return;
    }
    distanceFactor = 0.0f;
    enabled = 0;
}

void TShadowManager::RenderShadows(bool transparentPositions)
{
    projections = 0;
    if (!enabled)
        return;
    _CreateTargets();
    if (!created)
        return;
    // Masks nothing was projected into since their last clear are still
    // clear: two full-screen clears a frame saved while nothing casts.
    if (masksDrawn)
    {
        const uint32_t black = 0;
        for (TRenderTarget* mask : aMask)
        {
            mask->Activate(nullptr);
            if (g_DeviceManager)
                g_DeviceManager->Clear(TDeviceManager::ClearColor, &black, 1.0f, 0);
        }
        masksDrawn = 0;
    }
    if (!g_LightManager || g_LightManager->GetLightCount() == 0)
        return;

    // Kept because the shadow methods may switch the active camera; it is set again after the
    // loop.
    TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    shadowCount = 0;
    TShader* projection = ProjectionShader();
    SetShaderTexture(projection, SlotPosition, g_RenderManager ? g_RenderManager->aPipeline[EntryPosition] : nullptr);
    const int transparent = transparentPositions ? EntryTemp3 : EntryPosition;
    SetShaderTexture(projection, SlotTemp3, g_RenderManager ? g_RenderManager->aPipeline[transparent] : nullptr);

    for (int i = 0; i < g_LightManager->GetLightCount(); ++i)
    {
        TLight& light = *g_LightManager->GetLight(i);
        if (!TakesPart(light))
            continue;
        if (shadowCount < MaxShadows)
        {
            // Four channels to a mask: shadowCount 0 to 3 all give mask 0.
            const int mask = shadowCount / 4;
            if (light.kind == TLight::KindDirectional)
                _RenderDirectionalShadow(light, mask);
            else if (light.kind == TLight::KindPoint || light.kind == TLight::KindSpot)
                _RenderSpotShadow(light, mask);
            ++shadowCount;
        }
        else
        {
            // A light beyond the limit loses the channels of an earlier frame, which may now
            // belong to another light.
            light.shadowChannel[0] = TVector{};
            light.shadowChannel[1] = TVector{};
        }
    }

    if (g_CameraManager)
        g_CameraManager->SetActiveCamera(camera);
    regather = 0;
}

// Maps clip space to texture coordinates, with y turned over and half a texel added. For a 512 by
// 512 map the aspect is 1 and the offset 0.5 / 512, about 0.00098: x 0 becomes 0.50098 and y 1,
// the top edge, becomes 0.00098.
TMatrix TShadowManager::TextureBias() const
{
    TMatrix bias(1.0f);
    const float aspect = mapWidth / mapHeight;
    bias.m[0] = 0.5f;
    bias.m[5] = -0.5f * aspect;
    bias.m[12] = 0.5f + 0.5f / mapWidth;
    bias.m[13] = 0.5f * aspect + 0.5f / mapHeight;
    return bias;
}

void TShadowManager::_FillLightVectors(const TLight& light, const TVector& position)
{
    const TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    // Without a camera the identity stands in, so the values stay in world space.
    const TMatrix view = camera ? camera->view : TMatrix(1.0f);
    const TMatrix& world = light.pNode->worldMatrix;
    TVector* v = g_ShadowParameters.vectors;
    v[0] = view.TransformPoint(TVector(position.x, position.y, position.z, 1.0f));
    v[0].w = 1.0f;
    v[1] = view.TransformPoint(world.GetRow(2));
    v[1].w = 1.0f;
    v[5] = view.RotateVector(world.GetRow(0));
    v[5].w = 1.0f;
    v[6] = view.RotateVector(world.GetRow(1));
    v[6].w = 1.0f;
    // Vectors 2, 3 and 4 are left alone here; the directional path fills them itself.
    v[7] = TVector(light.filterWidth, light.filterWidth * 0.5f, 0.0f, 1.0f);
}

void TShadowManager::_BindMapTarget()
{
    const uint32_t black = 0;
    // Needs targets already created. The depth is cleared to 1, the far end, and the scene begun
    // here is ended by the caller after the casters are drawn.
    pShadowTarget->Activate(pShadowDepth);
    if (g_DeviceManager)
    {
        g_DeviceManager->Clear(TDeviceManager::ClearColor | TDeviceManager::ClearDepth, &black, 1.0f, 0);
        g_DeviceManager->BeginScene();
    }
}

void TShadowManager::_BindMasks()
{
    ++projections;
    // No clear here, because the projections of several lights and splits add up in the masks. The
    // flag makes the next frame clear them.
    masksDrawn = 1;
    aMask[0]->ActivateMultiple(aMask[1], nullptr, nullptr, nullptr);
}

// One whole projection from binding to EndScene. The matrix and vectors have to be in
// g_ShadowParameters before the call.
void TShadowManager::_ProjectionPass()
{
    _BindMasks();
    if (g_DeviceManager)
        g_DeviceManager->BeginScene();
    if (g_CanvasManager)
        g_CanvasManager->DrawFullScreenQuad(ProjectionShader(), TColor(1.0f, 1.0f, 1.0f, 1.0f));
    if (g_DeviceManager)
        g_DeviceManager->EndScene();
}
