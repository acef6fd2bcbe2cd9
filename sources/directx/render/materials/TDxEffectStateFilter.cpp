/*
 * Stands between effects and the device and forwards a state only when it differs from the cached
 * value. Render, sampler, stage and texture states live in records; a changed one joins a list,
 * and Commit puts listed states that were not set again since the previous Commit back to their
 * defaults. Shaders, buffers, targets and float constants are only filtered, never restored. The
 * cache must match the device, so Reset has to follow anything that returns the device to its
 * defaults. One shared filter is made on demand.
 */
#include "directx/render/materials/TDxEffectStateFilter.h"

#include "directx/render/device/DxState.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/system/managers/TManager.h"

#include <algorithm>
#include <cstring>

using D3DXEffectFormat::RenderState;
using D3DXEffectFormat::SamplerState;
using D3DXEffectFormat::StageState;
using D3DXEffectFormat::StateKind;
using D3DXEffectFormat::TextureState;

namespace {

// Numbers without a state share one descriptor per kind.
constexpr TEffectStateInfo placeholders[] = {{RenderState, 0, "", 0}, {SamplerState, 0, "", 0}, {StageState, 0, "", 0}};
constexpr TEffectStateInfo textureDescriptor{TextureState, 0, "Texture", 0};

TDxEffectStateFilter* s_Filter = nullptr;

// A buffer pointer no buffer has, so that the first SetStreamSource of each
// stream after a reset is forwarded.
IDirect3DVertexBuffer9* const noBuffer = reinterpret_cast<IDirect3DVertexBuffer9*>(~uintptr_t{0});

} // namespace

// There is always a descriptor to return, so Reset and _Restore can read a default value without a
// null test.
const TEffectStateInfo& TDxEffectStateFilter::Descriptor(StateKind kind, uint32_t state)
{
    if (kind == TextureState)
        return textureDescriptor;
    const TEffectStateInfo* found = D3DXEffectStates::Find(kind, state);
    return found ? *found : placeholders[kind];
}

TDxEffectStateFilter::TDxEffectStateFilter(IDirect3DDevice9* device, TManagerStatistics* counters)
    : device(device), counters(counters)
{
    // Each record gets its fixed identity here: the descriptor, the device's index and the state
    // number. Reset later changes only the value and the flags.
    for (int state = 0; state < RenderStates; ++state)
        renderStates[state] = {&Descriptor(RenderState, state), 0, 0, static_cast<uint16_t>(state), true, false};
    for (int stage = 0; stage < Stages; ++stage)
        for (int state = 0; state < StageStates; ++state)
            stageStates[stage][state] = {&Descriptor(StageState, state), 0, static_cast<uint16_t>(stage),
                                         static_cast<uint16_t>(state), true, false};
    for (int entry = 0; entry < Samplers; ++entry)
    {
        // Entries 0 to 15 are samplers 0 to 15, and entry 16 stands for sampler 256. _SamplerEntry
        // is the inverse and must change along with this.
        const uint16_t sampler = static_cast<uint16_t>(entry < 16 ? entry : entry + 240);
        for (int state = 0; state < SamplerStates; ++state)
            samplerStates[entry][state] = {&Descriptor(SamplerState, state), 0, sampler,
                                           static_cast<uint16_t>(state), true, false};
        textures[entry] = {&textureDescriptor, 0, sampler, 0, true, false};
    }
    // Reset reads the default through each record's descriptor, so it must come after the loops.
    Reset();
}

void TDxEffectStateFilter::SetDevice(IDirect3DDevice9* newDevice)
{
    device = newDevice;
    // The cached values describe the old device, so they are dropped for the new one.
    Reset();
}

// Nothing is sent to the device; the cache merely assumes that the device's states are at their
// defaults. Called at another time, it would make the filter swallow calls that the device still
// needs.
void TDxEffectStateFilter::Reset()
{
    vertexShader = nullptr;
    pixelShader = nullptr;
    declaration = nullptr;
    indices = nullptr;
    for (IDirect3DSurface9*& target : renderTargets)
        target = nullptr;
    for (TStream& stream : streams)
        stream = {noBuffer, 0, 0};
    // No constant register counts as known, so the first write to each is forwarded whatever its
    // value.
    std::memset(vertexKnown, 0, sizeof(vertexKnown));
    std::memset(pixelKnown, 0, sizeof(pixelKnown));
    const auto reset = [](TRecord& record) {
        record.value = record.descriptor->defaultValue;
        record.stale = true;
        record.inList = false;
    };
    for (TRecord& record : renderStates)
        reset(record);
    for (auto& stage : stageStates)
        for (TRecord& record : stage)
            reset(record);
    for (auto& sampler : samplerStates)
        for (TRecord& record : sampler)
            reset(record);
    for (TRecord& record : textures)
        reset(record);
    // The list is emptied together with the inList flags; if only one were cleared, records would
    // be missed or listed twice.
    listCount = 0;
}

HRESULT TDxEffectStateFilter::QueryInterface(REFIID riid, void** object)
{
    return _Answer(riid, object, {IID_IDirect3DUnknown9, IID_ID3DXEffectStateManager});
}

// Answers whether the device must be told. The value is wide enough for a pointer, so textures
// share the records' logic with plain states.
bool TDxEffectStateFilter::_Set(TRecord& record, uintptr_t value)
{
    // Cleared even when the value is unchanged: setting the same value again still means the state
    // is in use, and Commit must not restore it.
    record.stale = false;
    if (record.value == value)
        return false;
    record.value = value;
    if (!record.inList)
    {
        // Every record fits: the list has room for all of them.
        record.inList = true;
        list[listCount++] = &record;
    }
    return true;
}

// The member pointer names the counter to raise; without a statistics object nothing is counted.
void TDxEffectStateFilter::_Count(int32_t TManagerStatistics::*counter, int32_t amount)
{
    if (counters)
        counters->*counter += amount;
}

int TDxEffectStateFilter::_SamplerEntry(DWORD sampler)
{
    if (sampler < 16)
        return static_cast<int>(sampler);
    if (sampler >= 256 && sampler < 272)
        return static_cast<int>(sampler - 240);
    // Other samplers have no record: their calls go straight to the device and Commit does not
    // restore them.
    return -1;
}

HRESULT TDxEffectStateFilter::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // States beyond the table are forwarded each time, and Commit never restores them.
    if (state >= RenderStates)
        return device->SetRenderState(state, value);
    if (!_Set(renderStates[state], value))
        return D3D_OK;
    return device->SetRenderState(state, value);
}

HRESULT TDxEffectStateFilter::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= Stages || type >= StageStates)
        return device->SetTextureStageState(stage, type, value);
    if (!_Set(stageStates[stage][type], value))
        return D3D_OK;
    return device->SetTextureStageState(stage, type, value);
}

HRESULT TDxEffectStateFilter::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    const int entry = _SamplerEntry(sampler);
    if (entry < 0 || type >= SamplerStates)
        return device->SetSamplerState(sampler, type, value);
    if (!_Set(samplerStates[entry][type], value))
        return D3D_OK;
    return device->SetSamplerState(sampler, type, value);
}

HRESULT TDxEffectStateFilter::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture)
{
    // Success is reported so that the effect carries on, while the bound textures and the cache
    // stay as they are.
    if (ignoreTextures)
        return D3D_OK;
    const int entry = _SamplerEntry(sampler);
    // The cached sampler's repeat ends here uncounted; a sampler without a record skips the test
    // and is always forwarded.
    if (entry >= 0 && !_Set(textures[entry], reinterpret_cast<uintptr_t>(texture)))
        return D3D_OK;
    _Count(&TManagerStatistics::textureChanges, 1);
    return device->SetTexture(sampler, texture);
}

HRESULT TDxEffectStateFilter::SetVertexShader(IDirect3DVertexShader9* shader)
{
    // After Reset the cached shader is null, as on a fresh device, so setting null first is not
    // forwarded.
    if (shader == vertexShader)
        return D3D_OK;
    vertexShader = shader;
    _Count(&TManagerStatistics::vertexShaderChanges, 1);
    return device->SetVertexShader(shader);
}

HRESULT TDxEffectStateFilter::SetPixelShader(IDirect3DPixelShader9* shader)
{
    if (shader == pixelShader)
        return D3D_OK;
    pixelShader = shader;
    _Count(&TManagerStatistics::pixelShaderChanges, 1);
    return device->SetPixelShader(shader);
}

HRESULT TDxEffectStateFilter::SetVertexDeclaration(IDirect3DVertexDeclaration9* newDeclaration)
{
    if (newDeclaration == declaration)
        return D3D_OK;
    declaration = newDeclaration;
    return device->SetVertexDeclaration(newDeclaration);
}

HRESULT TDxEffectStateFilter::SetIndices(IDirect3DIndexBuffer9* newIndices)
{
    if (newIndices == indices)
        return D3D_OK;
    indices = newIndices;
    return device->SetIndices(newIndices);
}

HRESULT TDxEffectStateFilter::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream < Streams)
    {
        TStream& cached = streams[stream];
        // Buffer, offset and stride must all match; the same buffer at another offset is a change.
        if (cached.buffer == buffer && cached.offset == offset && cached.stride == stride)
            return D3D_OK;
        cached = {buffer, offset, stride};
    }
    return device->SetStreamSource(stream, buffer, offset, stride);
}

HRESULT TDxEffectStateFilter::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    if (index < RenderTargets)
    {
        // In Direct3D 9, setting target 0 also resets the viewport to the whole target. A skipped
        // repeat leaves the viewport alone.
        if (renderTargets[index] == surface)
            return D3D_OK;
        renderTargets[index] = surface;
    }
    _Count(&TManagerStatistics::renderTargetChanges, 1);
    return device->SetRenderTarget(index, surface);
}

// Answers true when the whole range is already on the device; otherwise it records the new data
// and answers false, so the caller must forward the call. Null data or a range past the table is
// not recorded, and the device gets it unfiltered.
bool TDxEffectStateFilter::_SameConstants(float (*cache)[4], bool* known, UINT start, const float* data, UINT count)
{
    // Subtracting avoids the overflow that start + count could have, and relies on start having
    // been tested first.
    if (!data || start >= Constants || count > Constants - start)
        return false;
    bool same = true;
    for (UINT i = 0; i < count && same; ++i)
        same = known[start + i];
    // Each register is four floats, 16 bytes. Bytes are compared, so 0.0 and -0.0 count as
    // different and are forwarded.
    if (same && std::memcmp(cache[start], data, size_t{count} * 16) == 0)
        return true;
    // One changed or unknown register makes the whole range go out again: for registers 4 to 7
    // with only 5 changed, all four are copied and sent.
    std::memcpy(cache[start], data, size_t{count} * 16);
    std::fill(known + start, known + start + count, true);
    return false;
}

HRESULT TDxEffectStateFilter::SetVertexShaderConstantF(UINT start, const float* data, UINT count)
{
    if (_SameConstants(vertexConstants, vertexKnown, start, data, count))
        return D3D_OK;
    // Vertex constants are counted by call, pixel constants by the number of registers, so the two
    // counters are not on the same scale.
    _Count(&TManagerStatistics::vertexShaderConstantSets, 1);
    return device->SetVertexShaderConstantF(start, data, count);
}

HRESULT TDxEffectStateFilter::SetPixelShaderConstantF(UINT start, const float* data, UINT count)
{
    if (_SameConstants(pixelConstants, pixelKnown, start, data, count))
        return D3D_OK;
    _Count(&TManagerStatistics::pixelShaderConstantSets, static_cast<int32_t>(count));
    return device->SetPixelShaderConstantF(start, data, count);
}

// Integer and boolean constants are not cached, for either shader kind; each call is forwarded and
// counted.
HRESULT TDxEffectStateFilter::SetVertexShaderConstantI(UINT start, const int* data, UINT count)
{
    _Count(&TManagerStatistics::vertexShaderConstantSets, 1);
    return device->SetVertexShaderConstantI(start, data, count);
}

HRESULT TDxEffectStateFilter::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count)
{
    _Count(&TManagerStatistics::vertexShaderConstantSets, 1);
    return device->SetVertexShaderConstantB(start, data, count);
}

HRESULT TDxEffectStateFilter::SetPixelShaderConstantI(UINT start, const int* data, UINT count)
{
    _Count(&TManagerStatistics::pixelShaderConstantSets, static_cast<int32_t>(count));
    return device->SetPixelShaderConstantI(start, data, count);
}

HRESULT TDxEffectStateFilter::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count)
{
    _Count(&TManagerStatistics::pixelShaderConstantSets, static_cast<int32_t>(count));
    return device->SetPixelShaderConstantB(start, data, count);
}

// This and the fixed-function setters below pass straight through: no cache, no count and no
// restoring by Commit.
HRESULT TDxEffectStateFilter::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    return device->SetTransform(state, matrix);
}

HRESULT TDxEffectStateFilter::SetMaterial(const void* material) { return device->SetMaterial(material); }

HRESULT TDxEffectStateFilter::SetLight(DWORD index, const void* light) { return device->SetLight(index, light); }

HRESULT TDxEffectStateFilter::LightEnable(DWORD index, BOOL enable) { return device->LightEnable(index, enable); }

HRESULT TDxEffectStateFilter::SetNPatchMode(float segments) { return device->SetNPatchMode(segments); }

HRESULT TDxEffectStateFilter::SetFVF(DWORD fvf) { return device->SetFVF(fvf); }

// Calls the device directly, so a restored texture is not counted and ignoreTextures does not hold
// it back.
void TDxEffectStateFilter::_Restore(TRecord& record)
{
    const uintptr_t value = record.descriptor->defaultValue;
    // A state that was set back to its default by hand can still be in the list; it needs no
    // device call.
    if (record.value == value)
        return;
    record.value = value;
    switch (record.descriptor->kind)
    {
    case RenderState:
        device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(record.state), static_cast<DWORD>(value));
        break;
    case SamplerState:
        device->SetSamplerState(record.index, static_cast<D3DSAMPLERSTATETYPE>(record.state),
                                static_cast<DWORD>(value));
        break;
    case StageState:
        device->SetTextureStageState(record.index, static_cast<D3DTEXTURESTAGESTATETYPE>(record.state),
                                     static_cast<DWORD>(value));
        break;
    case TextureState:
        device->SetTexture(record.index, nullptr);
        break;
    }
}

// Belongs after a group of states has been set. A state set to 1 before one Commit is kept and
// marked stale; if it is set again, even to 1, the next Commit keeps it, otherwise that Commit
// restores the default.
void TDxEffectStateFilter::Commit()
{
    int kept = 0;
    for (int i = 0; i < listCount; ++i)
    {
        TRecord& record = *list[i];
        if (record.stale)
        {
            // Without this, a later _Set would take the record for listed, and it would never be
            // restored again.
            record.inList = false;
            _Restore(record);
        }
        else
        {
            record.stale = true;
            // The list is packed in place; kept never passes i, so no unread entry is overwritten.
            // With A stale, B fresh and C stale, only B remains.
            list[kept++] = &record;
        }
    }
    listCount = kept;
}

// The device and the counters are taken when the filter is made. A later device must be given
// through SetDevice, and a scene manager that appears later is not picked up.
TDxEffectStateFilter* DxEffectStateFilter()
{
    if (!s_Filter)
    {
        TManagerStatistics* counters = g_RenderSceneManager ? &g_RenderSceneManager->counters : nullptr;
        s_Filter = new TDxEffectStateFilter(g_Dx.device, counters);
    }
    return s_Filter;
}

void DxFreeEffectStateFilter()
{
    // This gives back the reference held by the static pointer; the null makes the next
    // DxEffectStateFilter call build a new filter.
    if (s_Filter)
        s_Filter->Release();
    s_Filter = nullptr;
}
