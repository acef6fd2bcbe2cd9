#pragma once
// A flat square of ground for tests with a dynamics scene: two upward
// triangles cooked and read back as the level data would be, made into a
// collision mesh on a node of the test's own. The triangle mesh belongs to
// the scene's SDK: Release it before the dynamics manager goes.
#include "ageia/CollisionMeshBytes.h"
#include "ageia/TNxCollisionManager.h"
#include "ageia/TNxDynamicsManager.h"
#include "engine/system/nodes/TNode.h"
#include "platform/physx/NxCooking.h"
#include "platform/physx/TCookedMesh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct TFlatGround
{
    TNode node;
    std::vector<uint8_t> bytes;
    TNxCollisionMeshData data;

    // The square of half side `half` at `height`, centred on the origin, in
    // the collision groups `groups`; null (with a test failure) when the
    // cooked bytes do not read back.
    TNxCollisionMesh* Make(TNxDynamicsManager& dynamics, TNxCollisionManager& collision, float height, float half,
                           uint32_t groups, const char* name = "ground")
    {
        const std::vector<float> points{-half, height, -half, half, height, -half,
                                        half,  height, half,  -half, height, half};
        const std::vector<uint32_t> triangles{0, 3, 2, 0, 2, 1};
        NxTriangleMeshDesc desc;
        desc.numVertices = 4;
        desc.numTriangles = 2;
        desc.pointStrideBytes = 12;
        desc.triangleStrideBytes = 12;
        desc.points = points.data();
        desc.triangles = triangles.data();
        TMemoryNxStream cooked;
        if (!NxCookTriangleMesh(desc, cooked))
        {
            ADD_FAILURE() << "the ground did not cook";
            return nullptr;
        }
        const std::vector<float> normals{0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
        bytes = WriteCollisionMeshBytes(cooked.Bytes(), normals);
        data.dataType = TCollisionMeshData::TypeTriangles;
        TCollisionMeshRead read;
        if (ReadCollisionMeshBytes(*dynamics.GetSdk(), data.dataType, bytes.data(), uint32_t(bytes.size()),
                                   int32_t(cooked.Bytes().size()), name, "test: ", read) != 0)
        {
            ADD_FAILURE() << "the ground's bytes did not read back";
            return nullptr;
        }
        data.pMesh = read.mesh;
        data.pNormals = read.normals;
        data.state = TResource::StateLoaded;
        node.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        node.name = TName(name);
        node.SetLocalTransform(TMatrix(1.0f), TName());
        auto* mesh = static_cast<TNxCollisionMesh*>(collision.CreateCollisionMesh(&node, &data, 0));
        mesh->SetGroupsMask(groups);
        mesh->OnEnable(1);
        return mesh;
    }

    void Release(TNxDynamicsManager& dynamics)
    {
        if (data.GetTriangleMesh())
            dynamics.GetSdk()->releaseTriangleMesh(*data.GetTriangleMesh());
    }
};
