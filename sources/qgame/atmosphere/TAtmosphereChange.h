#pragma once
// TAtmosphereChange (class type 98): a cross-fade between a day and a night
// sky. The blend runs from 0 (day) to 1 (night); while it moves (progress
// not -1) every update fades the two skies' opacities, the listed lights'
// intensities and the listed meshes' blend pairs.

#include <cstdint>

class TAtmosphere;
class TClassDescription;
class TLight;
class TMesh;

template <class T>
struct TAtmosphereChangeList
{
    static constexpr int MaxCount = 8;

    int32_t count = 0;
    T* items[MaxCount] = {};
};

class TAtmosphereChange
{
public:
    static constexpr uint16_t TypeId = 98;
    static constexpr float Idle = -1.0f;

    // Starts a change from the current blend toward blend, held to 0..1.
    void SetTarget(float blend);
    // Advances a running change by dt seconds; a duration of 0 or less
    // reaches the target at once.
    void Update(float dt);
    // Fades the skies, lights and meshes to the current blend; missing skies
    // are skipped.
    void Apply() const;

    static TClassDescription& GetDescription();

    TAtmosphere* pNight = nullptr;
    TAtmosphere* pDay = nullptr;
    TAtmosphereChangeList<TLight> aNightLight;
    TAtmosphereChangeList<TLight> aDayLight;
    TAtmosphereChangeList<TMesh> aDayMeshBlend;
    TAtmosphereChangeList<TMesh> aNightMeshBlend;
    float blend = 0.0f;
    float startBlend = 0.0f;
    float blendChange = 0.0f;
    float progress = Idle;
    float duration = 0.0f;
};
