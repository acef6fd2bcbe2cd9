/*
 * Picks the ready-made effect variant that fits a draw, starts it with its parameters and
 * textures, and ends it again. Begin finds the variant through _Compile, lets the plug-in bindings
 * write their values, then starts the effect and binds the slot textures; End closes the pass and
 * takes back slot textures added in between. The two share activeProgram and currentMask, so a
 * Begin needs its End before the next one. Programs come from the manager's pools and go back in
 * OnResourceUnload.
 */
#include "directx/render/materials/TDxShader.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "directx/render/materials/DxNativeTexture.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "directx/render/materials/TDxShaderManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>
#include <cstring>
#include <string>

TDxVariantKey TDxVariantKey::Make(TName vertex, TName define, uint32_t textureMask)
{
    TDxVariantKey key;
    const uint32_t words[3] = {vertex.Value(), define.Value(), textureMask};
    std::memcpy(key.bytes, words, sizeof(words));
    return key;
}

bool TDxVariantKey::operator<(const TDxVariantKey& other) const
{
    // Compares bytes in memory, not numbers: on a little-endian machine mask 256 (00 01 00 00)
    // sorts before mask 1 (01 00 00 00). The program run must be sorted by this same order, or
    // _Compile misses variants that exist.
    return std::memcmp(bytes, other.bytes, sizeof(bytes)) < 0;
}

bool TDxVariantKey::operator==(const TDxVariantKey& other) const
{
    return std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}

TDxShader::TDxShader(const TDxShader& other)
    : TShader(other), defineKey(other.defineKey), globalTextureMask(other.globalTextureMask),
      aProgram(other.aProgram), programCount(other.programCount), activeProgram(other.activeProgram),
      currentMask(other.currentMask), aEffect(other.aEffect), effectCount(other.effectCount),
      resourceBytes(other.resourceBytes), resourceSize(other.resourceSize)
{
    variants.Attach(const_cast<TDxShaderProgramData*>(other.variants.Data()), other.variants.Count());
    for (int i = 0; i < MaxLocalParameters; ++i)
        aLocal[i] = other.aLocal[i];
}

TDxShaderManager* TDxShader::_Manager()
{
    TDxShaderManager* owner = TDxShaderManager::OwnerOf(this);
    if (!owner)
        ABORT("TDxShader::_Manager", "shader '%s' belongs to no shader manager", name.asChar());
    return owner;
}

TShaderParameter* TDxShader::GetParameter(int index)
{
    return index >= 0 && index < parameterCount ? &aLocal[index] : nullptr;
}

TShaderParameter* TDxShader::FindParameter(TName name) { return _FindLocal(name); }

TDxShaderLocalParameter* TDxShader::_FindLocal(TName name)
{
    TDxShaderLocalParameter* end = aLocal + parameterCount;
    // Relies on _AddLocal keeping the entries sorted by name. The search gives the first entry not
    // below the name, which may be another name or the end, hence the test that follows.
    TDxShaderLocalParameter* found = std::lower_bound(
        aLocal, end, name, [](const TDxShaderLocalParameter& local, TName key) { return local.name < key; });
    return found != end && found->name == name ? found : nullptr;
}

// Opens a gap at the sorted place and returns the fresh entry. Later entries move up by one, so a
// pointer taken earlier to one of them now shows its neighbour; look it up again by name.
TDxShaderLocalParameter* TDxShader::_AddLocal(TName name, uint32_t flags)
{
    if (parameterCount == MaxLocalParameters)
        ABORT("TDxShader::_AddLocal", "count too big");
    TDxShaderLocalParameter* end = aLocal + parameterCount;
    TDxShaderLocalParameter* at = std::lower_bound(
        aLocal, end, name, [](const TDxShaderLocalParameter& local, TName key) { return local.name < key; });
    std::move_backward(at, end, end + 1);
    *at = TDxShaderLocalParameter{};
    at->name = name;
    at->flags = flags;
    ++parameterCount;
    return at;
}

void TDxShader::SetDefine(TName defineName, TName value)
{
    TShaderDefine* end = aDefine + defineCount;
    TShaderDefine* at =
        std::lower_bound(aDefine, end, defineName, [](const TShaderDefine& d, TName key) { return d.name < key; });
    // Only a new name needs room: replacing a value still works when the table is full.
    if (at == end || !(at->name == defineName))
    {
        if (defineCount == MaxDefines)
            ABORT("TDxShader::SetDefine", "count too big");
        std::move_backward(at, end, end + 1);
        ++defineCount;
    }
    *at = {defineName, value};
    _UpdateDefineKey();
}

void TDxShader::RemoveDefine(TName defineName)
{
    TShaderDefine* end = aDefine + defineCount;
    TShaderDefine* at =
        std::lower_bound(aDefine, end, defineName, [](const TShaderDefine& d, TName key) { return d.name < key; });
    if (at == end || !(at->name == defineName))
        return;
    // With A, B, C and B removed, C moves to index 1 and the old last entry is blanked.
    std::move(at + 1, end, at);
    --defineCount;
    aDefine[defineCount] = {};
    _UpdateDefineKey();
}

// Joins the defines in their sorted order, so the order of the SetDefine calls does not matter:
// A=1 and B=2 give the same text either way, such as A=1|B=2|.
void TDxShader::_UpdateDefineKey()
{
    if (defineCount == 0)
    {
        defineKey = TName();
        return;
    }
    std::string text;
    for (int i = 0; i < defineCount; ++i)
        text += std::string(aDefine[i].name.asChar()) + "=" + aDefine[i].value.asChar() + "|";
    defineKey = TName(text.c_str(), 1);
}

int TDxShader::ValidateTechnique() { UNIMPLEMENTED("TDxShader::ValidateTechnique"); }
int TDxShader::SetTechnique() { UNIMPLEMENTED("TDxShader::SetTechnique"); }
int TDxShader::GetTechnique() { UNIMPLEMENTED("TDxShader::GetTechnique"); }

// Compiles nothing: this is a binary search in the sorted programs, and a miss ends in ABORT with
// both masks spelled out. A null context searches with a default vertex name.
TDxShaderProgram* TDxShader::_Compile(const TVertexFormat* context, uint32_t materialMask, TRenderObject* object)
{
    const TName vertex = context ? context->key : TName();
    // Slots of the shader and of the material count alike: shader mask 1 and material mask 4
    // search for mask 5.
    const uint32_t mask = textureMask | materialMask;
    const TDxVariantKey key = TDxVariantKey::Make(vertex, defineKey, mask);
    TDxShaderProgram* end = aProgram + programCount;
    const auto before = [](const TDxShaderProgram& program, const TDxVariantKey& k) { return program.key < k; };
    TDxShaderProgram* found = std::lower_bound(aProgram, end, key, before);
    if (found != end && found->key == key)
        return found;
    const char* meshName = object ? object->typeName.asChar() : "";
    const char* nodeName = object && object->pNode ? object->pNode->name.asChar() : "";
    ABORT("TDxShader::_Compile",
          "unlinked shader '%s' (mesh '%s' node '%s'): vertex '%s' define '%s' texture %d=%s (shd %d=%s, mat %d=%s)",
          name.asChar(), meshName, nodeName, vertex.asChar(), defineKey.asChar(), static_cast<int>(mask),
          DxTextureSlots::MaskText(mask).c_str(), static_cast<int>(textureMask),
          DxTextureSlots::MaskText(textureMask).c_str(), static_cast<int>(materialMask),
          DxTextureSlots::MaskText(materialMask).c_str());
}

int TDxShader::Begin(TRenderObject* object, void* context, TMaterial* material)
{
    // Remembered so that End can tell which slots were added after this point.
    currentMask = textureMask;
    const uint32_t materialMask = material ? material->textureMask : 0;
    TDxShaderProgram* program = _Compile(static_cast<const TVertexFormat*>(context), materialMask, object);
    activeProgram = program;
    TDxShaderManager* manager = _Manager();
    TDxEffectStateFilter* filter = manager->GetFilter();
    if (!program->effect)
    {
        // The device draws nothing without programs until End.
        if (!program->reportedNoEffect)
        {
            program->reportedNoEffect = true;
            LOG_ERROR("TDxShader::Begin(): error: ", "shader '%s' variant has no effect; its draws are skipped",
                      name.asChar());
        }
        if (filter)
        {
            filter->SetVertexShader(nullptr);
            filter->SetPixelShader(nullptr);
        }
        return 1;
    }
    // Plug-ins write before BeginPass, because D3DX applies values set inside a pass only after
    // CommitChanges. The variant is already chosen, so a slot added here does not change it.
    for (int i = 0; i < program->pluginBindingCount; ++i)
    {
        const TDxShaderProgram::TPluginBinding& binding = program->aPluginBinding[i];
        binding.plugin->SetParameter(object, this, binding.parameter, material, context);
    }
    // Texture assignments made by the pass itself are dropped, since the loop below binds the slot
    // textures.
    if (filter)
        filter->SetIgnoreTextures(true);
    program->effect->Begin(nullptr, D3DXFX_DONOTSAVESTATE);
    program->effect->BeginPass(0);
    if (filter)
        filter->SetIgnoreTextures(false);
    // Built again after the plug-ins ran, so that slots added to textureMask meanwhile are bound
    // too.
    const uint32_t mask = materialMask | textureMask;
    for (int i = 0; i < program->textureBindingCount; ++i)
    {
        const int slot = program->aTextureBinding[i].slot;
        if (!(mask & (1u << slot)))
            continue;
        // The material's texture wins; the shader's own fills a slot the material leaves null.
        TTexture* texture = material && material->aTexture[slot] ? material->aTexture[slot] : aTexture[slot];
        IDirect3DBaseTexture9* native = DxNativeTexture(texture);
        if (!native)
            continue;
        // One byte can hold two sampler numbers, one in each half: 0x21 binds samplers 1 and 2,
        // while 0x03 binds only sampler 3.
        const uint8_t sampler = program->aSampler[slot];
        if (filter)
        {
            filter->SetTexture(sampler & 15, native);
            if (sampler > 15)
                filter->SetTexture(sampler >> 4, native);
        }
        else
        {
            manager->GetDevice()->SetTexture(sampler & 15, native);
            if (sampler > 15)
                manager->GetDevice()->SetTexture(sampler >> 4, native);
        }
    }
    // Comes after the texture binds so that they count as set for this draw. Done earlier, it
    // would reset slots about to be bound again, and these textures would outlast the next Commit.
    if (filter)
        filter->Commit();
    return 0;
}

void TDxShader::End()
{
    // Begin leaves activeProgram set even when it has no effect, so both tests are needed.
    if (activeProgram && activeProgram->effect)
    {
        activeProgram->effect->EndPass();
        activeProgram->effect->End();
    }
    activeProgram = nullptr;
    if (currentMask != textureMask)
    {
        // Slots added since Begin last for one draw. With mask 3 at Begin and 7 now, dropped is 4:
        // slot 2 is emptied and the mask goes back to 3.
        const uint32_t dropped = textureMask & ~currentMask;
        for (int slot = 0; slot < MaxTextures; ++slot)
            if (dropped & (1u << slot))
                aTexture[slot] = nullptr;
        textureMask = currentMask;
    }
}

void TDxShader::OnDeviceLost()
{
    for (int p = 0; p < programCount; ++p)
    {
        TDxShaderProgram& program = aProgram[p];
        // A Direct3D 9 device cannot be reset while default-pool resources are held, so the slot
        // parameters let go of their textures first.
        for (int i = 0; i < program.textureBindingCount; ++i)
            program.aTextureBinding[i].parameter->SetTexture(nullptr);
        if (program.effect)
            program.effect->OnLostDevice();
    }
}

void TDxShader::OnDeviceReset()
{
    for (int p = 0; p < programCount; ++p)
        if (aProgram[p].effect)
            aProgram[p].effect->OnResetDevice();
}

int TDxShader::OnResourceUnload()
{
    // Bindings and effects are given up before ReturnPrograms hands the records back to the pool.
    // Without programs the manager is not looked up, so a repeated unload does not need an owner.
    if (aProgram)
    {
        TDxShaderManager* manager = _Manager();
        for (int p = 0; p < programCount; ++p)
        {
            TDxShaderProgram& program = aProgram[p];
            for (int i = 0; i < program.pluginBindingCount; ++i)
                manager->ReturnBinding(program.aPluginBinding[i].parameter);
            // A program whose sharedEffect is 0 or more leaves its effect alone, so a shared
            // effect is not released once per program.
            if (program.effect && program.sharedEffect < 0)
                program.effect->Release();
        }
        manager->ReturnPrograms(aProgram, programCount);
    }
    aProgram = nullptr;
    programCount = 0;
    for (int i = 0; i < parameterCount; ++i)
    {
        aLocal[i].handleCount = 0;
        aLocal[i].aHandle = nullptr;
    }
    aEffect = nullptr;
    effectCount = 0;
    activeProgram = nullptr;
    return 0;
}

void TDxShader::SetVariants(TDxShaderProgramData* records, int count)
{
    if (records && count > 0)
        variants.Attach(records, count);
    else
        variants.Clear();
}

void TDxShader::SetResourceBytes(const uint8_t* bytes, uint32_t byteCount)
{
    // Only the pointer is kept, so the bytes must stay in place as long as the shader may read
    // them.
    resourceBytes = bytes;
    resourceSize = byteCount;
}
