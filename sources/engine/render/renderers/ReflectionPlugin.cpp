// TReflection: the environment textures and blend of the object being drawn,
// from the environment manager's query at its node's position.
#include "core/math/TMatrix.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/render/scene/TEnvironmentManager.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"

namespace {

constexpr int EnvironmentSlot = 4;
constexpr int SecondEnvironmentSlot = 5;

// A found texture goes into slot 4, a found second texture into slot 5 (a
// slot stays as it was when nothing is found for it); the vector is (blend,
// blend, blend, 1).
class TReflection : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)material, (void)context;
        const TVector point = object ? object->GetNodeOrRoot()->worldMatrix.GetRow(3) : TVector(0.0f, 0.0f, 0.0f);
        TTexture* texture = nullptr;
        TTexture* second = nullptr;
        float blend = 0.0f;
        if (g_EnvironmentManager)
            g_EnvironmentManager->FindEnvironment(point, &texture, &second, &blend);
        if (texture)
        {
            texture->Request();
            if (shader)
                shader->SetTexture(EnvironmentSlot, texture);
        }
        if (second)
        {
            second->Request();
            if (shader)
                shader->SetTexture(SecondEnvironmentSlot, second);
        }
        const float vector[4] = {blend, blend, blend, 1.0f};
        parameter->SetVector(vector);
    }
};

QUELLARY_PLUGIN(TReflection, TShaderParameterPlugin);

} // namespace

int __ReflectionPluginLinkAnchor()
{
    // The plug-in registers itself.
    return 0;
}
