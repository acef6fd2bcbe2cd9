#include "CaptionFit.h"

#include "engine/render/text/TTextureFontManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIStyle.h"
#include "game/frontend/TUIWindow.h"
#include "game/frontend/UIText.h"

#include <algorithm>
#include <cstdio>

namespace {

// Room for rounding in the layout's units.
constexpr float FitSlack = 1.0f;
// The band along a frame's edges that its picture draws its border in (the
// widest of the frames' borders): a control that is not the frame's own and
// reaches into it covers the border.
constexpr float FrameBorder = 6.0f;

struct TFitBox
{
    float left, top, right, bottom;
};

// Where the item is drawn, added up from its layout as a render pass adds
// it: a hidden window's items are never rendered, so their absolute
// positions do not tell where its showing puts them.
TFitBox FitBoxOf(const TUIItem* item)
{
    float x = item->position.x, y = item->position.y;
    for (const TUIItem* parent = item->pParent; parent; parent = parent->pParent)
    {
        x += parent->position.x;
        y += parent->position.y;
        if (parent->pStyle && (parent->pStyle->flags & TUIStyle::FlagChildOffset))
        {
            x += parent->pStyle->childOffset.x;
            y += parent->pStyle->childOffset.y;
        }
    }
    return {x, y, x + item->size.x, y + item->size.y};
}

bool FitInside(const TFitBox& inner, const TFitBox& outer)
{
    return inner.left >= outer.left - FitSlack && inner.top >= outer.top - FitSlack && inner.right <= outer.right + FitSlack &&
           inner.bottom <= outer.bottom + FitSlack;
}

TFitBox FitInner(const TFitBox& box)
{
    return {box.left + FrameBorder, box.top + FrameBorder, box.right - FrameBorder, box.bottom - FrameBorder};
}

bool FitOverlaps(const TFitBox& a, const TFitBox& b)
{
    return a.left < b.right - FitSlack && b.left < a.right - FitSlack && a.top < b.bottom - FitSlack &&
           b.top < a.bottom - FitSlack;
}

std::string FitName(const TUIItem* item)
{
    return item->name.asChar() ? item->name.asChar() : "?";
}

// The widest part of the text that must stand on one line: the whole text,
// or its widest word where the control wraps.
float FitNeededWidth(const char16_t* text, bool wraps)
{
    if (!wraps)
        return g_TextureFontManager->GetTextWidthW(text, 0);
    float widest = 0.0f;
    const char16_t* word = text;
    for (const char16_t* c = text;; ++c)
    {
        if (*c == u' ' || *c == u'\n' || *c == 0)
        {
            if (c > word)
                widest = std::max(widest, g_TextureFontManager->GetTextWidthW(word, static_cast<int>(c - word)));
            word = c + 1;
        }
        if (*c == 0)
            return widest;
    }
}

// The caption's misfit, or an empty text: the room is the one the control
// prints its caption in.
std::string FitCaptionMisfit(TUIItem* item)
{
    if (!(item->textMode & 1) || item->text.Count() <= 1 || !g_TextureFontManager)
        return {};
    float room = 0.0f;
    bool fontSet = false;
    const auto* label = dynamic_cast<const TUILabel*>(item);
    if (label)
    {
        const float right = label->pAttached ? label->attachedX : item->size.x;
        room = right - item->textMargins.x;
        fontSet = __SetUIFont(item->fontName, item->fontSize, 0.0f);
    }
    else if (const TUIStyle* style = item->pStyle)
    {
        // The side padding too: a caption that needs it is printed from
        // edge to edge of its plank.
        room = item->size.x - 2.0f * item->textMargins.x;
        if (style->flags & TUIStyle::FlagPadding)
            room -= style->aPadding[0] + style->aPadding[2];
        fontSet = __SetUIFont(style->fontName, style->fontSize, style->fontSpacing);
    }
    else if (dynamic_cast<const TUIButton*>(item))
    {
        const bool far = (item->flags & TUIItem::FlagTextFarMargins) != 0;
        room = item->size.x - item->textMargins.x - (far ? item->textMargins.z : item->textMargins.x);
        fontSet = __SetUIFont(item->fontName, item->fontSize, 0.0f);
    }
    const char16_t* caption = __GetUIText(TName(item->text.c_str()));
    if (!fontSet || !caption || !*caption || room <= 0.0f)
        return {};
    const float needed = FitNeededWidth(caption, (item->flags & TUIItem::FlagWrap) != 0 && !item->pStyle);
    if (needed <= room + FitSlack)
        return {};
    char what[96];
    snprintf(what, sizeof(what), "caption %.0f wide in %.0f", needed, room);
    return what;
}

// The widest of a slider's value labels that does not fit between its
// arrows, where the label is printed, or an empty text.
std::string FitValueLabelMisfit(TUIItem* item)
{
    auto* slider = dynamic_cast<TUISlider*>(item);
    if (!slider || slider->valueLabelCount <= 0 || !g_TextureFontManager ||
        !__SetUIFont(slider->fontName, slider->fontSize, 0.0f))
        return {};
    const float room = slider->GetTrackLength();
    float widest = 0.0f;
    std::string widestId;
    for (int i = 0; i < slider->valueLabelCount; ++i)
    {
        const char16_t* label = __GetUIText(slider->aValueLabel[i]);
        const float width = label ? g_TextureFontManager->GetTextWidthW(label, 0) : 0.0f;
        if (width > widest)
        {
            widest = width;
            widestId = slider->aValueLabel[i].asChar() ? slider->aValueLabel[i].asChar() : "?";
        }
    }
    if (widest <= room + FitSlack)
        return {};
    char what[128];
    snprintf(what, sizeof(what), "value %s %.0f wide in %.0f", widestId.c_str(), widest, room);
    return what;
}

// The window's frame: a dialog is its own, a menu window has its "Window".
TUIItem* FitFrameOf(TUIItem* window)
{
    if (dynamic_cast<TUIWindow*>(window))
        return window;
    for (int i = 0; i < window->GetChildCount(); ++i)
    {
        if (window->GetChild(i)->name == TName("Window"))
            return window->GetChild(i);
    }
    return nullptr;
}

void FitCheckItem(TUIItem* item, const std::string& screen, const TFitBox& layer, TUIItem* frame, bool inFrame,
               std::vector<std::string>& misfits)
{
    if (!item->IsVisible())
        return;
    const auto note = [&](const std::string& what) { misfits.push_back(screen + "/" + FitName(item) + ": " + what); };
    if (std::string caption = FitCaptionMisfit(item); !caption.empty())
        note(caption);
    if (std::string value = FitValueLabelMisfit(item); !value.empty())
        note(value);
    const TFitBox box = FitBoxOf(item);
    const bool control = dynamic_cast<TUIButton*>(item) || dynamic_cast<TUILabel*>(item);
    if (control && item != frame && item->size.x > 0.0f && item->size.y > 0.0f)
    {
        const auto noteBoxes = [&](const char* what, const TFitBox& outer) {
            char where[160];
            snprintf(where, sizeof(where), "%s (%.0f,%.0f-%.0f,%.0f on %.0f,%.0f-%.0f,%.0f)", what, box.left, box.top,
                     box.right, box.bottom, outer.left, outer.top, outer.right, outer.bottom);
            note(where);
        };
        if (!FitInside(box, layer))
            noteBoxes("outside the screen", layer);
        else if (frame && inFrame && !FitInside(box, FitBoxOf(frame)))
            noteBoxes("reaches past its frame", FitBoxOf(frame));
        else if (frame && !inFrame && FitOverlaps(box, FitBoxOf(frame)) && !FitInside(box, FitInner(FitBoxOf(frame))))
            noteBoxes("crosses its frame's edge", FitBoxOf(frame));
    }
    for (int i = 0; i < item->GetChildCount(); ++i)
        FitCheckItem(item->GetChild(i), screen, layer, frame, inFrame || item == frame, misfits);
}

} // namespace

std::vector<std::string> FindCaptionMisfits()
{
    std::vector<std::string> misfits;
    TGameMenuManager* menu = g_GameMenuManager;
    if (!menu || !menu->pMainMenuLayer || !menu->pModalLayer)
        return {"no menu"};
    menu->pMainMenuLayer->UpdateLayout();
    FitCheckItem(menu->pMainMenuLayer, "MainMenu", FitBoxOf(menu->pMainMenuLayer), nullptr, false, misfits);
    // The HUD while a level shows it (a hidden layer is passed over).
    if (menu->pGameUI)
    {
        menu->pGameUI->UpdateLayout();
        FitCheckItem(menu->pGameUI, "Hud", FitBoxOf(menu->pGameUI), nullptr, false, misfits);
    }
    const TFitBox layer = FitBoxOf(menu->pModalLayer);
    for (int i = 0; i < menu->pModalLayer->GetChildCount(); ++i)
    {
        TUIItem* window = menu->pModalLayer->GetChild(i);
        // Laid out as its showing lays it out.
        window->UpdateLayout();
        TUIItem* frame = FitFrameOf(window);
        for (int j = 0; j < window->GetChildCount(); ++j)
            FitCheckItem(window->GetChild(j), FitName(window), layer, frame, window == frame, misfits);
    }
    return misfits;
}
