#pragma once
// TVegetationArea: one patch of ground vegetation meshes (class type 122).
// The vegetation manager moves each area onto one 20-unit ground cell
// around the main camera: a worker casts the cell's ray and writes the
// ground record; the main thread places and enables the area's node there,
// or disables it when the ray missed.
//
// Rules:
// - Nothing is drawn while vegetation is disabled.
// - At most MaxMeshes meshes are drawn, whatever count the image gives (a
//   larger count is logged once).

#include "core/math/TBox.h"
#include "core/math/TVector.h"
#include "engine/render/scene/TRenderObject.h"

#include <cstdint>

class TMesh;

class TVegetationArea : public TRenderObject
{
public:
    static constexpr uint16_t TypeId = 122;
    static constexpr int MaxMeshes = 4;

    // A default area: no node, no queue, no meshes.
    TVegetationArea();

    void OnTransform(TName cause) override { (void)cause; }
    // Each mesh with TMesh::DrawLod at the node's world matrix.
    void Render(TShader* shader) override;
    // Not offered: fatal "unimplemented".
    void RenderInstanced() override;
    const TBox* GetBoundingBox() override { return &box; }
    int CastsShadow() override { return 0; }

    // The mesh count cut into 0..MaxMeshes.
    int GetMeshCount() const;

    static TClassDescription& GetDescription();

    TBox box{};
    int32_t meshCount = 0;
    TMesh* aMesh[MaxMeshes] = {};
    // (hit x, floor of hit y, hit z, 1) when the cell's ray hit, else all 0.
    TVector ground{0.0f, 0.0f, 0.0f, 0.0f};
};
