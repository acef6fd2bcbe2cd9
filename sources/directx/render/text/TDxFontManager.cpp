/*
 * Keeps one font object for each name and pixel size, and registers itself as the "Dx"
 * implementation of the "Font" manager during static initialisation. CreateFont only records the
 * face and size; the font's own load makes the drawing objects later. A sorted key set maps each
 * name and size to a position in the font table, so the two must grow together. Four render
 * targets with lists of free rows are made and released alongside.
 */
#include "directx/render/text/TDxFontManager.h"

#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/renderers/TRenderTargetManager.h"
#include "engine/system/managers/TManagerManager.h"

#include <cstdio>
#include <cstring>

namespace {

struct TCacheShape
{
    int width;
    int height;
};

// Each shape halves the width of the one before and is taller, so narrower targets offer more
// rows.
const TCacheShape CacheShapes[TDxFontManager::CacheTargetCount] = {{1024, 100}, {512, 200}, {256, 400}, {128, 1000}};

TDxFontManager s_FontManager;

// The manager object has to stay defined above this line, since statics of one file are
// constructed in order and its address is handed out here.
const int s_FontRegistered = g_ManagerManager->RegisterManager("Font", "Dx", &g_FontManager, &s_FontManager);

} // namespace

// A reference to this function from elsewhere makes the linker keep this object file, and with it
// the registration above.
int __DxFontManagerLinkAnchor()
{
    return s_FontRegistered;
}

bool TFontKey::operator<(const TFontKey& other) const
{
    // Every byte of the key counts, so FindFont and CreateFont must both set the third member to
    // 0. The order is merely consistent, not alphabetical.
    return memcmp(this, &other, sizeof(TFontKey)) < 0;
}

TDxFontManager* TDxFontManager::Instance()
{
    return dynamic_cast<TDxFontManager*>(g_FontManager);
}

TDxFontManager::~TDxFontManager()
{
    // The global is cleared only while it still points to this object, so another registered
    // manager is left alone.
    if (g_FontManager == this)
        g_FontManager = nullptr;
}

int TDxFontManager::InitializeManager()
{
    _CreateCacheTargets();
    return 0;
}

void TDxFontManager::FinalizeManager()
{
    _ReleaseCacheTargets();
}

void TDxFontManager::EndManager()
{
    _ReleaseCacheTargets();
    for (int i = 0; i < fonts.Count(); ++i)
        fonts[i].Release();
}

void TDxFontManager::BeginManager()
{
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
}

void TDxFontManager::_CreateCacheTargets()
{
    if (!g_RenderTargetManager)
        return;
    for (int i = 0; i < CacheTargetCount; ++i)
    {
        // Targets that already exist keep their rows, so a repeated call fills only the gaps.
        if (cacheTargets[i])
            continue;
        char name[24];
        snprintf(name, sizeof(name), "Font %d", i);
        cacheTargets[i] = g_RenderTargetManager->CreateRenderTarget(TName(name), CacheShapes[i].width,
                                                                     CacheShapes[i].height, CacheFormat, 0, 1, 0);
        const int rows = CacheShapes[i].height / CacheRowHeight;
        freeRows[i].SetCount(rows);
        for (int row = 0; row < rows; ++row)
            freeRows[i][row] = row;
    }
}

void TDxFontManager::_ReleaseCacheTargets()
{
    for (int i = 0; i < CacheTargetCount; ++i)
    {
        if (cacheTargets[i])
            cacheTargets[i]->ReleaseReference();
        // Pointer and row list are cleared together, which makes a second release do nothing and
        // lets _CreateCacheTargets start afresh.
        cacheTargets[i] = nullptr;
        freeRows[i].SetCount(0);
    }
}

TFontData* TDxFontManager::FindFont(TName name, int size)
{
    const int index = keys.Find(TFontKey{name, size, 0});
    return index >= 0 ? &fonts[keys[index].value] : nullptr;
}

TFontData* TDxFontManager::CreateFont(TName name, int size)
{
    if (TFontData* existing = FindFont(name, size))
        return existing;
    TManagerManager::CheckUnlocked("TDxFontManager::CreateFont");
    // The key set refuses a 33rd font before the table grows.
    const int index = fonts.Count();
    // The stored value is the position the font takes in the table once SetCount has made room, so
    // the index must be read before the table grows.
    keys.Insert(TMapKey<TFontKey, int32_t>{TFontKey{name, size, 0}, index});
    fonts.SetCount(index + 1);
    TDxFontData& font = fonts[index];
    font.faceName = name;
    font.pixelSize = size;
    font.name = name;
    return &font;
}
