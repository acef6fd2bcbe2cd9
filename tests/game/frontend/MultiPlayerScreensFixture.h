#pragma once
// The multiplayer screens over the menu screens: a real network manager and
// multiplayer manager of the test's own (joining does not wait, the game
// and LAN ports are the system's choice, LAN queries go to 127.255.255.255),
// the master-server fixture with the master variables pointed at it (the
// keep-alive period at its default), the
// program's server browser emptied, with its clock the test's own, and
// helpers that open the screens, list LAN games as their answers arrive and
// read the join screen's items.
#include "MenuScreensFixture.h"

#include "EnvironmentOverride.h"
#include "MasterServer.h"
#include "MasterVariables.h"
#include "SavedVariables.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUISlider.h"
#include "network/transport/NetworkVariables.h"
#include "network/browser/TBroadcastAnswer.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/browser/TNetworkBroadcast.h"
#include "network/transport/TNetworkManager.h"
#include "network/browser/TServerBrowser.h"

#include <atomic>
#include <optional>
#include <string>

class MultiPlayerScreensTest : public GameMenuScreensTest
{
protected:
    void SetUp() override
    {
        GameMenuScreensTest::SetUp();
        ports.emplace({&NetworkVariables::gamePortServer, &NetworkVariables::gamePortClient,
                       &NetworkVariables::broadcastPortServer, &NetworkVariables::broadcastPortClient});
        ports->SetAll(0);
        masterVariables.emplace(master);
        previousNetwork = g_NetworkManager;
        network = TrackedNew<TNetworkManager>();
        g_NetworkManager = network;
        ASSERT_EQ(network->InitializeManager(), 0);
        previousMulti = g_MultiPlayerManager;
        multi = TrackedNew<TMultiPlayerManager>();
        multi->joinDelay = 0.0f;
        g_MultiPlayerManager = multi;
        s_BrowserClock.store(100.0f);
        TServerBrowser& browser = GetServerBrowser();
        browser.client.Stop();
        browser.client.clock = &BrowserClock;
        browser.client.sortColumn = 0;
        browser.client.SetFilter(nullptr);
        browser.lanServers.Clear();
    }
    void TearDown() override
    {
        TServerBrowser& browser = GetServerBrowser();
        browser.client.Stop();
        browser.client.clock = &TServerBrowserClient::TimerSeconds;
        browser.lanServers.Clear();
        if (network->broadcast.clientCallbacks == &browser.lanMethods)
            network->broadcast.clientCallbacks = nullptr;
        multi->Disconnect(1);
        multi->DestroyServer();
        g_MultiPlayerManager = previousMulti;
        TrackedDelete(multi);
        for (int i = 0; i < network->serverCount; ++i)
        {
            network->servers[i].SetFilter(nullptr);
            network->servers[i].Destroy();
        }
        for (int i = 0; i < network->clientCount; ++i)
            network->clients[i].Close();
        network->FinalizeManager();
        TrackedDelete(network);
        g_NetworkManager = previousNetwork;
        masterVariables.reset();
        ports.reset();
        GameMenuScreensTest::TearDown();
    }

    static float BrowserClock() { return s_BrowserClock.load(); }
    static void AdvanceBrowserClock(float seconds) { s_BrowserClock.store(s_BrowserClock.load() + seconds); }

    TUIItem* Screen(const char* name) { return menu->pModalLayer->FindItem(TName(name)); }
    TUIItem* JoinItem(const char* name) { return Screen("MultiPlayerJoinServer")->FindItem(TName(name)); }
    TUIItem* CreateItem(const char* name) { return Screen("MultiPlayerCreateServer")->FindItem(TName(name)); }
    TUIGrid* Grid() { return static_cast<TUIGrid*>(JoinItem("Grid")); }
    TUISlider* CreateSlider(const char* name) { return static_cast<TUISlider*>(CreateItem(name)); }
    TUIItem* JoinButton() { return menu->aMenu[TGameMenuManager::JoinActionMenu]->FindItem(TName("JoinTitle")); }
    std::string ServerCount() { return static_cast<TUILabel*>(JoinItem("ServerCount"))->valueText.c_str(); }

    // "MultiPlayer" from the main menu, then one of its planks.
    void OpenMultiPlayer(const char* plank = nullptr)
    {
        ClickMain("MainMultiPlayer");
        Run(0.5f);
        if (plank)
        {
            ClickButton(menu->aMenu[TGameMenuManager::MultiPlayerMenu]->FindItem(TName(plank)));
            Run(0.5f);
        }
    }
    // The join screen in LAN mode, its list filled with answers as LAN
    // discovery hands them over; the address of the n-th is 127.0.0.(n+1).
    void OpenLanList(const std::vector<TBroadcastAnswer>& answers)
    {
        OpenMultiPlayer("MultiPlayerJoinServer");
        ClickButton(menu->aMenu[TGameMenuManager::ServerTypeMenu]->FindItem(TName("LANTitle")));
        for (size_t i = 0; i < answers.size(); ++i)
        {
            const std::string address = "127.0.0." + std::to_string(i + 1);
            GetServerBrowser().OnServerFound(address.c_str(), &answers[i]);
        }
        Run(0.2f);
    }
    static TBroadcastAnswer LanGame(const char16_t* name, uint32_t flags = 0, int level = 3, uint16_t players = 1,
                                    uint16_t maxPlayers = 4)
    {
        TBroadcastAnswer answer{};
        answer.gameKey = TNetworkBroadcast::GameKey();
        answer.serverName.Set(name);
        answer.players = players;
        answer.maxPlayers = maxPlayers;
        answer.serverFlags = flags;
        answer.level = level;
        return answer;
    }
    void SelectRow(int row)
    {
        Grid()->SetSelectedRow(row);
        Run(0.1f);
    }
    // Characters typed into an edit that has the text input, each on the S
    // key, which no action of the fixture uses.
    void Type(TUIEdit* edit, const std::string& text)
    {
        edit->SetInputFocus();
        for (unsigned char c : text)
        {
            manager->OnInputEvent(TInputBind{TInputBind::FlagKey, KeyS, c >= 'a' ? c - 32 : c});
            manager->OnInputEvent(TInputBind{0, KeyS, c});
        }
        Run(0.1f);
    }
    static std::u16string EditText(const TUIItem* edit)
    {
        return std::u16string(static_cast<const TUIEdit*>(edit)->editText.Text());
    }

    static constexpr int32_t KeyS = 31;
    static inline std::atomic<float> s_BrowserClock{100.0f};
    TMasterServer master;
    TNetworkManager* network = nullptr;
    TMultiPlayerManager* multi = nullptr;
    EnvironmentOverride broadcastAddress{"TIMBERFALL_LAN_BROADCAST", "127.255.255.255"};

private:
    std::optional<SavedVariables> ports;
    std::optional<TMasterVariables> masterVariables;
    TNetworkManager* previousNetwork = nullptr;
    TMultiPlayerManager* previousMulti = nullptr;
};
