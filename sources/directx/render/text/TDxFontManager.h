#pragma once
// TDxFontManager: the font manager of the back end, registered as ("Font",
// "Dx"). It holds up to 32 fonts, each a (face name, size) key in a sorted
// set with the index of its record; a 33rd is the set's fatal "count too
// big"; a new one while the manager system is locked is fatal too. Fonts load
// on their first draw.
//
// It also keeps four cache render targets, "Font 0" to "Font 3" (1024 x 100,
// 512 x 200, 256 x 400 and 128 x 1000, engine format 0x809, rows of 20
// pixels) with a list of free rows each. They follow the device: made at
// initialisation, after the resources restored their device data and when a
// device is made anew; released before the resources release theirs, before
// the device goes, and when the manager ends or finalises.

#include "core/system/TName.h"
#include "core/system/templates/SArray.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"
#include "directx/render/text/TDxFontData.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/renderinterfaces/TFontManager.h"

#include <cstdint>

class TRenderTarget;

// Keys compare as their 12 bytes in memory order.
struct TFontKey
{
    TName name;
    int32_t size;
    int32_t zero;

    bool operator<(const TFontKey& other) const;
};
static_assert(sizeof(TFontKey) == 12, "a font key is a name, a size and 0");

class TDxFontManager : public TFontManager, public TDeviceMethods
{
public:
    static constexpr int MaxFonts = 32;
    static constexpr int CacheTargetCount = 4;
    static constexpr int CacheRowHeight = 20;
    static constexpr int CacheFormat = 0x809;
    static constexpr int MaxCacheRows = 50;

    ~TDxFontManager() override;

    int InitializeManager() override;
    void FinalizeManager() override;
    void BeginManager() override;
    // The render target manager frees its table when it ends, before any
    // manager finalises: the cache targets go here already. The fonts' D3DX
    // font and sprite are the device's objects, and the device goes before
    // the resource manager releases what is left: they go here too.
    void EndManager() override;

    int GetFontCount() override { return fonts.Count(); }
    TFontData* GetFont(int index) override { return &fonts[index]; }
    TFontData* FindFont(TName name, int size) override;
    TFontData* CreateFont(TName name, int size) override;

    void OnDeviceRelease() override { _ReleaseCacheTargets(); }
    void OnDeviceDestroyed() override { _ReleaseCacheTargets(); }
    void OnDeviceRestore() override { _CreateCacheTargets(); }
    void OnDeviceCreated() override { _CreateCacheTargets(); }

    // A cache target, null while it is released.
    TRenderTarget* GetCacheTarget(int index) const { return cacheTargets[index]; }
    int GetFreeRowCount(int index) const { return freeRows[index].Count(); }

    // The program's manager when it is this back end's, else null.
    static TDxFontManager* Instance();

private:
    using TKeySet = SSet<TMapKey<TFontKey, int32_t>, MaxFonts, TFontKey, 0>;

    void _CreateCacheTargets();
    void _ReleaseCacheTargets();

    SArray<TDxFontData, MaxFonts, 1> fonts;
    TKeySet keys;
    SArray<int32_t, MaxCacheRows, 0> freeRows[CacheTargetCount];
    TRenderTarget* cacheTargets[CacheTargetCount] = {};
};

int __DxFontManagerLinkAnchor();
