// The plank style of a caption: the text should sit about 40 units from
// either end of the plank, and neighbouring captions should vary.
#include "game/frontend/TGameMenuManager.h"

#include "core/math/TRandom.h"
#include "core/system/templates/SString.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIStyle.h"
#include "game/frontend/UIText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int StyleCount = 6;
constexpr float PreferredMargin = 40.0f;
constexpr int MaxTextUnits = 2048;

char s_Chosen[128];
// No style bears this name, so the first call may take either.
char s_Previous[128] = "\x01";

// The text's margin on the style's plank, or a negative value when the text
// does not fit; a style without a font, icon or texture does not fit.
float MarginOn(const TUIStyle* style, const char16_t* text)
{
    if (!style || !style->pIcon || !style->pIcon->pNormal || !g_TextureFontManager)
        return -1.0f;
    if (!__SetUIFont(style->fontName, style->fontSize, style->fontSpacing))
        return -1.0f;
    const float textWidth = g_TextureFontManager->GetTextWidthW(text, 0);
    if (textWidth < 0.0f)
        return -1.0f;
    const TUIIcon* icon = style->pIcon;
    const float freeWidth = static_cast<float>(icon->pNormal->width) - icon->aInset[0] - icon->aInset[2];
    return (freeWidth - textWidth) / 2.0f;
}

} // namespace

const char* ChooseCaptionStyle(const char* textId, const char* prefix)
{
    static char16_t text[MaxTextUnits];
    text[0] = 0;
    if (g_LocalizationManager && textId)
    {
        const char16_t* found = g_LocalizationManager->GetTextInto(text, MaxTextUnits, TName(textId), 0);
        if (found && found != text)
        {
            int i = 0;
            for (; found[i] && i < MaxTextUnits - 1; ++i)
                text[i] = found[i];
            text[i] = 0;
        }
    }

    float bestDistance = 100000.0f;
    float secondDistance = 100000.0f;
    int best = 1;
    int second = 5;
    for (int i = 1; i <= StyleCount; ++i)
    {
        char styleName[128];
        snprintf(styleName, sizeof(styleName), "%sStyle%d", prefix, i);
        const TUIStyle* style = g_UIManager ? g_UIManager->__FindStyle(styleName) : nullptr;
        const float margin = MarginOn(style, text);
        if (margin < 0.0f)
            continue;
        const float distance = std::fabs(margin - PreferredMargin);
        if (distance <= bestDistance)
        {
            second = best;
            secondDistance = bestDistance;
            best = i;
            bestDistance = distance;
        }
        else if (distance <= secondDistance)
        {
            second = i;
            secondDistance = distance;
        }
    }

    int chosen = g_Random.GetInt(1) == 1 ? best : second;
    snprintf(s_Chosen, sizeof(s_Chosen), "%sStyle%d", prefix, chosen);
    if (strcmp(s_Chosen, s_Previous) == 0)
    {
        chosen = chosen == best ? second : best;
        snprintf(s_Chosen, sizeof(s_Chosen), "%sStyle%d", prefix, chosen);
    }
    snprintf(s_Previous, sizeof(s_Previous), "%s", s_Chosen);
    return s_Chosen;
}
