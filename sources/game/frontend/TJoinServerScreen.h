#pragma once
// TJoinServerScreen: the "MultiPlayerJoinServer" window. Its grid lists the
// Internet servers of the server browser or the games LAN discovery found;
// a join goes straight to a LAN game, and through the browser's connect job
// (hole punching and pings) to an Internet one, which the screen's update
// then joins once the job has finished.

#include "game/frontend/TMenuScreen.h"

#include <cstdint>

class TUIItem;
struct TServerInfo;
struct TUIGridCell;

class TJoinServerScreen : public TMenuScreen
{
public:
    using TMenuScreen::TMenuScreen;

    void Create();

    // A fresh show clears the join and refreshes the list; the show as a
    // dialog over the screen closes keeps both.
    int OnJoinServerShow(TUIItem* item);
    int OnJoinServerHide(TUIItem* item);
    int OnInternetClick(TUIItem* item);
    int OnLanClick(TUIItem* item);
    int OnRefreshClick(TUIItem* item);
    // 1 when the click was on no header cell, or in LAN mode.
    int OnServerGridHeaderClick(TUIItem* item);
    int DrawServerGridHeader(TUIItem* item);
    int DrawServerGridCell(TUIGridCell* cell);
    int OnFilterChanged(TUIItem* item);
    int OnJoinClick(TUIItem* item);
    void JoinSelectedServer();
    int OnJoinPasswordEntered(TUIItem* item);
    int OnJoinPasswordShow(TUIItem* item);
    int OnJoinCancel(TUIItem* item);
    int OnMultiPlayerJoinUpdate(TUIItem* item);
    // The number of servers the screen lists in its mode.
    int GetListedServerCount();
    // A copy of the listed server at the position; false when there is none.
    bool GetListedServer(int position, TServerInfo* server);

    // 0 the Internet servers of the server browser, 1 the LAN games.
    int32_t lanMode = 0;
    int32_t joinRequested = 0;
    int32_t joinPosition = -1;
    uint32_t joinTarget = 0;
    char16_t joinPassword[32] = {};
    uint32_t passwordTarget = 0;
    int32_t joinScreenCovered = 0;

private:
    TUIItem* _FindJoinItem(const char* itemName);
    // Shows "JoinServerError" over the screen and ends the join.
    void _FailJoin();
    void _CloseDialogsAboveJoinScreen();
};
