#include "ParticleFixture.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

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

    // A hash of the bits four steps leave in 150 particles of every kind
    // (dead, about to die or wrap, standing, slowing, turning) in each age
    // mode, with the live box, count and free head, under the gravity and
    // (with areas) an attracting, a repelling and a stirring area.
    uint64_t StepBits(bool areas, float gravity)
    {
        constexpr int32_t Count = 150;
        uint64_t hash = 14695981039346656037ull;
        const auto mix = [&hash](const void* bytes, size_t size) {
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
        };
        node.SetWorldTransform([] {
            TMatrix m(1.0f);
            m.SetRotationXYZ(0.0f, 30.0f, 0.0f);
            m.SetRow(3, TVector(1.0f, 2.0f, 3.0f, 1.0f));
            return m;
        }(), TName());
        for (const int32_t mode : {TParticleEmitterData::AgeDie, TParticleEmitterData::AgeRepeat,
                                   TParticleEmitterData::AgeHold, TParticleEmitterData::AgeFrozen})
        {
            SCOPED_TRACE(mode);
            Setup(Count);
            data->ageMode = mode;
            data->gravity = gravity;
            if (areas)
            {
                data->AddArea(TName("pull"), TParticleArea::KindAttract, TVector(4.0f, 0.0f, 0.0f), 30.0f, 1.5f);
                data->AddArea(TName("push"), TParticleArea::KindRepel, TVector(-3.0f, 1.0f, 2.0f), 12.0f, 0.8f);
                data->AddArea(TName("stir"), TParticleArea::KindTurbulence, TVector(0.0f, 0.0f, 0.0f), 25.0f, 2.0f);
                data->areas[2].turbulenceScale = 0.3f;
                data->areas[2].axisMask = TParticleArea::MaskY;
            }
            for (int32_t i = 0; i < Count; ++i)
            {
                const float f = static_cast<float>(i);
                TParticle p{};
                p.age = i % 7 == 0 ? TParticle::Dead : static_cast<float>(i % 13) / 13.0f * 1.1f - 0.05f;
                p.ageRate = 0.5f + static_cast<float>(i % 5) * 0.3f;
                p.SetPosition(TVector(f * 0.1f - 7.0f, 3.0f - f * 0.05f, static_cast<float>(i % 9) - 4.0f));
                p.SetDirection(TVector(std::sin(f), std::cos(f * 0.7f), 0.3f));
                p.speed = i % 11 == 0 ? 0.0f : 1.0f + f * 0.05f;
                p.speedChange = i % 3 == 0 ? -0.7f : (i % 3 == 1 ? 0.0f : 0.4f);
                p.angle = f * 13.0f;
                p.angularSpeed = f - 75.0f;
                p.lodClass = static_cast<uint8_t>(i & 15);
                p.nextFree = p.age == TParticle::Dead ? -1 : TParticle::Alive;
                system->particles[i] = p;
            }
            system->freeHead = -1;
            for (int step = 0; step < 4; ++step)
            {
                system->Update(0.25f);
                for (int32_t i = 0; i < Count; ++i)
                {
                    const TParticle& p = system->particles[i];
                    // The floats before the class, then the free link.
                    mix(&p, offsetof(TParticle, lodClass));
                    mix(&p.lodClass, 1);
                    mix(&p.nextFree, sizeof(p.nextFree));
                }
                mix(&system->box, sizeof(system->box));
                mix(&system->liveCount, sizeof(system->liveCount));
                mix(&system->freeHead, sizeof(system->freeHead));
            }
            EXPECT_GT(system->liveCount, 0);
            EXPECT_FALSE(system->box.IsEmpty());
        }
        return hash;
    }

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

// The bits a few steps leave in particles of every kind (dead, about to die
// or wrap, standing, slowing, turning) under gravity and three areas, in
// every age mode, with the live box and count: a change to the step's
// arithmetic or order that moves any value by a bit shows here. More
// particles than one of the step's blocks, and not a whole number of them.
TEST_F(TQParticleMotionTest, EveryAgeModeStepsTheSameBits)
{
    EXPECT_EQ(StepBits(true, 0.35f), 17889163169892608834ull);
}

// The same particles without areas (the box is then widened as the
// particles are stepped), with and without gravity.
TEST_F(TQParticleMotionTest, EveryAgeModeStepsTheSameBitsWithoutAreas)
{
    EXPECT_EQ(StepBits(false, 0.35f), 13057001470320907034ull);
}

TEST_F(TQParticleMotionTest, EveryAgeModeStepsTheSameBitsWithoutAreasOrGravity)
{
    EXPECT_EQ(StepBits(false, 0.0f), 670639952454168439ull);
}
