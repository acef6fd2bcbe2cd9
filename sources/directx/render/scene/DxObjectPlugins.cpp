// The back end's shader-parameter plug-ins of the object being drawn: its
// world matrix, the instances of the instancing batch being drawn, and its
// node's velocity. They read what the mesh draw and the instancing batches
// publish on the mesh manager and keep no state of their own.
#include "directx/render/materials/DxShaderPlugins.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/system/nodes/TNode.h"

namespace {

// The world matrix of the mesh data being drawn; identity while an
// instancing batch draws.
class TObjectMatrix : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (const TDxMeshManager* meshes = TDxMeshManager::Instance())
            parameter->SetMatrix(&meshes->currentObjectMatrix);
    }
};

// The world matrices of the batch's instances; nothing outside a batch.
class TObjectInstanceMatrix : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        const TDxMeshManager* meshes = TDxMeshManager::Instance();
        if (meshes && meshes->pInstanceMatrices && meshes->instanceCount > 0)
            parameter->SetMatrixArray(meshes->instanceCount, meshes->pInstanceMatrices);
    }
};

// The colours of the batch's instances; nothing outside a batch.
class TObjectInstanceColor : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        const TDxMeshManager* meshes = TDxMeshManager::Instance();
        if (meshes && meshes->pInstanceColors && meshes->instanceCount > 0)
            parameter->SetVectorArray(meshes->instanceCount, meshes->pInstanceColors[0]);
    }
};

// The velocity of the drawn object's node; (0, 0, 0, 1) without one.
class TMeshVelocity : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        static const float still[4] = {0, 0, 0, 1};
        if (!object || !object->pNode)
        {
            parameter->SetVector(still);
            return;
        }
        const TVector& velocity = object->pNode->velocity;
        const float value[4] = {velocity.x, velocity.y, velocity.z, velocity.w};
        parameter->SetVector(value);
    }
};

QUELLARY_PLUGIN(TObjectMatrix, TShaderParameterPlugin);
QUELLARY_PLUGIN(TObjectInstanceMatrix, TShaderParameterPlugin);
QUELLARY_PLUGIN(TObjectInstanceColor, TShaderParameterPlugin);
QUELLARY_PLUGIN(TMeshVelocity, TShaderParameterPlugin);

} // namespace

int __DxObjectPluginsLinkAnchor()
{
    return 0;
}
