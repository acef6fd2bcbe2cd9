/*
 * Turns a cell value into its text and prints it through the global texture font manager; a
 * missing font, value, manager or text ends the call before anything is printed.
 */
#include "ux/controls/ControlText.h"

#include "engine/renderinterfaces/CanvasRecords.h"
#include "engine/render/text/TTextureFontManager.h"

namespace UX {

void DrawControlText(const TRect& rect, const TTransition& look, const TCellValue* text)
{
    if (look.font.IsEmpty() || !text || !g_TextureFontManager)
        return;
    // The buffer has to live until PrintRect returns, since the text may lie in it.
    TCellValue::TBuffer buffer;
    const char16_t* shown = text->GetText(buffer);
    if (!shown || !shown[0])
        return;
    g_TextureFontManager->SetFont(look.font, look.fontSize * look.scaleY, 0.0f);
    const TCanvasRect area{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
    g_TextureFontManager->PrintRect(area, look.textColor, shown, look.textAlignment, 0.0f, 0, 0.0f);
}

} // namespace UX
