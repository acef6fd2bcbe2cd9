// TGameMenuManager: the menu windows and dialogs of the modal layer, their
// button rows and the modal stack.
#include "game/frontend/TGameMenuManager.h"

#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUIWindow.h"
#include "game/frontend/UIText.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <algorithm>
#include <cstdio>

namespace {

using MenuParts::AlignCentre;
using MenuParts::AlignLeft;
using MenuParts::FindTexture;
using MenuParts::SetPause;

// Creates the menu windows and dialogs of the modal layer, all hidden, and runs them as a stack of
// which only the top is shown. ShowDialog pushes an entry and _CloseDialog pops it; the show and
// hide handlers attached at creation then play sounds, set overlayOpen and pause the game. A
// dialog's children have a fixed order, title, then message or input box, then buttons, and the
// button code relies on it by starting at child 2. The auto-close values must be set before a
// dialog is shown, because its show handler reads them.
constexpr int32_t TextModeKey = TUILabel::TextModeKey;

void SizeAfterTexture(TUIItem* item, const TTexture* texture)
{
    // A missing texture leaves the item with zero size.
    item->SetSize(TVector(texture ? static_cast<float>(texture->width) : 0.0f,
                          texture ? static_cast<float>(texture->height) : 0.0f, 0.0f, 1.0f));
}

void CentreInParent(TUIItem* item)
{
    item->anchors.SetLeftCentre(0.5f);
    item->anchors.SetTopCentre(0.5f);
}

// The item's menu loses its selection when the item closes.
void ClearMenuSelection(TUIItem* item)
{
    // Windows without a child named "Menu" are left alone. The cast relies on that name being used
    // for a TUIMenu; -1 selects no item.
    if (auto* menu = static_cast<TUIMenu*>(item->FindItem(TName("Menu"))))
        menu->SetCurrent(-1);
}

// A dialog's buttons are its children "Button0", "Button1"... after the
// title and the message; what is added after them (a level's goals in its
// start dialog) is not one of them.
int DialogButtonCount(TUIItem* dialog)
{
    int count = 0;
    char name[32];
    // With the children title, message, "Button0", "Button1" and a goal icon, the loop stops at
    // the icon and returns 2.
    for (; count + 2 < dialog->GetChildCount(); ++count)
    {
        snprintf(name, sizeof(name), "Button%d", count);
        if (dialog->GetChild(count + 2)->name != TName(name))
            break;
    }
    return count;
}

void PlaceButton(TUIItem* dialog, TUIItem* button, int index, float width, float spacing)
{
    const float count = static_cast<float>(DialogButtonCount(dialog));
    // Spreads the row evenly around the dialog's middle. With two buttons, a spacing of 252 and a
    // dialog 800 wide, the centres fall at 274 and 526; a single button sits at 400.
    const float centre = (static_cast<float>(index) - (count - 1.0f) / 2.0f) * spacing + dialog->size.x / 2.0f;
    // Anchor and position get the same left edge, so a later layout pass leaves the button where
    // it is put now.
    button->anchors.SetLeft(centre - width / 2.0f);
    button->SetSize(TVector(width, button->size.y, 0.0f, 1.0f));
    button->SetPosition(TVector(centre - width / 2.0f, button->position.y, 0.0f, 1.0f));
}

} // namespace

// The result covers the whole layer and holds the title plank, the optional frame and the Back
// button; the screen's own items can be added to it. Null without the modal layer.
TUIButton* TGameMenuManager::CreateMenuWindow(const char* windowName, TMenuWindowFrame frame, const char* titleId)
{
    if (!pModalLayer)
        return nullptr;
    auto* window = static_cast<TUIButton*>(pModalLayer->CreateChild(windowName, "TUIButton"));
    window->anchors.SetMargins(0.0f);

    auto* title = static_cast<TUIButton*>(window->CreateChild("Title", "TUIButton"));
    // The window's name doubles as the text id when no title id is given.
    title->text = titleId ? titleId : windowName;
    title->textMode = TextModeKey;
    title->fontName = TName(GameMenuStyle::TitleFont);
    title->fontSize = 30.0f;
    title->textColor = GameMenuStyle::Black;
    title->textAlignment = AlignCentre;
    // The style is picked by the width of the localized caption, so the text has to be set first.
    // UpdateLocalizedItems repeats the choice for a new language.
    title->SetStyle(ChooseCaptionStyle(title->text.c_str(), "Wood"));
    title->anchors.SetLeft(24.0f);
    title->anchors.SetTop(24.0f);

    if (frame != TMenuWindowFrame::None)
    {
        auto* drawn = static_cast<TUIWindow*>(window->CreateChild("Window", "TUIWindow"));
        drawn->pFrameTexture = FindTexture(frame == TMenuWindowFrame::Normal ? "ui.window" : "ui.window.big");
        SizeAfterTexture(drawn, drawn->pFrameTexture);
        CentreInParent(drawn);
    }

    auto* back = static_cast<TUIButton*>(window->CreateChild("Back", "TUIButton"));
    back->SetStyle("BackStyle");
    back->text = "Back";
    back->textMode = TextModeKey;
    back->anchors.SetLeft(24.0f);
    back->anchors.SetBottomFromBottom(24.0f);
    back->AddHotkey("Esc");
    back->clickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnMenuWindowBack));

    // The handlers are added after this hide, so the hide list is still empty and no closing sound
    // is played for a window that was never open.
    window->Hide(TUIItem::AtOnce);
    window->showList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnMenuWindowShown));
    window->hideList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnMenuWindowHidden));
    return window;
}

// Builds a hidden dialog whose texts come from its name: "GameOver" takes its title from the id
// "GameOverTitle" and its message from "GameOver". Null without the modal layer.
TUIWindow* TGameMenuManager::CreateDialog(const char* dialogName, int buttonCount, TDialogUse use, TDialogInput input,
                                          TDialogFrame frame)
{
    if (!pModalLayer)
        return nullptr;
    auto* dialog = static_cast<TUIWindow*>(pModalLayer->CreateChild(dialogName, "TUIWindow"));
    dialog->pFrameTexture = FindTexture(frame == TDialogFrame::Medium ? "ui.window.medium" : "ui.window");
    dialog->flags |= TUIItem::FlagModal;
    // Here indexInParent carries the dialog's use, not its place among the layer's children.
    dialog->indexInParent = static_cast<int>(use);
    SizeAfterTexture(dialog, dialog->pFrameTexture);
    CentreInParent(dialog);

    char key[TUIItem::TextCapacity];
    snprintf(key, sizeof(key), "%sTitle", dialogName);
    TUILabel* title = TUILabel::Create(dialog, "Title Label", 0.0f, 0.0f, 0.0f, key,
                                       nullptr, AlignCentre, AlignLeft, 30.0f);
    title->textMode = TextModeKey;
    title->fontName = TName(GameMenuStyle::TitleFont);
    title->textColor = GameMenuStyle::White;
    title->anchors.SetLeft(144.0f);
    title->anchors.SetRightFromRight(144.0f);
    title->anchors.SetTop(108.0f);

    if (input == TDialogInput::Password)
    {
        // The edit box takes the message's place as second child, so the buttons still begin at
        // child 2. Within this block its name hides the parameter of the same name.
        auto* input = static_cast<TUIEdit*>(dialog->CreateChild("InputBox", "TUIEdit"));
        input->fontName = TName(GameMenuStyle::TextFont);
        input->fontSize = 20.0f;
        input->textColor = GameMenuStyle::TextGrey;
        input->textAlignment = AlignLeft;
        input->textMargins.y = 8.0f;
        input->password = 1;
        input->keepTextOnCancel = 1;
        // The join password holds 31 characters and its terminator.
        input->maxLength = 31;
        input->SetSize(TVector(0.0f, 32.0f, 0.0f, 1.0f));
        input->anchors.SetLeft(144.0f);
        input->anchors.SetRightFromRight(144.0f);
        input->anchors.SetTop(180.0f);
    }
    else
    {
        TUILabel* message =
            TUILabel::Create(dialog, "Main Label", 0.0f, 0.0f, 0.0f, dialogName,
                             nullptr, AlignCentre, AlignLeft, 20.0f);
        message->textMode = TextModeKey;
        message->fontName = TName(GameMenuStyle::TextFont);
        message->textColor = GameMenuStyle::TextGrey;
        message->flags |= TUIItem::FlagWrap;
        message->lineSpacing = 6.0f;
        message->anchors.SetLeft(144.0f);
        message->anchors.SetRightFromRight(144.0f);
        message->anchors.SetTop(172.0f);
    }

    for (int i = 0; i < buttonCount; ++i)
    {
        char buttonName[32];
        // DialogButtonCount recognises buttons by exactly this name, so it can't be changed here
        // alone.
        snprintf(buttonName, sizeof(buttonName), "Button%d", i);
        auto* button = static_cast<TUIButton*>(dialog->CreateChild(buttonName, "TUIButton"));
        button->SetStyle("DialogStyle");
        button->flags |= TUIItem::FlagGlow;
        button->glowColor = GameMenuStyle::TitleGreen;
        // A placeholder: SetDialogButton replaces it with the caption's text id.
        button->text = buttonName;
        button->indexInParent = i;
        button->SetSize(TVector(ButtonMinimumWidth, 36.0f, 0.0f, 1.0f));
        button->anchors.SetTopFromBottom(108.0f);
        button->clickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnDialogButton));
        // Enter presses the first button. Esc presses the second, or the only one, so a dialog
        // with a single button answers to both keys.
        if (i == 0)
        {
            button->AddHotkey("Enter");
            button->AddHotkey("NumPadEnter");
        }
        if (i == 1 || buttonCount == 1)
            button->AddHotkey("Esc");
    }

    // As with the menu windows, hidden before the handlers are added, so OnDialogHidden isn't on
    // the list yet.
    dialog->Hide(TUIItem::AtOnce);
    dialog->showList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnDialogShown));
    dialog->hideList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnDialogHidden));
    if (input == TDialogInput::Password)
        dialog->showList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnInputDialogShown));
    return dialog;
}

// Sets the caption's text id and a first placement based on the style's width; LayoutDialogButtons
// later measures the localized text. Returns null when the dialog is null or has no child at that
// place.
TUIButton* TGameMenuManager::SetDialogButton(TUIItem* dialog, int index, const char* captionId)
{
    if (!dialog || index < 0 || index + 2 >= dialog->GetChildCount())
        return nullptr;
    auto* button = static_cast<TUIButton*>(dialog->GetChild(index + 2));
    button->text = captionId;
    const float styleWidth = button->pStyle ? button->pStyle->size.x : 0.0f;
    PlaceButton(dialog, button, index, std::max(100.0f, styleWidth), styleWidth + 65.0f);
    return button;
}

// The widest need of any two neighbours sets the spacing of the whole row. Widths of 300 and 250
// need 275 + 18 = 293; two of 144 need 162 and keep 252, as does a row of one or none.
float TGameMenuManager::DialogButtonSpacing(const float* widths, int count)
{
    float spacing = ButtonSpacing;
    for (int i = 0; i + 1 < count; ++i)
        spacing = std::max(spacing, (widths[i] + widths[i + 1]) / 2.0f + ButtonGap);
    return spacing;
}

void TGameMenuManager::LayoutDialogButtons(TUIItem* dialog, int count)
{
    // Limits the count to the children behind title and message and to the size of the widths
    // array below.
    count = std::clamp(count, 0, std::min(dialog->GetChildCount() - 2, MaxDialogButtons));
    float widths[MaxDialogButtons] = {};
    for (int i = 0; i < count; ++i)
    {
        TUIItem* button = dialog->GetChild(i + 2);
        float textWidth = 0.0f;
        // The width is measured with the font set here, so that call has to succeed first. Without
        // managers, style or text the width stays 0 and the button gets its minimum.
        if (g_TextureFontManager && g_LocalizationManager && button->pStyle &&
            __SetUIFont(button->pStyle->fontName, button->pStyle->fontSize, 0.0f))
        {
            const char16_t* caption = g_LocalizationManager->GetText(TName(button->text.c_str()), 0);
            if (caption && caption[0])
                textWidth = std::max(0.0f, g_TextureFontManager->GetTextWidthW(caption, 0));
        }
        // A caption 150 wide gives a button of 186; one 100 wide would give 136 and is raised to
        // 144.
        widths[i] = std::max(textWidth + 2.0f * ButtonTextMargin, ButtonMinimumWidth);
    }
    // Long captions (the completed tutorial's "Back to main menu" beside
    // "Next tutorial") push the buttons apart rather than over each other.
    const float spacing = DialogButtonSpacing(widths, count);
    for (int i = 0; i < count; ++i)
        PlaceButton(dialog, dialog->GetChild(i + 2), i, widths[i], spacing);
}

// Returns the depth of the stack, unchanged when no item has that name.
int TGameMenuManager::ShowDialog(TName dialogName)
{
    TUIItem* item = pModalLayer ? pModalLayer->FindItem(dialogName) : nullptr;
    if (!item)
    {
        LOG_ERROR("TGameMenuManager::ShowDialog(): error: ", "no dialog named \"%s\".", dialogName.asChar());
        return modalStack.Count();
    }
    // Showing an open entry again moves it to the top.
    int kept = 0;
    // Takes the item out of the stack, keeping the others in order. Showing A on a stack of A, B,
    // C leaves B, C; C is then hidden and A is added at the end.
    for (int i = 0; i < modalStack.Count(); ++i)
    {
        if (modalStack[i] != item)
            modalStack[kept++] = modalStack[i];
    }
    modalStack.SetCount(kept);
    // First entry: the main menu's layer gives way and the modal layer appears. This branch also
    // runs when the only open entry is shown again.
    if (kept == 0)
    {
        item->Show(TUIItem::Faded);
        if (pMainMenuLayer)
            pMainMenuLayer->Hide(TUIItem::Faded);
        pModalLayer->Show(TUIItem::Faded);
    }
    else
    {
        // Only the former top can be visible, so it alone has to be hidden.
        modalStack[kept - 1]->Hide(TUIItem::Faded);
        item->Show(TUIItem::Faded);
    }
    modalStack.Add(item);
    return modalStack.Count();
}

int TGameMenuManager::ShowDialogWithAutoClose(TName dialogName, float seconds)
{
    TUIItem* item = pModalLayer ? pModalLayer->FindItem(dialogName) : nullptr;
    // Set before ShowDialog, because OnDialogShown uses both values to decide against pausing. An
    // unknown name clears them.
    autoCloseTimeLeft = item ? seconds : 0.0f;
    pAutoCloseDialog = item;
    return ShowDialog(dialogName);
}

// Pops the top entry; an empty stack is left as it is.
void TGameMenuManager::_CloseDialog(bool byPlayer)
{
    if (modalStack.Count() == 0)
        return;
    TUIItem* closed = modalStack[modalStack.Count() - 1];
    modalStack.SetCount(modalStack.Count() - 1);
    // Every close ends the auto-close time, whichever dialog it was set for.
    autoCloseTimeLeft = 0.0f;
    pAutoCloseDialog = nullptr;
    ClearMenuSelection(closed);
    // An entry underneath comes back while the modal layer stays up. The toggle suppression isn't
    // set on this path, only when the last entry closes.
    if (modalStack.Count() > 0)
    {
        closed->Hide(TUIItem::Faded);
        modalStack[modalStack.Count() - 1]->Show(TUIItem::Faded);
        return;
    }
    // The last entry vanishes at once while the layer behind it fades out.
    closed->Hide(TUIItem::AtOnce);
    if (pModalLayer)
        pModalLayer->Hide(TUIItem::Faded);
    if (pMainMenuLayer)
        pMainMenuLayer->Show(TUIItem::Faded);
    // The key that closed the dialog also reaches the root's Esc hotkey in
    // this frame; that second toggle is swallowed.
    if (byPlayer)
        g_GameMenuState.toggleSuppressed = 1;
}

// Runs for every dialog button. It closes the top of the stack and doesn't look at which button or
// dialog was clicked.
int TGameMenuManager::OnDialogButton(TUIItem* item)
{
    (void)item;
    // The level menus hide while a confirmation sits over "NewGame".
    newGame.ShowLevelMenus(true);
    // Lifts the pause set by OnDialogShown; neither _CloseDialog nor OnDialogHidden touches it. It
    // has to come before the close, which may show another dialog that pauses the game again.
    SetPause(GameMenuStyle::PauseModal, 1.0f);
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayDialogHidden();
    _CloseDialog(true);
    return 0;
}

// Unlike OnDialogButton it lifts no pause, as showing a menu window sets none, and plays no sound,
// as OnMenuWindowHidden does that.
int TGameMenuManager::OnMenuWindowBack(TUIItem* item)
{
    (void)item;
    // The level menus hide while a confirmation sits over "NewGame".
    newGame.ShowLevelMenus(true);
    _CloseDialog(true);
    return 0;
}

int TGameMenuManager::OnDialogShown(TUIItem* item)
{
    // A dialog shown with an auto-close time lets the game run on, since that time counts down
    // only while the game is shown. Any other dialog pauses it.
    if (autoCloseTimeLeft == 0.0f || item != pAutoCloseDialog)
        SetPause(GameMenuStyle::PauseModal, 0.0f);
    // A flag, not a depth: the number of open entries comes from GetDialogDepth.
    overlayOpen = 1;
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayDialogShown();
    return 0;
}

int TGameMenuManager::OnDialogHidden(TUIItem* item)
{
    (void)item;
    overlayOpen = 0;
    return 0;
}

int TGameMenuManager::OnMenuWindowShown(TUIItem* item)
{
    (void)item;
    overlayOpen = 1;
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayDialogShown();
    return 0;
}

int TGameMenuManager::OnMenuWindowHidden(TUIItem* item)
{
    (void)item;
    overlayOpen = 0;
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayDialogHidden();
    return 0;
}

int TGameMenuManager::OnInputDialogShown(TUIItem* item)
{
    // Lets the player type at once, without clicking the box first.
    if (auto* input = static_cast<TUIEdit*>(item->FindItem(TName("InputBox"))))
        input->SetInputFocus();
    return 0;
}

// Searches inside the named window because names such as "Title", "Back" and "Button0" occur in
// many windows, and a search from the layer could find another window's item.
TUIItem* TGameMenuManager::FindWindowItem(const char* windowName, const char* itemName)
{
    TUIItem* window = pModalLayer ? pModalLayer->FindItem(TName(windowName)) : nullptr;
    return window ? window->FindItem(TName(itemName)) : nullptr;
}
