// TGameMenuManager: the multiplayer menu, the windows of the join-server
// and the create-server screens, and hosting a game from the latter.
#include "game/frontend/TGameMenuManager.h"

#include "core/system/TSystemLog.h"
#include "engine/render/TTexture.h"
#include "engine/render/TTextureManager.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/ServerGridCell.h"
#include "game/frontend/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUILine.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/TUIStacker.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameSettings.h"
#include "network/TMultiPlayerManager.h"
#include "network/TServerBrowser.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/sound/TSoundPlayerManager.h"

#include <algorithm>
#include <cstdio>

namespace {

using MenuParts::LevelCount;

constexpr int MinimumPlayers = 2;
constexpr int GameTextLength = 31;
// The grid's edge distances inside the join window, and the room its
// scroll bar and margins take from the window's width.
constexpr float ServerGridLeft = 85.0f;
constexpr float ServerGridTop = 126.0f;
constexpr float GridRight = 145.0f;
constexpr float ServerGridBottom = 150.0f;
constexpr float GridRoom = 230.0f;
constexpr int RowsBeforeUpdate = 40;
constexpr float FilterWidth = 240.0f;
constexpr float FilterHeight = 30.0f;
constexpr float CheckBoxSize = 20.0f;
// The check box sits this far left of the row's right end.
constexpr float CheckBoxFromRight = 347.0f;

struct TMenuEntry
{
    const char* textId;
    TGameMenuManager::TItemHandler action;
};

constexpr TMenuEntry MultiPlayerButtons[] = {
    {"MultiPlayerJoinServer", &TGameMenuManager::OnMultiPlayerJoinClick},
    {"MultiPlayerCreateServer", &TGameMenuManager::OnMultiPlayerCreateClick},
    {"MultiPlayerDisconnect", &TGameMenuManager::OnMultiPlayerDisconnect},
};
constexpr TMenuEntry ServerTypeButtons[] = {
    {"InternetTitle", &TGameMenuManager::OnInternetClick},
    {"LANTitle", &TGameMenuManager::OnLanClick},
};
constexpr TMenuEntry JoinActionButtons[] = {
    {"RefreshTitle", &TGameMenuManager::OnRefreshClick},
    {"JoinTitle", &TGameMenuManager::OnJoinClick},
};

TGameSettings* GameSettings()
{
    TPlayerSettings* settings = g_PlayerProfileManager ? g_PlayerProfileManager->GetSettings() : nullptr;
    return dynamic_cast<TGameSettings*>(settings);
}

void SetEditText(TUIEdit* edit, const char16_t* text)
{
    char16_t shown[TGameSettings::TextUnits] = {};
    for (int i = 0; text && i < GameTextLength && text[i]; ++i)
        shown[i] = text[i];
    edit->SetText(shown);
}

// The edit's text, cut to the 31 units a game's texts hold.
void ReadEditText(const TUIEdit* edit, char16_t (&text)[TGameSettings::TextUnits])
{
    std::fill(std::begin(text), std::end(text), u'\0');
    for (int i = 0; edit && i < GameTextLength && i < edit->GetLength(); ++i)
        text[i] = edit->editText[i];
}

int SliderValue(const TUIItem* slider)
{
    return slider ? static_cast<int>(static_cast<const TUISlider*>(slider)->value) : 0;
}

} // namespace

TUIItem* TGameMenuManager::_FindJoinItem(const char* itemName)
{
    return _FindOptionsItem("MultiPlayerJoinServer", itemName);
}

TUIItem* TGameMenuManager::_FindCreateItem(const char* itemName)
{
    return _FindOptionsItem("MultiPlayerCreateServer", itemName);
}

// A plank menu of the multiplayer screens with the axe beside its current
// plank.
static TUIMenu* CreatePlankMenu(TGameMenuManager* manager, TUIItem* parent, int columns, float x, float y)
{
    auto* menu = static_cast<TUIMenu*>(parent->CreateChild("Menu", "TUIMenu"));
    menu->columns = columns;
    menu->columnSpacing = 48.0f;
    menu->rowSpacing = -12.0f;
    menu->anchors.SetLeftCentre(x);
    menu->anchors.SetTopCentre(y);
    menu->selectionList.Add(TrackedNew<TSelectionCallback>(manager, &TGameMenuManager::OnMenuSelectionChanged));
    return menu;
}

template <size_t N>
static void AddPlanks(TGameMenuManager* manager, TUIMenu* menu, const TMenuEntry (&entries)[N], const char* prefix)
{
    for (const TMenuEntry& entry : entries)
    {
        TUIButton* button = menu->AddButton(entry.textId, ChooseCaptionStyle(entry.textId, prefix), TUIItem::FlagSilent);
        if (!button)
            continue;
        button->clickList.Add(TrackedNew<TItemCallback>(manager, &TGameMenuManager::OnMenuItemClick));
        button->clickList.Add(TrackedNew<TItemCallback>(manager, entry.action));
    }
}

void TGameMenuManager::CreateMultiPlayerScreens()
{
    joinScreenCovered = 0;
    // The multiplayer menu.
    if (TUIButton* window = CreateMenuWindow("MultiPlayer", 0, nullptr))
    {
        auto* holder = static_cast<TUIButton*>(window->CreateChild("MultiPlayerMenuStacker", "TUIButton"));
        holder->anchors.SetLeftCentre(0.5f);
        holder->anchors.SetTopCentre(0.45f);
        TUIMenu* menu = CreatePlankMenu(this, holder, 1, 0.5f, 0.5f);
        aMenu[MultiPlayerMenu] = menu;
        _CreateMenuMarker(window, "ButtonAxeMultiPlayer", menu, MultiPlayerMarker);
        AddPlanks(this, menu, MultiPlayerButtons, "Wood");
    }

    // The join screen.
    if (TUIButton* window = CreateMenuWindow("MultiPlayerJoinServer", 2, "JoinServer"))
    {
        TUIItem* frame = window->FindItem(TName("Window"));
        window->showList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnJoinServerShow));
        window->hideList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnJoinServerHide));
        window->clickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnServerGridHeaderClick));
        auto* stacker = static_cast<TUIStacker*>(frame->CreateChild("StackerJoinServer", "TUIStacker"));
        stacker->anchors.SetTopCentre(0.5f);
        auto* spacer = static_cast<TUILine*>(stacker->CreateChild("Spacer", "TUILine"));
        spacer->SetSize(TVector(0.0f, 20.0f, 0.0f, 1.0f));

        TUIMenu* types = CreatePlankMenu(this, window, 2, 0.41f, 0.165f);
        aMenu[ServerTypeMenu] = types;
        _CreateMenuMarker(window, "ButtonAxeSelectServerType", types, ServerTypeMarker);
        AddPlanks(this, types, ServerTypeButtons, "Wood");

        auto* grid = static_cast<TUIGrid*>(frame->CreateChild("Grid", "TUIGrid"));
        grid->SetColumnCount(ServerGrid::ColumnCount);
        const float width = std::max(frame->size.x - GridRoom, 0.0f);
        for (int column = 0; column < ServerGrid::ColumnCount; ++column)
            grid->SetColumnWidth(column, width * ServerGrid::ColumnWeights[column] / ServerGrid::WeightSum);
        grid->rowHeight = ServerGrid::RowHeight;
        grid->rowCount = RowsBeforeUpdate;
        grid->anchors.SetLeft(ServerGridLeft);
        grid->anchors.SetTop(ServerGridTop);
        grid->anchors.SetRightFromRight(GridRight);
        grid->anchors.SetBottomFromBottom(ServerGridBottom);
        grid->drawList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::DrawServerGridHeader));
        grid->cellList.Add(TrackedNew<TCellCallback>(this, &TGameMenuManager::DrawServerGridCell));
        TUISlider* bar = TUISlider::Create(grid, "ScrollBar", 20.0f, 0.0f, "Arrow Up", "Arrow Down",
                                           "Bar Vertical Overlay", "Bar Vertical", 5.0f, 1.0f, nullptr, 20.0f, 0.0f,
                                           TUISlider::Vertical);
        grid->SetScrollBar(bar, 50.0f, 0.0f);

        TUILabel* filter = TUILabel::Create(frame, "Filter", 80.0f, 30.0f, 0.0f, "MultiPlayerFilter", nullptr, 0, 0, 20.0f);
        filter->textMode = TUILabel::TextModeKey;
        filter->fontName = TName("Fontin 20");
        filter->anchors.SetTopFromBottom(80.0f + 30.0f);
        filter->anchors.SetLeft(ServerGridLeft);
        auto* filterFrame = static_cast<TUIButton*>(frame->CreateChild("FilterFrame", "TUIButton"));
        filterFrame->SetIconByName("InputFrame");
        filterFrame->SetSize(TVector(FilterWidth, FilterHeight, 0.0f, 1.0f));
        filterFrame->anchors.SetTopFromBottom(90.0f + filterFrame->size.y);
        filterFrame->anchors.SetLeft(165.0f);
        auto* edit = static_cast<TUIEdit*>(filterFrame->CreateChild("FilterEdit", "TUIEdit"));
        edit->anchors.SetMargins(0.0f);
        edit->fontName = TName("Fontin 18");
        edit->fontSize = 18.0f;
        edit->maxLength = GameTextLength;
        edit->textMargins.y -= 2.0f;
        edit->editList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnFilterChanged));
        edit->cancelList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnFilterChanged));

        TUILabel* count = TUILabel::Create(frame, "ServerCount", 160.0f, 30.0f, 0.0f, "MultiPlayerServerCount", "500",
                                           0, 2, 18.0f);
        count->textMode = TUILabel::TextModeKey;
        count->fontName = TName("Fontin 18");
        count->valueColor = GameMenuStyle::TextGrey;
        count->anchors.SetTopFromBottom(80.0f + 30.0f);
        count->anchors.SetLeftFromRight(GridRight + 160.0f);

        TUIMenu* actions = CreatePlankMenu(this, window, 2, 0.5f, 0.86f);
        aMenu[JoinActionMenu] = actions;
        AddPlanks(this, actions, JoinActionButtons, "Dila");
        frame->updateList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnMultiPlayerJoinUpdate));
    }

    // The create screen.
    TUIButton* window = CreateMenuWindow("MultiPlayerCreateServer", 1, "CreateServer");
    TUIStacker* stacker = _CreateRowStacker(window, "StackerCreateServer");
    if (!stacker)
        return;
    window->showList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnCreateServerShow));
    const TGameSettings* settings = GameSettings();
    TUIEdit* name = _CreateEditRow(stacker, "ServerName", GameTextLength);
    name->pParent->text = "MPServerName";
    name->textMargins.y = 4.0f;
    TUIEdit* password = _CreateEditRow(stacker, "Password", GameTextLength);
    password->pParent->text = "MPPassword";
    password->password = 1;
    if (settings)
    {
        SetEditText(name, settings->serverName.Data());
        SetEditText(password, settings->serverPassword.Data());
    }

    TUISlider* players = _CreateSliderRow(stacker, "NumPlayers", 2.0f, false, nullptr);
    players->pParent->text = "MPNumPlayers";
    for (const char* label : {"2", "3", "4"})
        players->AddValueLabel(label);
    TUISlider* map = _CreateSliderRow(stacker, "Map", LevelCount - 1.0f, false, nullptr);
    map->pParent->text = "MPMap";
    char titleId[32];
    for (int i = 1; i <= LevelCount; ++i)
    {
        snprintf(titleId, sizeof(titleId), "Level%dTitle", i);
        map->AddValueLabel(titleId);
    }
    TUISlider* network = _CreateSliderRow(stacker, "LANWAN", 1.0f, false, nullptr);
    network->pParent->text = "MPLANWAN";
    network->AddValueLabel("MPLanOnly");
    network->AddValueLabel("MPInternet");
    players->value = static_cast<float>(std::clamp((settings ? settings->maxPlayers : 0) - MinimumPlayers, 0, 2));
    map->value = static_cast<float>(std::clamp((settings ? settings->map : 1) - 1, 0, LevelCount - 1));
    network->value = 0.0f;
    for (TUISlider* slider : {players, map, network})
    {
        slider->UpdateLayout();
        slider->valueChangedList.Fire(slider);
    }

    TUIButton* box = _CreateCheckBoxRow(stacker, "Freeplay", &TGameMenuManager::OnFreePlayClick);
    box->pParent->FindItem(TName("FreeplayLabel"))->text = "MPFreeplay";
    box->SetSize(TVector(CheckBoxSize, CheckBoxSize, 0.0f, 1.0f));
    static_cast<TUILabel*>(box->pParent->FindItem(TName("FreeplayLabel")))->attachedX =
        stacker->pParent->size.x - CheckBoxFromRight;
    box->SetChecked(serverFreePlay);
    pFreePlayCheckBox = box;

    TUIMenu* actions = CreatePlankMenu(this, window, 1, 0.5f, 0.7f);
    aMenu[CreateActionMenu] = actions;
    if (TUIButton* create = actions->AddButton("CreateTitle", ChooseCaptionStyle("CreateTitle", "Dila"),
                                               TUIItem::FlagSilent))
    {
        create->clickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnMenuItemClick));
        create->clickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnCreateServerClick));
    }
    PlaceBelowFrame(actions, window->FindItem(TName("Window")));
}

int TGameMenuManager::ShowMultiPlayerMenu(TUIItem* item)
{
    (void)item;
    const bool connected = g_MultiPlayerManager && g_MultiPlayerManager->IsConnected();
    if (TUIMenu* menu = aMenu[MultiPlayerMenu])
    {
        for (const TMenuEntry& entry : MultiPlayerButtons)
        {
            if (TUIItem* button = menu->FindItem(TName(entry.textId)))
                button->SetEnabled(entry.action == &TGameMenuManager::OnMultiPlayerDisconnect ? connected : !connected);
        }
    }
    ShowDialog(TName("MultiPlayer"));
    return 0;
}

int TGameMenuManager::OnMultiPlayerJoinClick(TUIItem* item)
{
    (void)item;
    ShowDialog(TName("MultiPlayerJoinServer"));
    return 0;
}

int TGameMenuManager::OnMultiPlayerCreateClick(TUIItem* item)
{
    (void)item;
    ShowDialog(TName("MultiPlayerCreateServer"));
    return 0;
}

// The game clock stands still under the menu, so a leave timed by it would
// never end: the connection closes at once.
int TGameMenuManager::OnMultiPlayerDisconnect(TUIItem* item)
{
    if (g_MultiPlayerManager)
        g_MultiPlayerManager->Disconnect(1);
    multiplayerSession = 0;
    LevelFlow()->LeaveLevel();
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->StopAllVehicleSounds();
    return ShowMultiPlayerMenu(item);
}

// The map slider offers the levels the profile has reached, at least the
// first.
int TGameMenuManager::OnCreateServerShow(TUIItem* item)
{
    (void)item;
    auto* map = static_cast<TUISlider*>(_FindCreateItem("MapSlider"));
    if (!map)
        return 0;
    const TFernhollowPlayerProfile* profile = SelectedProfile();
    const int reached = (profile ? profile->highestLevel : 0) - 1;
    const int highest = LevelFlow()->AreAllLevelsOpen() ? LevelCount - 1 : std::min(reached, LevelCount - 1);
    map->maximum = static_cast<float>(std::max(highest, 0));
    map->value = std::clamp(map->value, 0.0f, map->maximum);
    map->UpdateLayout();
    map->valueChangedList.Fire(map);
    return 0;
}

int TGameMenuManager::OnCreateServerClick(TUIItem* item)
{
    (void)item;
    char16_t name[TGameSettings::TextUnits];
    char16_t password[TGameSettings::TextUnits];
    ReadEditText(static_cast<TUIEdit*>(_FindCreateItem("ServerNameEdit")), name);
    ReadEditText(static_cast<TUIEdit*>(_FindCreateItem("PasswordEdit")), password);
    const int maxPlayers = SliderValue(_FindCreateItem("NumPlayersSlider")) + MinimumPlayers;
    const int map = SliderValue(_FindCreateItem("MapSlider")) + 1;
    const bool lanOnly = SliderValue(_FindCreateItem("LANWANSlider")) == 0;
    serverFreePlay = pFreePlayCheckBox && (pFreePlayCheckBox->flags & TUIItem::FlagChecked) ? 1 : 0;

    if (g_MultiPlayerManager)
    {
        TNetworkConnectionFilter* filter = lanOnly ? nullptr : &GetServerBrowser();
        g_MultiPlayerManager->CreateServer(name, maxPlayers, lanOnly ? TMultiPlayerManager::ServerLanOnly : 0u,
                                           password, filter);
    }
    if (TGameSettings* settings = GameSettings())
    {
        settings->map = map;
        settings->maxPlayers = maxPlayers;
        settings->serverName.Set(name);
        settings->serverPassword.Set(password);
        g_PlayerProfileManager->_SaveSettings();
    }

    while (GetDialogDepth() > 0)
        CloseDialog();
    FadeAndCall(&TGameMenuManager::DoStartServerLevel, 0, map, 1, 0);
    return 0;
}

// The check box's own checked flag: its picture follows the click later.
int TGameMenuManager::OnFreePlayClick(TUIItem* item)
{
    serverFreePlay = item && (item->flags & TUIItem::FlagChecked) ? 1 : 0;
    return 0;
}

int TGameMenuManager::DoStartServerLevel(int argument)
{
    g_GameMenuState.hideMenuAfterRebuild = 1;
    LOG_PRINT("TGameMenuManager::DoStartServerLevel(): ", "Starting the hosted game at level %d.%s", argument,
              serverFreePlay ? " (Free Play)" : "");
    LevelFlow()->LeaveLevel();
    LevelFlow()->StartLevel(argument, serverFreePlay);
    multiplayerSession = 1;
    ShowMenu(0, 0);
    return 0;
}
