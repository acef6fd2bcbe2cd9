#include "qgame/loading/TIntro.h"

#include "core/system/TSystemLog.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/materials/TTexture.h"
#include "qgame/loading/TUIIntro.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* IntroInitializePrefix = "TIntro::Initialize(): ";

// A picture's bitmap: its texture's stored pixels (blue, green, red, an
// ignored byte; rows top first), or null when the texture holds fewer bytes
// than its size needs or no bitmap can be made.
HBITMAP MakePicture(HDC source, TTexture* texture)
{
    if (!texture || texture->width <= 0 || texture->height <= 0)
        return nullptr;
    // The stored bytes must hold every pixel, and a read takes at most
    // 2 GB.
    const int64_t bytes = int64_t{texture->width} * texture->height * 4;
    if (bytes > texture->size || bytes > INT32_MAX)
        return nullptr;
    const uint8_t* data = texture->ReadData(0, static_cast<int32_t>(bytes));
    if (!data)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), texture->width, texture->height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    // The bitmap stores its bottom row first: the first stored row of the
    // texture becomes its top row.
    auto* pixels = static_cast<uint32_t*>(bits);
    const size_t rowBytes = static_cast<size_t>(texture->width) * 4;
    for (int row = 0; row < texture->height; ++row)
    {
        uint32_t* line = pixels + static_cast<size_t>(texture->height - 1 - row) * texture->width;
        std::memcpy(line, data + row * rowBytes, rowBytes);
        for (int x = 0; x < texture->width; ++x)
            line[x] &= 0x00FFFFFFu;
    }
    return bitmap;
}

// A time of the record: what is not a number of seconds, or lies below 0,
// counts as 0, so that every picture ends.
float Seconds(float value)
{
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

} // namespace

TIntro::~TIntro()
{
    Release();
}

int TIntro::Initialize(HDC source, const TUIIntro* record)
{
    if (!record || record->pictureCount <= 0)
        return 1;
    active = 1;
    time = -1.0f;
    index = 0;
    fadeIn = Seconds(record->fadeIn);
    fadeOut = Seconds(record->fadeOut);
    crossFade = record->crossFade;
    referenceWidth = record->referenceWidth;
    int count = record->pictureCount;
    if (count > TUIIntro::MaxPictures)
    {
        LOG_PRINT(IntroInitializePrefix, "%d pictures, the first %d play", count, TUIIntro::MaxPictures);
        count = TUIIntro::MaxPictures;
    }
    Release();
    pictures.SetCount(count);
    for (int i = 0; i < count; ++i)
    {
        TTexture* texture = record->aTexture[i];
        displayTimes[i] = Seconds(record->displayTimes[i]);
        widths[i] = texture ? texture->width : 0;
        heights[i] = texture ? texture->height : 0;
        pictures[i] = MakePicture(source, texture);
        if (!pictures[i])
            LOG_PRINT(IntroInitializePrefix, "'%s': unable to create GDI texture", texture ? texture->name.asChar() : "");
    }
    return 0;
}

void TIntro::SetScreen(int width, int height)
{
    screenWidth = width;
    screenHeight = height;
}

void TIntro::Release()
{
    for (int i = 0; i < pictures.Count(); ++i)
        if (pictures[i])
            DeleteObject(pictures[i]);
    pictures.SetCount(0);
}

TIntro::TPlacement TIntro::Place(int referenceWidth, int width, int height, int screenWidth, int screenHeight)
{
    if (referenceWidth <= 0)
        referenceWidth = 1920;
    if (screenWidth <= 0)
        return {0, 0, 0, 0};
    // s = W / R; x = s (R - w) / 2; y = s (R H / W - h) / 2; each product
    // is taken whole before dividing, so exact sizes stay exact.
    const double r = referenceWidth, w = screenWidth, h = screenHeight;
    return {static_cast<int>(std::lround(w * (r - width) / (2.0 * r))),
            static_cast<int>(std::lround((r * h - height * w) / (2.0 * r))),
            static_cast<int>(std::lround(w * width / r)), static_cast<int>(std::lround(w * height / r))};
}

void TIntro::_Clear(HDC context)
{
    RECT all{0, 0, screenWidth, screenHeight};
    FillRect(context, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void TIntro::_Draw(HDC back, HDC work, HDC source, int i, float opacity)
{
    _Clear(work);
    if (pictures[i])
    {
        const TPlacement at = Place(referenceWidth, widths[i], heights[i], screenWidth, screenHeight);
        SelectObject(source, pictures[i]);
        SetStretchBltMode(work, HALFTONE);
        StretchBlt(work, at.x, at.y, at.width, at.height, source, 0, 0, widths[i], heights[i], SRCCOPY);
    }
    // Odd times of a record can put the opacity past either end.
    opacity = !(opacity >= 0.0f) ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(opacity * 255.0f), 0};
    AlphaBlend(back, 0, 0, screenWidth, screenHeight, work, 0, 0, screenWidth, screenHeight, blend);
}

int TIntro::Update(HDC back, HDC work, HDC source, float dt)
{
    if (!active)
        return 0;
    time = time < 0.0f ? 0.0f : time + dt;
    float shown = displayTimes[index];
    if (time >= shown)
    {
        time -= shown;
        if (crossFade)
            time += fadeIn;
        if (++index >= pictures.Count())
        {
            const uint32_t black = 0;
            if (g_DeviceManager)
            {
                const int all = TDeviceManager::ClearColor | TDeviceManager::ClearDepth | TDeviceManager::ClearStencil;
                g_DeviceManager->Clear(all, &black, 1.0f, 0);
                g_DeviceManager->Present();
                g_DeviceManager->Clear(all, &black, 1.0f, 0);
            }
            // The back bitmap goes out once more after this: black too.
            _Clear(back);
            time = shown;
            active = 0;
            return 0;
        }
        shown = displayTimes[index];
    }
    alpha = 1.0f;
    bool fadingOut = false;
    if (time < fadeIn)
        alpha = time / fadeIn;
    if (time > shown - fadeOut)
    {
        alpha = 1.0f - (time - (shown - fadeOut)) / fadeOut;
        fadingOut = true;
    }
    _Clear(back);
    _Draw(back, work, source, index, alpha);
    if (crossFade && fadingOut && index + 1 < pictures.Count())
        _Draw(back, work, source, index + 1, 1.0f - alpha);
    return 1;
}
