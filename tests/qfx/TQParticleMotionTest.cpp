#include "ParticleFixture.h"

#include <cmath>

namespace {

class TQParticleMotionTest : public ParticleTest
{
protected:
    // A system of count particles on the node, fed by fresh data.
    TQParticleSystem* Setup(int32_t count)
    {
        data = MakeData("data", count);
        system = MakeSystem(node, data);
        emitter = system->Emitter();
        system->SizeParticles();
        return system;
    }

    // The first live particle (the highest index: the free list runs down).
    TParticle& First() { return system->particles[system->particles.Count() - 1]; }

    TNode node;
    TQParticleEmitterData* data = nullptr;
    TQParticleSystem* system = nullptr;
    TQParticleEmitter* emitter = nullptr;
};

TEST_F(TQParticleMotionTest, EmitTakesWhatIsFree)
{
    Setup(4);
    EXPECT_EQ(emitter->Emit(10), 4);
    EXPECT_EQ(system->freeHead, -1);
    // The class is the free head left behind, & 15.
    const uint8_t classes[] = {15, 0, 1, 2};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(system->particles[i].lodClass, classes[i]) << i;
        EXPECT_EQ(system->particles[i].nextFree, TParticle::Alive);
        EXPECT_EQ(system->particles[i].age, 0.0f);
    }
    EXPECT_EQ(emitter->Emit(1), 0);
}

TEST_F(TQParticleMotionTest, AgeModes)
{
    const struct
    {
        int32_t mode;
        float lifetime;
        float seconds;
        float age;
        bool alive;
    } cases[] = {
        {TParticleEmitterData::AgeDie, 2.0f, 1.0f, 0.5f, true},
        {TParticleEmitterData::AgeDie, 2.0f, 2.0f, TParticle::Dead, false},
        {TParticleEmitterData::AgeRepeat, 2.0f, 1.0f, 0.5f, true},
        {TParticleEmitterData::AgeRepeat, 2.0f, 2.5f, 0.25f, true},
        {TParticleEmitterData::AgeHold, 2.0f, 5.0f, 1.0f, true},
        {TParticleEmitterData::AgeFrozen, 2.0f, 5.0f, 0.0f, true},
    };
    for (const auto& c : cases)
    {
        Setup(1);
        data->ageMode = c.mode;
        data->lifetime = {c.lifetime, 0.0f};
        data->speed = {1.0f, 0.0f};
        ASSERT_EQ(emitter->Emit(1), 1);
        for (float t = 0.0f; t < c.seconds; t += 0.5f)
            system->StepParticles(0.5f);
        EXPECT_FLOAT_EQ(First().age, c.age) << c.mode << " " << c.seconds;
        EXPECT_EQ(First().nextFree == TParticle::Alive, c.alive) << c.mode;
        if (c.alive)
            EXPECT_FLOAT_EQ(First().position[2], c.seconds) << "keeps moving, mode " << c.mode;
        else
            EXPECT_EQ(system->freeHead, 0);
    }
}

TEST_F(TQParticleMotionTest, GravityTurnsHorizontalSpeedDownward)
{
    Setup(1);
    data->gravity = 1.0f;
    data->lifetime = {10.0f, 0.0f};
    emitter->Emit(1);
    TParticle& p = First();
    p.SetDirection(TVector(1.0f, 0.0f, 0.0f));
    p.speed = 10.0f;
    system->StepParticles(1.0f);
    EXPECT_FLOAT_EQ(p.direction[0] * p.speed, 10.0f);
    EXPECT_FLOAT_EQ(p.direction[1] * p.speed, -18.0f);
    EXPECT_FLOAT_EQ(p.speed, std::sqrt(100.0f + 324.0f));
}

// A speed of 0 after gravity or an area force keeps the direction.
TEST_F(TQParticleMotionTest, ZeroSpeedKeepsTheDirection)
{
    Setup(1);
    data->lifetime = {10.0f, 0.0f};
    data->gravity = 1.0f;
    emitter->Emit(1);
    TParticle& p = First();
    p.SetDirection(TVector(0.0f, 1.0f, 0.0f));
    p.speed = 18.0f;
    system->StepParticles(1.0f);
    EXPECT_EQ(p.speed, 0.0f);
    EXPECT_EQ(p.direction[1], 1.0f);

    data->gravity = 0.0f;
    data->AddArea(TName("push"), TParticleArea::KindRepel, TVector(10.0f, 0.0f, 0.0f), 5.0f, 5.0f);
    p.speed = 4.0f;
    // Moving toward the centre from the far side, it stands 2 from it after
    // the move, where the push takes exactly its 4 units per second away.
    p.SetPosition(TVector(16.0f, 0.0f, 0.0f));
    p.SetDirection(TVector(-1.0f, 0.0f, 0.0f));
    system->StepParticles(1.0f);
    // At 12: o = -2, d = 2, k = 2 x (5 / 5) x 1 = 2, v = -4 - (-2 x 2) = 0.
    EXPECT_FLOAT_EQ(p.position[0], 12.0f);
    EXPECT_EQ(p.speed, 0.0f);
    EXPECT_EQ(p.direction[0], -1.0f);
    for (float value : p.direction)
        EXPECT_FALSE(std::isnan(value));
}

TEST_F(TQParticleMotionTest, AreaReachesOnlyItsRadiusAndNothingAtItsCentre)
{
    Setup(1);
    data->lifetime = {10.0f, 0.0f};
    data->AddArea(TName("pull"), TParticleArea::KindAttract, TVector(10.0f, 0.0f, 0.0f), 5.0f, 2.0f);
    node.SetWorldTransform([] {
        TMatrix m(1.0f);
        m.m[13] = 1.0f;
        return m;
    }(), TName());
    emitter->Emit(1);
    TParticle& p = First();
    const struct
    {
        TVector position;
        float speed;
    } cases[] = {
        {TVector(0.0f, 1.0f, 0.0f), 0.0f},  // 10 away: outside
        {TVector(10.0f, 1.0f, 5.0f), 0.0f}, // exactly on the radius
        {TVector(10.0f, 1.0f, 0.0f), 0.0f}, // at the centre: d = 0
        // 2 away: k = 2 x (2 / 5) x 1 = 0.8, v = 2 x 0.8.
        {TVector(8.0f, 1.0f, 0.0f), 1.6f},
    };
    for (const auto& c : cases)
    {
        p.SetPosition(c.position);
        p.SetDirection(TVector(0.0f, 0.0f, 1.0f));
        p.speed = 0.0f;
        system->StepParticles(1.0f);
        EXPECT_FLOAT_EQ(p.speed, c.speed) << c.position.x << " " << c.position.z;
    }
    EXPECT_FLOAT_EQ(p.direction[0], 1.0f);

    // Global areas act after the data's own.
    TNode areaNode;
    TParticleGlobalArea* global = particles->CreateGlobalArea(&areaNode);
    global->kind = TParticleArea::KindRepel;
    global->position = TVector(10.0f, 0.0f, 0.0f);
    global->radius = 5.0f;
    global->strength = 2.0f;
    global->axisMask = TParticleArea::MaskY | TParticleArea::MaskZ;
    EXPECT_EQ(global->reserved[2], 1.0f);
    EXPECT_EQ(global->reserved[3], 0.5f);
    p.SetPosition(TVector(8.0f, 1.0f, 0.0f));
    p.SetDirection(TVector(0.0f, 0.0f, 1.0f));
    p.speed = 0.0f;
    system->StepParticles(1.0f);
    // The pull and the push of the same size cancel (both measured at 8).
    EXPECT_NEAR(p.speed, 0.0f, 1e-5f);
}

TEST_F(TQParticleMotionTest, ZeroSpreadEmitsAlongTheEmissionAxis)
{
    Setup(32);
    data->speed = {3.0f, 2.0f};
    TMatrix turned(1.0f);
    turned.SetRotationY(90.0f);
    node.SetWorldTransform(turned, TName());
    EXPECT_EQ(emitter->Emit(32), 32);
    const TVector axis = turned.GetRow(2);
    for (int i = 0; i < 32; ++i)
    {
        const TParticle& p = system->particles[i];
        EXPECT_NEAR(p.direction[0], axis.x, 1e-6f);
        EXPECT_NEAR(p.direction[1], axis.y, 1e-6f);
        EXPECT_NEAR(p.direction[2], axis.z, 1e-6f);
        EXPECT_GE(p.speed, 3.0f);
        EXPECT_LT(p.speed, 5.0f);
    }
}

TEST_F(TQParticleMotionTest, SpreadOfNinetyEmitsAcrossTheAxis)
{
    Setup(32);
    data->spread = {90.0f, 0.0f};
    data->speed = {1.0f, 0.0f};
    emitter->Emit(32);
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(system->particles[i].direction[2], 0.0f, 1e-6f);
}

TEST_F(TQParticleMotionTest, ShapesPlaceWithinTheirBounds)
{
    const TVector origin(10.0f, 20.0f, 30.0f);
    // Normalised offsets: (dx / sx, dy / sy, dz / sz).
    const struct
    {
        int32_t shape;
        bool (*inside)(float x, float y, float z);
    } cases[] = {
        {TParticleEmitterData::ShapePoint, [](float x, float y, float z) { return x == 0 && y == 0 && z == 0; }},
        {TParticleEmitterData::ShapeRectangleCorners,
         [](float x, float y, float z) { return std::fabs(x) == 1 && std::fabs(y) == 1 && z == 0; }},
        {TParticleEmitterData::ShapeBoxCorners,
         [](float x, float y, float z) { return std::fabs(x) == 1 && std::fabs(y) == 1 && std::fabs(z) == 1; }},
        {TParticleEmitterData::ShapeEllipsoidSurface,
         [](float x, float y, float z) { return std::fabs(x * x + y * y + z * z - 1.0f) < 1e-4f; }},
        {TParticleEmitterData::ShapeBoxVolume,
         [](float x, float y, float z) { return std::fabs(x) <= 1 && std::fabs(y) <= 1 && std::fabs(z) <= 1; }},
        {TParticleEmitterData::ShapeEllipsoidVolume,
         [](float x, float y, float z) { return x * x + y * y + z * z <= 1.0f + 1e-4f; }},
    };
    for (const auto& c : cases)
    {
        Setup(64);
        data->emissionShape = c.shape;
        data->emitterSizeX = {1.0f, 0.0f};
        data->emitterSizeY = {2.0f, 0.0f};
        data->emitterSizeZ = {4.0f, 0.0f};
        TMatrix placed(1.0f);
        placed.SetRow(3, origin);
        node.SetWorldTransform(placed, TName());
        ASSERT_EQ(emitter->Emit(64), 64);
        for (int i = 0; i < 64; ++i)
        {
            const TParticle& p = system->particles[i];
            const float x = (p.position[0] - origin.x) / 1.0f;
            const float y = (p.position[1] - origin.y) / 2.0f;
            const float z = (p.position[2] - origin.z) / 4.0f;
            EXPECT_TRUE(c.inside(x, y, z)) << "shape " << c.shape << ": " << x << " " << y << " " << z;
        }
    }
}

TEST_F(TQParticleMotionTest, RotationModesAndSizes)
{
    const struct
    {
        int32_t mode;
        float low;
        float high;
    } cases[] = {{1, 10.0f, 12.0f}, {2, -12.0f, -10.0f}};
    for (const auto& c : cases)
    {
        Setup(8);
        data->rotationMode = c.mode;
        data->angularSpeed = {10.0f, 2.0f};
        data->startSize = {1.0f, 0.0f};
        data->middleSize = {2.0f, 0.0f};
        data->endSize = {3.0f, 0.0f};
        emitter->Emit(8);
        for (int i = 0; i < 8; ++i)
        {
            const TParticle& p = system->particles[i];
            EXPECT_GE(p.angularSpeed, c.low);
            EXPECT_LE(p.angularSpeed, c.high);
            EXPECT_EQ(p.startSize, 1.0f);
            EXPECT_EQ(p.middleSize, 2.0f);
            EXPECT_EQ(p.endSize, 3.0f);
        }
    }
}

} // namespace
