#include "engine/render/meshes/TMesh.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonData.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "engine/system/nodes/TNode.h"

#include <cmath>
#include <cstddef>

namespace {

// One value for the whole program: it holds the matrix of the mesh published last, and is identity
// until the first one.
TMatrix s_TextureMatrix(1.0f);

} // namespace

// The animated-list links and the wrap parameter are made again at run time
// (cluster load, shader binding); images carry them as written.
TClassDescription& TMesh::GetDescription()
{
    // Built on the first call, before the description that takes its address.
    static const TMesh prototype;
    static TClassDescription description(
        "TMesh", TypeId, sizeof(TMesh), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TMesh, pNode), TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TRenderObject::pRenderQueue", offsetof(TMesh, pRenderQueue),
                              TRenderQueue::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TRenderObject::pPrev", offsetof(TMesh, pPrev), 0),
            TFieldDescription(TFieldDescription::Pointer, "TRenderObject::pNext", offsetof(TMesh, pNext), 0),
            TFieldDescription(TFieldDescription::Pointer, "TMesh::pMeshData", offsetof(TMesh, pMeshData),
                              TMeshData::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TMesh::pSkeleton", offsetof(TMesh, pSkeleton),
                              SkeletonTypeId),
            TFieldDescription(TFieldDescription::Pointer, "TMesh::aMeshLod", offsetof(TMesh, aMeshLod), TypeId,
                              MaxLods),
        });
    return description;
}

namespace {

// Meshes live in the back end's array; their description stands in the class
// table from the start all the same.
[[maybe_unused]] const TClassDescription& s_MeshDescription = TMesh::GetDescription();

} // namespace

// The loop gives all six vectors the same default, so the lines that set vectors 4 and 5 must come
// after it.
TMesh::TMesh() : TRenderObject(ClassNames::TMesh), textureMatrix(1.0f)
{
    for (TVector& vector : settings.vectors)
        vector = TVector{};
    settings.vectors[4] = TVector(1.0f, 1.0f, 1.0f, 1.0f);
    settings.vectors[5].y = 0.5f;
    settings.name = TName("Default");
}

const TMatrix& TMesh::GetTextureMatrixValue()
{
    return s_TextureMatrix;
}

void TMesh::SetTextureMatrixValue(const TMatrix& matrix)
{
    s_TextureMatrix = matrix;
}

// Leaving the list does not depend on animating: an animation that stopped at a wrap clears that
// field but keeps its list entry, which still has to be unlinked here. Entering or leaving twice
// is harmless, since the manager checks membership first.
void TMesh::OnEnable(int flag)
{
    TRenderObject::OnEnable(flag);
    if (textureAnimationName.IsEmpty() || !g_MeshManager)
        return;
    if (!flag)
        g_MeshManager->RemoveAnimated(this);
    else if (animating)
        g_MeshManager->AddAnimated(this);
}

// Elements 12 to 14 of a matrix are its translation. The manager's factor is already in the
// result, so it shifts size culling as well as LOD choice: at factor 2, a mesh 50 units away
// counts as 100.
float TMesh::LodDistance(const TMatrix& world)
{
    const TCamera* camera = g_CameraManager ? g_CameraManager->GetMainCamera() : nullptr;
    const float* eye = camera ? &camera->GetNodeOrRoot()->worldMatrix.m[12] : nullptr;
    const float* position = &world.m[12];
    float dx = position[0], dy = position[1], dz = position[2];
    if (eye)
        dx -= eye[0], dy -= eye[1], dz -= eye[2];
    const float factor = g_MeshManager ? g_MeshManager->lodDistanceFactor : 1.0f;
    return std::sqrt(dx * dx + dy * dy + dz * dz) * factor;
}

// Applies the mesh's own scale on top of the manager's factor. For example, distance 150 with
// scale 2 gives 300: a mesh with one LOD answers aMeshLod[0], one with two or more answers
// aMeshLod[1]. The count tests keep the index below lodCount, and lodCount above 4 still ends at
// the last slot. The chosen slot may be null, so callers check the result.
TMesh* TMesh::SelectLod(TMesh* mesh, float distance)
{
    const float e = distance * mesh->lodDistanceScale;
    const int count = mesh->lodCount;
    if (e < 100.0f || count <= 0)
        return mesh;
    if (e < 200.0f || count == 1)
        return mesh->aMeshLod[0];
    if (e < 400.0f || count == 2)
        return mesh->aMeshLod[1];
    if (e < 800.0f || count == 3)
        return mesh->aMeshLod[2];
    return mesh->aMeshLod[3];
}

void TMesh::DrawLod(TMesh* mesh, const TMatrix& world, TShader* shader)
{
    const TMeshData* data = mesh->pMeshData;
    if (!data)
        return;
    const float distance = LodDistance(world);
    // Either flag alone turns the cull off. Otherwise a box whose size.w is 2 is skipped beyond
    // distance 400. The test uses the data of the mesh itself, not of the LOD, and so a mesh
    // without data draws nothing even when it has LODs.
    const bool sizeCulled = (data->meshFlags & (TMeshData::FlagNoSizeCull | TMeshData::FlagNoSizeCull2)) == 0;
    if (sizeCulled && distance > SizeCullRatio * data->boundingBox.size.w)
        return;
    TMesh* lod = SelectLod(mesh, distance);
    if (!lod || !lod->pMeshData)
        return;
    // Matrix and settings come from the LOD mesh, but the world matrix stays that of the mesh
    // asked to draw. Both must be published before the draw call, which is when they are needed.
    SetTextureMatrixValue(lod->textureMatrix);
    if (g_MeshManager)
        g_MeshManager->pCurrentSettings = &lod->settings;
    lod->pMeshData->DrawWithShader(&world, shader, lod);
}

void TMesh::Render(TShader* shader)
{
    const TNode* node = GetNodeOrRoot();
    if (node->IsEnabled())
        DrawLod(this, node->worldMatrix, shader);
}

void TMesh::RenderInstanced()
{
    const TNode* node = GetNodeOrRoot();
    if (!node->IsEnabled())
        return;
    TMesh* lod = SelectLod(this, LodDistance(node->worldMatrix));
    if (!lod)
        return;
    if (lod != this)
    {
        // LOD meshes that name each other in a loop stop after as many steps
        // as a mesh has LODs.
        static int forwarding = 0;
        if (forwarding >= MaxLods)
            return;
        ++forwarding;
        // The LOD mesh runs this whole method for itself, with its own node's enabled state and
        // world matrix, and may select a further LOD by its own scale. The counter is restored
        // afterwards, so it measures nesting depth and not the number of calls.
        lod->RenderInstanced();
        --forwarding;
        return;
    }
    if (!pMeshData)
        return;
    SetTextureMatrixValue(textureMatrix);
    if (g_MeshManager)
        g_MeshManager->pCurrentSettings = &settings;
    pMeshData->Draw(&node->worldMatrix, this);
}

const TBox* TMesh::GetBoundingBox()
{
    if (!pMeshData)
        return nullptr;
    const TSkeletonPose* pose = pSkeleton ? pSkeleton->__GetWritablePose() : nullptr;
    if (!pose || boneCount == 0)
        return &pMeshData->boundingBox;
    // The binding is held to the bones the pose and the data both hold.
    const int bones = pSkeleton->__GetBoneCount();
    const int first = boneIndex;
    // With 10 bones, a binding of 4 from index 8 is cut to 2. A binding that starts at or past the
    // end gives zero or less and falls back to the unskinned box.
    const int count = first + boneCount > bones ? bones - first : boneCount;
    if (count <= 0)
        return &pMeshData->boundingBox;

    static TBox s_SkinnedBox;
    const TBox& box = pMeshData->boundingBox;
    if (count == 1)
    {
        const TMatrix& local = GetNodeOrRoot()->localMatrix;
        const TMatrix bone = TMatrix::Multiply(pSkeleton->pSkeletonData->bones[first].inverseBind,
                                               pose->frontModel[first]);
        // Translations stand in row 3, so the leftmost factor applies first: local, then the bone,
        // then back out of local.
        const TMatrix m = TMatrix::Multiply(TMatrix::Multiply(local, bone), TMatrix::Inverse(local));
        TBox::Transform(m, box, s_SkinnedBox);
        return &s_SkinnedBox;
    }
    // The record is static and still holds the previous answer, so it is emptied before the bones
    // are added.
    s_SkinnedBox = TBox{};
    for (int b = first; b < first + count; ++b)
        s_SkinnedBox.AddPoint(pose->frontModel[b].GetRow(3));
    const TVector half(box.size.x * 0.5f, box.size.y * 0.5f, box.size.z * 0.5f);
    // Bone positions alone ignore the geometry around them. A data box 2 wide adds 1 on each side.
    // Update comes last, once both corners are final.
    s_SkinnedBox.minimum = TVector(s_SkinnedBox.minimum.x - half.x, s_SkinnedBox.minimum.y - half.y,
                                   s_SkinnedBox.minimum.z - half.z, 1.0f);
    s_SkinnedBox.maximum = TVector(s_SkinnedBox.maximum.x + half.x, s_SkinnedBox.maximum.y + half.y,
                                   s_SkinnedBox.maximum.z + half.z, 1.0f);
    s_SkinnedBox.Update();
    return &s_SkinnedBox;
}

int TMesh::CastsShadow()
{
    return pMeshData ? static_cast<int>(pMeshData->meshFlags & TMeshData::FlagCastsShadow) : 0;
}
