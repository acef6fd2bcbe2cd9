/*
 * Gives effects that declare the same shared parameter one common value. Share looks the name up,
 * creates the entry from the first declaration and compares each declaration with it; the free
 * functions make a pool and turn its interface pointer back into the class.
 */
#include "platform/d3d9/TEffectPool9.h"

#include <cstring>

HRESULT TEffectPool9::QueryInterface(REFIID riid, void** object)
{
    return _Answer(riid, object, {IID_IDirect3DUnknown9, IID_ID3DXEffectPool});
}

TEffectValue9* TEffectPool9::Share(const D3DXEffectFormat::TParameter& parameter, std::string& error)
{
    auto found = shared.find(parameter.name);
    if (found == shared.end())
    {
        auto entry = std::make_unique<TShared>();
        entry->shape = parameter;
        entry->shape.annotations.clear();
        // One 32-bit number for each 4 bytes, zero where the declaration brings no default; a
        // default must not be longer than ValueSize.
        entry->value.numbers.assign(D3DXEffectFormat::ValueSize(parameter) / 4, 0);
        if (!parameter.value.empty())
            std::memcpy(entry->value.numbers.data(), parameter.value.data(), parameter.value.size());
        found = shared.emplace(parameter.name, std::move(entry)).first;
    }
    const D3DXEffectFormat::TParameter& shape = found->second->shape;
    if (shape.parameterClass != parameter.parameterClass || shape.type != parameter.type ||
        shape.rows != parameter.rows || shape.columns != parameter.columns || shape.elements != parameter.elements)
    {
        error = "shared parameter '" + parameter.name + "' has another type in the pool";
        return nullptr;
    }
    // Entries are held by unique_ptr and not erased here, so the address stays good as the map
    // grows.
    return &found->second->value;
}

TEffectPool9* EffectPoolOf(ID3DXEffectPool* pool)
{
    // Every pool there is comes from D3DXCreateEffectPool.
    return static_cast<TEffectPool9*>(pool);
}

HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool)
{
    if (!pool)
        return D3DERR_INVALIDCALL;
    *pool = new TEffectPool9();
    return D3D_OK;
}
