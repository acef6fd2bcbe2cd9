#pragma once
// TMesh: the render object that draws a mesh data at its node (class type
// 43). It picks one of up to four level-of-detail meshes by the distance to
// the main camera (scaled by the mesh manager's LOD distance factor and its
// own scale), skips data that would appear too small, and publishes its
// texture matrix and mesh settings to the shader-parameter plug-ins
// TTextureMatrix and TObjectMeshSettings before its data draws.
//
// A mesh with a texture animation stands in the mesh manager's animated list
// while it animates and its node is enabled; the manager's update scrolls and
// rotates its texture matrix and wraps the offsets at their limits.
//
// Distances are measured from the origin while there is no main camera.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "core/system/TName.h"
#include "engine/render/scene/TRenderObject.h"

#include <cstdint>

class TMeshData;
class TShaderParameter;
class TSkeleton;

// The six vectors the shaders receive for one mesh, and their name.
struct TMeshSettings
{
    TVector vectors[6];
    TName name;
};

static_assert(sizeof(TMeshSettings) == 100, "mesh settings are six vectors and a name");

class TMesh : public TRenderObject
{
public:
    static constexpr uint16_t TypeId = 43;
    static constexpr int MaxLods = 4;
    // Data that appears smaller than 1/200 of its distance is not drawn.
    static constexpr float SizeCullRatio = 200.0f;
    static constexpr uint16_t SkeletonTypeId = 53;

    // No data, skeleton or LOD meshes; identity texture matrix; the default
    // settings; not linked.
    TMesh();

    // Links or unlinks as every render object; then enters (flag 1, while it
    // animates) or leaves (flag 0) the animated list when it has a texture
    // animation.
    void OnEnable(int flag) override;
    // DrawLod with the node's world matrix, when the node is enabled.
    void Render(TShader* shader) override;
    // Queues an instance of the LOD the distance selects (the mesh data's
    // slot 13), or forwards to that LOD mesh.
    void RenderInstanced() override;
    // The mesh data's box; null without mesh data. A skinned mesh (a
    // skeleton whose pose is loaded, and a bone binding) answers a box in
    // one shared record, valid until the next call: with one bone the data's
    // box moved by L x inverse bind x model x inverse(L) (L the node's local
    // matrix); with several, the box around the bones' translations widened
    // by half the data's box on each side.
    const TBox* GetBoundingBox() override;
    // Bit 0 of the mesh data's flags.
    int CastsShadow() override;

    static void DrawLod(TMesh* mesh, const TMatrix& world, TShader* shader);
    // The mesh for a scaled distance: the mesh itself below 100 or without
    // LODs, else LOD 1 to 4 at doublings from 200 on, the last LOD past the
    // count.
    static TMesh* SelectLod(TMesh* mesh, float distance);
    // The distance from the world matrix's translation to the main camera's
    // node times the mesh manager's LOD distance factor.
    static float LodDistance(const TMatrix& world);

    // The texture matrix the TTextureMatrix plug-in writes.
    static const TMatrix& GetTextureMatrixValue();
    static void SetTextureMatrixValue(const TMatrix& matrix);

    static TClassDescription& GetDescription();

    TMeshData* pMeshData = nullptr;
    TSkeleton* pSkeleton = nullptr;
    // Empty for meshes without texture animation.
    TName textureAnimationName;
    // Per second; the fourth component is taken unscaled.
    TVector translationSpeed{};
    float rotationSpeed[3] = {};
    // Per offset x, y, z; 0 never wraps.
    float wrapLimit[3] = {};
    // Nonzero: the animation stops when an offset wraps.
    float stopFlag = 0.0f;
    TMatrix textureMatrix;
    // Receives the wrapped translation row, or null.
    TShaderParameter* pWrapParameter = nullptr;
    int32_t animating = 0;
    TMeshSettings settings;
    // Bones of a skinned mesh's bounding box: count and first index.
    uint8_t boneCount = 0;
    uint8_t boneIndex = 0;
    float lodDistanceScale = 1.0f;
    int32_t lodCount = 0;
    TMesh* aMeshLod[MaxLods] = {};
    // Links of the mesh manager's animated list.
    TMesh* pNextAnimated = nullptr;
    TMesh* pPrevAnimated = nullptr;
};
