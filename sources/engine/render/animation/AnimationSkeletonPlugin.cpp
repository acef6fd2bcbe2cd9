// The shader-parameter plug-in TAnimationSkeleton: the skinning matrices of
// the skinned mesh being drawn, as one array of 60 matrices. Entries past the
// mesh's bone count keep what the previous mesh left in them.
#include "core/cluster/ClassNames.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonManager.h"
#include "engine/system/nodes/TNode.h"

namespace {

class TAnimationSkeleton : public TShaderParameterPlugin
{
public:
    static constexpr int MatrixCount = 60;

    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)shader, (void)material, (void)context;
        if (!object || !(object->kindName == ClassNames::TMesh) || !g_SkeletonManager)
            return;
        TMesh* mesh = static_cast<TMesh*>(object);
        TSkeleton* skeleton = mesh->pSkeleton;
        if (!skeleton || !skeleton->pSkeletonData)
            return;
        TSkeletonMeshData* binding = g_SkeletonManager->FindSkeletonMeshData(mesh->pMeshData, skeleton->pSkeletonData);
        if (!binding)
            return;
        binding->pLastSkeleton = skeleton;
        if (skeleton->pSkeletonPose)
            skeleton->pSkeletonPose->Request();
        // A pose that is not loaded has no matrices: the array stays as it is.
        const TSkeletonPose* pose = skeleton->__GetWritablePose();
        if (!pose)
            return;
        const TSkeletonData* data = skeleton->pSkeletonData;
        const int bones = skeleton->__GetBoneCount();
        const bool relative = (skeleton->flags & TSkeleton::FlagRelativeSkinning) != 0;
        TMatrix s(1.0f), inverse(1.0f);
        if (relative)
        {
            s = TMatrix::MultiplyInverseRigid(mesh->GetNodeOrRoot()->worldMatrix,
                                              skeleton->GetNodeOrRoot()->worldMatrix);
            inverse = TMatrix::InvertRigid(s);
        }
        const int count = binding->GetMeshBoneCount();
        for (int k = 0; k < count; ++k)
        {
            const int e = binding->boneMap[k];
            if (e >= bones)
                continue;
            const TMatrix skin = TMatrix::Multiply(data->bones[e].inverseBind, pose->frontModel[e]);
            matrices[k] = relative ? TMatrix::Multiply(TMatrix::Multiply(s, skin), inverse) : skin;
        }
        parameter->SetMatrixArray(MatrixCount, matrices);
    }

private:
    // One array for every mesh, as the shaders expect all 60 entries.
    static inline TMatrix matrices[MatrixCount] = {};
};

QUELLARY_PLUGIN(TAnimationSkeleton, TShaderParameterPlugin);

} // namespace

int __AnimationSkeletonLinkAnchor()
{
    // The plug-in registers itself.
    return 0;
}
