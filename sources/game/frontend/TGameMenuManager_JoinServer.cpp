// TGameMenuManager: the join-server screen. Its grid lists the Internet
// servers of the server browser or the games LAN discovery found; a join
// goes straight to a LAN game, and through the browser's connect job (hole
// punching and pings) to an Internet one, which the screen's update then
// joins once the job has finished.
#include "game/frontend/TGameMenuManager.h"

#include "core/system/TSystemLog.h"
#include "engine/render/TCanvasManager.h"
#include "engine/render/TTexture.h"
#include "engine/render/TTextureFontManager.h"
#include "engine/render/TTextureManager.h"
#include "engine/input/TInputAction.h"
#include "engine/system/TVariable.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/ServerGridCell.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/UIText.h"
#include "network/NetworkVariables.h"
#include "network/TMultiPlayerManager.h"
#include "network/TServerBrowser.h"

#include <cstdio>
#include <cstring>

namespace {

using MenuParts::AlignLeft;
using MenuParts::AlignRight;
using MenuParts::TexturedKind;

constexpr const char* JoinUpdatePrefix = "TGameMenuManager::OnMultiPlayerJoinUpdate(): ";
constexpr const char* CellFont = "Fontin 20";
constexpr float CellFontSize = 20.0f;
constexpr float ServerCellInset = 5.0f;
constexpr float IndentLeft = 15.0f;
constexpr float IndentRight = 5.0f;
constexpr float LevelNumberWidth = 24.0f;
constexpr float LevelTitleGap = 4.0f;
constexpr int DrawStateHover = 2;

// The highest byte is printed first, so a value whose top byte is 0x0A starts with "10.". The
// longest result is 15 characters and the terminator, which the 64-byte buffers of the callers
// hold with room to spare.
void FormatAddress(uint32_t address, char* text, size_t size)
{
    snprintf(text, size, "%d.%d.%d.%d", static_cast<int>((address >> 24) & 0xFF), static_cast<int>((address >> 16) & 0xFF),
             static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF));
}

// What tells one listed game from another: the master's server identifier,
// or for a LAN game (which has none) its address.
uint32_t JoinTargetOf(const TServerInfo& server)
{
    return server.serverId ? server.serverId : server.privateEndpoint.address;
}

int IntVariable(TVariable& variable)
{
    return variable.GetValue().ToInt();
}

void SetValueText(TUILabel* label, int value)
{
    // Room for the longest int, "-2147483648": 11 characters and the terminator.
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    label->valueText = text;
}

// Whether the browser's last job has ended, and ended well.
bool JobSucceeded(const TServerBrowserClient& client)
{
    return client.job.load() == nullptr && client.lastJobSucceeded.load() != 0;
}

// Tests the same idle condition as JobSucceeded with the opposite outcome. While a job is still
// set both return false, and that is how the screen's update knows to keep waiting.
bool JobFailed(const TServerBrowserClient& client)
{
    return client.job.load() == nullptr && client.lastJobSucceeded.load() == 0;
}

} // namespace

// The row count for the current mode. Positions from 0 up to this count are what GetListedServer
// takes, so both must read the same list, chosen by lanMode.
int TGameMenuManager::GetListedServerCount()
{
    TServerBrowser& browser = GetServerBrowser();
    return lanMode ? browser.lanServers.Count() : browser.client.GetServerCount();
}

// Copies the game at a row into *server and returns true. For a row outside the list it returns
// false and leaves *server as it was. The LAN list is range-checked here, while for the Internet
// list the browser's non-zero result marks the failure.
bool TGameMenuManager::GetListedServer(int position, TServerInfo* server)
{
    TServerBrowser& browser = GetServerBrowser();
    if (lanMode)
    {
        if (position < 0 || position >= browser.lanServers.Count())
            return false;
        *server = browser.lanServers[position];
        return true;
    }
    TServerListEntry entry;
    if (browser.client.GetServer(position, &entry) != 0)
        return false;
    *server = entry.server;
    return true;
}

int TGameMenuManager::OnJoinServerShow(TUIItem* item)
{
    // Shown again as the dialog over it closes: the list and the join stay.
    if (joinScreenCovered)
    {
        joinScreenCovered = 0;
        return 0;
    }
    // Cleared before the refresh below, because OnRefreshClick does nothing while a join target is
    // set.
    joinTarget = 0;
    joinRequested = 0;
    OnRefreshClick(item);
    if (TUIMenu* types = aMenu[ServerTypeMenu])
    {
        // Puts the server type menu on the entry of the mode kept from before: 0 for Internet, 1
        // for LAN.
        types->SetCurrent(lanMode ? 1 : 0);
    }
    return 0;
}

// Hidden while still open: a dialog covers it.
int TGameMenuManager::OnJoinServerHide(TUIItem* item)
{
    // Assume a real close first; finding the item still on the modal stack then proves that it is
    // merely covered. OnJoinServerShow uses the flag up the next time the screen appears.
    joinScreenCovered = 0;
    for (int i = 0; i < modalStack.Count(); ++i)
    {
        if (modalStack[i] == item)
            joinScreenCovered = 1;
    }
    return 0;
}

int TGameMenuManager::OnInternetClick(TUIItem* item)
{
    (void)item;
    lanMode = 0;
    GetServerBrowser().client.RefreshServerList();
    return 0;
}

int TGameMenuManager::OnLanClick(TUIItem* item)
{
    (void)item;
    lanMode = 1;
    GetServerBrowser().FindLanServers();
    return 0;
}

int TGameMenuManager::OnRefreshClick(TUIItem* item)
{
    // A refresh would replace the list under a join in progress, whose joinPosition is a row of
    // that list. The target is set by OnJoinClick and cleared by a cancel, a failure or a fresh
    // showing of the screen.
    if (joinTarget)
        return 0;
    return lanMode ? OnLanClick(item) : OnInternetClick(item);
}

// Picks the sort column from the place of the cursor. Returns 0 once a column was hit, even one
// that cannot be sorted by, and 1 when the click is not for the header. The LAN list is not
// sorted, so its clicks are turned away at once.
int TGameMenuManager::OnServerGridHeaderClick(TUIItem* item)
{
    (void)item;
    auto* grid = static_cast<TUIGrid*>(_FindJoinItem("Grid"));
    if (lanMode || !grid)
        return 1;
    const TVector cursor = grid->GetCursorPosition();
    // The header lies above the grid's own area, so its rows of pixels have negative y: from
    // -RowHeight up to, but not including, 0.
    if (cursor.y >= 0.0f || cursor.y < -ServerGrid::RowHeight)
        return 1;
    float left = 0.0f;
    for (int column = 0; column < grid->columnCount && column < ServerGrid::ColumnCount; ++column)
    {
        // Walks the columns from the left, adding up widths. With widths 100 and 200, a cursor at
        // x 150 misses 0 to 100 and falls in 100 to 300, which is column 1. The right edge belongs
        // to the next column, so no point matches two.
        const float right = left + grid->aColumnWidth[column];
        if (cursor.x >= left && cursor.x < right)
        {
            // A negative key marks a column that has no sort order; the current order then stays.
            if (ServerGrid::SortKeys[column] >= 0)
                GetServerBrowser().client.sortColumn = ServerGrid::SortKeys[column];
            return 0;
        }
        left = right;
    }
    return 1;
}

// Draws the headings into the strip one RowHeight above the grid, the same strip
// OnServerGridHeaderClick tests. Both build the column edges from aColumnWidth, so a change to one
// layout has to be made in the other.
int TGameMenuManager::DrawServerGridHeader(TUIItem* item)
{
    auto* grid = static_cast<TUIGrid*>(item);
    TTextureFontManager* fonts = g_TextureFontManager;
    if (!grid || !fonts || !__SetUIFont(TName(CellFont), CellFontSize, 0.0f))
        return 0;
    TColor colour = GameMenuStyle::TextGrey;
    colour.a = grid->GetOpacity();
    const float top = grid->absolutePosition.y - ServerGrid::RowHeight;
    // In LAN mode the last column loses its heading, but its separator is still drawn, since the
    // loop below runs over the full ColumnCount.
    const int columns = lanMode ? ServerGrid::ColumnCount - 1 : ServerGrid::ColumnCount;
    TUIIcon* separator = g_UIManager ? g_UIManager->__FindIcon("GridColumnSeparator") : nullptr;
    float left = grid->absolutePosition.x;
    char textId[32];
    for (int column = 0; column < ServerGrid::ColumnCount; ++column)
    {
        const float right = left + grid->aColumnWidth[column];
        if (column < columns)
        {
            // The column index is part of the text key: column 3 looks up "MultiPlayerCol3".
            // Reordering columns therefore means reordering the localized texts too.
            snprintf(textId, sizeof(textId), "MultiPlayerCol%d", column);
            const bool rightAligned = column == 0 || column == 2 || column == 5;
            fonts->PrintLocalized(rightAligned ? right - IndentRight : left + IndentLeft, top + ServerCellInset, colour,
                                  TName(textId), rightAligned ? AlignRight : AlignLeft, -1.0f);
        }
        if (separator)
            separator->Draw(right, top, right + 2.0f, grid->absolutePosition.y + grid->size.y, DrawStateHover, nullptr,
                            1.0f, 1.0f, 1.0f, colour.a, nullptr, 1.0f);
        left = right;
    }
    return 0;
}

// Draws one cell, reading the list anew for its row. A row that has left the list since the layout
// draws no text, because the lookup fails and the method returns early.
int TGameMenuManager::DrawServerGridCell(TUIGridCell* cell)
{
    TTextureFontManager* fonts = g_TextureFontManager;
    if (!cell || !fonts)
        return 0;
    auto* grid = static_cast<TUIGrid*>(_FindJoinItem("Grid"));
    const float alpha = grid ? grid->GetOpacity() : 1.0f;
    // The selection texture belongs to the whole row, so the cell of column 0 draws it once, at
    // the texture's own size rather than the cell's.
    if (cell->selected && cell->column == 0 && g_TextureManager && g_CanvasManager)
    {
        if (TTexture* selection = g_TextureManager->FindTexture(TName("ui.grid.selection")))
        {
            const TCanvasRect rect{cell->x + 2.0f, cell->y, cell->x + 2.0f + static_cast<float>(selection->width),
                                   cell->y + static_cast<float>(selection->height)};
            __DrawTexturedRect(rect, g_CanvasManager->GetShader(TexturedKind), selection, TColor(1.0f, 1.0f, 1.0f, alpha));
        }
    }
    TServerInfo server{};
    // Stays -1 for LAN games, whose list carries no ping; GetServerCellText gets it together with
    // the mode.
    int ping = -1;
    if (lanMode)
    {
        if (!GetListedServer(cell->row, &server))
            return 0;
    }
    else
    {
        TServerListEntry entry;
        if (GetServerBrowser().client.GetServer(cell->row, &entry) != 0)
            return 0;
        server = entry.server;
        ping = entry.ping;
    }
    const TServerCellText shown = GetServerCellText(server, cell->row, cell->column, ping, lanMode != 0);
    if (!__SetUIFont(TName(CellFont), CellFontSize, 0.0f))
        return 0;
    const TColor white(1.0f, 1.0f, 1.0f, alpha);
    const float y = cell->y + ServerCellInset;
    const float left = cell->x + IndentLeft;
    // This column holds a number and a localized title side by side. With the cell at x 100 and
    // 200 wide, left is 115, the number ends at 139 and the title starts at 143, which leaves it
    // 157 up to the cell's right edge. Right-aligning the number keeps the titles of all rows in
    // line.
    if (cell->column == 4)
    {
        fonts->Print(left + LevelNumberWidth, y, white, shown.text.c_str(), AlignRight, -1.0f);
        fonts->PrintLocalized(left + LevelNumberWidth + LevelTitleGap, y, white, shown.textId, AlignLeft,
                              cell->x + cell->width - (left + LevelNumberWidth + LevelTitleGap));
        return 0;
    }
    // A localized text id takes precedence over plain text, and is drawn left-aligned whatever the
    // alignment says.
    if (!shown.textId.IsEmpty())
        fonts->PrintLocalized(left, y, white, shown.textId, AlignLeft, -1.0f);
    else if (shown.alignment == AlignRight)
        fonts->Print(cell->x + cell->width - IndentRight, y, white, shown.text.c_str(), AlignRight, -1.0f);
    else
        fonts->Print(left, y, white, shown.text.c_str(), AlignLeft, -1.0f);
    return 0;
}

int TGameMenuManager::OnFilterChanged(TUIItem* item)
{
    if (lanMode || !item)
        return 0;
    auto* edit = static_cast<TUIEdit*>(item);
    char16_t text[TServerBrowserClient::FilterSize] = {};
    // Stops one short of FilterSize, so the zero-filled buffer keeps its terminator however long
    // the typed text is.
    for (int i = 0; i < TServerBrowserClient::FilterSize - 1 && i < edit->GetLength(); ++i)
        text[i] = edit->editText[i];
    GetServerBrowser().client.SetFilter(text);
    return 0;
}

// Starts a join of the selected row. It fixes joinPosition and joinTarget, then either asks for
// the password, with OnJoinPasswordEntered carrying on, or goes straight to JoinSelectedServer. A
// row outside the list ends it without a dialog.
int TGameMenuManager::OnJoinClick(TUIItem* item)
{
    (void)item;
    auto* grid = static_cast<TUIGrid*>(_FindJoinItem("Grid"));
    if (!grid)
        return 0;
    joinPosition = grid->selectedRow;
    joinRequested = 0;
    // The list is read while no job changes it.
    if (!lanMode)
        GetServerBrowser().client.Terminate();
    TServerInfo server{};
    if (joinPosition < 0 || joinPosition >= GetListedServerCount() || !GetListedServer(joinPosition, &server))
        return 0;
    joinTarget = JoinTargetOf(server);
    // Drops the password of an earlier join, which would otherwise be sent to a game that has
    // none.
    joinPassword[0] = u'\0';
    if (server.game.flags & ServerGrid::PasswordFlag)
        ShowDialog(TName("JoinServerPassword"));
    else
        JoinSelectedServer();
    return 0;
}

// Carries out the join chosen by OnJoinClick. An Internet game only starts its connect job here
// and is joined later by OnMultiPlayerJoinUpdate; a LAN game is joined before this returns.
// Failures on either path end in _FailJoin.
void TGameMenuManager::JoinSelectedServer()
{
    TServerBrowser& browser = GetServerBrowser();
    if (!lanMode)
    {
        if (browser.client.ConnectToServer(joinPosition) != 0)
        {
            _FailJoin();
            return;
        }
        // Tells the screen's update to watch the connect job; without it the job's result would be
        // ignored.
        joinRequested = 1;
        multiplayerSession = 1;
        // Its "Cancel" stops the connect job.
        ShowDialog(TName("JoinServer"));
        return;
    }
    TServerInfo server{};
    if (!GetListedServer(joinPosition, &server))
    {
        _FailJoin();
        return;
    }
    char address[64];
    FormatAddress(server.privateEndpoint.address, address, sizeof(address));
    // JoinServer returns 0 for success, so a missing manager counts as a failure through the 1.
    // The server port comes from the game's own variable here, whereas the Internet join uses the
    // port of the endpoint that answered.
    const int joined = g_MultiPlayerManager
                           ? g_MultiPlayerManager->JoinServer(address, IntVariable(NetworkVariables::gamePortServer),
                                                              IntVariable(NetworkVariables::gamePortClient),
                                                              joinPassword)
                           : 1;
    if (joined != 0)
    {
        _FailJoin();
        return;
    }
    while (GetDialogDepth() > 0)
        CloseDialog();
}

int TGameMenuManager::OnJoinPasswordEntered(TUIItem* item)
{
    (void)item;
    // Zeroing the whole buffer first terminates the password copied below, of which at most 31
    // characters are taken.
    std::memset(joinPassword, 0, sizeof(joinPassword));
    TUIItem* dialog = pModalLayer ? pModalLayer->FindItem(TName("JoinServerPassword")) : nullptr;
    if (auto* input = dialog ? static_cast<TUIEdit*>(dialog->FindItem(TName("InputBox"))) : nullptr)
    {
        for (int i = 0; i < 31 && i < input->GetLength(); ++i)
            joinPassword[i] = input->editText[i];
    }
    JoinSelectedServer();
    return 0;
}

int TGameMenuManager::OnJoinPasswordShow(TUIItem* item)
{
    // The typed password survives a failed attempt at the same game and is emptied for a different
    // one. The comparison uses the game's identity, not its row, so a reordered list does not
    // matter.
    if (joinTarget != passwordTarget)
    {
        if (auto* input = item ? static_cast<TUIEdit*>(item->FindItem(TName("InputBox"))) : nullptr)
            input->SetText(u"");
    }
    passwordTarget = joinTarget;
    return 0;
}

int TGameMenuManager::OnJoinCancel(TUIItem* item)
{
    (void)item;
    // Stops the connect job before the join state is forgotten; with joinTarget at 0, refreshing
    // works again.
    GetServerBrowser().client.Terminate();
    joinTarget = 0;
    joinRequested = 0;
    return 0;
}

// Closes dialogs from the top until the join screen itself is on top. If the screen is not found
// there is nothing to stop at but an empty stack.
void TGameMenuManager::_CloseDialogsAboveJoinScreen()
{
    const TUIItem* screen = pModalLayer ? pModalLayer->FindItem(TName("MultiPlayerJoinServer")) : nullptr;
    while (GetDialogDepth() > 0 && GetTopDialog() != screen)
        CloseDialog();
}

// The common end of a failed join. The state is reset first, so the update stops watching the job
// and refreshing is possible, and the waiting or password dialog is closed before the error
// appears over the join screen.
void TGameMenuManager::_FailJoin()
{
    joinRequested = 0;
    joinTarget = 0;
    _CloseDialogsAboveJoinScreen();
    ShowDialog(TName("JoinServerError"));
}

// Runs in two parts: it first brings the grid and its controls in line with the current list,
// then, if an Internet join was requested, follows the connect job to its end. Without the grid
// neither part runs.
int TGameMenuManager::OnMultiPlayerJoinUpdate(TUIItem* item)
{
    (void)item;
    auto* grid = static_cast<TUIGrid*>(_FindJoinItem("Grid"));
    if (!grid)
        return 0;
    const int count = GetListedServerCount();
    grid->rowCount = count;
    grid->UpdateLayout();
    // The grid spans the window less its margins; the columns share it.
    const float width = grid->size.x > 0.0f ? grid->size.x : 0.0f;
    // Shares the width by weight: in a grid 800 wide, a weight of 2 in a sum of 10 would get 160.
    for (int column = 0; column < ServerGrid::ColumnCount; ++column)
        grid->SetColumnWidth(column, width * ServerGrid::ColumnWeights[column] / ServerGrid::WeightSum);
    // Keeps the selection inside a list that has shrunk: row 4 of a list now 3 long becomes row 2.
    // An empty list gives -1, no selection, which also disables the join entry below.
    if (grid->selectedRow >= count)
        grid->SetSelectedRow(count - 1);
    if (auto* label = static_cast<TUILabel*>(_FindJoinItem("ServerCount")))
        SetValueText(label, count);
    auto* filter = static_cast<TUIEdit*>(_FindJoinItem("FilterEdit"));
    if (filter && !lanMode && g_UIManager && g_UIManager->pFind && g_UIManager->pFind->WasPressed())
        filter->SetInputFocus();
    for (const char* name : {"Filter", "FilterFrame"})
    {
        if (TUIItem* shown = _FindJoinItem(name))
            shown->SetVisible(!lanMode, TUIItem::AtOnce);
    }
    if (TUIMenu* actions = aMenu[JoinActionMenu])
    {
        if (TUIItem* join = actions->FindItem(TName("JoinTitle")))
            join->SetEnabled(count > 0 && grid->selectedRow >= 0 && grid->selectedRow < count);
    }

    // LAN joins have already finished inside JoinSelectedServer, so nothing is left to follow for
    // them.
    if (!joinRequested || lanMode)
        return 0;
    TServerBrowserClient& client = GetServerBrowser().client;
    // A connect job that gave up (no master, no answer) ends the join too.
    if (JobFailed(client))
    {
        _FailJoin();
        return 0;
    }
    // Neither failed nor succeeded means the job is still running; look again at the next update.
    if (!JobSucceeded(client))
        return 0;
    _CloseDialogsAboveJoinScreen();
    TServerListEntry entry;
    // A job that ended well is not enough: the server must also have answered. Otherwise control
    // falls through to _FailJoin at the end, as it does when JoinServer fails.
    if (client.GetConnectServer(&entry) == 0 && entry.state == TServerListEntry::StateAnswered)
    {
        joinRequested = 0;
        // Uses the endpoint the answer came from, since that is the one shown to be reachable.
        const TNetAddress& endpoint =
            entry.answeredOnPrivateEndpoint ? entry.server.privateEndpoint : entry.server.publicEndpoint;
        char address[64];
        FormatAddress(endpoint.address, address, sizeof(address));
        LOG_PRINT(JoinUpdatePrefix, "Connection is hot, joining game %X @ %s : %d", entry.server.serverId, address,
                  static_cast<int>(endpoint.port));
        const int joined = g_MultiPlayerManager
                               ? g_MultiPlayerManager->JoinServer(address, endpoint.port,
                                                                  IntVariable(NetworkVariables::gamePortClient),
                                                                  joinPassword)
                               : 1;
        if (joined == 0)
        {
            while (GetDialogDepth() > 0)
                CloseDialog();
            return 0;
        }
    }
    _FailJoin();
    return 0;
}
