// THudScreen: the HUD's per-frame update, its warnings, keys panel, level
// book, avatars, chat and help picture.
#include "game/frontend/THudScreen.h"

#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "core/system/WideText.h"
#include "engine/input/TInputAction.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/OptionVariables.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIChat.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/UIText.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameType.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "ux/manager/TUXManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// A click on an avatar switches as the machine key does, never forced.
constexpr int Unforced = 0;

// The radars' working window on each axis is 1..2; the dot's disc is 0.8
// of the radar's half-size.
constexpr float AlignmentCentre = 1.5f;
// Five sixths: the window's edge lies 0.5 from its centre, so it maps to 0.5 * 0.8333 = 0.4167 of
// the radar's half-size, well inside the disc the dot may reach.
constexpr float AlignmentScale = 0.8333333f;
constexpr float DotReach = 0.8f;
constexpr float WarningWrapWidth = 512.0f;
// Counted in char16_t units with the terminator, so a longer translation is cut after 63 units.
constexpr int ChipTextCapacity = 64;

// A text id and its text in the current language; the text is null until
// looked up.
struct TLocalizedKey
{
    // Only the pointer is held. UpdateVehicleKeys points it at a local buffer that is rewritten
    // for each row, so a key must not outlive its row.
    const char* id;
    const char16_t* text;
};

// The id's entry in the language pack, or the localization's own fallback
// for an id the pack lacks.
void LookUp(TLocalizedKey& key)
{
    key.text = __GetPackText(TName(key.id));
}

// Switches at once, without a fade, and skips a null item, so callers need not check whether that
// part of the HUD exists.
void SetShown(TUIItem* item, bool shown)
{
    if (item)
        item->SetVisible(shown, TUIItem::AtOnce);
}

void Place(TUIItem* item, float x, float y)
{
    if (item)
        item->SetPosition(TVector(x, y, 0.0f, 1.0f));
}

// Both ends are excluded: exactly 1.0 or 2.0 counts as outside.
bool InWindow(float value)
{
    return value > 1.0f && value < 2.0f;
}

// The text ids of a machine are the prefix and a row number from 0: "KeysFeller" with 7 gives
// KeysFeller0 to KeysFeller6. The count must not exceed KeyRowCount, because it also indexes
// aKeysLabel.
struct TKeyRows
{
    const char* prefix;
    int count;
};

// By machine index; the log truck (5) and the chip truck (8) share their
// rows, the camera views have none.
constexpr TKeyRows KeyRows[] = {
    {"KeysCutter", 2}, {"KeysPuller", 4}, {"KeysSawmillCrane", 3}, {"KeysLifter", 3}, {"KeysTruckCrane", 4},
    {"KeysTruck", 2},  {"KeysFeller", 7}, {"KeysPlayer", 2},       {"KeysTruck", 2},
};
static_assert(std::size(KeyRows) == MachineRecordCount, "rows for every machine");

bool IsTimedGameType(int gametype)
{
    return TGameType::Of(gametype).IsTimed();
}

} // namespace

// The result is the dot's top left corner, so half the dot is taken off the radar's middle. On a
// 147 radar with a 16 dot, a centred axis gives 73.5 - 8 = 65.5, and an alignment of 2.0 gives
// 65.5 + 73.5 * 0.4167, about 96.1.
TVector THudScreen::PlaceRadarDot(const TVector& alignment, const TVector& radarSize, const TVector& dotSize)
{
    float x = (alignment.x - AlignmentCentre) * AlignmentScale;
    float y = (alignment.y - AlignmentCentre) * AlignmentScale;
    // Unlike x and y, z is measured from 0. It never moves the dot directly but adds to the
    // length, so a large z draws the dot towards the middle: with x at 0.4167 and z at 1.0 the
    // length is 1.083 and x shrinks to 0.308.
    const float z = alignment.z * AlignmentScale;
    const float length = std::sqrt(x * x + y * y + z * z);
    // Scaling both axes by the same factor keeps the dot's direction. The test also keeps the
    // division away from a length of zero.
    if (length > DotReach)
    {
        x *= DotReach / length;
        y *= DotReach / length;
    }
    return TVector(radarSize.x / 2.0f - dotSize.x / 2.0f + radarSize.x / 2.0f * x,
                   radarSize.y / 2.0f - dotSize.y / 2.0f + radarSize.y / 2.0f * y, 0.0f, 1.0f);
}

// Reads the format by hand and does not pass it to snprintf, so an unexpected conversion in a
// translation appears as plain text and never asks for an argument that was not given. "Fill %d%%"
// with 40 becomes "Fill 40%".
void THudScreen::FormatChipProgress(const char16_t* format, int fill, char16_t* out, int capacity)
{
    // Without room for even the terminator, out is left untouched.
    if (capacity <= 0)
        return;
    char number[16];
    snprintf(number, sizeof(number), "%d", fill);
    bool filled = false;
    int length = 0;
    auto put = [&](char16_t unit) {
        // One unit is kept for the terminator; units beyond that are dropped while the loop runs
        // on to the end of the format.
        if (length < capacity - 1)
            out[length++] = unit;
    };
    for (int i = 0; format && format[i]; ++i)
    {
        // Looking one unit ahead stays within the string, since format[i] is not the terminator
        // here.
        if (format[i] == u'%' && format[i + 1] == u'%')
        {
            put(u'%');
            ++i;
        }
        else if (format[i] == u'%' && format[i + 1] == u'd' && !filled)
        {
            for (const char* digit = number; *digit; ++digit)
                put(static_cast<char16_t>(*digit));
            filled = true;
            ++i;
        }
        else
            put(format[i]);
    }
    // A null format skips the loop and gives an empty string.
    out[length] = u'\0';
}

// Without game logic the machine is -1, which matches no avatar, no key rows and no radar: the
// rows and radars are hidden, while the icons and counters keep their last state.
int THudScreen::OnHudUpdate(TUIItem* item)
{
    (void)item;
    TGameLogicManager* logic = g_GameLogicManager;

    // The chat key opens the chat's entry; before the chat's first input
    // pass has made it there is nothing to type into. A key typed into an
    // edit or the console is that one's.
    if (g_MultiPlayerManager && g_MultiPlayerManager->IsConnected() && g_UIManager && g_UIManager->pChatToggle &&
        !g_UIManager->HasInputFocus() && g_UIManager->pChatToggle->WasPressed())
    {
        auto* chat = dynamic_cast<TUIChat*>(pChatMessages);
        TUIEdit* entry = chat ? chat->GetEntry() : nullptr;
        // An entry that already has the text input is left alone.
        if (entry && g_UIState.pTextInputItem != entry)
        {
            entry->Show(TUIItem::AtOnce);
            entry->SetInputFocus();
        }
    }

    if (warningTimeLeft != 0.0f)
    {
        warningTimeLeft -= g_Timer ? g_Timer->GetSmoothedTime() : 0.0f;
        if (warningTimeLeft < 0.0f)
        {
            warningTimeLeft = 0.0f;
            ShowWarning("");
        }
    }

    const int machine = logic ? logic->GetActiveMachine() : -1;
    if (logic)
    {
        SetShown(pHandbrake, logic->IsHandbrakeOn());
        SetShown(pJointLock, logic->IsPullerJointLocked());
        // The puller and the lifter each keep a flag of their own, and only that of the active
        // machine counts.
        SetShown(pAutoCenter, (machine == TGameLogicManager::MachinePuller && logic->GetPuller()->gear.autocenter) ||
                                  (machine == TGameLogicManager::MachineLifter && logic->GetLifter()->gear.autocenter));
    }
    if (pCameraLock)
        pCameraLock->overrideState = OptionVariables::ReadInt("orbitcamera_lock") != 0 ? 1 : 0;

    if (logic)
    {
        const TGameParameters& parameters = logic->parameters;
        const std::string texts[] = {parameters.GetTimeText(), parameters.GetTreeCountText(),
                                     parameters.GetLogCountText(), parameters.GetChipCountText()};
        for (int i = 0; i < 4; ++i)
            if (aCounterLabel[i])
                aCounterLabel[i]->text.Set(texts[i].c_str());

        const TChipTruck* chipTruck = logic->GetChipTruck();
        // Not tied to the chip bar's visibility, so the line is already current when
        // ShowChipProgress shows the bar.
        if (chipTruck->initialized && pChipLabel && g_LocalizationManager)
        {
            char16_t line[ChipTextCapacity];
            FormatChipProgress(g_LocalizationManager->GetText(TName("WoodChipProgress"), 1), chipTruck->fill, line,
                               ChipTextCapacity);
            SetWideText(pChipLabel, line);
        }
    }

    UpdateVehicleKeys(machine);

    // Catches a switch that did not come from a click on an avatar. If the active machine has no
    // avatar in the row, no child matches and the previous mark stays.
    if (!pSelectedAvatar || pSelectedAvatar->indexInParent != machine)
    {
        TUIItem* row = manager.pGameUI ? manager.pGameUI->FindItem(TName("AvatarStacker")) : nullptr;
        for (int i = 0; row && i < row->GetChildCount(); ++i)
            if (row->GetChild(i)->indexInParent == machine)
                SelectAvatar(row->GetChild(i));
    }

    _UpdateRadars(machine);
    return 0;
}

// Chooses at most one radar, by the active machine and whether it has a target, moves its dots,
// and only then sets the visibility of all three.
void THudScreen::_UpdateRadars(int machine)
{
    TGameLogicManager* logic = g_GameLogicManager;
    TUIItem* shown = nullptr;
    if (logic && machine == TGameLogicManager::MachineCutter && logic->CutterHasTarget())
    {
        shown = pRadar;
        if (pRadar && pRadarDot)
            pRadarDot->SetPosition(PlaceRadarDot(logic->GetCutterAlignment(), pRadar->size, pRadarDot->size));
    }
    else if (logic && machine == TGameLogicManager::MachinePlayer && logic->PlayerHasTarget())
    {
        shown = pRadarPlayer;
        if (pRadarPlayer && pRadarPlayerDot)
            pRadarPlayerDot->SetPosition(
                PlaceRadarDot(logic->GetPlayerAlignment(), pRadarPlayer->size, pRadarPlayerDot->size));
    }
    else if (logic && machine == TGameLogicManager::MachineFeller && logic->FellerHasTarget())
    {
        shown = pFellerRadar;
        _UpdateFellerRadar();
    }
    else
    {
        // Reached whenever no radar is due, including after a switch to a machine that has none.
        // The saw's sound is stopped and the feller's canplaysound is set to 1 again, on every
        // update for as long as this lasts.
        if (g_SoundPlayerManager)
            g_SoundPlayerManager->StopCutterSaw();
        if (logic)
            logic->GetFeller()->canplaysound = 1;
    }
    // With nothing to show, every existing radar differs from null and is hidden. A radar that was
    // not built equals null, but SetShown skips it.
    for (TUIItem* radar : {pRadar, pRadarPlayer, pFellerRadar})
        SetShown(radar, radar == shown);
}

// Relies on _UpdateRadars having checked the game logic, which is used here without a test.
void THudScreen::_UpdateFellerRadar()
{
    TGameLogicManager* logic = g_GameLogicManager;
    TUIItem* const* part = aFellerRadarPart;
    // The parts are created together, so the first one stands for all six.
    if (!pFellerRadar || !part[0])
        return;
    const TVector a = logic->GetFellerAlignment();
    const TVector b = logic->GetFellerAlignment2();
    const float r = logic->GetFellerReach().x;

    Place(part[3], -20.0f, 14.0f);
    // The marker follows a parabola beside the gauge as the reach changes: 1.5 gives x -6 and y
    // 45, 3.0 gives x 5 and y -2, and 0 gives x 5 and y 92.
    const float gaugeX = (r - 1.5f) * (r - 1.5f) * 4.888889f - 6.0f;
    const float gaugeY = (3.0f - r) * 31.333334f - 2.0f;
    Place(part[4], gaugeX, gaugeY);
    // Both markers share one spot, and exactly one of them is visible: the green one while the
    // reach is within the window, otherwise the red one.
    Place(part[5], gaugeX, gaugeY);
    SetShown(part[5], InWindow(r));
    SetShown(part[4], !InWindow(r));

    // Both alignments have to be inside the window on x and y. Their z and the reach are not part
    // of this test.
    const bool grab = InWindow(b.x) && InWindow(b.y) && InWindow(a.x) && InWindow(a.y);
    // A 28 wide dot at 60 has its middle at 74, practically the centre of the 147 radar. It takes
    // the place of the two moving parts.
    if (grab)
        Place(part[2], 60.0f, 60.0f);
    SetShown(part[2], grab);
    SetShown(part[0], !grab);
    SetShown(part[1], !grab);
    // The second alignment moves the dot and the first one the hand, each with its own size so
    // that its middle lands on the right spot.
    part[0]->SetPosition(PlaceRadarDot(b, pFellerRadar->size, part[0]->size));
    part[1]->SetPosition(PlaceRadarDot(a, pFellerRadar->size, part[1]->size));
}

void THudScreen::ShowWarning(const char* text)
{
    if (!pWarningBG || !pWarningLabel)
        return;
    if (!text || !text[0])
    {
        warningTimeLeft = 0.0f;
        pWarningBG->Hide(TUIItem::AtOnce);
        return;
    }
    warningTimeLeft = WarningTime;
    pWarningBG->Show(TUIItem::AtOnce);
    TTextMeasure measure{0.0f, 0.0f, 0.0f, 0.0f};
    // The measuring uses the font set just before. If there is no font the measure stays zero and
    // the box shrinks to 96 by 32.
    if (g_TextureFontManager && __SetUIFont(pWarningLabel->fontName, pWarningLabel->fontSize, 0.0f))
        measure = g_TextureFontManager->MeasureLocalized(WarningWrapWidth, TName(text), 0.0f, 0.0f);
    // A text measured as 300 by 60 gives a box of 396 by 92. The extra height of 32 is the 16
    // above and 16 below that the label's margins take up.
    pWarningBG->SetSize(TVector(measure.width + 96.0f, measure.height + 32.0f, 0.0f, 1.0f));
    pWarningLabel->text.Set(text);
    pWarningLabel->textMargins.y = 16.0f;
    pWarningLabel->textMargins.w = 16.0f;
    // Has to come after the new size, so that the label anchored to the box is laid out to match
    // it.
    pWarningBG->UpdateLayout();
}

void THudScreen::AddChatLine(const char16_t* text, const char16_t* sender, int colourIndex)
{
    auto* chat = manager.pGameUI ? dynamic_cast<TUIChat*>(manager.pGameUI->FindItem(TName("ChatMessages"))) : nullptr;
    if (!chat)
        return;
    chat->AddLine(text, sender, colourIndex);
    // The log tells what the players read.
    char senderText[TUIChat::SenderCapacity * 3];
    // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
    // units, so three bytes per unit are enough.
    char lineText[TUIChat::MessageCapacity * 3];
    // A failed conversion leaves an empty string, so the log line below gets terminated text in
    // either case.
    if (__Utf16ToUtf8(senderText, sizeof(senderText), sender ? sender : u"") < 0)
        senderText[0] = '\0';
    if (__Utf16ToUtf8(lineText, sizeof(lineText), text ? text : u"") < 0)
        lineText[0] = '\0';
    LOG_PRINT("THudScreen::AddChatLine(): ", "'%s' '%s'", senderText, lineText);
}

void THudScreen::UpdateKeysPanel()
{
    // The panel stays hidden as well while there is no book item. OnHudUpdate fills the rows but
    // does not call this, so the visibility needs its own call.
    if (pKeysMainBG)
        pKeysMainBG->SetVisible(pInfoOpen && !pInfoOpen->IsVisible() && GetVehicleKeys() != 0, TUIItem::Faded);
}

void THudScreen::ShowChipProgress(int show)
{
    if (pChipBG)
        pChipBG->SetVisible(show, TUIItem::Faded);
}

// Works in two passes, because every row gets the width of the widest text: the first sets the
// texts and measures them, the second sizes the rows in use and hides the others.
void THudScreen::UpdateVehicleKeys(int machine)
{
    if (!aKeysLabel[0])
        return;
    // An index outside the table, such as -1 without game logic, gives zero rows, and the second
    // pass then hides them all.
    const bool known = machine >= 0 && machine < static_cast<int>(std::size(KeyRows));
    const TKeyRows rows = known ? KeyRows[machine] : TKeyRows{nullptr, 0};
    // All row labels are created with the same font and size, so setting that of the first serves
    // for measuring every row.
    const bool measured =
        g_TextureFontManager && __SetUIFont(aKeysLabel[0]->fontName, aKeysLabel[0]->fontSize, 0.0f);
    float widest = 0.0f;
    char id[32];
    for (int i = 0; i < rows.count; ++i)
    {
        snprintf(id, sizeof(id), "%s%d", rows.prefix, i);
        TLocalizedKey key{id, nullptr};
        LookUp(key);
        SetWideText(aKeysLabel[i], key.text);
        if (measured && key.text)
            widest = std::max(widest, g_TextureFontManager->GetTextWidthW(key.text, 0));
    }
    for (int i = 0; i < KeyRowCount; ++i)
    {
        TUIItem* background = aKeysLabel[i]->pParent;
        const bool shown = i < rows.count;
        // Clears what a machine with more rows has left behind.
        if (!shown)
            SetWideText(aKeysLabel[i], nullptr);
        SetShown(background, shown);
        if (!shown)
            continue;
        // With a widest text of 150 the row is 160 wide, and its label, starting at 2, is 158
        // wide.
        background->SetSize(TVector(widest + 10.0f, 22.0f, 0.0f, 1.0f));
        // The label ends with its row, which stands right-aligned near the
        // screen's right edge.
        aKeysLabel[i]->SetSize(TVector(widest + 10.0f - aKeysLabel[i]->position.x, 20.0f, 0.0f, 1.0f));
    }
}

int THudScreen::GetVehicleKeys()
{
    return OptionVariables::ReadInt("vehicle_keys");
}

// Moves the mark only and does not switch the machine, so OnHudUpdate can call it to follow a
// switch already made. The item has to be an avatar button, as the cast is unchecked.
int THudScreen::SelectAvatar(TUIItem* item)
{
    auto* avatar = static_cast<TUIButton*>(item);
    if (!avatar || avatar == pSelectedAvatar)
        return 0;
    if (pSelectedAvatar)
        pSelectedAvatar->overrideState = 0;
    avatar->overrideState = 1;
    pSelectedAvatar = avatar;
    return 0;
}

int THudScreen::OnAvatarClick(TUIItem* item)
{
    if (item && g_GameLogicManager)
        g_GameLogicManager->SwitchMachine(item->indexInParent, Unforced);
    return 0;
}

int THudScreen::OnInfoToggle(TUIItem* item)
{
    (void)item;
    if (!pInfoOpen || !pInfoClosed)
        return 0;
    // The book's own visibility is the state, so the icon and the Back button can share this
    // callback.
    const bool opening = !pInfoOpen->IsVisible();
    manager.overlayOpen = opening ? 1 : 0;
    pInfoOpen->SetVisible(opening, TUIItem::Faded);
    pInfoClosed->SetVisible(!opening, TUIItem::Faded);
    return 0;
}

int THudScreen::OnInfoUpdate(TUIItem* item)
{
    (void)item;
    TGameLogicManager* logic = g_GameLogicManager;
    if (!logic || !aBookLabel[0])
        return 0;
    const TGameParameters& parameters = logic->parameters;
    const int level = logic->GetLevel();
    char description[48];
    char title[64];
    if (LevelFlow()->IsFreePlay())
    {
        snprintf(description, sizeof(description), "FreePlay");
        snprintf(title, sizeof(title), "Level%dTitle", level);
    }
    else
    {
        // Levels above 20 are tutorials and negative ones bonus levels: 23 gives "LevelTutorial3",
        // -2 gives "LevelBonus2" and 7 gives "Level7". These are text ids, so they have to match
        // the language pack.
        const char* prefix = level > 20 ? "Tutorial" : (level < 0 ? "Bonus" : "");
        const int number = level > 20 ? level - 20 : std::abs(level);
        snprintf(description, sizeof(description), "Level%s%d", prefix, number);
        // The title's id is the description's id with "Title" added, so 23 gives
        // "LevelTutorial3Title".
        snprintf(title, sizeof(title), "%sTitle", description);
    }
    aBookLabel[0]->text.Set(title);
    aBookLabel[1]->text.Set(description);

    aBookLabel[5]->text.Set(IsTimedGameType(parameters.gametype) ? "BookLevelTimeLeft" : "BookLevelTimeElapsed");
    aBookLabel[5]->valueText.Set(parameters.GetTimeText().c_str());
    aBookLabel[2]->text.Set(parameters.GetTreeCountText().c_str());
    aBookLabel[3]->text.Set(parameters.GetLogCountText().c_str());
    aBookLabel[4]->text.Set(parameters.GetChipCountText().c_str());

    const auto* profile = dynamic_cast<const TFernhollowPlayerProfile*>(logic->gameState.currentProfile);
    // If the current profile is absent or of another type, the one selected in the menu is used.
    // That may be null too, and the totals then count this level alone.
    if (!profile)
        profile = TGameMenuManager::SelectedProfile();
    const float totalTime = (profile ? profile->playTime : 0.0f) + parameters.elapsedtime;
    aBookLabel[7]->valueText.Set(FormatGameTime(totalTime).c_str());
    char totals[48];
    // The running level is added to the saved totals: 120 saved trees with 5 new ones and 300
    // saved logs with 12 new ones read "125 + 312".
    snprintf(totals, sizeof(totals), "%d + %d", (profile ? profile->firstTotal : 0) + parameters.treecount,
             (profile ? profile->secondTotal : 0) + parameters.logcount);
    aBookLabel[6]->valueText.Set(totals);
    return 0;
}

int THudScreen::OnCameraLockClick(TUIItem* item)
{
    (void)item;
    // Any value other than 0 counts as locked and becomes 0. The icon changes when OnHudUpdate
    // next reads the variable.
    OptionVariables::WriteInt("orbitcamera_lock", OptionVariables::ReadInt("orbitcamera_lock") == 0 ? 1 : 0);
    return 0;
}

int THudScreen::OnHelpIconClick(TUIItem* item)
{
    (void)item;
    if (g_UXManager)
        g_UXManager->ShowForm(TName("TUIHelpWindow"));
    return 0;
}

int THudScreen::OnHelpScreenClick(TUIItem* item)
{
    (void)item;
    ToggleHelpScreen();
    return 0;
}

bool THudScreen::IsHelpScreenOpen() const
{
    return pHelp && pHelp->pParent && pHelp->pParent->IsVisible();
}

void THudScreen::ToggleHelpScreen()
{
    TUIItem* layer = pHelp ? pHelp->pParent : nullptr;
    if (!layer)
        return;
    // Closing undoes both halves of opening: the HUD comes back, the layer goes, and the manager's
    // flag, which the book also uses, is cleared.
    if (layer->IsVisible())
    {
        if (manager.pGameUI)
            manager.pGameUI->Show(TUIItem::Faded);
        layer->Hide(TUIItem::Faded);
        manager.overlayOpen = 0;
        return;
    }
    if (manager.pGameUI)
        manager.pGameUI->Hide(TUIItem::Faded);
    const TVector area = manager.pMainUI ? manager.pMainUI->size : layer->size;
    const float displayWidth = g_DeviceManager ? static_cast<float>(g_DeviceManager->GetWidth()) : area.x;
    const float displayHeight = g_DeviceManager ? static_cast<float>(g_DeviceManager->GetHeight()) : area.y;
    const TTexture* texture = static_cast<TUIButton*>(pHelp)->pTexture;
    // Guards the divisions below. Without a usable texture the picture keeps its previous size and
    // position.
    if (texture && texture->width > 0 && texture->height > 0 && displayHeight > 0.0f)
    {
        // The aspect is compared with the display's, but the size is computed in the layer's
        // units. A 1024 by 768 texture on a 1920 by 1080 display and layer is bound by the height:
        // it becomes 1440 by 1080 and is placed at x 240, y 0.
        const float tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
        // Fitted whole into the layer, its aspect kept, and centred.
        const TVector fitted = tw / th < displayWidth / displayHeight ? TVector(tw / th * area.y, area.y, 0.0f, 1.0f)
                                                                      : TVector(area.x, area.x * th / tw, 0.0f, 1.0f);
        pHelp->SetSize(fitted);
        pHelp->SetPosition(TVector((area.x - fitted.x) / 2.0f, (area.y - fitted.y) / 2.0f, 0.0f, 1.0f));
    }
    layer->Show(TUIItem::Faded);
    manager.overlayOpen = 1;
}
