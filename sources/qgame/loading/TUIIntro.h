#pragma once
// TUIIntro: the start-up slide show (cluster type 108): which pictures play,
// each for how long, with what fades, laid out in a virtual screen of a
// reference width. Plain data without a virtual table; the intro's
// repository brings the records, the loading manager holds them, and only
// the first record of a cluster plays.

#include <cstdint>

class TClassDescription;
class TTexture;

class TUIIntro
{
public:
    static constexpr uint16_t TypeId = 108;
    static constexpr int MaxPictures = 16;
    static constexpr int32_t DefaultReferenceWidth = 1920;

    // Relocates the picture pointers.
    static TClassDescription& Description();

    int32_t reserved[3] = {};
    // Nonzero: the next picture fades in while the current one fades out.
    int32_t crossFade = 0;
    // The width in pixels of the virtual screen the pictures are laid out in.
    int32_t referenceWidth = DefaultReferenceWidth;
    int32_t reserved2[2] = {};
    float fadeIn = 0.5f;
    float fadeOut = 0.5f;
    // Seconds each picture shows, fades included.
    float displayTimes[MaxPictures] = {};
    int32_t pictureCount = 0;
    TTexture* aTexture[MaxPictures] = {};
};
