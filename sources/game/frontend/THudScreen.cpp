// THudScreen: the HUD's item tree under "GameUI".
#include "game/frontend/THudScreen.h"

#include "core/system/TSystemLog.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/HudParts.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUILine.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIStacker.h"
#include "game/frontend/UIText.h"
#include "engine/render/text/TTextureFontManager.h"
#include "game/logic/TGameLogicManager.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

using MenuParts::AlignCentre;
using MenuParts::AlignLeft;
using MenuParts::AlignRight;
using THudItemCallback = TScreenItemCallback<THudScreen>;

const TColor BookBlack{0.0f, 0.0f, 0.0f, 1.0f};
const TColor BackGlow{0.4f, 0.7764706f, 0.6509804f, 1.0f};

// The chat box: its left edge clear of the camera lock and the help icon
// (which end at 81), and its width.
constexpr float ChatLeft = 96.0f;
constexpr float ChatWidth = 384.0f;
constexpr float RadarSize = 147.0f;
// The book's "Back" above the book's bottom edge.
constexpr float BookBackBottom = 12.0f;
constexpr float RadarRight = 48.0f;
constexpr float RadarBottom = 35.0f;

using HudParts::CreatePicture;
using HudParts::SetPosition;
using HudParts::SetSize;
using HudParts::SizeFromTexture;

// The radars, the feller's gauge and the state pictures sit in the HUD's
// bottom corners.
TUIButton* CreateCornerRadar(TUIItem* hud, const char* itemName, const char* textureName)
{
    TUIButton* radar = CreatePicture(hud, itemName, textureName);
    SetSize(radar, RadarSize, RadarSize);
    radar->anchors.SetRightFromRight(RadarRight);
    radar->anchors.SetBottomFromBottom(RadarBottom);
    // The three radars share this corner and start hidden; _UpdateRadars later shows at most one
    // of them.
    radar->Hide(TUIItem::AtOnce);
    return radar;
}

// One machine's place in the avatar rows: the name and icon of its button, the name of its overlay
// in the second row, and the machine index that ties the two to the game logic.
struct TAvatar
{
    const char* itemName;
    const char* iconName;
    const char* disabledName;
    int machine;
};

// By machine; the row shows them in the machine keys' order.
constexpr TAvatar Avatars[] = {
    {"AvatarFPPlayer", "MachineFPPlayer", "AvatarDisabledFPPlayer", TGameLogicManager::MachinePlayer},
    {"AvatarCutter", "MachineCutter", "AvatarDisabledCutter", TGameLogicManager::MachineCutter},
    {"AvatarFeller", "MachineFeller", "AvatarDisabledFeller", TGameLogicManager::MachineFeller},
    {"AvatarPuller", "MachinePuller", "AvatarDisabledPuller", TGameLogicManager::MachinePuller},
    {"AvatarSawmillCrane", "MachineSawmillCrane", "AvatarDisabledSawmillCrane", TGameLogicManager::MachineSawmillCrane},
    {"AvatarLifter", "MachineLifter", "AvatarDisabledLifter", TGameLogicManager::MachineLifter},
    {"AvatarTruckCrane", "MachineTruckCrane", "AvatarDisabledTruckCrane", TGameLogicManager::MachineTruckCrane},
    {"AvatarTruck", "MachineTruck", "AvatarDisabledTruck", TGameLogicManager::MachineTruck},
    {"AvatarChipTruck", "MachineChipTruck", "AvatarDisabledChipTruck", TGameLogicManager::MachineChipTruck},
};

// Only the counts are compared. A machine in MachineKeyOrder without an entry in Avatars would
// still compile, and AvatarOf would then hand out the player's avatar for it.
static_assert(std::size(Avatars) == std::size(MachineKeyOrder), "an avatar per machine key");

// Searches by machine index, not by position in the table. An unknown machine gets the first
// entry, the player on foot, so the returned reference is valid for any argument.
const TAvatar& AvatarOf(int machine)
{
    for (const TAvatar& avatar : Avatars)
        if (avatar.machine == machine)
            return avatar;
    return Avatars[0];
}

// The separator between two avatars: its index is no machine's.
constexpr int SeparatorIndex = 1638;

// Whether the level lacks the machine: the cranes and the player on foot
// always count as present.
bool IsMachineMissing(int machine)
{
    const TGameLogicManager* logic = g_GameLogicManager;
    // Without game logic nothing counts as missing, so no overlay is lit.
    if (!logic)
        return false;
    switch (machine)
    {
    case TGameLogicManager::MachineCutter:
        return !logic->GetCutter()->IsInitialized();
    case TGameLogicManager::MachineFeller:
        return !logic->GetFeller()->IsInitialized();
    case TGameLogicManager::MachinePuller:
        return !logic->GetPuller()->IsInitialized();
    case TGameLogicManager::MachineLifter:
        return !logic->GetLifter()->IsInitialized();
    case TGameLogicManager::MachineTruck:
        return !logic->GetTruck()->IsInitialized();
    case TGameLogicManager::MachineChipTruck:
        return logic->GetChipTruck()->initialized == 0;
    default:
        return false;
    }
}

// Both avatar rows are made here with the same anchors, and _CreateAvatars fills both with the
// same sequence of buttons and separators. That is what lets an overlay line up with its avatar,
// so a change to one row has to be made to the other.
TUIStacker* CreateAvatarRow(TUIItem* hud, const char* stackerName)
{
    auto* stacker = static_cast<TUIStacker*>(hud->CreateChild(stackerName, "TUIStacker"));
    stacker->vertical = 0;
    stacker->anchors.SetLeftCentre(0.5f);
    stacker->anchors.SetBottomFromBottom(9.0f);
    return stacker;
}

// OnHudUpdate searches the row's children by indexInParent and passes the match to SelectAvatar,
// which casts it to a button. A separator must therefore carry an index that no machine uses, or a
// line could be taken for an avatar.
void AddSeparator(TUIStacker* stacker)
{
    TUIItem* line = stacker->CreateChild("", "TUILine");
    SetSize(line, 9.0f, 0.0f);
    line->indexInParent = SeparatorIndex;
}

// A book label: black caption and value, the value column 8.
TUILabel* CreateBookLabel(TUIItem* book, const char* itemName, const char* fontName, float fontSize, const char* text,
                          float x, float y, bool wide, int valueAlignment)
{
    TUILabel* label = TUILabel::Create(book, itemName, 100.0f, 24.0f, 8.0f, text,
                                       nullptr, AlignLeft, valueAlignment, fontSize);
    label->fontName = TName(fontName);
    label->textColor = BookBlack;
    label->valueColor = BookBlack;
    SetPosition(label, x, y);
    // A wide label ignores x for its left edge and runs from 20 inside the left side to 20 inside
    // the right. A narrow one starts at its own x and still ends 20 from the right, which leaves
    // the count labels room to grow.
    label->anchors.SetLeft(wide ? 20.0f : x);
    label->anchors.SetRightFromRight(20.0f);
    return label;
}

} // namespace

// Forgets the items without destroying them. A null pointer is how the update methods see that an
// item is not there, so a new item pointer in the class needs its reset here as well.
void THudScreen::ResetItems()
{
    pHelp = pInfoOpen = pInfoClosed = pKeysMainBG = nullptr;
    pSelectedAvatar = nullptr;
    pWarningBG = pWarningLabel = nullptr;
    pRadar = pRadarPlayer = pRadarDot = pRadarPlayerDot = pFellerRadar = nullptr;
    pHandbrake = pJointLock = pAutoCenter = pHelpIcon = nullptr;
    pCameraLock = nullptr;
    pChatMessages = pChipBG = nullptr;
    pChipLabel = nullptr;
    // The loop variable has to be a reference to the pointer: a copy would be cleared and the
    // array would keep its old addresses.
    for (TUIItem*& label : aCounterLabel)
        label = nullptr;
    for (TUILabel*& label : aBookLabel)
        label = nullptr;
    for (TUIItem*& picture : aBookPicture)
        picture = nullptr;
    for (TUIItem*& part : aFellerRadarPart)
        part = nullptr;
    for (TUILabel*& label : aKeysLabel)
        label = nullptr;
    // A warning that was still counting down must not carry over to a HUD built later.
    warningTimeLeft = 0.0f;
}

// Builds the item tree under the manager's GameUI layer and keeps pointers to the parts that
// change later. Without that layer it builds nothing and the pointers stay as they were. It does
// not call ResetItems itself.
void THudScreen::Create()
{
    TUIItem* hud = manager.pGameUI;
    if (!hud)
        return;
    // This one callback on the layer drives the counters, state icons, radars, key rows and the
    // warning's countdown. Only the book has an update callback of its own, added in _CreateBook.
    hud->updateList.Add(TrackedNew<THudItemCallback>(this, &THudScreen::OnHudUpdate));
    _CreateAvatars(hud);
    _CreateBook(hud);
    _CreateCounters(hud);
    _CreateRadars(hud);

    TUIButton* warning = CreatePicture(hud, "WarningBG", "ui.darken");
    warning->anchors.SetLeftCentre(0.5f);
    warning->anchors.SetTopCentre(0.5f);
    // This size is not seen: the box starts hidden, and ShowWarning sizes it to its text each time
    // it opens.
    SetSize(warning, 16.0f, 16.0f);
    auto* warningLabel = static_cast<TUIButton*>(warning->CreateChild("InfoLabel", "TUIButton"));
    warningLabel->fontName = TName("Fontin Bold Shadow 30");
    warningLabel->fontSize = 30.0f;
    warningLabel->textAlignment = AlignCentre;
    warningLabel->textMargins = TVector(4.0f, 1.0f, 4.0f, 1.0f);
    // Zero margins tie the label to all four sides of the box, so it takes on the size that
    // ShowWarning gives the box.
    warningLabel->anchors.SetMargins(0.0f);
    warning->Hide(TUIItem::AtOnce);
    pWarningBG = warning;
    pWarningLabel = warningLabel;

    // The help picture covers the whole screen: it hangs under the root,
    // beside the HUD, which it hides while it is open.
    TUIButton* helpLayer = CreatePicture(hud->pParent ? hud->pParent : hud, "HelpLayer", "ui.darken");
    helpLayer->anchors.SetMargins(0.0f);
    // The picture is a child of the dark layer, and only the picture is kept, in pHelp.
    // ToggleHelpScreen and IsHelpScreenOpen reach the layer through pHelp->pParent, so nothing may
    // be put between the two. The texture is not set here; UpdateHelpPicture supplies it.
    auto* help = static_cast<TUIButton*>(helpLayer->CreateChild("Help", "TUIButton"));
    help->AddHotkey("Esc");
    help->clickList.Add(TrackedNew<THudItemCallback>(this, &THudScreen::OnHelpScreenClick));
    helpLayer->Hide(TUIItem::AtOnce);
    pHelp = help;

    // AddChatLine finds this item by its name and not through pChatMessages, so the name has to be
    // the same in both places.
    TUIItem* chat = hud->CreateChild("ChatMessages", "TUIChat");
    chat->anchors.SetLeft(ChatLeft);
    // The right edge is an absolute position, not a width: 96 + 384 = 480.
    chat->anchors.SetRight(ChatLeft + ChatWidth);
    chat->anchors.SetTop(0.0f);
    chat->anchors.SetBottom(192.0f);
    pChatMessages = chat;
    TUIItem* players = hud->CreateChild("PlayerList", "TUIPlayerList");
    players->anchors.SetLeft(40.0f);
    players->anchors.SetTop(220.0f);
    SetSize(players, 400.0f, 192.0f);

    manager.tutorial.Create(hud);

    TUIButton* chip = CreatePicture(hud, "ChipBG", "ui.darken.80");
    chip->anchors.SetLeftCentre(0.5f);
    chip->anchors.SetTop(150.0f);
    SetSize(chip, 300.0f, 24.0f);
    TUILabel* chipLabel =
        TUILabel::Create(chip, "ChipLabel", 300.0f, 24.0f, 0.0f, "WoodChip truck fill status: 0%",
                         nullptr, AlignCentre, AlignLeft, 18.0f);
    chipLabel->fontName = TName("Fontin 18");
    chipLabel->textColor = GameMenuStyle::White;
    // The caption is finished text and not a text id: OnHudUpdate writes the localized line with
    // the fill already in it, hence no key mode.
    chipLabel->textMode &= ~TUILabel::TextModeKey;
    SetPosition(chipLabel, 2.0f, 5.0f);
    // Hidden until ShowChipProgress asks for it; the text is kept up to date in the meantime.
    chip->Hide(TUIItem::AtOnce);
    pChipBG = chip;
    pChipLabel = chipLabel;

    _CreateKeysPanel(hud);
}

// Builds two rows in the order of the machine keys: the avatars to click, and overlays that mark
// the machines the level lacks. Each avatar carries its machine in indexInParent; a click reads it
// to know where to switch, and OnHudUpdate reads it to find the avatar of the active machine.
void THudScreen::_CreateAvatars(TUIItem* hud)
{
    // No entry in the table has -1, so without game logic no avatar is marked here.
    const int current = g_GameLogicManager ? g_GameLogicManager->GetActiveMachine() : -1;
    TUIStacker* row = CreateAvatarRow(hud, "AvatarStacker");
    for (size_t i = 0; i < std::size(MachineKeyOrder); ++i)
    {
        const TAvatar& entry = AvatarOf(MachineKeyOrder[i]);
        // Lines go only between avatars: nine avatars get eight separators, 17 children in all, so
        // a child's position in the row is not its machine.
        if (i > 0)
            AddSeparator(row);
        auto* avatar = static_cast<TUIButton*>(row->CreateChild(entry.itemName, "TUIButton"));
        avatar->SetIconByName(entry.iconName);
        // With stateOverride on, overrideState decides the look: 0 for a plain avatar, 1 for the
        // selected one. SelectAvatar moves the 1 from one button to the next.
        avatar->stateOverride = 1;
        avatar->indexInParent = entry.machine;
        // A click has two callbacks: SelectAvatar marks the button and OnAvatarClick asks for the
        // switch. If the active machine stays the same, OnHudUpdate moves the mark back to its
        // avatar.
        avatar->clickList.Add(TrackedNew<THudItemCallback>(this, &THudScreen::SelectAvatar));
        avatar->clickList.Add(TrackedNew<THudItemCallback>(this, &THudScreen::OnAvatarClick));
        // This has to come before SelectAvatar below, or it would wipe the mark just set.
        avatar->overrideState = 0;
        if (entry.machine == current)
            SelectAvatar(avatar);
    }
    TUIStacker* overlays = CreateAvatarRow(hud, "DisabledAvatarStacker");
    for (size_t i = 0; i < std::size(MachineKeyOrder); ++i)
    {
        const TAvatar& entry = AvatarOf(MachineKeyOrder[i]);
        if (i > 0)
            AddSeparator(overlays);
        auto* overlay = static_cast<TUIButton*>(overlays->CreateChild(entry.disabledName, "TUIButton"));
        overlay->SetIconByName("MachineDisabled");
        overlay->stateOverride = 1;
        // Decided once, when the row is built; OnHudUpdate does not look at it again. A machine
        // initialized later keeps its overlay until the HUD is rebuilt.
        overlay->overrideState = IsMachineMissing(entry.machine) ? 1 : 0;
    }
}

// The closed icon and the open book are siblings in the same corner, and OnInfoToggle shows one
// while hiding the other. It is reached from the icon and from the book's Back button. Only the
// book is hidden here, so the HUD starts with the icon.
void THudScreen::_CreateBook(TUIItem* hud)
{
    auto* closed = static_cast<TUIButton*>(hud->CreateChild("Info Closed", "TUIButton"));
    closed->SetIconByName("InfoClosed");
    closed->anchors.SetRightFromRight(64.0f);
    closed->anchors.SetTop(48.0f);
    closed->clickList.Add(TrackedNew<THudItemCallback>(this, &THudScreen::OnInfoToggle));
    pInfoClosed = closed;

    auto* book = static_cast<TUIButton*>(hud->CreateChild("Info Open", "TUIButton"));
    book->SetIconByName("InfoOpen");
    book->anchors.SetRightFromRight(64.0f);
    book->anchors.SetTop(48.0f);
    pInfoOpen = book;

    auto* back = static_cast<TUIButton*>(book->CreateChild("Back", "TUIButton"));
    back->SetStyle("DialogStyle");
    back->text = "back";
    back->fontName = TName("Fontin 20");
    back->fontSize = 20.0f;
    back->flags |= TUIItem::FlagGlow;
    back->glowColor = BackGlow;
    float backWidth = TGameMenuManager::ButtonMinimumWidth;
    // The width call takes no font, so the font has to be set first. If the font cannot be set or
    // there is no localization, the button keeps the minimum width.
    if (g_TextureFontManager && __SetUIFont(back->fontName, back->fontSize, 0.0f) && g_LocalizationManager)
    {
        const float textWidth = g_TextureFontManager->GetTextWidthW(g_LocalizationManager->GetText(TName("back"), 1), 0);
        // 36 is room beside the text, so a text 200 wide asks for 236; a short translation still
        // gets the minimum.
        backWidth = std::max(textWidth + 36.0f, TGameMenuManager::ButtonMinimumWidth);
    }
    SetSize(back, backWidth, 36.0f);
    // Inside the book's frame, under the totals: hanging 40 below the
    // book it stood over the frame's edge.
    back->anchors.SetLeftCentre(0.5f);
    back->anchors.SetBottomFromBottom(BookBackBottom);
    back->clickList.Add(TrackedNew<THudItemCallback>(this, &THudScreen::OnInfoToggle));

    struct TBookPicture
    {
        const char* itemName;
        const char* textureName;
        float x, y;
    };
    constexpr TBookPicture Pictures[] = {
        {"Book Smrekca", "icon.Smrekca", 25.0f, 290.0f},
        {"Book Log", "icon.Log", 135.0f, 298.0f},
        {"Book Chip", "icon.Chip", 245.0f, 290.0f},
    };
    for (size_t i = 0; i < std::size(Pictures); ++i)
    {
        TUIButton* picture = CreatePicture(book, Pictures[i].itemName, Pictures[i].textureName);
        SetPosition(picture, Pictures[i].x, Pictures[i].y);
        SizeFromTexture(picture, 1.2f);
        aBookPicture[i] = picture;
    }

    // One running height down the page.
    float y = 24.0f;
    // OnInfoUpdate addresses the labels by these indices, so they have to change together with it
    // and with the list in the header.
    aBookLabel[0] = CreateBookLabel(book, "LevelTitle", "Fontin Bold 20", 20.0f, "BookLevelTitle",
                                    0.0f, y, true, AlignRight);
    y += 40.0f;
    aBookLabel[1] =
        CreateBookLabel(book, "LevelDescription", "Fontin 18", 17.0f, "BookLevelDescription",
                        0.0f, y, true, AlignRight);
    aBookLabel[1]->flags |= TUIItem::FlagWrap;
    // Wrapped text needs a fixed height: from y 64 it reaches down to 284, just above the
    // pictures, which start at 290. The width set by the label's creation is kept.
    SetSize(aBookLabel[1], aBookLabel[1]->size.x, 220.0f);
    // The three counts stand outside the running height, at a fixed 310, each 60 to the right of
    // its picture: 25 + 60 = 85, 135 + 60 = 195, 245 + 60 = 305. The blank texts are replaced by
    // OnInfoUpdate.
    aBookLabel[2] = CreateBookLabel(book, "LevelTreeCount", "Fontin 18", 20.0f, " ", 85.0f, 310.0f, false, AlignLeft);
    aBookLabel[3] = CreateBookLabel(book, "LevelLogCount", "Fontin 18", 20.0f, " ", 195.0f, 310.0f, false, AlignLeft);
    aBookLabel[4] = CreateBookLabel(book, "LevelChipCount", "Fontin 18", 20.0f, " ", 305.0f, 310.0f, false, AlignLeft);
    // Steps over the description and the row of pictures: 64 + 304.8 = 368.8. From there the
    // separator falls at 407.2, the log total at 431.2 and the time total at 455.2.
    y += 246.0f + 58.8f;
    aBookLabel[5] = CreateBookLabel(book, "LevelTimeLeft", "Fontin 18", 17.0f, "BookLevelTimeLeft",
                                    0.0f, y, true, AlignRight);
    y += 38.4f;
    TUIButton* separator = CreatePicture(book, "Separator", "ui.darken.80");
    SetPosition(separator, 0.0f, y);
    // The zero width is not final: the left and right anchors that follow stretch the line to 24
    // inside each edge.
    SetSize(separator, 0.0f, 2.0f);
    separator->anchors.SetLeft(24.0f);
    separator->anchors.SetRightFromRight(24.0f);
    y += 24.0f;
    aBookLabel[6] = CreateBookLabel(book, "TotalLogCount", "Fontin 18", 17.0f, "BookTotalLogCount",
                                    0.0f, y, true, AlignRight);
    y += 24.0f;
    aBookLabel[7] = CreateBookLabel(book, "TotalTime", "Fontin 18", 17.0f, "BookTotalTime", 0.0f, y, true, AlignRight);

    // The book's texts are filled by its own callback, apart from OnHudUpdate.
    book->updateList.Add(TrackedNew<THudItemCallback>(this, &THudScreen::OnInfoUpdate));
    book->Hide(TUIItem::AtOnce);
}

// Makes four bars of the same size, each with an icon and a right-aligned text over its full
// width, and keeps only the text items, since nothing else in a bar changes later.
void THudScreen::_CreateCounters(TUIItem* hud)
{
    auto* stacker = static_cast<TUIStacker*>(hud->CreateChild("InfoStacker", "TUIStacker"));
    stacker->vertical = 0;
    stacker->spacing = 12.0f;
    stacker->anchors.SetLeftCentre(0.5f);
    stacker->anchors.SetTop(50.0f);
    struct TCounter
    {
        const char* bar;
        const char* icon;
        const char* texture;
        const char* label;
    };
    // The order is a contract with OnHudUpdate, which writes time, trees, logs and chips into
    // aCounterLabel by index. A row moved here would show another row's value.
    constexpr TCounter Counters[] = {
        {"InfoBG Urca", "Info Urca", "icon.Urca", "InfoLabel Urca"},
        {"InfoBG Smrekca", "Info Smrekca", "icon.Smrekca", "InfoLabel Smrekca"},
        {"InfoBG Log", "Info Log", "icon.Log", "InfoLabel Log"},
        {"InfoBG Chip", "Info Chip", "icon.Chip", "InfoLabel Chip"},
    };
    for (size_t i = 0; i < std::size(Counters); ++i)
    {
        TUIButton* bar = CreatePicture(stacker, Counters[i].bar, "ui.darken.80");
        SetSize(bar, 150.0f, 34.0f);
        bar->anchors.SetLeftCentre(0.5f);
        bar->anchors.SetTop(57.6f * static_cast<float>(i + 1));
        TUIButton* icon = CreatePicture(bar, Counters[i].icon, Counters[i].texture);
        SizeFromTexture(icon, 1.0f);
        // Centres the icon on the 34 high bar, so its size has to be known first. An icon 64 high
        // gets y = -15 and stands out 15 above and 15 below.
        SetPosition(icon, 0.0f, -(icon->size.y - 34.0f) / 2.0f);
        auto* label = static_cast<TUIButton*>(bar->CreateChild(Counters[i].label, "TUIButton"));
        SetPosition(label, 0.0f, 0.0f);
        SetSize(label, 150.0f, 34.0f);
        label->fontName = TName("Fontin Bold Shadow 30");
        label->fontSize = 30.0f;
        label->textAlignment = AlignRight;
        label->text = "0/0";
        label->textMargins = TVector(4.0f, 1.0f, 4.0f, 1.0f);
        aCounterLabel[i] = label;
    }
}

// Creates the radars at the bottom right, the state icons at the bottom left and the two buttons
// at the top left. The radars and state icons start hidden and are shown by the update code; the
// two buttons stay visible.
void THudScreen::_CreateRadars(TUIItem* hud)
{
    pRadar = CreateCornerRadar(hud, "Radar", "radar.bg");
    pRadarPlayer = CreateCornerRadar(hud, "Radar Player", "radar.bg");
    pRadarDot = CreatePicture(pRadar, "Radar Dot", "radar.fg");
    SetSize(pRadarDot, 16.0f, 16.0f);
    pRadarPlayerDot = CreatePicture(pRadarPlayer, "Radar Player Dot", "radar.fg");
    SetSize(pRadarPlayerDot, 16.0f, 16.0f);

    pFellerRadar = CreateCornerRadar(hud, "FellerRadar", "fellerradar.bg");
    struct TPart
    {
        const char* itemName;
        const char* textureName;
        float width, height;
        // Index of the parent among the parts; -1 the radar.
        int parent;
    };
    // _UpdateFellerRadar addresses the parts by their index in this table, so a new part belongs
    // at the end, with the array in the header enlarged to match.
    constexpr TPart Parts[] = {
        {"Feller Radar Dot", "fellerradar.fg", 28.0f, 28.0f, -1},
        {"Feller Radar Hand", "fellerhand.fg", 40.0f, 32.0f, -1},
        {"Feller Green Dot", "radar.fg", 28.0f, 28.0f, -1},
        {"Feller Height BG", "fellerheight.bg", 32.0f, 120.0f, -1},
        {"Feller Height Red", "fellerradar.fg", 28.0f, 28.0f, 3},
        {"Feller Height Green", "radar.fg", 28.0f, 28.0f, 3},
    };
    for (size_t i = 0; i < std::size(Parts); ++i)
    {
        // The parent is read from the array being filled, so it has to stand earlier in the table
        // than its children. Parts 4 and 5 hang under part 3 and are therefore placed relative to
        // the height gauge and not to the radar.
        TUIItem* parent = Parts[i].parent < 0 ? pFellerRadar : aFellerRadarPart[Parts[i].parent];
        aFellerRadarPart[i] = CreatePicture(parent, Parts[i].itemName, Parts[i].textureName);
        SetSize(aFellerRadarPart[i], Parts[i].width, Parts[i].height);
    }

    TUIButton* handbrake = CreatePicture(hud, "Handbrake", "ui.handbrake");
    SizeFromTexture(handbrake, 1.0f);
    // The icons to the right are spaced by this width, so it is read after the texture has set the
    // size. At a width of 64 the joint lock starts at 101 and the auto center at 158.
    const float handbrakeWidth = handbrake->size.x;
    handbrake->anchors.SetLeft(30.0f);
    handbrake->anchors.SetBottomFromBottom(30.0f);
    handbrake->Hide(TUIItem::AtOnce);
    TUIButton* jointLock = CreatePicture(hud, "JointLock", "ui.jointlock");
    SizeFromTexture(jointLock, 1.0f);
    jointLock->anchors.SetLeft(handbrakeWidth + 37.0f);
    jointLock->anchors.SetBottomFromBottom(30.0f);
    jointLock->Hide(TUIItem::AtOnce);
    TUIButton* autoCenter = CreatePicture(hud, "AutoCenter", "ui.autocenter");
    SizeFromTexture(autoCenter, 1.0f);
    autoCenter->anchors.SetLeft(2.0f * handbrakeWidth + 30.0f);
    autoCenter->anchors.SetBottomFromBottom(42.0f);
    autoCenter->Hide(TUIItem::AtOnce);
    pHandbrake = handbrake;
    pJointLock = jointLock;
    pAutoCenter = autoCenter;

    auto* cameraLock = static_cast<TUIButton*>(hud->CreateChild("CameraLock", "TUIButton"));
    cameraLock->SetIconByName("CameraLock");
    cameraLock->stateOverride = 1;
    cameraLock->anchors.SetLeft(30.0f);
    cameraLock->anchors.SetTop(30.0f);
    // The click only changes a variable. The button's overrideState is left unset here because
    // OnHudUpdate derives it from that variable.
    cameraLock->clickList.Add(TrackedNew<THudItemCallback>(this, &THudScreen::OnCameraLockClick));
    pCameraLock = cameraLock;
    auto* helpIcon = static_cast<TUIButton*>(hud->CreateChild("HelpIcon", "TUIButton"));
    helpIcon->SetIconByName("HelpIcon");
    helpIcon->stateOverride = 1;
    helpIcon->overrideState = 0;
    helpIcon->anchors.SetLeft(49.0f);
    helpIcon->anchors.SetTop(140.0f);
    helpIcon->clickList.Add(TrackedNew<THudItemCallback>(this, &THudScreen::OnHelpIconClick));
    pHelpIcon = helpIcon;
}

// Creates all seven rows at once, 25 apart and 22 high, so the last one spans 150 to 172 within
// the panel's 200. UpdateVehicleKeys later fills as many as the machine needs, fits their width to
// the texts and hides the rest.
void THudScreen::_CreateKeysPanel(TUIItem* hud)
{
    auto* panel = static_cast<TUIButton*>(hud->CreateChild("KeysMainBG", "TUIButton"));
    panel->anchors.SetRightFromRight(16.0f);
    panel->anchors.SetTop(400.0f);
    SetSize(panel, 210.0f, 200.0f);
    pKeysMainBG = panel;
    // "KeysLabel " takes ten characters, which leaves room for a number of five digits and the
    // terminator.
    char itemName[16];
    for (int i = 0; i < KeyRowCount; ++i)
    {
        snprintf(itemName, sizeof(itemName), "KeysBG %d", i);
        TUIButton* row = CreatePicture(panel, itemName, "ui.darken.80");
        row->anchors.SetRightFromRight(0.5f);
        row->anchors.SetTop(25.0f * static_cast<float>(i));
        SetSize(row, 210.0f, 22.0f);
        snprintf(itemName, sizeof(itemName), "KeysLabel %d", i);
        TUILabel* label = TUILabel::Create(row, itemName, 210.0f, 20.0f, 0.0f, "",
                                           nullptr, AlignLeft, AlignLeft, 15.0f);
        label->fontName = TName("Fontin 18");
        label->textColor = GameMenuStyle::White;
        label->textMargins = TVector(4.0f, 1.0f, 4.0f, 1.0f);
        // The rows receive texts already looked up by UpdateVehicleKeys, not ids, so the key mode
        // is switched off as for the chip label.
        label->textMode &= ~TUILabel::TextModeKey;
        // UpdateVehicleKeys subtracts this x from the row's width, so that the label ends where
        // its row ends.
        SetPosition(label, 2.0f, 5.0f);
        aKeysLabel[i] = label;
    }
}

// Create leaves the picture without a texture, so this has to run after it, and again after the
// language changes.
void THudScreen::UpdateHelpPicture()
{
    auto* help = static_cast<TUIButton*>(pHelp);
    if (!help)
        return;
    char textureName[64];
    const TName language = g_LocalizationManager ? g_LocalizationManager->GetCurrentLanguageName() : TName();
    // A language without a name is printed as an empty string, because a null pointer for %s is
    // undefined behaviour.
    snprintf(textureName, sizeof(textureName), "ui.helpscreen.%s", language.asChar() ? language.asChar() : "");
    help->pTexture = g_TextureManager ? g_TextureManager->FindTexture(TName(textureName)) : nullptr;
    // A missing texture is logged and leaves pTexture null. ToggleHelpScreen then still opens the
    // layer but does not fit the picture.
    if (!help->pTexture)
        LOG_ERROR("TGameMenuManager::UpdateLocalizedItems(): error: ", "missing texture %s", textureName);
    // This is only the starting size: on opening, ToggleHelpScreen replaces it with one fitted to
    // the layer.
    SizeFromTexture(help, 1.0f);
}
