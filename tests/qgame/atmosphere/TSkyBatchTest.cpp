/*
 * Checks how sky sprites are gathered into one dynamic mesh and when that mesh is drawn. SetShader
 * picks the shader, WriteSprite passes a template's vertices from the pool through a matrix, and
 * the draw comes at Flush, at a change of shader or when the next sprite no longer fits. The tests
 * read back the recorded calls and the drawn vertices; the last one covers the loading of a vertex
 * pool.
 */
#include "qgame/atmosphere/TSkyBatch.h"

#include "AtmosphereFixture.h"
#include "core/math/HalfFloat.h"

#include <cstring>

namespace {

using TSkyBatchTest = AtmosphereTest;

// The conversion returns the bits of a float in an integer; memcpy reads them as a float without
// breaking the aliasing rules.
float HalfValue(uint16_t half)
{
    const uint32_t bits = __HalfToFloat(half);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

TEST_F(TSkyBatchTest, TheLoadSetsUpOneMeshOfSixThousandVertices)
{
    manager->OnClusterLoad();
    EXPECT_GE(journal.IndexOf("SkyMesh.SetFormat(6000,0,3)"), 0);
    EXPECT_EQ(meshes.mesh.format.stride, 28);
    EXPECT_EQ(meshes.mesh.primitiveKind, TDynamicMeshData::TriangleList);
    EXPECT_GT(journal.IndexOf("SkyMesh.Reset"), journal.IndexOf("SkyMesh.SetFormat(6000,0,3)"));
}

TEST_F(TSkyBatchTest, AThousandSpritesDrawInOneCallAndTheNextStartsASecond)
{
    Attach();
    TSkyBatch& batch = manager->GetBatch();
    batch.SetShader(&sunShader);
    const TMatrix identity(1.0f);
    // 1000 * 6 = 6000 vertices fill the mesh exactly, yet a full mesh is not drawn until sprite
    // 1001 needs room. Two fillings account for the two locks.
    for (int i = 0; i < 1000; ++i)
        batch.WriteSprite(&pool, sun, identity);
    EXPECT_TRUE(journal.Matching("SkyMesh.Draw").empty());
    batch.WriteSprite(&pool, sun, identity);
    EXPECT_EQ(journal.Matching("SkyMesh.Draw"), std::vector<std::string>{"SkyMesh.Draw(6000,0,1,Sun)"});
    batch.Flush();
    EXPECT_EQ(journal.Matching("SkyMesh.Draw").back(), "SkyMesh.Draw(6,0,1,Sun)");
    EXPECT_EQ(meshes.mesh.locks, 2);
}

TEST_F(TSkyBatchTest, AShaderChangeDrawsWhatIsPendingFirst)
{
    Attach();
    TSkyBatch& batch = manager->GetBatch();
    batch.SetShader(&sunShader);
    batch.WriteSprite(&pool, sun, TMatrix(1.0f));
    // Setting the same shader again must not break the batch.
    batch.SetShader(&sunShader);
    EXPECT_TRUE(journal.Matching("SkyMesh.Draw").empty());
    batch.SetShader(&elementsShader);
    EXPECT_EQ(journal.Matching("SkyMesh.Draw"), std::vector<std::string>{"SkyMesh.Draw(6,0,1,Sun)"});
}

TEST_F(TSkyBatchTest, VerticesAreMovedAndTheirDirectionsRotated)
{
    Attach();
    TSkyBatch& batch = manager->GetBatch();
    batch.SetShader(&sunShader);
    TMatrix matrix;
    matrix.SetRotationY(90.0f);
    matrix.SetRow(3, TVector(10.0f, 20.0f, 30.0f, 1.0f));
    batch.WriteSprite(&pool, sun, matrix);
    batch.Flush();
    // ASSERT ends the test on a wrong count, because drawn[1] is read next.
    ASSERT_EQ(meshes.mesh.drawn.size(), 6u);
    const TSkyVertex& second = meshes.mesh.drawn[1];
    const TVector expected = matrix.TransformPoint(TVector(2.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(second.position[0], expected.x);
    EXPECT_FLOAT_EQ(second.position[1], expected.y);
    EXPECT_FLOAT_EQ(second.position[2], expected.z);
    // A direction is only rotated; the offset in row 3 must not reach it. The tolerance allows for
    // the rounding to half floats.
    const TVector direction = matrix.RotateVector(TVector(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(HalfValue(second.direction[0]), direction.x, 1e-3f);
    EXPECT_NEAR(HalfValue(second.direction[2]), direction.z, 1e-3f);
    EXPECT_EQ(second.direction[3], 0);
    EXPECT_EQ(second.texCoord[0], 1u);
}

// Templates are read through numbers from the data.
TEST_F(TSkyBatchTest, ASpriteWhoseTemplateThePoolDoesNotHoldIsNotDrawn)
{
    templateTable.push_back(TSkyElementTemplate{5, 6});    // 2: leaves the pool
    templateTable.push_back(TSkyElementTemplate{0, 6001}); // 3: more than one buffer
    templateTable.push_back(TSkyElementTemplate{-1, 2});   // 4: before the pool
    // push_back may have moved the table, so the pool's pointer and count are renewed.
    pool.pTemplates = templateTable.data();
    pool.templateCount = static_cast<int32_t>(templateTable.size());
    Attach();
    TSkyBatch& batch = manager->GetBatch();
    batch.SetShader(&sunShader);
    TSkyElement element;
    // Index 5 is one past the last template and -1 lies before the first.
    for (int16_t index : {int16_t(2), int16_t(3), int16_t(4), int16_t(5), int16_t(-1)})
    {
        element.templateIndex = index;
        batch.WriteSprite(&pool, element, TMatrix(1.0f));
    }
    batch.Flush();
    EXPECT_TRUE(journal.Matching("SkyMesh.Draw").empty());
}

TEST_F(TSkyBatchTest, APoolWhoseVerticesExceedItsDataStaysUnloaded)
{
    TAtmosphereVertexPool loose;
    loose.name = TName("Pool");
    loose.vertexCount = 4;
    // Four vertices need 4 * 28 = 112 bytes, so the resource is one byte short.
    loose.size = 4 * 28 - 1;
    EXPECT_EQ(loose.OnResourceLoad(), 1);
    EXPECT_EQ(loose.pVertices, nullptr);
    EXPECT_NE(loose.state, TResource::StateLoaded);
    EXPECT_EQ(LogLines("'Pool': 4 vertices of 28 bytes, the resource holds 111 bytes").size(), 1u);
}

} // namespace
