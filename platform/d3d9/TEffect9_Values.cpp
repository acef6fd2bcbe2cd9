// Parameter values and annotations. Values are kept as 32-bit numbers in the
// parameter's own type; the setters convert between floats and integers as
// D3DX does, and write from the first number on.
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TEffect9.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace D3DXEffectFormat;

namespace {

// Moves values between the callers' types and the 32-bit words a parameter stores. The typed
// setters and getters hand their words to _SetNumbers and _GetNumbers with a flag that tells
// floats from integers; these find the parameter through _Numeric, check the count and convert.
// SetValue and GetValue copy raw bytes or a texture pointer without conversion, and GetInt,
// GetFloat and GetString also answer for annotations. Nothing here touches the device: new values
// reach it when a pass is begun or its changes are committed.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Copying the bytes keeps the pattern exact without reading an object through a pointer of another
// type; 0x3F800000 gives 1.0f.
float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

} // namespace

// The shared check of the numeric setters and getters. caller is the public method's name, so the
// log names the call that failed and not this helper.
TEffect9::TParameterRecord* TEffect9::_Numeric(D3DXHANDLE handle, const char* caller)
{
    TParameterRecord* record = _Parameter(handle);
    if (!record)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "not a parameter of the effect");
        return nullptr;
    }
    if (IsTexture(record->source->type))
    {
        D3D9Log::Write(D3D9Log::Error, caller, "parameter '%s' is a texture", record->source->name.c_str());
        return nullptr;
    }
    return record;
}

HRESULT TEffect9::_SetNumbers(D3DXHANDLE handle, const uint32_t* bits, size_t count, bool fromFloats,
                              const char* caller)
{
    TParameterRecord* record = _Numeric(handle, caller);
    if (!record || !bits)
        return D3DERR_INVALIDCALL;
    std::vector<uint32_t>& numbers = record->value->numbers;
    // Checked before the first write, so a refused call changes nothing. Fewer values than the
    // parameter holds are fine and leave the rest as they were.
    if (count > numbers.size())
    {
        D3D9Log::Write(D3D9Log::Error, caller, "%zu values for parameter '%s' of %zu", count,
                       record->source->name.c_str(), numbers.size());
        return D3DERR_INVALIDCALL;
    }
    const ParameterType type = record->source->type;
    for (size_t i = 0; i < count; ++i)
    {
        // Integers arrive as signed, so -2 becomes -2.0f in a float parameter. Floats going to an
        // integer parameter are rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3. The
        // remaining types store 0 or 1, so 0.5 becomes 1.
        if (type == TypeFloat)
            numbers[i] = fromFloats ? bits[i] : FloatBits(static_cast<float>(static_cast<int32_t>(bits[i])));
        else if (type == TypeInt)
            numbers[i] = fromFloats ? static_cast<uint32_t>(static_cast<int32_t>(std::lround(BitsFloat(bits[i]))))
                                    : bits[i];
        else
            numbers[i] = fromFloats ? BitsFloat(bits[i]) != 0.0f : bits[i] != 0;
    }
    return D3D_OK;
}

HRESULT TEffect9::_GetNumbers(D3DXHANDLE handle, uint32_t* bits, size_t count, bool asFloats, const char* caller)
{
    TParameterRecord* record = _Numeric(handle, caller);
    if (!record || !bits)
        return D3DERR_INVALIDCALL;
    const std::vector<uint32_t>& numbers = record->value->numbers;
    if (count > numbers.size())
        return D3DERR_INVALIDCALL;
    const bool isFloat = record->source->type == TypeFloat;
    for (size_t i = 0; i < count; ++i)
    {
        // No conversion when both sides agree, which also covers booleans read as integers. A
        // float read as an integer loses its fraction, unlike the rounding in _SetNumbers: 2.7
        // reads as 2.
        if (isFloat == asFloats)
            bits[i] = numbers[i];
        else if (asFloats)
            bits[i] = FloatBits(static_cast<float>(static_cast<int32_t>(numbers[i])));
        else
            bits[i] = static_cast<uint32_t>(static_cast<int32_t>(BitsFloat(numbers[i])));
    }
    return D3D_OK;
}

HRESULT TEffect9::SetValue(D3DXHANDLE handle, LPCVOID data, UINT bytes)
{
    TParameterRecord* record = _Parameter(handle);
    if (!record || !data)
        return D3DERR_INVALIDCALL;
    if (IsTexture(record->source->type))
    {
        // data points to the interface pointer, not to the texture itself, so the size must be
        // that of a pointer.
        if (bytes != sizeof(IDirect3DBaseTexture9*))
            return D3DERR_INVALIDCALL;
        IDirect3DBaseTexture9* texture;
        std::memcpy(&texture, data, sizeof(texture));
        record->value->SetTexture(texture);
        return D3D_OK;
    }
    std::vector<uint32_t>& numbers = record->value->numbers;
    // Whole numbers, and no more than the parameter has: a four-component vector takes 8 bytes and
    // changes its first two components, but refuses 6 or 20. The bytes must already be in the
    // parameter's own type.
    if (bytes % 4 != 0 || bytes / 4 > numbers.size())
        return D3DERR_INVALIDCALL;
    std::memcpy(numbers.data(), data, bytes);
    return D3D_OK;
}

HRESULT TEffect9::GetValue(D3DXHANDLE handle, LPVOID data, UINT bytes)
{
    TParameterRecord* record = _Parameter(handle);
    if (!record || !data)
        return D3DERR_INVALIDCALL;
    if (IsTexture(record->source->type))
    {
        if (bytes < sizeof(IDirect3DBaseTexture9*))
            return D3DERR_INVALIDCALL;
        // The caller receives its own reference and has to release it.
        if (record->value->texture)
            record->value->texture->AddRef();
        std::memcpy(data, &record->value->texture, sizeof(IDirect3DBaseTexture9*));
        return D3D_OK;
    }
    const std::vector<uint32_t>& numbers = record->value->numbers;
    // The buffer may be larger than the value but not smaller; the full value is copied and bytes
    // beyond it stay untouched.
    if (bytes < numbers.size() * 4)
        return D3DERR_INVALIDCALL;
    std::memcpy(data, numbers.data(), numbers.size() * 4);
    return D3D_OK;
}

HRESULT TEffect9::SetBool(D3DXHANDLE handle, BOOL value)
{
    // Reduced to 0 or 1 first, so a float parameter receives 0.0f or 1.0f even when value is
    // another nonzero number.
    const uint32_t bits = value != 0;
    return _SetNumbers(handle, &bits, 1, false, __func__);
}

HRESULT TEffect9::GetBool(D3DXHANDLE handle, BOOL* value)
{
    uint32_t bits = 0;
    const HRESULT hr = _GetNumbers(handle, &bits, 1, false, __func__);
    if (SUCCEEDED(hr) && value)
        *value = bits != 0;
    return value ? hr : D3DERR_INVALIDCALL;
}

HRESULT TEffect9::SetInt(D3DXHANDLE handle, INT value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    return _SetNumbers(handle, &bits, 1, false, __func__);
}

HRESULT TEffect9::GetInt(D3DXHANDLE handle, INT* value)
{
    if (!value)
        return D3DERR_INVALIDCALL;
    // Annotations are looked up first. Their kind must match exactly: a float annotation is
    // refused here, while a float parameter is converted.
    if (TAnnotationRecord* annotation = _Annotation(handle))
    {
        if (annotation->source->kind != AnnotationInt)
            return D3DERR_INVALIDCALL;
        *value = annotation->source->intValue;
        return D3D_OK;
    }
    return _GetNumbers(handle, reinterpret_cast<uint32_t*>(value), 1, false, __func__);
}

HRESULT TEffect9::SetIntArray(D3DXHANDLE handle, const INT* values, UINT count)
{
    return _SetNumbers(handle, reinterpret_cast<const uint32_t*>(values), count, false, __func__);
}

HRESULT TEffect9::GetIntArray(D3DXHANDLE handle, INT* values, UINT count)
{
    return _GetNumbers(handle, reinterpret_cast<uint32_t*>(values), count, false, __func__);
}

HRESULT TEffect9::SetFloat(D3DXHANDLE handle, FLOAT value)
{
    // Sets the first number only; the rest of a vector or matrix keeps its value.
    const uint32_t bits = FloatBits(value);
    return _SetNumbers(handle, &bits, 1, true, __func__);
}

HRESULT TEffect9::GetFloat(D3DXHANDLE handle, FLOAT* value)
{
    if (!value)
        return D3DERR_INVALIDCALL;
    if (TAnnotationRecord* annotation = _Annotation(handle))
    {
        if (annotation->source->kind != AnnotationFloat)
            return D3DERR_INVALIDCALL;
        *value = annotation->source->floatValue;
        return D3D_OK;
    }
    return _GetNumbers(handle, reinterpret_cast<uint32_t*>(value), 1, true, __func__);
}

HRESULT TEffect9::SetVector(D3DXHANDLE handle, const D3DXVECTOR4* vector)
{
    return SetVectorArray(handle, vector, 1);
}

HRESULT TEffect9::GetVector(D3DXHANDLE handle, D3DXVECTOR4* vector)
{
    TParameterRecord* record = _Numeric(handle, __func__);
    if (!record || !vector || record->source->rows != 1)
        return D3DERR_INVALIDCALL;
    // Columns the parameter lacks read as 0: a three-component vector comes back with w 0. For an
    // array this is the first element.
    uint32_t bits[4] = {};
    const HRESULT hr = _GetNumbers(handle, bits, record->source->columns, true, __func__);
    std::memcpy(vector, bits, sizeof(bits));
    return hr;
}

// Each vector fills one element's columns.
HRESULT TEffect9::SetVectorArray(D3DXHANDLE handle, const D3DXVECTOR4* vectors, UINT count)
{
    TParameterRecord* record = _Numeric(handle, __func__);
    if (!record || !vectors)
        return D3DERR_INVALIDCALL;
    const TParameter& source = *record->source;
    if (source.rows != 1)
    {
        D3D9_ERROR("parameter '%s' is a matrix", source.name.c_str());
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint32_t> bits;
    bits.reserve(size_t{count} * source.columns);
    for (UINT i = 0; i < count; ++i)
    {
        // Components beyond the parameter's columns are dropped: three vectors for a two-column
        // parameter become six numbers. If that is more than the parameter holds, _SetNumbers
        // refuses the whole call.
        const float components[4] = {vectors[i].x, vectors[i].y, vectors[i].z, vectors[i].w};
        for (uint32_t c = 0; c < source.columns; ++c)
            bits.push_back(FloatBits(components[c]));
    }
    return _SetNumbers(handle, bits.data(), bits.size(), true, __func__);
}

HRESULT TEffect9::SetMatrix(D3DXHANDLE handle, const D3DXMATRIX* matrix)
{
    return SetMatrixArray(handle, matrix, 1);
}

// Each matrix fills one element with its top-left rows and columns.
HRESULT TEffect9::SetMatrixArray(D3DXHANDLE handle, const D3DXMATRIX* matrices, UINT count)
{
    TParameterRecord* record = _Numeric(handle, __func__);
    if (!record || !matrices)
        return D3DERR_INVALIDCALL;
    const TParameter& source = *record->source;
    if (source.parameterClass != ClassMatrixRows && source.parameterClass != ClassMatrixColumns)
    {
        D3D9_ERROR("parameter '%s' is not a matrix", source.name.c_str());
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint32_t> bits;
    bits.reserve(size_t{count} * source.rows * source.columns);
    // Row order for both matrix classes; _Upload does the turning for column matrices. With 4 rows
    // and 3 columns each matrix gives 12 numbers and its fourth column is left out.
    for (UINT i = 0; i < count; ++i)
        for (uint32_t r = 0; r < source.rows; ++r)
            for (uint32_t c = 0; c < source.columns; ++c)
                bits.push_back(FloatBits(matrices[i].m[r][c]));
    return _SetNumbers(handle, bits.data(), bits.size(), true, __func__);
}

HRESULT TEffect9::GetMatrix(D3DXHANDLE handle, D3DXMATRIX* matrix)
{
    TParameterRecord* record = _Numeric(handle, __func__);
    // A scalar is refused, while a vector passes as a matrix of one row.
    if (!record || !matrix || record->source->rows * record->source->columns == 1)
        return D3DERR_INVALIDCALL;
    const TParameter& source = *record->source;
    std::vector<uint32_t> bits(size_t{source.rows} * source.columns);
    const HRESULT hr = _GetNumbers(handle, bits.data(), bits.size(), true, __func__);
    *matrix = D3DXMATRIX{};
    // bits is packed by the parameter's own columns: with 3 columns, row 2, column 1 is bits[7].
    for (uint32_t r = 0; r < source.rows; ++r)
        for (uint32_t c = 0; c < source.columns; ++c)
            matrix->m[r][c] = BitsFloat(bits[r * source.columns + c]);
    return hr;
}

HRESULT TEffect9::GetString(D3DXHANDLE handle, LPCSTR* text)
{
    TAnnotationRecord* annotation = _Annotation(handle);
    // The text belongs to the annotation: the caller must neither free nor change it.
    if (!annotation || !text || annotation->source->kind != AnnotationString)
        return D3DERR_INVALIDCALL;
    *text = annotation->source->text.c_str();
    return D3D_OK;
}

HRESULT TEffect9::SetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9* texture)
{
    TParameterRecord* record = _Parameter(handle);
    if (!record || !IsTexture(record->source->type))
    {
        D3D9_ERROR("not a texture parameter of the effect");
        return D3DERR_INVALIDCALL;
    }
    // Null is allowed and clears the parameter. The device sees the change when _Upload next runs,
    // in BeginPass or CommitChanges.
    record->value->SetTexture(texture);
    return D3D_OK;
}

HRESULT TEffect9::GetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9** texture)
{
    TParameterRecord* record = _Parameter(handle);
    if (!record || !texture || !IsTexture(record->source->type))
        return D3DERR_INVALIDCALL;
    *texture = record->value->texture;
    // An unset texture is a success with a null result; otherwise the caller owns the added
    // reference.
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}
