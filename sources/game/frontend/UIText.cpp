#include "game/frontend/UIText.h"

#include "engine/render/TTextureFontManager.h"
#include "engine/system/TLocalizationManager.h"

bool __SetUIFont(TName fontName, float size, float spacing)
{
    if (!g_TextureFontManager || fontName.IsEmpty())
        return false;
    g_TextureFontManager->SetFont(fontName, size, spacing);
    return true;
}

const char16_t* __GetUIText(TName key)
{
    if (key.IsEmpty() || !g_LocalizationManager)
        return nullptr;
    return g_LocalizationManager->GetText(key, 1);
}
