/*
 * Swaps an image's texture for the variant of the current language. The variant's name is formed
 * from the texture's own name and a code from a small language table, then looked up in the
 * texture manager; if any step fails, the image is left alone.
 */
#include "ux/manager/LocalizedImage.h"

#include "core/system/TName.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/localization/TLocalizationManager.h"

#include <cstdio>
#include <cstring>

namespace UX {

namespace {

constexpr int NameSize = 256;

// The code appended for the current language; null for a language without
// variants.
const char* CurrentLanguageCode()
{
    if (!g_LocalizationManager)
        return nullptr;
    static const struct
    {
        const char* language;
        const char* code;
    } codes[] = {{"English", "en"}, {"Deutsch", "de"}, {"Slovensko", "si"}};
    const TName current = g_LocalizationManager->GetCurrentLanguageName();
    for (const auto& entry : codes)
    {
        if (current == TName(entry.language, 0))
            return entry.code;
    }
    return nullptr;
}

} // namespace

int FormLocalizedTextureName(const TImage& image, char* buffer, int size)
{
    if (!(image.flags & TImage::FlagLanguageDependent) || !image.pTexture || size <= 0)
        return 0;
    const char* name = image.pTexture->name.asChar();
    const char* lastDot = std::strrchr(name, '.');
    const char* code = CurrentLanguageCode();
    if (!lastDot || !code)
        return 0;
    // Counts the dot too: in "ui.title.png" the last dot is at index 8, so 9 characters are kept
    // and "ui.title." gets the code.
    const int kept = static_cast<int>(lastDot - name) + 1;
    const int written = std::snprintf(buffer, static_cast<size_t>(size), "%.*s%s", kept, name, code);
    // snprintf returns the full length without the terminator, so a length equal to size was cut
    // short: a 256-byte buffer takes at most 255 characters.
    return written >= 0 && written < size ? 1 : 0;
}

// Can run again after a language change: a texture named "ui.title.en" is cut after the same dot
// and leads to "ui.title.de". A language without a code leaves the last variant in place.
void LocalizeImage(TImage& image)
{
    char name[NameSize];
    if (!FormLocalizedTextureName(image, name, NameSize) || !g_TextureManager)
        return;
    if (TTexture* variant = g_TextureManager->FindTexture(TName(name, 0)))
        image.SetTexture(variant);
}

} // namespace UX
