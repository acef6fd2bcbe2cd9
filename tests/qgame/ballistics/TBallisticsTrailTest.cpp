#include "TrailFixture.h"

namespace {

constexpr const char* TrailRenderError = "TBallisticsManager::RenderManager(): error: ";

// A shot far from the ground along x, with a trail longer than its flight.
TProjectile FlyingShot(float z)
{
    TProjectile p;
    p.frame = TMatrix(1.0f);
    p.materialName = TName("Bullet");
    p.length = 10.0f;
    p.height = 0.0f;
    p.fade = 0.0f;
    for (float& value : p.damage)
        value = 0.0f;
    p.time = 0.0f;
    p.duration = 1.0f;
    p.trailLength = 2.0f;
    p.trailWidth = 0.25f;
    p.reserved = 0.0f;
    p.previous = TVector(0.0f, 5.0f, z, 1.0f);
    p.position = TVector(4.0f, 5.0f, z, 1.0f);
    p.direction = TVector(1.0f, 0.0f, 0.0f, 0.0f);
    p.alpha = 1.0f;
    p.bounce = TVector(0.0f, 0.0f, 0.0f, 0.0f);
    p.bounceDirection = TVector(0.0f, 0.0f, 0.0f, 3.0f);
    return p;
}

TEST_F(TrailTest, AHundredTrailsNeedTwoDrawsWithTheTrailTextureOnTheMaterial)
{
    OfferTrailObjects();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(ballistics->AddProjectile(FlyingShot(float(i))));
    ballistics->RenderManager();
    const std::vector<TTrailRecordingMesh::TDraw>& draws = meshes.mesh.draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 85 * 18);
    EXPECT_EQ(draws[1].count, 15 * 18);
    for (const TTrailRecordingMesh::TDraw& draw : draws)
        EXPECT_EQ(draw.texture, &textures.records[0]);
    // The material's own texture is back after the draw.
    EXPECT_EQ(trailMaterials.records[0].aTexture[0], &textures.records[1]);
    EXPECT_EQ(meshes.mesh.pMaterial, &trailMaterials.records[0]);
    EXPECT_EQ(meshes.mesh.pShader, &shader);
}

TEST_F(TrailTest, AStraightTrailRunsBackFromTheHeadAlongItsLength)
{
    OfferTrailObjects();
    ballistics->AddProjectile(FlyingShot(0.0f));
    ballistics->RenderManager();
    ASSERT_EQ(meshes.mesh.draws.size(), 1u);
    const std::vector<TPosTexColorVertex>& v = meshes.mesh.draws[0].vertices;
    ASSERT_EQ(v.size(), 18u);
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < 6; ++i)
    {
        minX = std::min(minX, v[i].x);
        maxX = std::max(maxX, v[i].x);
        EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
        // The head at u = 0, the tail at u = 1.
        EXPECT_EQ(v[i].u, v[i].x > 3.0f ? 0.0f : 1.0f);
        // Across the strip, facing the camera above: half the width along z,
        // the side axis up x forward = -z.
        EXPECT_NEAR(std::fabs(v[i].z), 0.25f, 1e-5f);
        EXPECT_EQ(v[i].v, v[i].z < 0.0f ? 1.0f : 0.0f);
    }
    // The trail length (2) is shorter than the progress (3).
    EXPECT_FLOAT_EQ(maxX, 4.0f);
    EXPECT_FLOAT_EQ(minX, 2.0f);
    // The crossing quads leave 0.3 of the length behind the head.
    for (int i = 6; i < 18; ++i)
        EXPECT_NEAR(v[i].x, 4.0f - 0.6f, 1e-5f);
}

TEST_F(TrailTest, ABentTrailTurnsAtItsBounce)
{
    OfferTrailObjects();
    TProjectile p = FlyingShot(0.0f);
    p.bounce = TVector(3.0f, 5.0f, 0.0f, 1.0f);
    // Came down along -y, goes on along +x; a quarter of the trail is past
    // the bounce.
    p.bounceDirection = TVector(0.0f, -1.0f, 0.0f, 0.25f);
    ballistics->AddProjectile(p);
    ballistics->RenderManager();
    ASSERT_EQ(meshes.mesh.draws.size(), 1u);
    const std::vector<TPosTexColorVertex>& v = meshes.mesh.draws[0].vertices;
    ASSERT_EQ(v.size(), 12u);
    float headX = -1e9f, tailY = 1e9f;
    for (const TPosTexColorVertex& vertex : v)
    {
        headX = std::max(headX, vertex.x);
        tailY = std::min(tailY, vertex.y);
        if (vertex.u == 0.0f)
            EXPECT_NEAR(vertex.x, 3.0f + 2.0f * 0.25f, 1e-5f);
        else if (vertex.u == 1.0f)
            EXPECT_NEAR(vertex.y, 5.0f + 2.0f * 0.75f, 1e-5f);
        else
            EXPECT_EQ(vertex.u, 0.25f);
    }
    EXPECT_NEAR(headX, 3.5f, 1e-5f);
}

TEST_F(TrailTest, ALevelWithoutTrailObjectsDrawsNoneAndSaysSoOncePerLoad)
{
    ballistics->AddProjectile(FlyingShot(0.0f));
    const std::string line = std::string(TrailRenderError) + "the level has no texture 'TrailTexture'";
    ballistics->RenderManager();
    ballistics->RenderManager();
    EXPECT_TRUE(meshes.mesh.draws.empty());
    EXPECT_EQ(LogLinesAt(90, line).size(), 1u);
    ballistics->OnClusterLoad();
    ballistics->RenderManager();
    EXPECT_EQ(LogLinesAt(90, line).size(), 2u);
    // Found once they are there.
    OfferTrailObjects();
    ballistics->RenderManager();
    EXPECT_EQ(meshes.mesh.draws.size(), 1u);
}

TEST_F(TrailTest, ARefusedLockStopsTheTrailsForTheFrame)
{
    OfferTrailObjects();
    for (int i = 0; i < 3; ++i)
        ballistics->AddProjectile(FlyingShot(float(i)));
    meshes.mesh.refuseLocks = true;
    ballistics->RenderManager();
    EXPECT_TRUE(meshes.mesh.draws.empty());
    EXPECT_EQ(LogLinesAt(90, "the trail mesh could not be locked; trails stop for this frame").size(), 1u);
    meshes.mesh.refuseLocks = false;
    ballistics->RenderManager();
    ASSERT_EQ(meshes.mesh.draws.size(), 1u);
    EXPECT_EQ(meshes.mesh.draws[0].count, 3 * 18);
}

TEST_F(TrailTest, AClusterUnloadForgetsTheTrailObjectsAndTheProjectiles)
{
    OfferTrailObjects();
    ballistics->AddProjectile(FlyingShot(0.0f));
    ballistics->RenderManager();
    ballistics->OnClusterUnload();
    EXPECT_EQ(ballistics->GetProjectileCount(), 0);
    EXPECT_EQ(meshes.mesh.pMaterial, nullptr);
    // The next level names another texture: it is found again.
    g_Cluster->AddUserId(TName("TrailTexture"), TClusterHandle::Make(TTexture::TypeId, 1));
    ballistics->OnClusterLoad();
    ballistics->AddProjectile(FlyingShot(0.0f));
    ballistics->RenderManager();
    ASSERT_EQ(meshes.mesh.draws.size(), 2u);
    EXPECT_EQ(meshes.mesh.draws[1].texture, &textures.records[1]);
}

} // namespace
