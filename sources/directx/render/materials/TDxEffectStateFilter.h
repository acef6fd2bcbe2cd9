#pragma once
// TDxEffectStateFilter: the state manager of every effect. It stands between
// the effects and the device, drops every state change that would not change
// anything, counts what it forwards into the draw counters, and after each
// effect start (Commit) puts every state that the effect did not set back to
// its default. Effects run with D3DXFX_DONOTSAVESTATE: defaults come back
// lazily here instead of through saved state blocks.
//
// Render, texture-stage and sampler states and textures have one record
// each. Samplers 0 to 15 are entries 0 to 15 and samplers 256 to 271 entries
// 16 to 31, for textures as for sampler states, so a vertex texture never
// shares an entry with a pixel texture. The list of records holding values
// that may differ from their defaults has room for every record.

#include "platform/d3d9/D3DX9Effect.h"
#include "platform/d3d9/D3DXEffectStates.h"
#include "platform/win32/TComObject.h"

#include <cstdint>

struct TManagerStatistics;

class TDxEffectStateFilter final : public TComObject<ID3DXEffectStateManager>
{
public:
    static constexpr int RenderStates = 256;
    static constexpr int Stages = 16;
    static constexpr int StageStates = 34;
    static constexpr int Samplers = 32;
    static constexpr int SamplerStates = 14;
    static constexpr int Textures = 32;
    static constexpr int Constants = 512;
    static constexpr int Streams = 16;
    static constexpr int RenderTargets = 4;
    static constexpr int RecordCount =
        RenderStates + Stages * StageStates + Samplers * SamplerStates + Textures;

    // Counters may be null (nothing is counted).
    TDxEffectStateFilter(IDirect3DDevice9* device, TManagerStatistics* counters);
    TDxEffectStateFilter(const TDxEffectStateFilter&) = delete;
    TDxEffectStateFilter& operator=(const TDxEffectStateFilter&) = delete;

    // A new or reset device: everything cached is forgotten and every state
    // is taken to be at its default.
    void SetDevice(IDirect3DDevice9* device);
    void Reset();
    // Records not set since the previous commit return to their defaults.
    void Commit();
    // While set, SetTexture does nothing (the engine binds textures itself).
    void SetIgnoreTextures(bool ignore) { ignoreTextures = ignore; }
    void SetCounters(TManagerStatistics* newCounters) { counters = newCounters; }

    // Effects hold a reference each, the program one (DxFreeEffectStateFilter
    // drops it): an effect released after the device is gone still finds
    // its state manager. The last Release deletes the filter.
    HRESULT QueryInterface(REFIID riid, void** object) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetMaterial(const void* material) override;
    HRESULT SetLight(DWORD index, const void* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetNPatchMode(float segments) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override;
    HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
    HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override;

    // The engine's own binds, filtered the same way.
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices);
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface);

    // The descriptor of a record kind and state number: the placeholder
    // (kind 0, state 0, default 0) for render states without a record.
    static const TEffectStateInfo& Descriptor(D3DXEffectFormat::StateKind kind, uint32_t state);

private:

    struct TRecord
    {
        const TEffectStateInfo* descriptor;
        uintptr_t value; // a texture's address for texture records
        uint16_t index; // sampler or stage
        uint16_t state;
        bool stale;
        bool inList;
    };

    // The record's value changes: stale cleared; true when it must be
    // forwarded.
    bool _Set(TRecord& record, uintptr_t value);
    void _Count(int32_t TManagerStatistics::*counter, int32_t amount);
    static int _SamplerEntry(DWORD sampler);
    // Whether the registers hold the data already; if not, they take it.
    static bool _SameConstants(float (*cache)[4], bool* known, UINT start, const float* data, UINT count);
    void _Restore(TRecord& record);

    IDirect3DDevice9* device;
    TManagerStatistics* counters;
    bool ignoreTextures = false;

    TRecord renderStates[RenderStates];
    TRecord stageStates[Stages][StageStates];
    TRecord samplerStates[Samplers][SamplerStates];
    TRecord textures[Textures];
    TRecord* list[RecordCount];
    int listCount = 0;

    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DSurface9* renderTargets[RenderTargets] = {};
    struct TStream
    {
        IDirect3DVertexBuffer9* buffer;
        UINT offset;
        UINT stride;
    } streams[Streams];
    // Registers that hold a value the filter forwarded since the reset.
    float vertexConstants[Constants][4];
    float pixelConstants[Constants][4];
    bool vertexKnown[Constants];
    bool pixelKnown[Constants];
};

// The program's filter, made on first use for the current device, counting
// into the render scene manager's draw counters. Device creation and reset
// call Reset on it (SetDevice after a re-creation); the device manager's
// FinalizeManager drops the program's reference to it.
TDxEffectStateFilter* DxEffectStateFilter();
void DxFreeEffectStateFilter();
