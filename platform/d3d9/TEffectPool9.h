#pragma once
// The effect pool: the values of shared parameters, one per name, that every
// effect created in the pool reads and writes. The first effect that declares
// a shared parameter gives it its shape and default; later effects must
// declare the same shape.

#include "platform/d3d9/D3DX9Effect.h"
#include "platform/d3d9/D3DXEffectFormat.h"
#include "platform/win32/TComObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// A parameter's value: its 32-bit numbers, or its texture (referenced).
struct TEffectValue9
{
    TEffectValue9() = default;
    TEffectValue9(const TEffectValue9&) = delete;
    TEffectValue9& operator=(const TEffectValue9&) = delete;
    ~TEffectValue9() { SetTexture(nullptr); }

    void SetTexture(IDirect3DBaseTexture9* value)
    {
        if (value)
            value->AddRef();
        if (texture)
            texture->Release();
        texture = value;
    }

    std::vector<uint32_t> numbers;
    IDirect3DBaseTexture9* texture = nullptr;
};

class TEffectPool9 final : public TComObject<ID3DXEffectPool>
{
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;

    // The pool's value for a shared parameter; null (with the reason in
    // error) when the pool holds the name with another shape.
    TEffectValue9* Share(const D3DXEffectFormat::TParameter& parameter, std::string& error);

private:
    struct TShared
    {
        D3DXEffectFormat::TParameter shape;
        TEffectValue9 value;
    };

    std::map<std::string, std::unique_ptr<TShared>> shared;
};

// The pool behind an interface pointer made by D3DXCreateEffectPool, or null.
TEffectPool9* EffectPoolOf(ID3DXEffectPool* pool);
