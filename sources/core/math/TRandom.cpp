/*
 * Turns a 32-bit seed into a block of 624 state words and hands them out one at a time, scrambling
 * each on the way out. Seeding and drawing both take the generator's lock; __Regenerate and
 * _NextLocked rely on it being held already. When a block runs out, the next draw rebuilds the
 * whole block in place before continuing.
 */
#include "core/math/TRandom.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace {

constexpr int g_Shift = 397;
constexpr uint32_t g_Matrix = 0x9908B0DFu;
constexpr uint32_t g_UpperBit = 0x80000000u;
constexpr uint32_t g_LowerBits = 0x7FFFFFFFu;

// Constant-initialised, so it is ready when g_Random's constructor calls MakeSeed during early
// start-up.
std::atomic<uint32_t> g_SeedsMade{0};

// h = h x 257 + byte over the value's bytes, least significant first.
uint32_t HashBytes(uint64_t value, int bytes)
{
    uint32_t h = 0;
    // Bytes 1 then 2 give 1 x 257 + 2 = 259, so byte order matters.
    for (int i = 0; i < bytes; ++i)
        h = h * 257u + static_cast<uint32_t>((value >> (8 * i)) & 0xFF);
    return h;
}

} // namespace

// The shared generator is seeded in the first stage of static initialisation,
// so that any later initialiser may draw from it.
TRandom g_Random __attribute__((init_priority(1040)));

TRandom::TRandom()
{
    Seed(MakeSeed());
}

TRandom::TRandom(uint32_t seed)
{
    Seed(seed);
}

uint32_t TRandom::MakeSeed()
{
    const uint32_t calendar = HashBytes(static_cast<uint64_t>(std::time(nullptr)), 8);
    const uint32_t processor = HashBytes(static_cast<uint64_t>(std::clock()), 4);
    return (calendar + g_SeedsMade.fetch_add(1)) ^ processor;
}

void TRandom::Seed(uint32_t seed)
{
    std::lock_guard<std::mutex> guard(lock);
    state[0] = seed;
    for (uint32_t i = 1; i < StateWords; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
    __Regenerate();
}

void TRandom::__Regenerate()
{
    for (int i = 0; i < StateWords; ++i)
    {
        // The index wraps, so the last word pairs with word 0, which this pass has already
        // replaced.
        const uint32_t y = (state[i] & g_UpperBit) | (state[(i + 1) % StateWords] & g_LowerBits);
        state[i] = state[(i + g_Shift) % StateWords] ^ (y >> 1) ^ ((y & 1u) ? g_Matrix : 0u);
    }
    next = state;
    left = StateWords;
}

uint32_t TRandom::Next()
{
    std::lock_guard<std::mutex> guard(lock);
    return _NextLocked();
}

uint32_t TRandom::_NextLocked()
{
    if (left == 0)
        __Regenerate();
    --left;
    uint32_t y = *next++;
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

float TRandom::__UnitFloat(uint32_t output)
{
    // The product is an exact double; only the narrowing can round up, as 0xFFFFFFFF does to 1.
    const float unit = static_cast<float>(output * 0x1p-32);
    return unit < 1.0f ? unit : 0x1.fffffep-1f;
}

float TRandom::GetFloat()
{
    return __UnitFloat(Next());
}

TVector TRandom::GetVector(float r)
{
    uint32_t u1, u2, u3;
    {
        // The mutex is not recursive, so calling Next here would deadlock.
        std::lock_guard<std::mutex> guard(lock);
        u1 = _NextLocked();
        u2 = _NextLocked();
        u3 = _NextLocked();
    }
    auto spread = [r](uint32_t output) { return (__UnitFloat(output) * 2.0f - 1.0f) * r; };
    return TVector(spread(u3), spread(u2), spread(u1));
}

uint32_t TRandom::GetInt(uint32_t n)
{
    // Smearing the top bit downwards turns n = 5 into mask 7, and outputs masked to 6 or 7 are
    // redrawn. Taking a remainder instead would favour some values. With n = 0 one output is still
    // consumed.
    uint32_t mask = n;
    for (int shift = 1; shift < 32; shift <<= 1)
        mask |= mask >> shift;
    std::lock_guard<std::mutex> guard(lock);
    uint32_t value;
    do
        value = _NextLocked() & mask;
    while (value > n);
    return value;
}
