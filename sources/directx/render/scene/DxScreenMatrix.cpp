/*
 * Three vectors of four floats lie in one flat array, which Set and Vectors let callers change and
 * the plug-in copies whole into a shader parameter. A change reaches a shader only when the
 * plug-in next runs.
 */
#include "directx/render/scene/DxScreenMatrix.h"

#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"

namespace {

float s_Vectors[DxScreenMatrix::Count * 4] = {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f,
                                              1.0f, -0.5f, -1.0f, 0.5f};

// Writes the three vectors into the parameter of its name.
class TScreenMatrix : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        parameter->SetVectorArray(DxScreenMatrix::Count, s_Vectors);
    }
};

QUELLARY_PLUGIN(TScreenMatrix, TShaderParameterPlugin);

} // namespace

float* DxScreenMatrix::Vectors()
{
    return s_Vectors;
}

void DxScreenMatrix::Set(int index, float x, float y, float z, float w)
{
    // Index 2 starts at float 8. The index is not checked and must be 0 to 2.
    float* vector = s_Vectors + index * 4;
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
    vector[3] = w;
}
