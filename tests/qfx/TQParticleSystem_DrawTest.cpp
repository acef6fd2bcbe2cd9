// Drawing systems into the shared batch: batches, shader and texture
// switches, the distance level of detail, colours, sprite geometry and the
// frustum test, journaled by a recording dynamic mesh.
#include "ParticleDrawFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Draws hand-placed particles and compares what reaches the recording mesh: the journal holds the
// calls as text, the mesh holds the vertices of each draw. Both keep growing during a test, so a
// test with several cases clears the draws before each one.
class TQParticleSystemDrawTest : public ParticleDrawTest
{
protected:
    void SetUp() override
    {
        ParticleDrawTest::SetUp();
        particles->OnClusterLoad();
        // Loading runs first and its calls are wiped, so the expected call lists start with the
        // test's own drawing.
        journal.Clear();
    }

    // The vertices of every draw, in order.
    std::vector<TPosTexColorVertex> Drawn()
    {
        // Joins the draws without regard to where a batch was split, so a test can index vertices
        // by particle. It covers everything since the draws were last cleared.
        std::vector<TPosTexColorVertex> all;
        for (const TRecordedDraw& draw : Mesh().draws)
            all.insert(all.end(), draw.vertices.begin(), draw.vertices.end());
        return all;
    }
};

// The parameter w is the expected v coordinate, since v is the vertex itself. Positions get a
// tolerance for the rotation arithmetic, while texture coordinates must match to float precision.
void ExpectVertex(const TPosTexColorVertex& v, const TVector& at, float u, float w, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(v.x, at.x, 1e-4f);
    EXPECT_NEAR(v.y, at.y, 1e-4f);
    EXPECT_NEAR(v.z, at.z, 1e-4f);
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, w);
}

// Walks from the centre p along two axes by signed half extents. With p = (1, 2, 50), a = (0, 1,
// 0), fa = -2, b = (-1, 0, 0) and fb = -1 it gives (2, 0, 50).
TVector Corner(const TVector& p, const TVector& a, float fa, const TVector& b, float fb)
{
    return TVector(p.x + a.x * fa + b.x * fb, p.y + a.y * fa + b.y * fb, p.z + a.z * fa + b.z * fb);
}

TEST_F(TQParticleSystemDrawTest, FourteenHundredQuadsFillTwoBatches)
{
    TQParticleSystem* system = MakeSystem(MakeData("smoke", 1400));
    // All lie 50 in front of the camera, nearer than the 100 where the level of detail starts to
    // skip, so each of the 1400 must be drawn.
    Place(system, std::vector<TParticle>(1400, Particle(TVector(0.0f, 0.0f, 50.0f))));
    DrawSystems({system});

    // 1,333 quads fill 7,998 of the 8,000 vertices; the rest go in a second
    // region.
    // Without a batch texture the shader draws with its own.
    EXPECT_EQ(journal.Matching("Mesh."),
              (std::vector<std::string>{"Mesh.SetFormat(8000,0,24,ptr)", "Mesh.LockVertices(8000)",
                                        "Mesh.Draw(7998,0,1,alphablend,own)",
                                        "Mesh.LockVertices(8000)", "Mesh.Draw(402,0,1,alphablend,own)"}));
    // 1400 x 6 = 8400: no quad is lost or doubled where the batch splits, and the 67 quads left
    // over (402 vertices) are flushed without waiting for a full region.
    EXPECT_EQ(Drawn().size(), 8400u);
    EXPECT_EQ(particles->GetBatch().GetPending(), 0);
}

TEST_F(TQParticleSystemDrawTest, SharedShaderAndTextureShareOneDrawAnotherTextureFlushes)
{
    TRecordingTexture& smoke = Texture("smoke", 64);
    TRecordingTexture& fire = Texture("fire", 64);
    MakeData("puff");
    MakeData("spark")->blendMode = 1;
    // Records move while their arrays grow: pointers are taken once all exist.
    for (int i = 0; i < 4; ++i)
        MakeSystem(Data(i < 3 ? 0 : 1), i < 2 ? &smoke : &fire);
    // Only one thing changes at a time: systems 0 and 1 share data and texture (2 x 6 = 12
    // vertices in one draw), system 2 changes the texture, and system 3 changes the blend mode and
    // with it the shader.
    TQParticleSystem* first = System(0);
    TQParticleSystem* second = System(1);
    TQParticleSystem* third = System(2);
    TQParticleSystem* fourth = System(3);
    for (TQParticleSystem* system : {first, second, third, fourth})
        Place(system, {Particle(TVector(0.0f, 0.0f, 50.0f))});

    // The shader's own texture is back after each draw.
    journal.onCall = [&](const std::string& call) {
        // Matches calls that begin with this text. When a new region is locked, the draw before it
        // is over, so a batch texture still sitting in a shader would be caught here.
        if (call.rfind("Mesh.LockVertices", 0) == 0)
        {
            EXPECT_EQ(alphaBlend->aTexture[0], &ownTexture);
            EXPECT_EQ(add->aTexture[0], &ownTexture);
        }
    };
    DrawSystems({first, second, third, fourth});
    // Removed so that later calls, those of the teardown included, do not run these expectations.
    journal.onCall = nullptr;

    EXPECT_EQ(journal.Matching("Mesh.Draw"),
              (std::vector<std::string>{"Mesh.Draw(12,0,1,alphablend,smoke)", "Mesh.Draw(6,0,1,alphablend,fire)",
                                        "Mesh.Draw(6,0,1,add,fire)"}));
    for (TRecordingShader* shader : {alphaBlend, add})
    {
        EXPECT_EQ(shader->aTexture[0], &ownTexture);
        EXPECT_EQ(shader->textureMask, 1u);
    }
}

TEST_F(TQParticleSystemDrawTest, DistantSystemsDrawOnlyTheHigherLodClasses)
{
    struct Case
    {
        float distance;
        size_t particlesDrawn;
    };
    // Classes 12-15 beyond 800, 3-15 beyond 100, all at exactly 100.
    const Case cases[] = {{850.0f, 4}, {150.0f, 13}, {100.0f, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        Mesh().draws.clear();
        TQParticleSystem* system = MakeSystem(MakeData("lod"));
        std::vector<TParticle> list;
        // One particle of each class at the same spot, so the number drawn shows where the classes
        // are cut: 850 leaves classes 12 to 15, 4 x 6 = 24 vertices, and 150 leaves 3 to 15, 13 x
        // 6 = 78.
        for (uint8_t lodClass = 0; lodClass < 16; ++lodClass)
            list.push_back(Particle(TVector(0.0f, 0.0f, c.distance), 0.5f, lodClass));
        Place(system, list);
        DrawSystems({system});
        EXPECT_EQ(Drawn().size(), c.particlesDrawn * 6);
    }
}

TEST_F(TQParticleSystemDrawTest, AParticleAgedAtKeyTimeOneTakesKeyOneTinted)
{
    TQParticleEmitterData* data = MakeData("keys");
    // Each key has its own colour, so a share of key 0 or key 2 would show as red or blue in the
    // result. The expected value reads alpha, red, green, blue from the top byte: 1.0 x 0.5 x 255
    // = 127.5 becomes 0x7F in alpha and green.
    data->colorKeys[0] = TVector(1.0f, 0.0f, 0.0f, 1.0f);
    data->colorKeys[1] = TVector(0.0f, 1.0f, 0.0f, 1.0f);
    data->colorKeys[2] = TVector(0.0f, 0.0f, 1.0f, 1.0f);
    data->colorKeys[3] = TVector(1.0f, 1.0f, 1.0f, 0.0f);
    data->tint = TVector(1.0f, 0.5f, 1.0f, 0.5f);
    TQParticleSystem* system = MakeSystem(data);
    Place(system, {Particle(TVector(0.0f, 0.0f, 50.0f), 0.25f)});
    DrawSystems({system});

    const std::vector<TPosTexColorVertex> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 6u);
    // Green 0.5 and alpha 0.5 truncate to 127.
    for (const TPosTexColorVertex& v : drawn)
        EXPECT_EQ(v.color, 0x7F007F00u);
}

TEST_F(TQParticleSystemDrawTest, QuadCornersFollowTheFacingFrameWithHalfTexelCoordinates)
{
    // The camera rolled a quarter turn: its axis 0 is y, its axis 1 is -x.
    TMatrix rolled(1.0f);
    // The roll tells the modes apart: with an unturned camera the screen axes and the world axes
    // would be the same, and modes 0 and 4 would expect equal corners.
    rolled.SetRotationZ(90.0f);
    PlaceCamera(rolled);
    TRecordingTexture& texture = Texture("sheet", 64);
    // Half a texel of a 64 wide texture, 0.0078125, is added to both edges of the rectangle. The
    // whole rectangle shifts; it does not shrink.
    const float h = 0.5f / 64.0f;
    const float u0 = 0.0f + h, u1 = 0.5f + h, v0 = 0.25f + h, v1 = 0.75f + h;
    // The sine and cosine of 45 degrees, about 0.7071: form 0 turns both axes by that angle within
    // their plane.
    const float diagonal = std::sqrt(0.5f);

    struct Case
    {
        const char* what;
        int32_t form;
        int32_t mode;
        TVector axis0;
        TVector axis1;
    };
    const Case cases[] = {
        {"form 1, mode 0 (screen-aligned)", 1, 0, TVector(0.0f, 1.0f, 0.0f), TVector(-1.0f, 0.0f, 0.0f)},
        {"form 1, mode 4 (world)", 1, 4, TVector(1.0f, 0.0f, 0.0f), TVector(0.0f, 1.0f, 0.0f)},
        {"form 1, mode 5 (horizontal)", 1, 5, TVector(1.0f, 0.0f, 0.0f), TVector(0.0f, 0.0f, 1.0f)},
        {"form 1, mode 8 (keep-second)", 1, 8, TVector(0.0f, 1.0f, 0.0f), TVector(0.0f, 0.0f, 1.0f)},
        {"form 0, mode 4 (turned 45 degrees)", 0, 4, TVector(diagonal, diagonal, 0.0f),
         TVector(-diagonal, diagonal, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Mesh().draws.clear();
        TQParticleEmitterData* data = MakeData("quad");
        data->spriteForm = c.form;
        data->facingMode = c.mode;
        data->widthFactor = {2.0f, 0.0f};
        // The first two entries bound u, the last two bound v. Four different values make a
        // swapped pair visible.
        data->textureRect[0] = 0.0f, data->textureRect[1] = 0.5f;
        data->textureRect[2] = 0.25f, data->textureRect[3] = 0.75f;
        TQParticleSystem* system = MakeSystem(data, &texture);
        const TVector p(1.0f, 2.0f, 50.0f);
        Place(system, {Particle(p)});
        DrawSystems({system});

        const std::vector<TPosTexColorVertex> v = Drawn();
        // Stops the test here on a wrong count, since the checks below index six vertices.
        ASSERT_EQ(v.size(), 6u);
        // Half extent 1: A is 2 x axis 0 (width factor 2), B is axis 1.
        const TVector c0 = Corner(p, c.axis0, -2.0f, c.axis1, -1.0f);
        const TVector c1 = Corner(p, c.axis0, -2.0f, c.axis1, 1.0f);
        const TVector c2 = Corner(p, c.axis0, 2.0f, c.axis1, 1.0f);
        const TVector c3 = Corner(p, c.axis0, 2.0f, c.axis1, -1.0f);
        // The triangles c0 c1 c2 and c0 c2 c3 share a diagonal. From c0 to c1, along axis 1, u
        // grows; from c1 to c2, along axis 0, v grows. Swapping the axes would turn the picture on
        // the sprite.
        ExpectVertex(v[0], c0, u0, v0, "c0");
        ExpectVertex(v[1], c1, u1, v0, "c1");
        ExpectVertex(v[2], c2, u1, v1, "c2");
        ExpectVertex(v[3], c0, u0, v0, "c0 again");
        ExpectVertex(v[4], c2, u1, v1, "c2 again");
        ExpectVertex(v[5], c3, u0, v1, "c3");
    }
}

TEST_F(TQParticleSystemDrawTest, TrianglesStepByAThirdOfATurn)
{
    TQParticleEmitterData* data = MakeData("triangle");
    data->spriteForm = 3;
    TQParticleSystem* system = MakeSystem(data);
    TParticle particle = Particle(TVector(0.0f, 0.0f, 50.0f));
    // The angle places the first corner, and the other two follow at 90 + 120 = 210 and 90 + 240 =
    // 330 degrees.
    particle.angle = 90.0f;
    Place(system, {particle});
    DrawSystems({system});

    const std::vector<TPosTexColorVertex> v = Drawn();
    ASSERT_EQ(v.size(), 3u);
    // The cosine of 30 degrees, about 0.866. On a circle of radius 1 the corners at 210 and 330
    // degrees lie at x = -s and s, both at y = -0.5.
    const float s = std::sqrt(3.0f) / 2.0f;
    // Without a texture there is no half texel: the rectangle is 0..1.
    ExpectVertex(v[0], TVector(0.0f, 1.0f, 50.0f), 0.0f, 0.0f, "90 degrees");
    ExpectVertex(v[1], TVector(-s, -0.5f, 50.0f), 1.0f, 0.0f, "210 degrees");
    ExpectVertex(v[2], TVector(s, -0.5f, 50.0f), 0.5f, 1.0f, "330 degrees");
    EXPECT_EQ(journal.Matching("Mesh.Draw"), (std::vector<std::string>{"Mesh.Draw(3,0,1,alphablend,own)"}));
}

TEST_F(TQParticleSystemDrawTest, FormTwoDrawsNothingWhileItsParticlesMove)
{
    TQParticleEmitterData* data = MakeData("form2");
    data->spriteForm = 2;
    TQParticleSystem* system = MakeSystem(data);
    TParticle particle = Particle(TVector(0.0f, 0.0f, 50.0f));
    // In the update of 0.5 s it ages by only 0.05, so it is still alive when drawn. The live count
    // and the new position prove that the empty journal comes from the form and not from a lack of
    // particles.
    particle.ageRate = 0.1f;
    particle.speed = 10.0f;
    Place(system, {particle});
    system->Update(0.5f);
    ASSERT_EQ(system->liveCount, 1);
    EXPECT_GT(system->particles[0].position[2], 50.0f);

    DrawSystems({system});
    EXPECT_TRUE(journal.Matching("Mesh.").empty());
}

TEST_F(TQParticleSystemDrawTest, SystemsThatDrawNothingTouchNeitherBatchNorShader)
{
    struct Case
    {
        const char* what;
        TVector at;
        int32_t blendMode;
        int32_t facingMode;
    };
    // Each row has a single reason to draw nothing: the first two keep modes that draw and move
    // the particle out of view, the last two keep it in view at 50 and change one mode.
    const Case cases[] = {
        {"behind the camera", TVector(0.0f, 0.0f, -50.0f), 0, 4},
        {"beyond the far plane", TVector(0.0f, 0.0f, 1100.0f), 0, 4},
        {"blend mode 4", TVector(0.0f, 0.0f, 50.0f), 4, 4},
        {"facing mode 10", TVector(0.0f, 0.0f, 50.0f), 0, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TQParticleEmitterData* data = MakeData("nothing");
        data->blendMode = c.blendMode;
        data->facingMode = c.facingMode;
        TQParticleSystem* system = MakeSystem(data);
        Place(system, {Particle(c.at)});
        DrawSystems({system});
        EXPECT_TRUE(journal.Matching("Mesh.").empty());
        // The batch is shared by the cases, so a shader set by one of them would still be found
        // here in the next.
        EXPECT_EQ(particles->GetBatch().GetShader(), nullptr);
    }
}

// Sprites are made a few particles at a time: particles skipped for their
// level of detail or for being unborn, the last few of an array, turns of
// exactly 0 and a turn equal to the one before change nothing, so each
// particle of a system draws the bytes it draws alone, in its order.
TEST_F(TQParticleSystemDrawTest, EachParticleDrawsTheBytesItDrawsAlone)
{
    TMatrix view(1.0f);
    view.SetRotationXYZ(-15.0f, 25.0f, 10.0f);
    PlaceCamera(view);
    std::vector<TParticle> list;
    for (int i = 0; i < 11; ++i)
    {
        const float f = static_cast<float>(i);
        // At about 150 units the level of detail is 3: classes 0 to 2 are
        // skipped.
        TParticle p = Particle(TVector(f * 1.3f - 7.0f, 2.0f - f * 0.7f, 150.0f + f), f / 10.0f,
                               i == 5 || i == 8 ? 1 : 15);
        if (i == 3)
            p.age = -0.25f;
        // Turns of 0 and -0 next to each other, two equal turns in a row, and
        // a diamond's turn of 0 (-45 degrees).
        const float angles[11] = {0.0f, -113.0f, -113.0f, -39.0f, -2.0f, 35.0f, -0.0f, 0.0f, 146.0f, -45.0f, 220.0f};
        p.angle = angles[i];
        p.sizeFactor = 0.5f + f * 0.15f;
        p.sizeMiddleTime = 0.4f;
        p.startSize = 0.5f, p.middleSize = 3.0f, p.endSize = 1.25f;
        p.SetDirection(TVector(0.2f * f - 1.0f, 1.0f, 0.3f));
        list.push_back(p);
    }
    // Copies the vertices as raw bytes, which also tells 0 from -0, where comparing floats would
    // not. It then clears the draws, so each call returns only what was drawn since the call
    // before.
    const auto bytes = [this] {
        std::vector<unsigned char> all;
        for (const TPosTexColorVertex& v : Drawn())
        {
            const auto* first = reinterpret_cast<const unsigned char*>(&v);
            all.insert(all.end(), first, first + sizeof(v));
        }
        Mesh().draws.clear();
        return all;
    };
    for (const int32_t form : {0, 1, 3})
    {
        for (const int32_t mode : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << "form " << form << ", mode " << mode);
            TQParticleEmitterData* data = MakeData("alone", 11);
            data->spriteForm = form;
            data->facingMode = mode;
            data->widthFactor = {1.25f, 0.0f};
            data->keyTime1 = 0.3f;
            data->colorKeys[0] = TVector(1.0f, 0.2f, 0.1f, 0.0f);
            data->colorKeys[2] = TVector(0.4f, 0.5f, 0.6f, 0.7f);
            Place(MakeSystem(data), list);
            // The system just made is the last one. It is fetched by index because earlier
            // pointers can go stale as systems are added.
            DrawSystems({System(particles->GetSystemCount() - 1)});
            const std::vector<unsigned char> together = bytes();
            // Eight particles drawn: 3 is unborn, 5 and 8 are of class 1.
            ASSERT_EQ(together.size(), 8u * (form == 3 ? 3u : 6u) * sizeof(TPosTexColorVertex));

            std::vector<unsigned char> alone;
            // Each particle gets a system of its own on the same data, drawn in list order. The
            // unborn one and the two of class 1 add no bytes, just as in the joint draw.
            for (const TParticle& p : list)
            {
                Place(MakeSystem(data), {p});
                DrawSystems({System(particles->GetSystemCount() - 1)});
                const std::vector<unsigned char> one = bytes();
                alone.insert(alone.end(), one.begin(), one.end());
            }
            // Two empty results would be equal as well; the size check before this rules that out.
            EXPECT_TRUE(together == alone);
        }
    }
}

// The bytes a frame of every form and facing mode draws, under a turned
// camera and turned nodes, with particles at every stage of their curves: a
// change to the drawing arithmetic that moves any vertex by a bit shows here.
TEST_F(TQParticleSystemDrawTest, EveryFormAndFacingModeDrawsTheSameVertexBytes)
{
    TMatrix view(1.0f);
    view.SetRotationXYZ(10.0f, -20.0f, 35.0f);
    PlaceCamera(view);
    TRecordingTexture& texture = Texture("sheet", 128);
    int systemCount = 0;
    // Form 2 is left out because it draws nothing. Three forms by ten facing modes make 30
    // systems.
    for (const int32_t form : {0, 1, 3})
    {
        for (int32_t mode = 0; mode < 10; ++mode)
        {
            TQParticleEmitterData* data = MakeData("golden", 12);
            data->spriteForm = form;
            data->facingMode = mode;
            data->widthFactor = {1.5f, 0.0f};
            data->sizeFactor = {0.75f, 0.0f};
            data->keyTime1 = 0.3f;
            data->keyTime2 = 0.6f;
            data->colorKeys[0] = TVector(1.0f, 0.2f, 0.1f, 0.0f);
            data->colorKeys[1] = TVector(0.9f, 0.8f, 0.3f, 1.0f);
            data->colorKeys[2] = TVector(0.4f, 0.5f, 0.6f, 0.7f);
            data->colorKeys[3] = TVector(0.1f, 0.1f, 0.2f, 0.0f);
            data->tint = TVector(0.9f, 1.0f, 0.8f, 1.0f);
            data->textureRect[0] = 0.25f, data->textureRect[1] = 0.5f;
            data->textureRect[2] = 0.0f, data->textureRect[3] = 0.25f;
            TQParticleSystem* system = MakeSystem(data, &texture);
            nodes.back().worldMatrix.SetRotationXYZ(5.0f * static_cast<float>(mode), 30.0f, -15.0f);
            nodes.back().worldMatrix.SetRow(3, TVector(2.0f, -1.0f, 60.0f, 1.0f));
            std::vector<TParticle> list;
            for (int i = 0; i < 12; ++i)
            {
                const float f = static_cast<float>(i);
                // Ages run from 0 to 11 / 11 = 1, on both sides of the key times 0.3 and 0.6 and
                // of the middle size at 0.4. Distances stay below 100, so the level of detail
                // skips none.
                TParticle p = Particle(TVector(f * 1.7f - 9.0f, 4.0f - f * 0.9f, 55.0f + f * 3.1f), f / 11.0f);
                p.angle = f * 47.3f - 200.0f;
                p.sizeFactor = 0.5f + f * 0.1f;
                p.sizeMiddleTime = 0.4f;
                p.startSize = 0.5f, p.middleSize = 3.0f, p.endSize = 1.25f;
                p.SetDirection(TVector(0.3f * f - 1.0f, 1.0f, 0.2f));
                list.push_back(p);
            }
            Place(system, list);
            ++systemCount;
        }
    }
    // Draws the systems directly in the order they were made, since the hash depends on the order
    // of the vertices. What is still pending reaches the mesh only with the flush that follows.
    for (int s = 0; s < systemCount; ++s)
        System(s)->Draw(particles->GetBatch(), particles->GetBlendShaders(), camera);
    particles->GetBatch().Flush();

    const std::vector<TPosTexColorVertex> v = Drawn();
    // 10 modes x 12 particles x 15 vertices = 1800, so even the particle of age 1 is drawn. With
    // the count fixed first, a wrong hash means changed values or order.
    ASSERT_EQ(v.size(), 10u * 12u * (6u + 6u + 3u));
    // A 64-bit FNV-1a hash. Each byte is mixed in before the multiplication, so the result depends
    // on byte order as well as on the values.
    uint64_t hash = 14695981039346656037ull;
    for (const TPosTexColorVertex& vertex : v)
    {
        unsigned char bytes[sizeof(TPosTexColorVertex)];
        std::memcpy(bytes, &vertex, sizeof(bytes));
        for (unsigned char byte : bytes)
            hash = (hash ^ byte) * 1099511628211ull;
    }
    EXPECT_EQ(hash, 1191905793648730710ull);
}

} // namespace
