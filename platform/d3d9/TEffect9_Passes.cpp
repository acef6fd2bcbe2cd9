// Drawing a technique: Begin saves what the passes will change (unless told
// not to), BeginPass sets a pass's programs, states, textures and constant
// registers, CommitChanges writes the values again, End puts saved state back.
// Every device call goes through the state manager when there is one.
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TEffect9.h"

#include <algorithm>

using namespace D3DXEffectFormat;

// Puts a technique's states on the device and later takes them off again. Begin records the
// current values with _SaveStates, which reads the device directly; BeginPass selects the pass,
// sets its shaders and plain states and lets _Upload fill registers and textures from the
// parameters' current values. CommitChanges reruns _Upload alone, and End replays the record
// through _RestoreStates. The calls must come in the order Begin, BeginPass, EndPass, End, which
// begun and activePass track, while saved, savedVertex and savedPixel carry references from Begin
// to End.
void TEffect9::_ApplyState(StateKind kind, DWORD index, DWORD state, DWORD value, IDirect3DBaseTexture9* texture)
{
    switch (kind)
    {
    case RenderState:
        if (manager)
            manager->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
        else
            device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
        break;
    case SamplerState:
        if (manager)
            manager->SetSamplerState(index, static_cast<D3DSAMPLERSTATETYPE>(state), value);
        else
            device->SetSamplerState(index, static_cast<D3DSAMPLERSTATETYPE>(state), value);
        break;
    case StageState:
        if (manager)
            manager->SetTextureStageState(index, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value);
        else
            device->SetTextureStageState(index, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value);
        break;
    case TextureState:
        if (manager)
            manager->SetTexture(index, texture);
        else
            device->SetTexture(index, texture);
        break;
    }
}

// Every parameter the pass reads, into its registers: one register per
// matrix row (or column for column matrices) or vector, integers and
// booleans one per element.
void TEffect9::_Upload(const TPassRecord& pass)
{
    std::vector<uint32_t> registers;
    for (const TBinding& binding : pass.source->bindings)
    {
        const TParameterRecord& record = parameters[binding.parameter];
        const TParameter& source = *record.source;
        const std::vector<uint32_t>& numbers = record.value->numbers;
        const bool vertex = binding.set == VertexFloat || binding.set == VertexInt || binding.set == VertexBool;
        const bool isBool = binding.set == VertexBool || binding.set == PixelBool;
        // A boolean register is one 32-bit value, a float or integer register four, so the buffer
        // is sized and indexed in these units.
        const size_t width = isBool ? 1 : 4;
        // Clearing for each binding zeroes what the loops leave unwritten: a three-column vector
        // ends with 0 in its fourth component.
        registers.assign(size_t{binding.count} * width, 0);
        const uint32_t perElement = RegistersPerElement(source);
        // A parameter that is not an array has elements 0 and counts as one. Rounding up keeps a
        // last partial element: 7 registers at 4 per element give (7 + 3) / 4 = 2 elements, and
        // the inner loop ends the second after 3 registers.
        const uint32_t elements = std::min<uint32_t>(source.elements ? source.elements : 1,
                                                     (binding.count + perElement - 1) / perElement);
        const size_t elementSize = size_t{source.rows} * source.columns;
        for (uint32_t e = 0; e < elements; ++e)
            for (uint32_t r = 0; r < perElement && e * perElement + r < binding.count; ++r)
            {
                // Element 1, register 2 of a four-register element starts at word (1 * 4 + 2) * 4
                // = 24.
                uint32_t* out = &registers[(size_t{e} * perElement + r) * width];
                const size_t base = e * elementSize;
                // Integer and boolean registers take just the element's first number. Numbers are
                // stored row by row, so a column matrix is gathered with a stride: in a 4x4
                // matrix, register 1 takes numbers 1, 5, 9 and 13, where a row matrix takes 4 to
                // 7.
                if (isBool || binding.set == VertexInt || binding.set == PixelInt)
                    out[0] = numbers[base];
                else if (source.parameterClass == ClassMatrixColumns)
                    for (uint32_t k = 0; k < source.rows; ++k)
                        out[k] = numbers[base + size_t{k} * source.columns + r];
                else
                    for (uint32_t c = 0; c < source.columns; ++c)
                        out[c] = numbers[base + size_t{r} * source.columns + c];
            }
        const void* data = registers.data();
        switch (binding.set)
        {
        case VertexFloat:
        case PixelFloat:
            if (manager)
                vertex ? manager->SetVertexShaderConstantF(binding.firstRegister, static_cast<const float*>(data),
                                                           binding.count)
                       : manager->SetPixelShaderConstantF(binding.firstRegister, static_cast<const float*>(data),
                                                          binding.count);
            else
                vertex ? device->SetVertexShaderConstantF(binding.firstRegister, static_cast<const float*>(data),
                                                          binding.count)
                       : device->SetPixelShaderConstantF(binding.firstRegister, static_cast<const float*>(data),
                                                         binding.count);
            break;
        case VertexInt:
        case PixelInt:
            if (manager)
                vertex ? manager->SetVertexShaderConstantI(binding.firstRegister, static_cast<const int*>(data),
                                                           binding.count)
                       : manager->SetPixelShaderConstantI(binding.firstRegister, static_cast<const int*>(data),
                                                          binding.count);
            else
                vertex ? device->SetVertexShaderConstantI(binding.firstRegister, static_cast<const int*>(data),
                                                          binding.count)
                       : device->SetPixelShaderConstantI(binding.firstRegister, static_cast<const int*>(data),
                                                         binding.count);
            break;
        // The boolean sets; a uint32_t is as wide as a BOOL, so the buffer passes as it is.
        default:
            if (manager)
                vertex ? manager->SetVertexShaderConstantB(binding.firstRegister, static_cast<const BOOL*>(data),
                                                           binding.count)
                       : manager->SetPixelShaderConstantB(binding.firstRegister, static_cast<const BOOL*>(data),
                                                          binding.count);
            else
                vertex ? device->SetVertexShaderConstantB(binding.firstRegister, static_cast<const BOOL*>(data),
                                                          binding.count)
                       : device->SetPixelShaderConstantB(binding.firstRegister, static_cast<const BOOL*>(data),
                                                         binding.count);
            break;
        }
    }
    // For a texture state, value is the index of a parameter. Binding here and not in BeginPass's
    // state loop lets CommitChanges pick up a texture that was changed during the pass.
    for (const TState& state : pass.source->states)
        if (state.kind == TextureState)
            _ApplyState(TextureState, state.index, 0, 0, parameters[state.value].value->texture);
}

// Covers the states of all passes, whichever of them will run. A state set by two passes is
// recorded twice with the same value, because nothing has been changed yet.
void TEffect9::_SaveStates(const TTechniqueRecord& record, DWORD flags)
{
    saved.clear();
    savedShaders = !(flags & D3DXFX_DONOTSAVESHADERSTATE);
    if (savedShaders)
    {
        // The device adds a reference to each shader it returns; _RestoreStates gives these back.
        device->GetVertexShader(&savedVertex);
        device->GetPixelShader(&savedPixel);
    }
    const bool samplers = !(flags & D3DXFX_DONOTSAVESAMPLERSTATE);
    for (size_t p = 0; p < record.source->passes.size(); ++p)
        for (const TState& state : record.source->passes[p].states)
        {
            TSavedState entry{state.kind, state.index, state.state, 0, nullptr};
            // Starts as a failure so that sampler and texture states left out by
            // D3DXFX_DONOTSAVESAMPLERSTATE are not recorded, just like a state the device would
            // not return.
            HRESULT hr = D3DERR_INVALIDCALL;
            if (state.kind == RenderState)
                hr = device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state.state), &entry.value);
            else if (state.kind == StageState)
                hr = device->GetTextureStageState(state.index, static_cast<D3DTEXTURESTAGESTATETYPE>(state.state),
                                                  &entry.value);
            else if (state.kind == SamplerState && samplers)
                hr = device->GetSamplerState(state.index, static_cast<D3DSAMPLERSTATETYPE>(state.state),
                                             &entry.value);
            else if (state.kind == TextureState && samplers)
                hr = device->GetTexture(state.index, &entry.texture);
            if (SUCCEEDED(hr))
                saved.push_back(entry);
        }
}

void TEffect9::_RestoreStates()
{
    for (auto entry = saved.rbegin(); entry != saved.rend(); ++entry)
    {
        // The reference from GetTexture is dropped after the call, so the texture is alive while
        // it is bound again. A null texture is also written, which empties the stage.
        _ApplyState(entry->kind, entry->index, entry->state, entry->value, entry->texture);
        if (entry->texture)
            entry->texture->Release();
    }
    saved.clear();
    if (savedShaders)
    {
        if (manager)
        {
            manager->SetVertexShader(savedVertex);
            manager->SetPixelShader(savedPixel);
        }
        else
        {
            device->SetVertexShader(savedVertex);
            device->SetPixelShader(savedPixel);
        }
        if (savedVertex)
            savedVertex->Release();
        if (savedPixel)
            savedPixel->Release();
        savedVertex = nullptr;
        savedPixel = nullptr;
        // Begin with D3DXFX_DONOTSAVESTATE skips _SaveStates, so the flag must be down by then, or
        // the matching End would set shaders it never captured.
        savedShaders = false;
    }
}

HRESULT TEffect9::Begin(UINT* passCount, DWORD flags)
{
    // A second _SaveStates would clear the list and lose the values and references that End still
    // needs.
    if (begun)
    {
        D3D9_ERROR("Begin again before End");
        return D3DERR_INVALIDCALL;
    }
    begun = true;
    if (!(flags & D3DXFX_DONOTSAVESTATE))
        _SaveStates(*technique, flags);
    if (passCount)
        *passCount = static_cast<UINT>(technique->source->passes.size());
    return D3D_OK;
}

HRESULT TEffect9::BeginPass(UINT index)
{
    // index counts within the technique and must be below its pass count. A pass still active has
    // to be closed by EndPass first.
    if (!begun || activePass || index >= technique->source->passes.size())
    {
        D3D9_ERROR("pass %u: BeginPass needs Begin, no pass begun and a pass of the technique", index);
        return D3DERR_INVALIDCALL;
    }
    // The passes of the techniques lie in one array: with firstPass 3, index 1 means passes[4].
    activePass = &passes[technique->firstPass + index];
    if (manager)
    {
        manager->SetVertexShader(activePass->vertex);
        manager->SetPixelShader(activePass->pixel);
    }
    else
    {
        device->SetVertexShader(activePass->vertex);
        device->SetPixelShader(activePass->pixel);
    }
    // Texture states are skipped because their value is a parameter index; _Upload resolves it.
    for (const TState& state : activePass->source->states)
        if (state.kind != TextureState)
            _ApplyState(state.kind, state.index, state.state, state.value, nullptr);
    _Upload(*activePass);
    return D3D_OK;
}

HRESULT TEffect9::CommitChanges()
{
    if (!activePass)
    {
        D3D9_ERROR("no pass is begun");
        return D3DERR_INVALIDCALL;
    }
    // Shaders and plain states are not set again, only what depends on parameters.
    _Upload(*activePass);
    return D3D_OK;
}

HRESULT TEffect9::EndPass()
{
    if (!activePass)
    {
        D3D9_ERROR("no pass is begun");
        return D3DERR_INVALIDCALL;
    }
    // The device keeps the pass's states until another pass or End overwrites them.
    activePass = nullptr;
    return D3D_OK;
}

HRESULT TEffect9::End()
{
    if (!begun)
    {
        D3D9_ERROR("End without Begin");
        return D3DERR_INVALIDCALL;
    }
    // Also closes a pass that is still active, so a missing EndPass does not make the next
    // BeginPass fail.
    activePass = nullptr;
    begun = false;
    _RestoreStates();
    return D3D_OK;
}
