/*
 * Checks emitter data records through the particle manager that creates them: defaults, numbered
 * parameters, textures, areas, particle capacity and the timing of emitter animations. A parameter
 * write lands in a field of the record, raises change bits in its flags and can be carried on to
 * the sub-emitters; an update of the manager clears those bits again. The records sit in one array
 * that moves as it grows, so a test needing several creates them all first and takes their
 * addresses afterwards. Limits are checked by their result together with the logged error line,
 * and operations without an implementation by the fatal error they raise.
 */
#include "FatalMatcher.h"
#include "ParticleFixture.h"

#include <climits>

namespace {

class TQParticleEmitterDataTest : public ParticleTest
{
};

// A rate write has to raise both bits; the flag values in ParameterIds show other parameters
// raising just 8 of the 0x18.
constexpr uint32_t ChangeBits = TParticleEmitterData::FlagParameterSet | TParticleEmitterData::FlagRateSet;

TEST_F(TQParticleEmitterDataTest, DefaultRecord)
{
    TQParticleEmitterData* data = static_cast<TQParticleEmitterData*>(particles->CreateEmitterData(TName("smoke")));
    EXPECT_EQ(data->name, TName("smoke"));
    EXPECT_EQ(data->flags, 0u);
    EXPECT_EQ(data->rateFactor, 1.0f);
    EXPECT_EQ(data->constantVelocity.w, 1.0f);
    EXPECT_EQ(data->lodDistance, 40.0f);
    EXPECT_EQ(data->lodBase, 10.0f);
    EXPECT_EQ(data->GetSubEmitterCount(), 0);
    EXPECT_EQ(data->GetAreaCount(), 0);
    EXPECT_EQ(data->GetTexture(), nullptr);
}

TEST_F(TQParticleEmitterDataTest, SetParameterPropagatesToTheSubEmitters)
{
    TQParticleEmitterData* top = MakeData("top");
    TQParticleEmitterData* a = MakeData("a");
    TQParticleEmitterData* b = MakeData("b");
    // Creating moves the array: take the addresses afterwards.
    top = static_cast<TQParticleEmitterData*>(particles->GetEmitterData(0));
    a = static_cast<TQParticleEmitterData*>(particles->GetEmitterData(1));
    b = static_cast<TQParticleEmitterData*>(particles->GetEmitterData(2));
    top->aSubEmitter[0] = a;
    top->aSubEmitter[1] = b;
    top->subEmitterCount = 2;

    // The last argument of 1 carries the write on to the sub-emitters, so one call changes all
    // three records; the other tests pass 0.
    EXPECT_EQ(top->SetParameter(3, 20.0f, 0.0f, 1), 2);
    for (TQParticleEmitterData* data : {top, a, b})
    {
        EXPECT_EQ(data->rate.base, 20.0f) << data->name.asChar();
        EXPECT_EQ(data->rate.range, 0.0f);
        EXPECT_EQ(data->flags & ChangeBits, ChangeBits);
    }

    // The sub-emitter number counts from 1: 2 reaches aSubEmitter[1], which is b. The zero ranges
    // checked below show that a and top were left alone.
    EXPECT_EQ(top->SetSubParameter(13, 2, 1.0f, 0.5f), 2);
    EXPECT_EQ(b->lifetime.base, 1.0f);
    EXPECT_EQ(b->lifetime.range, 0.5f);
    EXPECT_EQ(a->lifetime.range, 0.0f);
    EXPECT_EQ(top->lifetime.range, 0.0f);

    // The update step clears both bits.
    particles->UpdateManager(0.05f);
    EXPECT_EQ(top->flags & ChangeBits, 0u);
}

TEST_F(TQParticleEmitterDataTest, ParameterIds)
{
    TQParticleEmitterData* data = MakeData("data");
    const float velocity[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    struct TCase
    {
        int32_t id;
        const TParticlePair* pair;
        int32_t result;
        uint32_t flags;
    };
    // The table points into the record, so no further emitter data may be created while it is in
    // use. A null pair means there is no value to compare: id 4 returns 1 instead of 2, and the
    // unknown id 99 still returns 2 and raises flag 8.
    const TCase cases[] = {
        {1, &data->spread, 2, 8},      {3, &data->rate, 2, 0x18},       {6, &data->startDelay, 2, 8},
        {7, &data->preWarm, 2, 8},     {8, &data->burst, 2, 8},         {9, &data->timeScale, 2, 8},
        {13, &data->lifetime, 2, 8},   {14, &data->speed, 2, 8},        {15, &data->angularSpeed, 2, 8},
        {17, &data->speedChange, 2, 8}, {4, nullptr, 1, 8},             {99, nullptr, 2, 8},
    };
    for (const TCase& c : cases)
    {
        // Writes only add bits, so without this reset the 0x10 left by id 3 would turn the
        // expected 8 of the next row into 0x18.
        data->flags = 0;
        EXPECT_EQ(data->SetParameter(c.id, 4.0f, 0.25f, 0), c.result) << c.id;
        EXPECT_EQ(data->flags, c.flags) << c.id;
        if (c.pair)
        {
            EXPECT_EQ(c.pair->base, 4.0f) << c.id;
            EXPECT_EQ(c.pair->range, 0.25f) << c.id;
        }
    }
    data->flags = 0;
    // Id 2 sets a single factor rather than a pair, yet counts as a rate change and raises both
    // bits.
    EXPECT_EQ(data->SetParameter(2, 0.5f, 9.0f, 0), 2);
    EXPECT_EQ(data->rateFactor, 0.5f);
    EXPECT_EQ(data->flags, 0x18u);
    // Id 12 takes the address of four floats instead of a number; elements 1 and 2 arrive as y and
    // z.
    EXPECT_EQ(data->SetParameter(12, velocity, 0.0f, 0), 2);
    EXPECT_EQ(data->constantVelocity.y, 2.0f);
    EXPECT_EQ(data->constantVelocity.z, 3.0f);
}

TEST_F(TQParticleEmitterDataTest, SetTextureReachesEveryLevel)
{
    MakeData("top");
    MakeData("middle");
    MakeData("bottom");
    auto* top = static_cast<TQParticleEmitterData*>(particles->GetEmitterData(0));
    auto* middle = static_cast<TQParticleEmitterData*>(particles->GetEmitterData(1));
    auto* bottom = static_cast<TQParticleEmitterData*>(particles->GetEmitterData(2));
    top->aSubEmitter[0] = middle;
    top->subEmitterCount = 1;
    middle->aSubEmitter[0] = bottom;
    middle->subEmitterCount = 1;
    // A ring back to the top ends.
    bottom->aSubEmitter[0] = top;
    bottom->subEmitterCount = 1;
    // Just an address to compare, with no texture behind it, so passing it down must not read
    // through it.
    auto* texture = reinterpret_cast<TTexture*>(0x1000);
    // The links run top, middle, bottom and back to top, so a walk that didn't notice the ring
    // would never return.
    top->SetTexture(texture);
    EXPECT_EQ(middle->GetTexture(), texture);
    EXPECT_EQ(bottom->GetTexture(), texture);
}

TEST_F(TQParticleEmitterDataTest, AddAreaStopsAtAFullRecord)
{
    TQParticleEmitterData* data = MakeData("data");
    for (int i = 0; i < TParticleEmitterData::MaxAreas; ++i)
        data->AddArea(TName("pull"), TParticleArea::KindAttract, TVector(1.0f, 2.0f, 3.0f), 5.0f, 2.0f);
    data->areas[0].axisMask = 7;
    // The record is full, so this fifth area must be refused and logged. Area 0 was given a mask
    // of 7 to tell it apart from area 3, whose mask must still be 0.
    data->AddArea(TName("pull"), TParticleArea::KindAttract, TVector(0.0f, 0.0f, 0.0f), 5.0f, 2.0f);
    EXPECT_EQ(data->GetAreaCount(), 4);
    EXPECT_EQ(data->GetArea(3)->radius, 5.0f);
    EXPECT_EQ(data->GetArea(3)->axisMask, 0);
    EXPECT_NE(LogText().find("TQParticleEmitterData::AddArea(): error: 'data' holds 4 areas already; 'pull' not "
                             "added"),
              std::string::npos);
}

TEST_F(TQParticleEmitterDataTest, ParticleCapacity)
{
    TQParticleEmitterData* data = MakeData("data");
    const struct
    {
        int32_t count;
        int32_t capacity;
    } cases[] = {{64, 64}, {-64, 64}, {0, 0}, {INT_MIN, 0}, {1024, 1024}, {1025, 1024}, {70000, 1024}, {-INT_MAX, 1024}};
    for (const auto& c : cases)
    {
        data->particleCount = c.count;
        EXPECT_EQ(data->ParticleCapacity(), c.capacity) << c.count;
    }
    EXPECT_NE(LogText().find("TQParticleEmitterData::ParticleCapacity(): error: 'data': 70000 particles cut to 1024"),
              std::string::npos);
}

TEST_F(TQParticleEmitterDataTest, AnimationTimes)
{
    TParticleEmitterAnimation* animation = particles->CreateEmitterAnimation(TName("flicker"));
    EXPECT_EQ(animation->GetFrameDuration(), 15.0f);
    // The frame count has to be in place before the length is set, because the length is spread
    // over the frames: 30 / 10 gives 3 per frame. Frame 2.5 then lies at time 7.5, and time 6 at
    // frame 2.
    static_cast<TQParticleEmitterAnimation*>(animation)->frameCount = 10;
    animation->SetLength(30.0f);
    EXPECT_EQ(animation->GetFrameDuration(), 3.0f);
    EXPECT_EQ(animation->GetLength(), 30.0f);
    animation->SetFrame(2.5f);
    EXPECT_EQ(animation->GetTime(), 7.5f);
    animation->SetTime(6.0f);
    EXPECT_EQ(animation->GetFrame(), 2.0f);
    EXPECT_EQ(animation->GetFrameCount(), 10);
    EXPECT_EQ(animation->IsPlaying(), 0);
    static_cast<TQParticleEmitterAnimation*>(animation)->flags = 3;
    EXPECT_EQ(animation->IsPlaying(), 1);
    EXPECT_EQ(animation->IsLooping(), 1);
}

using TQParticleEmitterDataDeathTest = TQParticleEmitterDataTest;

// GoogleTest runs suites whose names end in DeathTest ahead of the others, which is why these
// cases use an alias of the fixture.
TEST_F(TQParticleEmitterDataDeathTest, UnimplementedOperations)
{
    TQParticleEmitterData* data = MakeData("data");
    // These ids are known but fatal, unlike 99 in ParameterIds, which is accepted without a field
    // to write.
    for (int32_t id : {5, 10, 11, 16, 18, 19})
        EXPECT_FATAL(data->SetParameter(id, 1.0f, 0.0f, 0), "TQParticleEmitterData::SetParameter", "unimplemented")
            << id;
    // Reading is fatal even for id 1, which SetParameter accepts.
    EXPECT_FATAL(data->GetParameter(1), "TQParticleEmitterData::GetParameter", "unimplemented");
    TParticleEmitterAnimation* animation = particles->CreateEmitterAnimation(TName("a"));
    EXPECT_FATAL(animation->Play(), "TQParticleEmitterAnimation::Play", "unimplemented");
    EXPECT_FATAL(animation->Stop(), "TQParticleEmitterAnimation::Stop", "unimplemented");
    EXPECT_FATAL(animation->Pause(), "TQParticleEmitterAnimation::Pause", "unimplemented");
    EXPECT_FATAL(animation->SetLoop(1), "TQParticleEmitterAnimation::SetLoop", "unimplemented");
    EXPECT_FATAL(animation->GetCurrentFrameData(), "TQParticleEmitterAnimation::GetCurrentFrameData",
                 "unimplemented");
    TNode node;
    TParticleEmitter* emitter = particles->CreateEmitter(&node, data);
    EXPECT_FATAL(emitter->AssignAnimationData(animation), "TQParticleEmitter::AssignAnimationData", "unimplemented");
}

} // namespace
