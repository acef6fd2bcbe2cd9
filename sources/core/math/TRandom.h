#pragma once
// TRandom: the MT19937 Mersenne Twister (624 words of state). The program
// shares one generator, g_Random, seeded from the clock during static
// initialisation; every time-based seed differs from the ones made before it
// in the same process by a running count. Every draw takes the generator's
// lock once (GetVector's three outputs and GetInt's tries under one), so the
// worker steps and the main thread may draw at the same time.

#include "core/math/TVector.h"

#include <cstdint>
#include <mutex>

class TRandom
{
public:
    static constexpr int StateWords = 624;

    // Seeded from the clock (MakeSeed).
    TRandom();
    explicit TRandom(uint32_t seed);
    // The state points into itself: a generator is not copied.
    TRandom(const TRandom&) = delete;
    TRandom& operator=(const TRandom&) = delete;

    // Initialises the state from the seed and regenerates it at once.
    void Seed(uint32_t seed);
    // A seed from the calendar time, the processor clock and the number of
    // such seeds made so far.
    static uint32_t MakeSeed();

    // The next tempered 32-bit output.
    uint32_t Next();
    // The next output x 2^-32, in [0, 1).
    float GetFloat();
    // Three outputs u1, u2, u3 drawn in this order; x from u3, y from u2, z
    // from u1, each (2 x output x 2^-32 - 1) x r, in [-r, r); w = 1.
    TVector GetVector(float r);
    // A uniform integer 0..n: outputs masked to n's highest bit, drawn until
    // one is not above n.
    uint32_t GetInt(uint32_t n);

    // output x 2^-32 as a float below 1: the top outputs, which would round
    // to 1, give the largest float below it.
    static float __UnitFloat(uint32_t output);

private:
    void __Regenerate();
    // The next output; the caller holds the lock.
    uint32_t _NextLocked();

    std::mutex lock;

    uint32_t state[StateWords];
    uint32_t* next;
    int32_t left;
};

extern TRandom g_Random;
