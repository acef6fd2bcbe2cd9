/*
 * Blends presets, resolves their textures and extracts their weather block. Interpolate works on
 * the numeric fields one by one, while the texture getters go through _Texture, which checks the
 * handle's class before GetCached resolves it. GetWeather reads raw bytes at a fixed offset, so it
 * depends on the order of the fields as much as on their values.
 */
#include "qgame/effects/TEffectSettings.h"

#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterHandle.h"
#include "engine/render/materials/TTexture.h"

#include <cstring>

namespace {

float Blend(float s, float g, float t)
{
    return s + (g - s) * t;
}

TVector BlendVector(const TVector& s, const TVector& g, float t)
{
    return TVector(Blend(s.x, g.x, t), Blend(s.y, g.y, t), Blend(s.z, g.z, t), Blend(s.w, g.w, t));
}

} // namespace

TEffectSettings::TEffectSettings() : weather{8.0f, 0.0f, 0.05f, 0.5f, 0.0f, 0.0f, 30.0f, 80.0f}
{
}

void TEffectSettings::Interpolate(const TEffectSettings& target, const TEffectSettings& start, TEffectSettings& out,
                                  float t)
{
    // Rows 1 and 2 end with w at 1 whatever the two presets hold; rows 0 and 3 below blend all
    // four components.
    for (int i : {1, 2})
    {
        out.haze[i] = BlendVector(start.haze[i], target.haze[i], t);
        out.haze[i].w = 1.0f;
    }
    out.haze[0] = BlendVector(start.haze[0], target.haze[0], t);
    out.haze[3] = BlendVector(start.haze[3], target.haze[3], t);
    for (int i = 0; i < 4; ++i)
        out.ambientOcclusion[i] = BlendVector(start.ambientOcclusion[i], target.ambientOcclusion[i], t);
    out.atmosphere = BlendVector(start.atmosphere, target.atmosphere, t);
    for (int i = 0; i < WeatherBlended; ++i)
        out.weather[i] = (1.0f - t) * start.weather[i] + t * target.weather[i];
}

TTexture* TEffectSettings::_Texture(const uint32_t pair[2])
{
    // Another class in a texture slot would be used as a texture.
    if (TClusterHandle(pair[0]).TypeId() != TTexture::TypeId)
        return nullptr;
    return static_cast<TTexture*>(GetCached(pair));
}

void* TEffectSettings::GetCached(const uint32_t pair[2])
{
    return TClusterHandle(pair[0]).Get();
}

void TEffectSettings::DropCaches()
{
    overlayTexture[1] = 0;
    depthOfFieldTexture[1] = 0;
    hazeTexture[1] = 0;
}

TClassDescription& TEffectSettings::GetDescription()
{
    static TClassDescription description("TEffectSettings", TypeId, sizeof(TEffectSettings), nullptr, 0, {});
    return description;
}

TWeatherSettings TEffectSettings::GetWeather() const
{
    static_assert(WeatherBlockSize == sizeof(TWeatherSettings) &&
                      offsetof(TEffectSettings, weatherWords) == WeatherBlockOffset + 4 * WeatherBlended,
                  "the weather block is one settings record");
    TWeatherSettings settings;
    // The 40 bytes run past the eight blended floats (32 bytes) into weatherWords (8 bytes).
    // Interpolate does not touch those two words, so during a transition they keep their old
    // values until the target is copied whole.
    memcpy(&settings, reinterpret_cast<const uint8_t*>(this) + WeatherBlockOffset, sizeof(settings));
    return settings;
}
