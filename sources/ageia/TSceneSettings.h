#pragma once
// The scene settings block: the dynamics manager's one memory block in
// cluster images, 172 bytes, little-endian.
//
// A pair entry packs group A in bits 0-4, group B in bits 5-9 and a flag
// that is set when the entry is 1024 or more: for a collision pair the
// collide flag, for a dominance pair dominance 0 of A (1 of A otherwise; B
// is always 1).

#include <cstdint>

struct TSceneSettings
{
    static constexpr int32_t MaxPairs = 32;
    static constexpr int32_t Bytes = 172;

    float gravity[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float restitution = 0.0f;
    float staticFriction = 0.5f;
    float dynamicFriction = 0.5f;
    float rate = 120.0f;
    int32_t maxSteps = 8;
    int32_t collisionPairCount = 0;
    uint16_t collisionPairs[MaxPairs] = {};
    int32_t dominancePairCount = 0;
    uint16_t dominancePairs[MaxPairs] = {};

    static uint16_t GroupA(uint16_t entry) { return entry & 0x1F; }
    static uint16_t GroupB(uint16_t entry) { return (entry >> 5) & 0x1F; }
    static bool Flag(uint16_t entry) { return entry >= 1024; }
};

static_assert(sizeof(TSceneSettings) == TSceneSettings::Bytes, "the settings block is 172 bytes");
