#pragma once
// TWeatherSettings: the ten words that say how the rain looks, 40 bytes as
// the weather manager's settings block and every effect preset store them.
// The effects manager copies its current preset's words in every update.
//
// Rules:
// - Words 0 to 7 are floats and blend in transitions; the texture id (word
//   8) and word 9 are kept until a transition ends.
// - The texture id is the user id of the drop texture; 0 switches drawing
//   off. Word 9 is 0 in every stored copy: the manager keeps the resolved
//   texture itself.

#include <cstddef>
#include <cstdint>

struct TWeatherSettings
{
    static constexpr int BlendedWords = 8;

    // What a settings record holds before anything is set: 8.0, 0, 0.05,
    // 0.5, 0, 0, 30.0, 80.0, no texture.
    static TWeatherSettings Blank();
    // The look the manager starts with: 1.5, 15.0, 0.04, 0.04, 0.3, 5.0,
    // 30.0, 80.0, no texture.
    static TWeatherSettings Defaults();

    // Words 0 to 7 of out become from + (to - from) x t; the others stay.
    static void Blend(const TWeatherSettings& from, const TWeatherSettings& to, float t, TWeatherSettings& out);

    // Units per second.
    float fallSpeed;
    // The number of layers drawn; the fraction is the last layer's opacity.
    float intensity;
    float dropSize;
    float streakLength;
    float opacity;
    float wind;
    // Camera speed (units per second) at which the drops begin to fade, and
    // the range over which they fade.
    float fadeSpeed;
    float fadeRange;
    uint32_t textureName;
    uint32_t reserved;
};

static_assert(sizeof(TWeatherSettings) == 40, "the weather settings are ten words");
static_assert(offsetof(TWeatherSettings, textureName) == 32, "the texture id is word 8");
