#pragma once
// The loading screens over the headless device: a texture manager and a
// repository of pictures of the test's own (DxTextureFixture.h), a fresh
// loading manager begun as the program's, and helpers that make pictures,
// intro records and the window's LOADING copy. The program's LOADING screen
// and intro player are stopped and released after each test.
#include "DxTextureFixture.h"
#include "TextureFormatCodes.h"
#include "qgame/loading/TIntroLoading.h"
#include "qgame/loading/TLoading.h"
#include "qgame/loading/TLoadingManager.h"
#include "qgame/loading/TUIIntro.h"

#include <functional>
#include <memory>
#include <vector>

class LoadingTest : public DxTextureTest
{
protected:
    void SetUp() override
    {
        DxTextureTest::SetUp();
        previousLoading = g_LoadingManager;
        loading = std::make_unique<TLoadingManager>();
        g_LoadingManager = loading.get();
        g_Cluster->__BuildTypeTable();
    }

    void TearDown() override
    {
        g_Loading.Finish();
        g_IntroLoading.Stop();
        g_IntroLoading.Release();
        g_LoadingManager = previousLoading;
        // The cluster registry calls the manager until it goes itself.
        DxTextureTest::TearDown();
        loading.reset();
    }

    // The device at that window size, with the loading manager listening.
    void StartAt(int width, int height)
    {
        DeviceVariables::Store(DeviceVariables::size, TVariableValue::Float4(width, height, 0.0f, 1.0f));
        StartDevice(false);
        loading->BeginManager();
    }

    // An A8R8G8B8 picture of the repository, its pixels (0xRRGGBB) by
    // position; its bytes stop after the first `bytes` when that is given.
    void AddPicture(const char* name, int width, int height, const std::function<uint32_t(int, int)>& pixel,
                    int bytes = -1)
    {
        std::vector<uint8_t> data;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint32_t value = pixel(x, y);
                data.insert(data.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                         static_cast<uint8_t>(value >> 16), 0xFF});
            }
        if (bytes >= 0)
            data.resize(static_cast<size_t>(bytes));
        AddTexture(name, width, height, 1, 1, TTexture::Type2D, A8R8G8B8, {data});
    }

    // A record of the textures, in order, each shown for `seconds`.
    TUIIntro Record(float seconds, float fade, int crossFade, int referenceWidth)
    {
        TUIIntro record;
        record.fadeIn = record.fadeOut = fade;
        record.crossFade = crossFade;
        record.referenceWidth = referenceWidth;
        const std::vector<TDxTexture*> all = All();
        record.pictureCount = static_cast<int32_t>(all.size());
        for (size_t i = 0; i < all.size() && i < TUIIntro::MaxPictures; ++i)
        {
            record.displayTimes[i] = seconds;
            record.aTexture[i] = all[i];
        }
        return record;
    }

    std::unique_ptr<TLoadingManager> loading;

private:
    TLoadingManager* previousLoading = nullptr;
};

// A memory context with a black top-down bitmap of its own.
struct TScreenBitmap
{
    TScreenBitmap(int width, int height) : width(width), height(height)
    {
        context = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        SelectObject(context, bitmap);
    }
    ~TScreenBitmap()
    {
        DeleteDC(context);
        DeleteObject(bitmap);
    }
    uint32_t At(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }

    int width;
    int height;
    HDC context = nullptr;
    HBITMAP bitmap = nullptr;
    uint32_t* pixels = nullptr;
};
