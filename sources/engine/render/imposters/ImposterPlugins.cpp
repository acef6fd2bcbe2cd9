// The imposter shaders' per-data table: ten vectors for each of the first
// sixteen imposter data records, in array order.
#include "engine/render/SceneLinkAnchor.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"

#include <algorithm>

namespace {

constexpr int VectorsPerData = 10;
constexpr int TableVectors = TImposterManager::MaxDataRecords * VectorsPerData;

// Vectors 0 to 7 are the data's first shader vectors; 8 and 9 its two
// further ones, with 8's w the current shadow flag and 9's w the data value.
class TImposterDataParameters : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        TVector table[TableVectors] = {};
        if (g_ImposterManager)
        {
            const int count = std::min(g_ImposterManager->GetImposterDataCount(), TImposterManager::MaxDataRecords);
            const float shadow = TImposterManager::GetCurrentShadowFlag() ? 1.0f : 0.0f;
            for (int i = 0; i < count; ++i)
            {
                const TImposterData& data = *g_ImposterManager->GetImposterData(i);
                TVector* entry = &table[i * VectorsPerData];
                for (int v = 0; v < TImposterData::SharedVectorCount; ++v)
                    entry[v] = data.shaderVectors[v];
                entry[8] = data.shaderVectors2[0];
                entry[8].w = shadow;
                entry[9] = data.shaderVectors2[1];
                entry[9].w = static_cast<float>(data.dataValue);
            }
        }
        parameter->SetVectorArray(TableVectors, &table[0].x);
    }
};

QUELLARY_PLUGIN(TImposterDataParameters, TShaderParameterPlugin);

} // namespace

int __ImposterPluginsLinkAnchor()
{
    // The plug-in and the variable register themselves.
    return 0;
}
