/*
 * Declares an effect whose records point into the parsed data it owns, so lookups need no copies.
 * _Build fills everything once; afterwards both the parsed effect and the record vectors must stay
 * in place, because source pointers and the handles given to callers lead into them. Annotations
 * and passes are flat vectors, and each parameter or technique remembers where its own run begins.
 * A technique is chosen while the effect is idle, and SetTechnique refuses a change while begun is
 * set.
 */
#pragma once
// The effect behind ID3DXEffect. It keeps the compiled effect it was made
// from, one record per parameter, annotation, technique and pass (their
// addresses are the handles), the programs of every pass, and the values of
// its own parameters; shared parameters' values live in the pool.

#include "platform/d3d9/D3DX9Effect.h"
#include "platform/d3d9/D3DXEffectFormat.h"
#include "platform/d3d9/TEffectPool9.h"
#include "platform/win32/TComObject.h"

#include <memory>
#include <string>
#include <vector>

// Made only through Create and destroyed only through Release, as constructor and destructor are
// private.
class TEffect9 final : public TComObject<ID3DXEffect>
{
public:
    // Null with the reason in error and the result in hr.
    static TEffect9* Create(IDirect3DDevice9* device, const void* data, UINT size, ID3DXEffectPool* pool,
                            std::string& error, HRESULT& hr);

    HRESULT QueryInterface(REFIID riid, void** object) override;

    HRESULT GetDesc(D3DXEFFECT_DESC* desc) override;
    // The handle may also be the parameter's name, since the lookup accepts either; for
    // GetTechniqueDesc a technique name works likewise.
    HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override;
    HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override;
    HRESULT GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) override;
    D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) override;
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override;
    D3DXHANDLE GetTechnique(UINT index) override;
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override;
    D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) override;
    D3DXHANDLE GetAnnotation(D3DXHANDLE object, UINT index) override;
    D3DXHANDLE GetAnnotationByName(D3DXHANDLE object, LPCSTR name) override;

    HRESULT SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) override;
    HRESULT GetValue(D3DXHANDLE parameter, LPVOID data, UINT bytes) override;
    HRESULT SetBool(D3DXHANDLE parameter, BOOL value) override;
    HRESULT GetBool(D3DXHANDLE parameter, BOOL* value) override;
    HRESULT SetInt(D3DXHANDLE parameter, INT value) override;
    HRESULT GetInt(D3DXHANDLE parameter, INT* value) override;
    HRESULT SetIntArray(D3DXHANDLE parameter, const INT* values, UINT count) override;
    HRESULT GetIntArray(D3DXHANDLE parameter, INT* values, UINT count) override;
    HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) override;
    HRESULT GetFloat(D3DXHANDLE parameter, FLOAT* value) override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
    HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) override;
    HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count) override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
    HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count) override;
    HRESULT GetString(D3DXHANDLE object, LPCSTR* text) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) override;

    // The getters for the pool, device and state manager each add a reference that the caller must
    // release.
    HRESULT GetPool(ID3DXEffectPool** pool) override;
    HRESULT SetTechnique(D3DXHANDLE technique) override;
    D3DXHANDLE GetCurrentTechnique() override;
    BOOL IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE technique) override;
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;
    HRESULT SetStateManager(ID3DXEffectStateManager* manager) override;
    HRESULT GetStateManager(ID3DXEffectStateManager** manager) override;

private:
    struct TAnnotationRecord
    {
        const D3DXEffectFormat::TAnnotation* source;
    };
    // Ties one parameter of the parsed effect to its current value. Its position in the vector is
    // the number that bindings and texture states use.
    struct TParameterRecord
    {
        const D3DXEffectFormat::TParameter* source;
        // Points into values for the effect's own parameters, or to the pool's value for a shared
        // one, so it must not be deleted through this record.
        TEffectValue9* value;
        // Index of the first annotation in annotations; their count comes from source. A parameter
        // without any still has an index here, so the count must be checked first.
        size_t firstAnnotation;
    };
    // Owns one reference to each program, released by the effect's destructor. The struct has no
    // destructor of its own, so erasing or copying a record would upset the references.
    struct TPassRecord
    {
        const D3DXEffectFormat::TPass* source;
        // Kept after the program is created because GetPassDesc hands out pointers to both blobs.
        std::vector<DWORD> vertexBlob;
        std::vector<DWORD> pixelBlob;
        IDirect3DVertexShader9* vertex = nullptr;
        IDirect3DPixelShader9* pixel = nullptr;
    };
    struct TTechniqueRecord
    {
        const D3DXEffectFormat::TTechnique* source;
        // Pass i of the technique is passes[firstPass + i], for i below the technique's own pass
        // count.
        size_t firstPass;
    };
    // A state as it was at Begin, put back by End.
    struct TSavedState
    {
        D3DXEffectFormat::StateKind kind;
        DWORD index;
        DWORD state;
        DWORD value;
        IDirect3DBaseTexture9* texture;
    };

    TEffect9(IDirect3DDevice9* device, ID3DXEffectPool* pool);
    ~TEffect9() override;
    // Called once, by Create. On false the object may be half filled and is good only for Release.
    bool _Build(const void* data, UINT size, std::string& error, HRESULT& hr);

    // These lookups return null for a handle that is not theirs, so each caller must check before
    // use.
    TParameterRecord* _Parameter(D3DXHANDLE handle);
    TTechniqueRecord* _Technique(D3DXHANDLE handle);
    TPassRecord* _Pass(D3DXHANDLE handle);
    TAnnotationRecord* _Annotation(D3DXHANDLE handle);
    // The parameter's numbers when it is numeric, else null with a log line.
    TParameterRecord* _Numeric(D3DXHANDLE handle, const char* caller);
    HRESULT _SetNumbers(D3DXHANDLE handle, const uint32_t* bits, size_t count, bool fromFloats, const char* caller);
    HRESULT _GetNumbers(D3DXHANDLE handle, uint32_t* bits, size_t count, bool asFloats, const char* caller);

    // Device calls, through the state manager when there is one.
    void _ApplyState(D3DXEffectFormat::StateKind kind, DWORD index, DWORD state, DWORD value,
                     IDirect3DBaseTexture9* texture);
    void _Upload(const TPassRecord& pass);
    void _SaveStates(const TTechniqueRecord& technique, DWORD flags);
    void _RestoreStates();

    IDirect3DDevice9* device;
    ID3DXEffectPool* pool;
    // Null until SetStateManager supplies one; the effect holds a reference while it is set.
    ID3DXEffectStateManager* manager = nullptr;
    // Source pointers in all four kinds of record lead in here, so it must not be changed or
    // reassigned after _Build.
    D3DXEffectFormat::TEffect effect;
    std::vector<TParameterRecord> parameters;
    std::vector<TAnnotationRecord> annotations;
    std::vector<TTechniqueRecord> techniques;
    std::vector<TPassRecord> passes;
    // Holds only the parameters that are not shared, so its indices do not match those of
    // parameters. Each value is allocated separately, which keeps the record's pointer good while
    // this vector grows.
    std::vector<std::unique_ptr<TEffectValue9>> values;
    // The first technique after a successful build, then whichever SetTechnique accepted last.
    TTechniqueRecord* technique = nullptr;
    // While true the technique is locked, and the destructor calls End before it releases
    // anything.
    bool begun = false;
    TPassRecord* activePass = nullptr;
    std::vector<TSavedState> saved;
    IDirect3DVertexShader9* savedVertex = nullptr;
    IDirect3DPixelShader9* savedPixel = nullptr;
    bool savedShaders = false;
};
