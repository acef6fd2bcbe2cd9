/*
 * Builds an effect from its compiled data and answers queries about its parameters, techniques,
 * passes and annotations. D3DXCreateEffectEx calls Create, whose _Build parses the data, lays out
 * flat vectors of records and creates each pass's programs on the device. Handles are addresses of
 * those records, or for parameters and techniques also names, and the lookup helpers turn either
 * into a record. The vectors must therefore not change size once _Build has finished. The effect
 * holds references to its device, pool and state manager until it is destroyed.
 */
#include "platform/d3d9/TEffect9.h"

#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/D3D9ShaderBlob.h"

#include <cstring>
#include <functional>

using namespace D3DXEffectFormat;

namespace {

// Whether a handle points into the records of a vector.
template <class Record>
Record* Within(std::vector<Record>& records, D3DXHANDLE handle)
{
    // An empty vector has no storage to compare against, and a null handle never matches.
    if (!handle || records.empty())
        return nullptr;
    const void* pointer = handle;
    // The handle may be a name lying anywhere in memory. std::less gives a total order even for
    // unrelated pointers, where the built-in < promises nothing.
    const std::less<const void*> less;
    if (less(pointer, records.data()) || !less(pointer, records.data() + records.size()))
        return nullptr;
    const auto offset = reinterpret_cast<const char*>(pointer) - reinterpret_cast<const char*>(records.data());
    // Only the start of a record counts. With 24-byte records, offset 48 is record 2, while offset
    // 50 leaves a remainder of 2 and is refused.
    if (offset % sizeof(Record) != 0)
        return nullptr;
    return &records[offset / sizeof(Record)];
}

// The reason the device gave for refusing a program: its last log line,
// without the caller's prefix.
std::string DeviceReason()
{
    const std::vector<std::string> recent = D3D9Log::Recent();
    if (recent.empty())
        return "the device refused it";
    const std::string& line = recent.back();
    const std::string marker = "did not compile: ";
    const size_t at = line.find(marker);
    // A last line ending in "did not compile: bad token" yields "bad token"; a line without the
    // marker is returned whole.
    return at == std::string::npos ? line : line.substr(at + marker.size());
}

} // namespace

// Both references are taken before _Build can fail, so the destructor can release them without
// knowing how far the build came.
TEffect9::TEffect9(IDirect3DDevice9* device, ID3DXEffectPool* pool) : device(device), pool(pool)
{
    device->AddRef();
    if (pool)
        pool->AddRef();
}

TEffect9::~TEffect9()
{
    // An effect dropped between Begin and End is ended first, while its programs, manager and
    // device are still held.
    if (begun)
        End();
    for (TPassRecord& pass : passes)
    {
        // Either program can be null when the build stopped part-way through a pass.
        if (pass.vertex)
            pass.vertex->Release();
        if (pass.pixel)
            pass.pixel->Release();
    }
    values.clear();
    if (manager)
        manager->Release();
    if (pool)
        pool->Release();
    // The device goes last, after the programs and values that were used with it.
    device->Release();
}

// A failed build is undone by Release, which runs the destructor on the half-built effect; error
// and hr already carry the reason.
TEffect9* TEffect9::Create(IDirect3DDevice9* device, const void* data, UINT size, ID3DXEffectPool* pool,
                           std::string& error, HRESULT& hr)
{
    TEffect9* made = new TEffect9(device, pool);
    if (!made->_Build(data, size, error, hr))
    {
        made->Release();
        return nullptr;
    }
    return made;
}

bool TEffect9::_Build(const void* data, UINT size, std::string& error, HRESULT& hr)
{
    // Set in advance, so that unreadable data and a refused shared parameter both return this code
    // without setting it themselves.
    hr = D3DXERR_INVALIDDATA;
    if (!Read(data, size, effect, error))
        return false;
    TEffectPool9* shared = pool ? EffectPoolOf(pool) : nullptr;
    parameters.reserve(effect.parameters.size());
    for (const TParameter& parameter : effect.parameters)
    {
        TEffectValue9* value = nullptr;
        // A parameter flagged as shared uses the pool's value only when the effect was given a
        // pool; without one it gets a value of its own like the others.
        if ((parameter.flags & FlagShared) && shared)
        {
            value = shared->Share(parameter, error);
            if (!value)
                return false;
        }
        else
        {
            values.push_back(std::make_unique<TEffectValue9>());
            value = values.back().get();
            // One number is kept for every four bytes, so a ValueSize of 64 gives 16. The zeros
            // stay when the parameter has no stored default.
            value->numbers.assign(ValueSize(parameter) / 4, 0);
            if (!parameter.value.empty())
                std::memcpy(value->numbers.data(), parameter.value.data(), parameter.value.size());
        }
        // The annotation count is read before this parameter's own are added, which makes it the
        // index of the first. Parameters with 2, 0 and 3 annotations start at 0, 2 and 2. An index
        // is stored because the vector may still move as it grows.
        parameters.push_back({&parameter, value, annotations.size()});
        for (const TAnnotation& annotation : parameter.annotations)
            annotations.push_back({&annotation});
    }
    size_t passCount = 0;
    for (const TTechnique& technique : effect.techniques)
        passCount += technique.passes.size();
    // Room for the passes of all techniques is reserved at once, so the records with their blobs
    // and program pointers stay in place while the loop adds more.
    passes.reserve(passCount);
    for (const TTechnique& source : effect.techniques)
    {
        // Passes of all techniques lie in one vector. If the first technique has 2 passes and the
        // second 3, they start at 0 and 2.
        techniques.push_back({&source, passes.size()});
        for (const TPass& pass : source.passes)
        {
            TPassRecord record{&pass, D3D9ShaderBlob::Build(D3D9ShaderBlob::Vertex, pass.vertex),
                               D3D9ShaderBlob::Build(D3D9ShaderBlob::Pixel, pass.pixel)};
            // The record is stored before its programs are created. If the pixel program is then
            // refused, the destructor finds the vertex program here and releases it.
            passes.push_back(std::move(record));
            TPassRecord& made = passes.back();
            hr = device->CreateVertexShader(made.vertexBlob.data(), &made.vertex);
            const char* program = "vertex";
            if (SUCCEEDED(hr))
            {
                hr = device->CreatePixelShader(made.pixelBlob.data(), &made.pixel);
                program = "pixel";
            }
            if (FAILED(hr))
            {
                error = "technique '" + source.name + "' pass '" + pass.name + "' " + program +
                        " program: " + DeviceReason();
                // The device's own code is replaced by E_FAIL; the detail survives in the error
                // text, which names the technique, pass and program.
                hr = E_FAIL;
                return false;
            }
        }
    }
    // The address is taken after the last push_back, because growth could have moved the technique
    // records.
    technique = &techniques[0];
    hr = D3D_OK;
    return true;
}

HRESULT TEffect9::QueryInterface(REFIID riid, void** object)
{
    return _Answer(riid, object, {IID_IDirect3DUnknown9, IID_ID3DXEffect});
}

// Accepts a record's address or a parameter name. Addresses of the other record kinds are turned
// away before the name lookup, which would otherwise read a record's bytes as text.
TEffect9::TParameterRecord* TEffect9::_Parameter(D3DXHANDLE handle)
{
    if (TParameterRecord* record = Within(parameters, handle))
        return record;
    if (!handle || Within(annotations, handle) || Within(techniques, handle) || Within(passes, handle))
        return nullptr;
    return reinterpret_cast<TParameterRecord*>(const_cast<char*>(GetParameterByName(nullptr, handle)));
}

// Follows the same rule as _Parameter, with technique names.
TEffect9::TTechniqueRecord* TEffect9::_Technique(D3DXHANDLE handle)
{
    if (TTechniqueRecord* record = Within(techniques, handle))
        return record;
    if (!handle || Within(parameters, handle) || Within(annotations, handle) || Within(passes, handle))
        return nullptr;
    return reinterpret_cast<TTechniqueRecord*>(const_cast<char*>(GetTechniqueByName(handle)));
}

// Passes are found by handle only; a pass name gives null.
TEffect9::TPassRecord* TEffect9::_Pass(D3DXHANDLE handle) { return Within(passes, handle); }

TEffect9::TAnnotationRecord* TEffect9::_Annotation(D3DXHANDLE handle) { return Within(annotations, handle); }

HRESULT TEffect9::GetDesc(D3DXEFFECT_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Creator = "effect-compiler";
    desc->Parameters = static_cast<UINT>(parameters.size());
    desc->Techniques = static_cast<UINT>(techniques.size());
    desc->Functions = 0;
    return D3D_OK;
}

// The name points into the effect's own data, so it is valid only while the effect lives. A
// texture has no rows or columns, and its size is that of the pointer.
HRESULT TEffect9::GetParameterDesc(D3DXHANDLE handle, D3DXPARAMETER_DESC* desc)
{
    TParameterRecord* record = _Parameter(handle);
    if (!record || !desc)
        return D3DERR_INVALIDCALL;
    const TParameter& source = *record->source;
    desc->Name = source.name.c_str();
    desc->Semantic = nullptr;
    desc->Class = static_cast<D3DXPARAMETER_CLASS>(source.parameterClass);
    desc->Type = static_cast<D3DXPARAMETER_TYPE>(source.type);
    desc->Rows = IsTexture(source.type) ? 0 : source.rows;
    desc->Columns = IsTexture(source.type) ? 0 : source.columns;
    desc->Elements = source.elements;
    desc->Annotations = static_cast<UINT>(source.annotations.size());
    desc->StructMembers = 0;
    desc->Flags = source.flags;
    desc->Bytes = IsTexture(source.type) ? sizeof(void*) : static_cast<UINT>(ValueSize(source));
    return D3D_OK;
}

HRESULT TEffect9::GetTechniqueDesc(D3DXHANDLE handle, D3DXTECHNIQUE_DESC* desc)
{
    TTechniqueRecord* record = _Technique(handle);
    if (!record || !desc)
        return D3DERR_INVALIDCALL;
    desc->Name = record->source->name.c_str();
    desc->Passes = static_cast<UINT>(record->source->passes.size());
    desc->Annotations = 0;
    return D3D_OK;
}

HRESULT TEffect9::GetPassDesc(D3DXHANDLE handle, D3DXPASS_DESC* desc)
{
    TPassRecord* record = _Pass(handle);
    if (!record || !desc)
        return D3DERR_INVALIDCALL;
    desc->Name = record->source->name.c_str();
    desc->Annotations = 0;
    // Both pointers lead into the pass record's blobs; the caller must neither free them nor keep
    // them past the effect.
    desc->pVertexShaderFunction = record->vertexBlob.data();
    desc->pPixelShaderFunction = record->pixelBlob.data();
    return D3D_OK;
}

D3DXHANDLE TEffect9::GetParameter(D3DXHANDLE parent, UINT index)
{
    // Parameters have no members, so a lookup below a parent finds nothing.
    if (parent || index >= parameters.size())
        return nullptr;
    return reinterpret_cast<D3DXHANDLE>(&parameters[index]);
}

D3DXHANDLE TEffect9::GetParameterByName(D3DXHANDLE parent, LPCSTR name)
{
    if (parent || !name)
        return nullptr;
    // Names are compared exactly, case included, and the first match wins.
    for (TParameterRecord& record : parameters)
        if (record.source->name == name)
            return reinterpret_cast<D3DXHANDLE>(&record);
    return nullptr;
}

D3DXHANDLE TEffect9::GetTechnique(UINT index)
{
    return index < techniques.size() ? reinterpret_cast<D3DXHANDLE>(&techniques[index]) : nullptr;
}

D3DXHANDLE TEffect9::GetTechniqueByName(LPCSTR name)
{
    if (!name)
        return nullptr;
    for (TTechniqueRecord& record : techniques)
        if (record.source->name == name)
            return reinterpret_cast<D3DXHANDLE>(&record);
    return nullptr;
}

D3DXHANDLE TEffect9::GetPass(D3DXHANDLE handle, UINT index)
{
    TTechniqueRecord* record = _Technique(handle);
    // The index is held against the technique's own pass count. Without that, index 2 of a
    // two-pass technique would reach the first pass of the next one.
    if (!record || index >= record->source->passes.size())
        return nullptr;
    return reinterpret_cast<D3DXHANDLE>(&passes[record->firstPass + index]);
}

// Only a parameter's address works here, not its name; techniques and passes report no annotations
// and give null.
D3DXHANDLE TEffect9::GetAnnotation(D3DXHANDLE object, UINT index)
{
    TParameterRecord* record = Within(parameters, object);
    if (!record || index >= record->source->annotations.size())
        return nullptr;
    return reinterpret_cast<D3DXHANDLE>(&annotations[record->firstAnnotation + index]);
}

D3DXHANDLE TEffect9::GetAnnotationByName(D3DXHANDLE object, LPCSTR name)
{
    TParameterRecord* record = Within(parameters, object);
    if (!record || !name)
        return nullptr;
    for (size_t i = 0; i < record->source->annotations.size(); ++i)
        if (record->source->annotations[i].name == name)
            return reinterpret_cast<D3DXHANDLE>(&annotations[record->firstAnnotation + i]);
    return nullptr;
}

HRESULT TEffect9::GetPool(ID3DXEffectPool** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    *result = pool;
    // The caller receives a reference of its own to release. An effect without a pool answers null
    // with D3D_OK.
    if (pool)
        pool->AddRef();
    return D3D_OK;
}

HRESULT TEffect9::SetTechnique(D3DXHANDLE handle)
{
    TTechniqueRecord* record = _Technique(handle);
    if (!record)
    {
        D3D9_ERROR("not a technique of the effect");
        return D3DERR_INVALIDCALL;
    }
    if (begun)
    {
        D3D9_ERROR("the technique cannot change between Begin and End");
        return D3DERR_INVALIDCALL;
    }
    technique = record;
    return D3D_OK;
}

D3DXHANDLE TEffect9::GetCurrentTechnique() { return reinterpret_cast<D3DXHANDLE>(technique); }

BOOL TEffect9::IsParameterUsed(D3DXHANDLE parameterHandle, D3DXHANDLE techniqueHandle)
{
    TParameterRecord* parameter = _Parameter(parameterHandle);
    TTechniqueRecord* record = _Technique(techniqueHandle);
    if (!parameter || !record)
        return FALSE;
    // The position in the vector is the number by which bindings and texture states refer to a
    // parameter: the third record gives 2.
    const uint32_t index = static_cast<uint32_t>(parameter - parameters.data());
    for (const TPass& pass : record->source->passes)
    {
        for (const TBinding& binding : pass.bindings)
            if (binding.parameter == index)
                return TRUE;
        for (const TState& state : pass.states)
            if (state.kind == TextureState && state.value == index)
                return TRUE;
    }
    return FALSE;
}

HRESULT TEffect9::GetDevice(IDirect3DDevice9** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    *result = device;
    return D3D_OK;
}

// The effect's programs and values live through a reset, as managed
// resources do; it holds nothing in the default pool to give up or remake.
HRESULT TEffect9::OnLostDevice() { return D3D_OK; }
HRESULT TEffect9::OnResetDevice() { return D3D_OK; }

HRESULT TEffect9::SetStateManager(ID3DXEffectStateManager* newManager)
{
    // The new manager is referenced before the old one is released, so setting the same manager
    // again cannot destroy it in between. Null removes the manager.
    if (newManager)
        newManager->AddRef();
    if (manager)
        manager->Release();
    manager = newManager;
    return D3D_OK;
}

HRESULT TEffect9::GetStateManager(ID3DXEffectStateManager** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    *result = manager;
    if (manager)
        manager->AddRef();
    return D3D_OK;
}

// The macro, include, skip and flag arguments play no part, as the data is already compiled.
HRESULT D3DXCreateEffectEx(IDirect3DDevice9* device, LPCVOID data, UINT size, const D3DXMACRO*, ID3DXInclude*,
                           LPCSTR, DWORD, ID3DXEffectPool* pool, ID3DXEffect** effect, ID3DXBuffer** errors)
{
    // Cleared before any check, so that errors is null after a bad call and after success.
    if (errors)
        *errors = nullptr;
    if (!device || !data || !effect)
    {
        D3D9_ERROR("a device, data and a result pointer are needed");
        return D3DERR_INVALIDCALL;
    }
    *effect = nullptr;
    std::string error;
    HRESULT hr = D3D_OK;
    TEffect9* made = TEffect9::Create(device, data, size, pool, error, hr);
    if (!made)
    {
        D3D9_ERROR("%s", error.c_str());
        // The extra byte carries the terminating zero, so the buffer reads as a C string: an
        // 11-character message takes 12 bytes.
        if (errors && SUCCEEDED(D3DXCreateBuffer(static_cast<DWORD>(error.size() + 1), errors)))
            std::memcpy((*errors)->GetBufferPointer(), error.c_str(), error.size() + 1);
        return hr;
    }
    *effect = made;
    return D3D_OK;
}
