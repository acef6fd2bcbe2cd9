#pragma once
// TEffectSettings (class type 105): one complete post-effect preset, 236
// bytes as levels, saved games and full-state messages store it: which
// passes are on, their textures, the haze and ambient-occlusion vectors, the
// dynamic weather's parameter block and the atmosphere's cloud density.
//
// Texture slots are {handle, cache word} pairs. The cache words are 32 bits
// and cannot hold a pointer here: they stay 0 at run time, and a handle is
// resolved at every use; a handle that names no texture resolves to nothing.

#include "core/math/TVector.h"
#include "qgame/weather/TWeatherSettings.h"

#include <cstddef>
#include <cstdint>

class TClassDescription;
class TTexture;

class TEffectSettings
{
public:
    static constexpr uint16_t TypeId = 105;

    // Flags.
    static constexpr uint32_t FlagDepthOfField = 1;
    static constexpr uint32_t FlagHaze = 2;
    static constexpr uint32_t FlagOverlay = 4;
    static constexpr uint32_t FlagDepthOfFieldTextures = 8;

    static constexpr int WeatherBlended = 8;
    // Bytes 180 to 219: the block the dynamic weather reads.
    static constexpr int WeatherBlockOffset = 180;
    static constexpr int WeatherBlockSize = 40;

    // The defaults: all zero but the weather parameters 8.0, 0, 0.05, 0.5,
    // 0, 0, 30.0, 80.0.
    TEffectSettings();

    // Writes into out the blend start + (target - start) x t of the blended
    // fields; the others of out stay as they are.
    static void Interpolate(const TEffectSettings& target, const TEffectSettings& start, TEffectSettings& out,
                            float t);

    TTexture* GetOverlayTexture() const { return _Texture(overlayTexture); }
    TTexture* GetDepthOfFieldTexture() const { return _Texture(depthOfFieldTexture); }
    TTexture* GetHazeTexture() const { return _Texture(hazeTexture); }
    // The weather block (bytes 180 to 219) as the dynamic weather reads it.
    TWeatherSettings GetWeather() const;
    // Clears the three cache words.
    void DropCaches();
    // The object of a {handle, cache word} pair as the records carry one. A
    // 32-bit cache word cannot hold a pointer on this platform: it stays 0
    // and the handle is resolved at every call (an array look-up).
    static void* GetCached(const uint32_t pair[2]);

    static TClassDescription& GetDescription();

    uint32_t name = 0;
    uint32_t flags = 0;
    float duration = 0.0f;
    uint32_t reserved[4] = {};
    // {handle, cache word}.
    uint32_t overlayTexture[2] = {};
    uint32_t depthOfFieldTexture[2] = {};
    TVector haze[4] = {};
    uint32_t hazeTexture[2] = {};
    TVector ambientOcclusion[4] = {};
    float weather[WeatherBlended] = {};
    uint32_t weatherWords[2] = {};
    // x: the cloud density handed to the atmosphere.
    TVector atmosphere = {};

private:
    static TTexture* _Texture(const uint32_t pair[2]);
};

static_assert(sizeof(TEffectSettings) == 236, "a preset is 236 bytes in files and images");
static_assert(offsetof(TEffectSettings, duration) == 8 && offsetof(TEffectSettings, overlayTexture) == 28 &&
                  offsetof(TEffectSettings, depthOfFieldTexture) == 36 && offsetof(TEffectSettings, haze) == 44 &&
                  offsetof(TEffectSettings, hazeTexture) == 108 && offsetof(TEffectSettings, ambientOcclusion) == 116 &&
                  offsetof(TEffectSettings, weather) == 180 && offsetof(TEffectSettings, weatherWords) == 212 &&
                  offsetof(TEffectSettings, atmosphere) == 220,
              "the preset's fields stand where files put them");
