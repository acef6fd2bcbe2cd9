// Loading a shader: a program per variant, each with its effect (made from
// the shader's bytes or shared with an earlier variant) and the bindings a
// draw feeds.
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "directx/render/materials/TDxShader.h"
#include "directx/render/materials/TDxShaderManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/resources/TResourceManager.h"

#include <algorithm>

namespace {

// The texture resource of that name, or null.
TTexture* FindTexture(TName textureName)
{
    // The search is linear over the manager's resources, skips empty entries and returns the first
    // texture whose name matches. It runs once for each accepted resource texture of each variant.
    if (!g_ResourceManager)
        return nullptr;
    for (int i = 0; i < g_ResourceManager->GetResourceCount(); ++i)
    {
        TResource* resource = g_ResourceManager->GetResource(i);
        if (resource && resource->kind == TResource::KindTexture && resource->name == textureName)
            return static_cast<TTexture*>(resource);
    }
    return nullptr;
}

} // namespace

int TDxShader::OnResourceLoad()
{
    // Builds programs and effects in record order and sorts the programs last. A variant that
    // cannot get an effect is logged and gets a null entry in aEffect; it does not stop the
    // remaining variants or change the result returned.
    TDxShaderManager* manager = _Manager();
    const int variantCount = variants.Count();
    const uint8_t* bytes = resourceBytes;
    uint32_t available = resourceSize;
    if (!bytes && variantCount > 0)
    {
        // When the read fails, available becomes 0 and bytes stays null, so each variant with an
        // effect of its own ends in the out-of-range branch below.
        bytes = ReadData(0, 0);
        available = bytes ? size : 0;
    }
    // A shader that loads again gives its earlier programs back first.
    if (aProgram)
        OnResourceUnload();
    aProgram = variantCount > 0 ? manager->TakePrograms(variantCount) : nullptr;
    programCount = variantCount;
    // Each pass of the loop adds exactly one entry to aEffect, on failure too. At variant v
    // effectCount is therefore v, which is what lets a later record name an effect by its
    // variant's index.
    aEffect = manager->TakeEffects(variantCount + 1);
    effectCount = 0;
    for (int v = 0; v < variantCount; ++v)
    {
        const TDxShaderProgramData& variant = variants[v];
        TDxShaderProgram* program = &aProgram[v];
        program->key = TDxVariantKey::Make(variant.vertex, variant.define, variant.textureMask);
        program->resourceSamplerMask = variant.resourceSamplerMask;
        std::copy(variant.aSampler, variant.aSampler + DxTextureSlots::Count, program->aSampler);
        if (variant.size == 0)
        {
            program->sharedEffect = static_cast<int32_t>(variant.effect);
            // Only earlier variants can be shared: variant 3 may name effects 0 to 2, while 3 or
            // more is rejected, so a variant cannot refer to itself or to an entry not yet filled.
            if (variant.effect >= static_cast<uint32_t>(effectCount))
            {
                LOG_ERROR("TDxShader::OnResourceLoad(): error: ", "shader '%s' variant %d shares effect %u of %d",
                          name.asChar(), v, variant.effect, effectCount);
                program->sharedEffect = -1;
                aEffect[effectCount++] = nullptr;
                continue;
            }
            // No bytes are passed, since a sharedEffect of 0 or more makes _Prepare take the
            // effect from aEffect. The bindings are still built for this program, because its
            // masks may differ from those of the variant it shares with.
            _Prepare(program, &variant, nullptr, 0);
        }
        else if (!bytes || variant.effect > available || variant.size > available - variant.effect)
        {
            // The variant's range lies outside the shader's data: no effect.
            LOG_ERROR("TDxShader::OnResourceLoad(): error: ",
                      "shader '%s' variant %d: effect bytes %u to %u lie outside its %u bytes", name.asChar(), v,
                      variant.effect, variant.effect + variant.size, available);
            // The check above subtracts instead of adding, so large values cannot wrap. With 1000
            // bytes available, offset 900 and size 200, it compares 200 with the 100 left and
            // rejects the range.
            aEffect[effectCount++] = nullptr;
        }
        else
            _Prepare(program, &variant, bytes + variant.effect, variant.size);
    }
    // Sorting by key allows the bisection at draw time. It has to come after the loop: it moves
    // programs but not aEffect, so sharedEffect remains an index in record order, not a position
    // in the sorted run.
    std::sort(aProgram, aProgram + programCount,
              [](const TDxShaderProgram& a, const TDxShaderProgram& b) { return a.key < b.key; });
    return TResource::OnResourceLoad();
}

// Expects sharedEffect to be set already: -1 creates an effect from data, anything else is an
// index into aEffect. Every path appends one entry to aEffect. The result is 1 when the program
// ends up without an effect and 0 otherwise.
int TDxShader::_Prepare(TDxShaderProgram* program, const TDxShaderProgramData* variant, const void* data,
                        uint32_t byteCount)
{
    // 1. The effect: made in the manager's pool, or an earlier variant's.
    TDxShaderManager* manager = _Manager();
    const int variantCount = variants.Count();
    ID3DXEffect* effect = nullptr;
    if (program->sharedEffect < 0)
    {
        ID3DXBuffer* error = nullptr;
        // Effects made with the same pool share the values of parameters declared shared, so a
        // value set once reaches all of them.
        const HRESULT hr =
            D3DXCreateEffectEx(manager->GetDevice(), data, byteCount, nullptr, nullptr, nullptr, D3DXFX_NOT_CLONEABLE,
                               manager->GetEffectPool(), &effect, &error);
        if (FAILED(hr))
        {
            const char* call = "D3DXCreateEffectEx( iDevice , data, size, 0, 0, 0, D3DXFX_NOT_CLONEABLE , "
                               "((TDxShaderManager*)pShaderMng)->pGlobalEffectPool, &pCEffect, &pError ) error: ";
            if (error)
                LOG_ERROR("TDxShader::_Prepare(): error: ", "%s0x%08x info: %s", call, static_cast<unsigned>(hr),
                          static_cast<const char*>(error->GetBufferPointer()));
            else
                LOG_ERROR("TDxShader::_Prepare(): error: ", "%s0x%08x (no info)", call, static_cast<unsigned>(hr));
            if (error)
                error->Release();
            // The null entry keeps later indexes in step; a variant that shares this one finds
            // null and also returns 1.
            aEffect[effectCount++] = nullptr;
            return 1;
        }
        // With a state manager set, D3DX sends the effect's state changes to that object instead
        // of straight to the device.
        if (manager->GetFilter())
            effect->SetStateManager(manager->GetFilter());
    }
    else
        effect = aEffect[program->sharedEffect];
    // A shared effect is entered again without AddRef, so two entries may hold one pointer that
    // stands for a single reference.
    aEffect[effectCount++] = effect;
    program->effect = effect;
    if (!effect)
        return 1;

    // 2. The technique.
    const D3DXHANDLE technique = effect->GetTechniqueByName("defaultshader");
    effect->SetTechnique(technique);

    // 3. Resource textures and plug-in parameters.
    D3DXEFFECT_DESC desc{};
    effect->GetDesc(&desc);
    for (UINT p = 0; p < desc.Parameters; ++p)
    {
        const D3DXHANDLE parameter = effect->GetParameter(nullptr, p);
        D3DXPARAMETER_DESC parameterDesc{};
        effect->GetParameterDesc(parameter, &parameterDesc);
        // Shared parameters are left to step 5. Without annotations a parameter can carry neither
        // "rid" nor "plugin", so there is nothing to look up.
        if ((parameterDesc.Flags & D3DX_PARAMETER_SHARED) || parameterDesc.Annotations == 0)
            continue;
        const BOOL used = effect->IsParameterUsed(parameter, technique);
        const D3DXHANDLE rid = effect->GetAnnotationByName(parameter, "rid");
        if (parameterDesc.Type == D3DXPT_TEXTURE && rid)
        {
            const D3DXHANDLE samplerAnnotation = effect->GetAnnotationByName(parameter, "texturesampler");
            if (!samplerAnnotation)
            {
                LOG_ERROR("TDxShader::_Prepare(): error: ", "shader '%s' texture '%s' sampler not specified",
                          name.asChar(), parameterDesc.Name);
                continue;
            }
            INT sampler = 0;
            LPCSTR resourceName = "";
            effect->GetInt(samplerAnnotation, &sampler);
            effect->GetString(rid, &resourceName);
            // The range test comes first so that the shift stays within the mask. Sampler 3, for
            // instance, is accepted only if bit value 8 is set in the variant's mask.
            if (sampler < 0 || sampler >= MaxTextures || !(variant->resourceSamplerMask & (1u << sampler)))
                continue;
            SetTextureLinked(sampler, FindTexture(TName(resourceName)));
        }
        // A plug-in parameter becomes a local one only if the technique uses it and no local of
        // that name exists, so variants after the first find it already entered.
        if (used && !_FindLocal(TName(parameterDesc.Name)) && effect->GetAnnotationByName(parameter, "plugin"))
            _AddLocal(TName(parameterDesc.Name, 1), TDxShaderParameter::FlagPlugin);
    }

    // 4. Local parameters: their handles in this effect; plug-in bindings.
    for (int i = 0; i < parameterCount; ++i)
    {
        TDxShaderLocalParameter& local = aLocal[i];
        const D3DXHANDLE handle = effect->GetParameterByName(nullptr, local.name.asChar());
        if (!handle)
            continue;
        // The table is taken at the first variant that has the parameter and is sized for the
        // whole shader. One call adds at most one handle per parameter, and variants without the
        // parameter add none.
        if (!local.aHandle)
            local.aHandle = manager->TakeHandles(variantCount + 1);
        if (local.handleCount < variantCount + 1)
            local.aHandle[local.handleCount++] = {handle, effect};
        // The handle is recorded before this test, so ordinary parameters and ones the technique
        // ignores still have it; only used plug-in parameters go on to be bound.
        if (!effect->IsParameterUsed(handle, technique) || !(local.flags & TDxShaderParameter::FlagPlugin))
            continue;
        TDxShaderManager::TPluginEntry* entry = manager->FindPlugin(local.name);
        if (!entry)
            entry = manager->EnterPlugin(local.name);
        if (!entry->plugin)
        {
            LOG_ERROR("TDxShader::_Prepare(): error: ", "'%s': undeclared shader plugin", local.name.asChar());
            continue;
        }
        // The binding array has a fixed size, and one more entry would write past it, hence the
        // fatal stop.
        if (program->pluginBindingCount == TDxShaderProgram::MaxPluginBindings)
            ABORT("TDxShader::_Prepare", "count too big");
        program->aPluginBinding[program->pluginBindingCount++] = {entry->plugin, manager->TakeBinding(handle, effect)};
    }

    // 5. Shared slot textures the effect reads.
    for (int slot = 0; slot < DxTextureSlots::Count; ++slot)
    {
        if (!(globalTextureMask & (1u << slot)))
            continue;
        TShaderParameter* global = manager->FindGlobalParameter(TName(DxTextureSlots::Name(slot)));
        const D3DXHANDLE handle = effect->GetParameterByName(nullptr, DxTextureSlots::Name(slot));
        // At most one binding is added per slot, so the array, which has one element per slot,
        // needs no bounds check. Slot 5 gets here only if globalTextureMask has bit value 32 set.
        if (global && handle && effect->IsParameterUsed(handle, technique))
            program->aTextureBinding[program->textureBindingCount++] = {slot,
                                                                         static_cast<TDxShaderParameter*>(global)};
    }
    return 0;
}
