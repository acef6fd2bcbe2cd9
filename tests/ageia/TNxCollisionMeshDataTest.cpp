// Collision mesh data read from repositories of cooked bytes and normals:
// the SDK mesh and the normals while loaded, nothing after unloading, and
// refused bytes that leave no SDK mesh.

#include "CollisionMeshFixture.h"
#include "FatalMatcher.h"

#include "platform/physx/TRefusals.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class CollisionMeshDataTest : public CollisionMeshTest
{
protected:
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }
};

TEST_F(CollisionMeshDataTest, ATriangleMeshLoadsWithItsNormalsAndUnloads)
{
    TNxCollisionMeshData& data = NewSquareData();
    // Zero does not prove that a mesh exists, since refused bytes also give zero; the pointers
    // have to be checked on their own.
    ASSERT_EQ(data.Request(), 0);

    NxTriangleMesh* mesh = data.GetTriangleMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(data.GetConvexMesh(), nullptr);
    EXPECT_EQ(mesh->getCount(0, NX_ARRAY_TRIANGLES), 2u);
    EXPECT_EQ(mesh->getTriangleMaterial(1), 9);
    EXPECT_EQ(dynamics->GetSdk()->getNbTriangleMeshes(), 1u);
    ASSERT_NE(data.pNormals, nullptr);
    // Reads the last of the square's four normals, so a wrong start or stride would show. A normal
    // takes 12 bytes (48 for four), which is three floats, so w is not among the bytes and must
    // come out as 0.
    const TVector normal = ReadCollisionNormal(data.pNormals, 3);
    EXPECT_EQ(normal.x, 3.0f);
    EXPECT_EQ(normal.y, 1.0f);
    EXPECT_EQ(normal.z, -3.0f);
    EXPECT_EQ(normal.w, 0.0f);

    data.Release();
    EXPECT_EQ(data.pMesh, nullptr);
    EXPECT_EQ(data.pNormals, nullptr);
    // The SDK's count is checked besides the pointers, because clearing pMesh alone would leave
    // the mesh alive in the SDK.
    EXPECT_EQ(dynamics->GetSdk()->getNbTriangleMeshes(), 0u);
}

TEST_F(CollisionMeshDataTest, AConvexMeshLoadsWithoutNormals)
{
    TNxCollisionMeshData& data = NewHullData();
    ASSERT_EQ(data.Request(), 0);
    ASSERT_NE(data.GetConvexMesh(), nullptr);
    EXPECT_EQ(data.GetTriangleMesh(), nullptr);
    EXPECT_EQ(data.pNormals, nullptr);
    data.Release();
    EXPECT_EQ(dynamics->GetSdk()->getNbConvexMeshes(), 0u);
}

// Every refusal leaves the data loaded without SDK mesh, with one line
// naming it, and no mesh left behind in the SDK.
TEST_F(CollisionMeshDataTest, BytesThatDoNotHoldTogetherGiveNoSdkMesh)
{
    const TSquareMesh square;
    const std::vector<uint8_t> cooked = square.Cooked();
    const std::vector<uint8_t> whole = WriteCollisionMeshBytes(cooked, square.Normals());
    const int32_t cookedSize = int32_t(cooked.size());
    std::vector<uint8_t> spoiled = whole;
    spoiled[0] = 'X';
    std::vector<uint8_t> padded = cooked;
    // Eight zero bytes go between the cooked mesh and the normals. With a cooked size of
    // cookedSize + 8 the normals still start in the right place, so the mesh's own length is what
    // disagrees.
    padded.insert(padded.end(), 8, 0);
    padded = WriteCollisionMeshBytes(padded, square.Normals());
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t cookedSize;
        // Size declared for the record, kept apart from bytes so that a case can declare less than
        // it supplies.
        uint32_t size;
        std::string logged;
    };
    // The normals begin at the cooked size and fill the rest. With the right cooked size, one byte
    // less leaves 48 - 1 = 47. With the cooked size cut by 12 there are 60 left, enough for the
    // normals, so that case is refused for its mesh.
    const Case cases[] = {
        {"cooked size past the bytes", whole, int32_t(whole.size()) + 1, uint32_t(whole.size()),
         "lies outside the"},
        {"negative cooked size", whole, -4, uint32_t(whole.size()), "cooked size -4 lies outside"},
        {"cooked size cutting the mesh", whole, cookedSize - 12, uint32_t(whole.size()),
         "cooked bytes hold no mesh (" + std::to_string(cookedSize) + " bytes expected, " +
             std::to_string(cookedSize - 12) + " given)"},
        {"cooked size beyond the mesh", padded, cookedSize + 8, uint32_t(padded.size()),
         "cooked bytes hold no mesh (" + std::to_string(cookedSize) + " bytes expected, " +
             std::to_string(cookedSize + 8) + " given)"},
        {"normals cut short", whole, cookedSize, uint32_t(whole.size()) - 1, "4 vertex normals need 48 bytes, 47"},
        {"no cooked mesh", spoiled, cookedSize, uint32_t(spoiled.size()), "hold no mesh (bad magic)"},
    };
    for (const Case& c : cases)
    {
        TNxCollisionMeshData& data = NewData(TCollisionMeshData::TypeTriangles, c.bytes, c.cookedSize, c.size);
        EXPECT_EQ(data.Request(), 0) << c.name;
        EXPECT_EQ(data.pMesh, nullptr) << c.name;
        EXPECT_EQ(data.pNormals, nullptr) << c.name;
        EXPECT_TRUE(Logged(std::string("TNxCollisionMeshData::OnResourceLoad(): error: '") +
                           data.GetNameText() + "'"))
            << c.name;
        EXPECT_TRUE(Logged(c.logged)) << c.name;
        EXPECT_EQ(dynamics->GetSdk()->getNbTriangleMeshes(), 0u) << c.name;
    }
}

TEST_F(CollisionMeshDataTest, AMeshTheSdkRefusesIsNoneAndLoaded)
{
    TNxCollisionMeshData& data = NewSquareData();
    // The cooked bytes are valid here and the refusal comes from the SDK; the request still ends
    // with 0 and pMesh stays null.
    RefuseNextCreation(TRefusedCreation::Mesh);
    EXPECT_EQ(data.Request(), 0);
    EXPECT_EQ(data.pMesh, nullptr);
    EXPECT_TRUE(Logged(std::string("TNxCollisionMeshData::OnResourceLoad(): error: '") + data.GetNameText() +
                       "': the SDK refused the cooked mesh; no SDK mesh"));
}

using CollisionMeshDataDeathTest = CollisionMeshDataTest;

TEST_F(CollisionMeshDataDeathTest, AnotherDataTypeIsFatal)
{
    TNxCollisionMeshData& data = NewHullData();
    // The hull's bytes are good and the unknown type is the one thing wrong. It has to be set
    // before Request(), which is where the type is checked.
    data.dataType = 3;
    EXPECT_FATAL(data.Request(), "TNxCollisionMeshData::OnResourceLoad", "invalid resource data type");
}

} // namespace
