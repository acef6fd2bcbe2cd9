// TJoinServerScreen: joining the selected server: at once for a LAN game,
// through the browser's connect job for an Internet one, with the password
// dialog before where the game asks for one.
#include "game/frontend/TJoinServerScreen.h"

#include "core/system/TSystemLog.h"
#include "engine/input/TInputAction.h"
#include "engine/system/variables/TVariable.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/ServerGridCell.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIMenu.h"
#include "network/transport/NetworkVariables.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/browser/TServerBrowser.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* JoinUpdatePrefix = "TGameMenuManager::OnMultiPlayerJoinUpdate(): ";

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
    // Enough for any 32-bit value: -2147483648 takes 11 characters and the terminator.
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    label->valueText = text;
}

// Whether the browser's last job has ended, and ended well.
bool JobSucceeded(const TServerBrowserClient& client)
{
    return client.job.load() == nullptr && client.lastJobSucceeded.load() != 0;
}

// Both tests ask for a null job, so while one is running neither holds and the join update goes on
// waiting.
bool JobFailed(const TServerBrowserClient& client)
{
    return client.job.load() == nullptr && client.lastJobSucceeded.load() == 0;
}

} // namespace

// Starts a join: notes the selected row, stops the browser's job, then copies the server. A game
// with a password goes on in OnJoinPasswordEntered, the others go straight to JoinSelectedServer.
int TJoinServerScreen::OnJoinClick(TUIItem* item)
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
    // Covers an empty list, no selection (-1) and a row that has gone since it was selected.
    if (joinPosition < 0 || joinPosition >= GetListedServerCount() || !GetListedServer(joinPosition, &server))
        return 0;
    // Set before the password dialog opens, because OnJoinPasswordShow compares it with the last
    // target. It also holds off OnRefreshClick.
    joinTarget = JoinTargetOf(server);
    // Keeps a password typed for an earlier server from being sent to this one.
    joinPassword[0] = u'\0';
    if (server.game.flags & ServerGrid::PasswordFlag)
        manager.ShowDialog(TName("JoinServerPassword"));
    else
        JoinSelectedServer();
    return 0;
}

// For an Internet server this only starts the connect job, and OnMultiPlayerJoinUpdate does the
// actual join. A LAN game is joined before the method returns.
void TJoinServerScreen::JoinSelectedServer()
{
    TServerBrowser& browser = GetServerBrowser();
    if (!lanMode)
    {
        if (browser.client.ConnectToServer(joinPosition) != 0)
        {
            _FailJoin();
            return;
        }
        // Set only once the job has been accepted, since the update takes an ended job without
        // success as a failed join.
        joinRequested = 1;
        manager.multiplayerSession = 1;
        // Its "Cancel" stops the connect job.
        manager.ShowDialog(TName("JoinServer"));
        return;
    }
    TServerInfo server{};
    // Looked up again, as the LAN list may have changed while the password dialog was open.
    if (!GetListedServer(joinPosition, &server))
    {
        _FailJoin();
        return;
    }
    char address[64];
    FormatAddress(server.privateEndpoint.address, address, sizeof(address));
    // 0 means joined, so a missing manager counts as a failure. The port comes from the local
    // network variables, not from the server's entry as it does for an Internet game.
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
    // Closes the join window too, as it is itself one of the dialogs on the stack.
    while (manager.GetDialogDepth() > 0)
        manager.CloseDialog();
}

int TJoinServerScreen::OnJoinPasswordEntered(TUIItem* item)
{
    (void)item;
    // Clearing the whole array and copying at most 31 characters keeps the text terminated.
    // Without the dialog or its input box, the join goes on with an empty password.
    std::memset(joinPassword, 0, sizeof(joinPassword));
    TUIItem* dialog = manager.pModalLayer ? manager.pModalLayer->FindItem(TName("JoinServerPassword")) : nullptr;
    if (auto* input = dialog ? static_cast<TUIEdit*>(dialog->FindItem(TName("InputBox"))) : nullptr)
    {
        for (int i = 0; i < 31 && i < input->GetLength(); ++i)
            joinPassword[i] = input->editText[i];
    }
    JoinSelectedServer();
    return 0;
}

// Trying the same server again finds the earlier text still in the box; another server starts with
// an empty one. passwordTarget outlives a failed join, which resets joinTarget, so the comparison
// still works on the next try.
int TJoinServerScreen::OnJoinPasswordShow(TUIItem* item)
{
    if (joinTarget != passwordTarget)
    {
        if (auto* input = item ? static_cast<TUIEdit*>(item->FindItem(TName("InputBox"))) : nullptr)
            input->SetText(u"");
    }
    passwordTarget = joinTarget;
    return 0;
}

// Clearing joinRequested matters as much as stopping the job: the update would otherwise take the
// stopped job for a failed one and show the error dialog.
int TJoinServerScreen::OnJoinCancel(TUIItem* item)
{
    (void)item;
    GetServerBrowser().client.Terminate();
    joinTarget = 0;
    joinRequested = 0;
    return 0;
}

void TJoinServerScreen::_CloseDialogsAboveJoinScreen()
{
    const TUIItem* screen = manager.pModalLayer ? manager.pModalLayer->FindItem(TName("MultiPlayerJoinServer")) : nullptr;
    while (manager.GetDialogDepth() > 0 && manager.GetTopDialog() != screen)
        manager.CloseDialog();
}

void TJoinServerScreen::_FailJoin()
{
    // The join's state goes first, so the update doesn't pick it up again. The dialogs close
    // before the error opens, which leaves it directly over the join window.
    joinRequested = 0;
    joinTarget = 0;
    _CloseDialogsAboveJoinScreen();
    manager.ShowDialog(TName("JoinServerError"));
}

// First fits the grid, count, filter and buttons to the current list in either mode, then carries
// on with a pending Internet join.
int TJoinServerScreen::OnMultiPlayerJoinUpdate(TUIItem* item)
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
    for (int column = 0; column < ServerGrid::ColumnCount; ++column)
        grid->SetColumnWidth(column, width * ServerGrid::ColumnWeights[column] / ServerGrid::WeightSum);
    // When the list shrinks to 7, a selection of 9 moves to 6; an empty list gives -1, which is no
    // selection.
    if (grid->selectedRow >= count)
        grid->SetSelectedRow(count - 1);
    if (auto* label = static_cast<TUILabel*>(_FindJoinItem("ServerCount")))
        SetValueText(label, count);
    // The find key moves the input to the filter, but not while the console is shown.
    auto* filter = static_cast<TUIEdit*>(_FindJoinItem("FilterEdit"));
    if (filter && !lanMode && g_UIManager && g_UIManager->pFind && !TUIManager::IsConsoleShown() &&
        g_UIManager->pFind->WasPressed())
        filter->SetInputFocus();
    for (const char* name : {"Filter", "FilterFrame"})
    {
        if (TUIItem* shown = _FindJoinItem(name))
            shown->SetVisible(!lanMode, TUIItem::AtOnce);
    }
    if (TUIMenu* actions = manager.aMenu[TGameMenuManager::JoinActionMenu])
    {
        // The same range OnJoinClick checks, so the button is enabled only with a listed row
        // selected.
        if (TUIItem* join = actions->FindItem(TName("JoinTitle")))
            join->SetEnabled(count > 0 && grid->selectedRow >= 0 && grid->selectedRow < count);
    }

    // LAN joins were settled in JoinSelectedServer, so only a connect job is followed from here
    // on.
    if (!joinRequested || lanMode)
        return 0;
    TServerBrowserClient& client = GetServerBrowser().client;
    // A connect job that gave up (no master, no answer) ends the join too.
    if (JobFailed(client))
    {
        _FailJoin();
        return 0;
    }
    if (!JobSucceeded(client))
        return 0;
    // Takes away the "JoinServer" dialog, whose wait is over.
    _CloseDialogsAboveJoinScreen();
    TServerListEntry entry;
    // A job that ended well isn't enough: the server must also have answered. Otherwise control
    // falls through to _FailJoin at the end, as it does when JoinServer fails.
    if (client.GetConnectServer(&entry) == 0 && entry.state == TServerListEntry::StateAnswered)
    {
        // Cleared before the join, so the next update doesn't try it a second time.
        joinRequested = 0;
        // Uses whichever endpoint the server answered on, for both the address and the port.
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
            while (manager.GetDialogDepth() > 0)
                manager.CloseDialog();
            return 0;
        }
    }
    _FailJoin();
    return 0;
}
