/*
 * Gives widgets a current font and localized or widened text. The font and look-up helpers check
 * their global manager first and report its absence as false or null, so callers must handle both.
 * SetWideText and WidenUIText use no manager and take null as empty text.
 */
#include "game/frontend/UIText.h"

#include "core/system/WideText.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/TUIItem.h"

#include <cstring>

bool __SetUIFont(TName fontName, float size, float spacing)
{
    if (!g_TextureFontManager || fontName.IsEmpty())
        return false;
    // A cluster without the front end's fonts (a level built without them)
    // still rebuilds the menus: their texts are then not drawn.
    for (int i = 0; i < g_TextureFontManager->GetFontCount(); ++i)
    {
        if (g_TextureFontManager->GetFont(i)->name == fontName)
        {
            g_TextureFontManager->SetFont(fontName, size, spacing);
            return true;
        }
    }
    return false;
}

const char16_t* __GetUIText(TName key)
{
    if (key.IsEmpty() || !g_LocalizationManager)
        return nullptr;
    return g_LocalizationManager->GetText(key, 1);
}

const char16_t* __GetPackText(TName id)
{
    if (!g_LocalizationManager)
        return nullptr;
    const int index = g_LocalizationManager->FindText(id);
    // A missing entry and an entry with null text both fall through to GetText.
    const char16_t* text = index >= 0 ? g_LocalizationManager->GetTextByIndex(index) : nullptr;
    return text ? text : g_LocalizationManager->GetText(id, 0);
}

void SetWideText(TUIItem* item, const char16_t* text)
{
    item->wideText.SetCount(0);
    for (int i = 0; text && text[i]; ++i)
        item->wideText.Add(text[i]);
    // Added even for null text, so the array then holds one unit, not none.
    item->wideText.Add(u'\0');
}

std::u16string WidenUIText(const char* text)
{
    if (!text)
        return std::u16string();
    const int length = static_cast<int>(std::strlen(text));
    // One unit longer than the text, 4 for "abc"; the resize to 3 drops it again.
    std::u16string wide(static_cast<size_t>(length) + 1, u'\0');
    __ToWide(wide.data(), length + 1, text, length);
    wide.resize(static_cast<size_t>(length));
    return wide;
}
