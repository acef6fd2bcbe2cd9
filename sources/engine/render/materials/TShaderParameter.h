#pragma once
// TShaderParameter: the value setters of one effect parameter (cluster
// record type 33). Operations the implementation does not offer are fatal
// "unimplemented"; they are defined in the header, so the class has no key
// function.

#include "engine/renderinterfaces/Unimplemented.h"

#include <cstdint>

class TMatrix;
class TTexture;

class TShaderParameter
{
public:
    virtual ~TShaderParameter() = default;

    // A texture or null.
    virtual void SetTexture(TTexture* /*texture*/) { UNIMPLEMENTED("TShaderParameter::SetTexture"); }
    virtual void SetMatrixArray(int /*count*/, const TMatrix* /*matrices*/)
    {
        UNIMPLEMENTED("TShaderParameter::SetMatrixArray");
    }
    virtual void SetMatrix(const TMatrix* /*matrix*/) { UNIMPLEMENTED("TShaderParameter::SetMatrix"); }
    // Four floats a vector.
    virtual void SetVectorArray(int /*count*/, const float* /*vectors*/)
    {
        UNIMPLEMENTED("TShaderParameter::SetVectorArray");
    }
    virtual void SetVector(const float* /*vector*/) { UNIMPLEMENTED("TShaderParameter::SetVector"); }
    virtual void SetIntArray(int /*count*/, const int32_t* /*values*/)
    {
        UNIMPLEMENTED("TShaderParameter::SetIntArray");
    }
    virtual void SetInt(int /*value*/) { UNIMPLEMENTED("TShaderParameter::SetInt"); }

    static constexpr uint16_t TypeId = 33;
};
