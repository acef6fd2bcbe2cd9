#pragma once
// TIntro: the slide show's player. Initialize makes a GDI bitmap of every
// picture of a TUIIntro record; each Update advances the time by dt and
// draws the current picture, faded, into the back bitmap: fading in over
// its first fadeIn seconds and out over its last fadeOut seconds, placed in
// the record's virtual screen scaled to the window. With cross-fade the next
// picture starts already faded in and shows under the current one while it
// fades out. After the last picture the back buffer is cleared to black and
// the player is no longer active.

#include "core/system/templates/SArray.h"
#include "platform/window/Gdi.h"

#include <cstdint>

class TUIIntro;

class TIntro
{
public:
    // Where a picture lands on the screen, in pixels.
    struct TPlacement
    {
        int x;
        int y;
        int width;
        int height;
    };

    ~TIntro();

    // 0, or 1 when the record has no pictures (the player stays inactive).
    // A picture whose bitmap cannot be made is logged and left out.
    int Initialize(HDC source, const TUIIntro* record);
    // The size of the back and work bitmaps Update draws into.
    void SetScreen(int width, int height);
    // 1 while the intro plays, 0 when it has ended or is not active.
    int Update(HDC back, HDC work, HDC source, float dt);
    // Deletes the pictures' bitmaps.
    void Release();

    // The placement of a picture of width x height: centred in a virtual
    // screen referenceWidth wide and referenceWidth x H / W high, scaled
    // uniformly to the W x H screen. A reference width of 0 or less counts
    // as the default.
    static TPlacement Place(int referenceWidth, int width, int height, int screenWidth, int screenHeight);

    int IsActive() const { return active; }
    int GetIndex() const { return index; }
    float GetTime() const { return time; }
    int GetPictureCount() const { return pictures.Count(); }
    HBITMAP GetPicture(int i) const { return pictures[i]; }
    // The current picture's opacity as the last Update drew it.
    float GetAlpha() const { return alpha; }

private:
    // Stretches picture i into work and blends work over back.
    void _Draw(HDC back, HDC work, HDC source, int i, float opacity);
    void _Clear(HDC context);

    int32_t active = 0;
    int32_t crossFade = 0;
    int32_t referenceWidth = 0;
    int32_t index = 0;
    float time = -1.0f;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    float displayTimes[16] = {};
    int32_t widths[16] = {};
    int32_t heights[16] = {};
    SArray<HBITMAP, 16, 1> pictures;

    int screenWidth = 0;
    int screenHeight = 0;
    float alpha = 0.0f;
};
