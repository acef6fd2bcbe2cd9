// TJoinServerScreen: the join-server window, its grid of servers and the
// choice between the Internet and the LAN lists.
#include "game/frontend/TJoinServerScreen.h"

#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/input/TInputAction.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/MultiPlayerParts.h"
#include "game/frontend/ScreenPlanks.h"
#include "game/frontend/ServerGridCell.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/TUIStacker.h"
#include "game/frontend/TUILine.h"
#include "game/frontend/UIText.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/browser/TServerBrowser.h"

#include <algorithm>
#include <cstdio>

namespace {

using MenuParts::AlignLeft;
using MenuParts::AlignRight;
using MenuParts::TexturedKind;

using MultiPlayerParts::GameTextLength;
using TJoinServerItemCallback = TScreenItemCallback<TJoinServerScreen>;

// The grid's edge distances inside the join window, and the room its
// scroll bar and margins take from the window's width.
constexpr float ServerGridLeft = 85.0f;
// The header row is drawn in the ServerGrid::RowHeight band just above the grid's top, so this
// distance has to leave room for it as well.
constexpr float ServerGridTop = 126.0f;
// Also places the server count, so that the label ends level with the grid's right edge.
constexpr float GridRight = 145.0f;
constexpr float ServerGridBottom = 150.0f;
// Equals ServerGridLeft plus GridRight (85 + 145), so it has to change together with them.
constexpr float GridRoom = 230.0f;
// Holds until OnMultiPlayerJoinUpdate puts the real number of listed servers in its place.
constexpr int RowsBeforeUpdate = 40;
constexpr float FilterWidth = 240.0f;
constexpr float FilterHeight = 30.0f;
constexpr const char* CellFont = "Fontin 20";
constexpr float CellFontSize = 20.0f;
constexpr float ServerCellInset = 5.0f;
constexpr float IndentLeft = 15.0f;
constexpr float IndentRight = 5.0f;
constexpr float LevelNumberWidth = 24.0f;
constexpr float LevelTitleGap = 4.0f;
constexpr int DrawStateHover = 2;

// The order matters: OnJoinServerShow selects entry 0 for the Internet and entry 1 for LAN, the
// same values lanMode takes.
constexpr TScreenPlank<TJoinServerScreen> ServerTypeButtons[] = {
    {"InternetTitle", &TJoinServerScreen::OnInternetClick},
    {"LANTitle", &TJoinServerScreen::OnLanClick},
};
// OnMultiPlayerJoinUpdate looks for "JoinTitle" by name to enable or disable it, so a new name has
// to be changed there too.
constexpr TScreenPlank<TJoinServerScreen> JoinActionButtons[] = {
    {"RefreshTitle", &TJoinServerScreen::OnRefreshClick},
    {"JoinTitle", &TJoinServerScreen::OnJoinClick},
};

} // namespace

// Builds the window once and ties its events to this screen's methods. The other methods find the
// items again by the names given here ("Grid", "ServerCount", "Filter", "FilterFrame",
// "FilterEdit"), so the names are part of the contract between them.
void TJoinServerScreen::Create()
{
    // A set flag would make the first show look like a return from a dialog, and the list would
    // not be refreshed.
    joinScreenCovered = 0;
    if (TUIButton* window = manager.CreateMenuWindow("MultiPlayerJoinServer", TMenuWindowFrame::Big, "JoinServer"))
    {
        TUIItem* frame = window->FindItem(TName("Window"));
        // The callbacks keep a pointer to this screen, so it has to live as long as the window can
        // call them.
        window->showList.Add(TrackedNew<TJoinServerItemCallback>(this, &TJoinServerScreen::OnJoinServerShow));
        window->hideList.Add(TrackedNew<TJoinServerItemCallback>(this, &TJoinServerScreen::OnJoinServerHide));
        // The header band lies outside the grid's own rectangle, so the click is taken on the
        // window and the handler works out the column from the cursor.
        window->clickList.Add(TrackedNew<TJoinServerItemCallback>(this, &TJoinServerScreen::OnServerGridHeaderClick));
        auto* stacker = static_cast<TUIStacker*>(frame->CreateChild("StackerJoinServer", "TUIStacker"));
        stacker->anchors.SetTopCentre(0.5f);
        auto* spacer = static_cast<TUILine*>(stacker->CreateChild("Spacer", "TUILine"));
        spacer->SetSize(TVector(0.0f, 20.0f, 0.0f, 1.0f));

        TUIMenu* types = CreatePlankMenu(manager, window, 2, 0.41f, 0.165f);
        manager.aMenu[TGameMenuManager::ServerTypeMenu] = types;
        manager.CreateMenuMarker(window, "ButtonAxeSelectServerType", types, TGameMenuManager::ServerTypeMarker);
        AddPlanks(manager, this, types, ServerTypeButtons, "Wood");

        auto* grid = static_cast<TUIGrid*>(frame->CreateChild("Grid", "TUIGrid"));
        grid->SetColumnCount(ServerGrid::ColumnCount);
        // A frame 1000 wide leaves 770 for the columns, which share it by weight. One narrower
        // than GridRoom gives columns of width 0 instead of negative ones. The update later shares
        // out the grid's real width in the same way.
        const float width = std::max(frame->size.x - GridRoom, 0.0f);
        for (int column = 0; column < ServerGrid::ColumnCount; ++column)
            grid->SetColumnWidth(column, width * ServerGrid::ColumnWeights[column] / ServerGrid::WeightSum);
        grid->rowHeight = ServerGrid::RowHeight;
        grid->rowCount = RowsBeforeUpdate;
        grid->anchors.SetLeft(ServerGridLeft);
        grid->anchors.SetTop(ServerGridTop);
        grid->anchors.SetRightFromRight(GridRight);
        grid->anchors.SetBottomFromBottom(ServerGridBottom);
        // The grid calls back for its header here and for its cells below; neither text is stored
        // in the grid, so both follow the mode and the list as they are when drawn.
        grid->drawList.Add(TrackedNew<TJoinServerItemCallback>(this, &TJoinServerScreen::DrawServerGridHeader));
        grid->cellList.Add(TrackedNew<TScreenCellCallback<TJoinServerScreen>>(this, &TJoinServerScreen::DrawServerGridCell));
        TUISlider* bar = TUISlider::Create(grid, "ScrollBar", 20.0f, 0.0f, "Arrow Up", "Arrow Down",
                                           "Bar Vertical Overlay", "Bar Vertical", 5.0f, 1.0f, nullptr, 20.0f, 0.0f,
                                           TUISlider::Vertical);
        grid->SetScrollBar(bar, 50.0f, 0.0f);

        TUILabel* filter = TUILabel::Create(frame, "Filter", 80.0f, 30.0f, 0.0f, "MultiPlayerFilter",
                                            nullptr, AlignLeft, AlignLeft, 20.0f);
        filter->textMode = TUILabel::TextModeKey;
        filter->fontName = TName("Fontin 20");
        filter->anchors.SetTopFromBottom(80.0f + 30.0f);
        filter->anchors.SetLeft(ServerGridLeft);
        auto* filterFrame = static_cast<TUIButton*>(frame->CreateChild("FilterFrame", "TUIButton"));
        filterFrame->SetIconByName("InputFrame");
        filterFrame->SetSize(TVector(FilterWidth, FilterHeight, 0.0f, 1.0f));
        // Reads the height set just above, so SetSize has to come first: 90 + 30 puts the top 120
        // from the bottom.
        filterFrame->anchors.SetTopFromBottom(90.0f + filterFrame->size.y);
        filterFrame->anchors.SetLeft(165.0f);
        auto* edit = static_cast<TUIEdit*>(filterFrame->CreateChild("FilterEdit", "TUIEdit"));
        edit->anchors.SetMargins(0.0f);
        edit->fontName = TName("Fontin 18");
        edit->fontSize = 18.0f;
        edit->maxLength = GameTextLength;
        edit->textMargins.y -= 2.0f;
        // Editing and cancelling share one handler, which reads the field afresh, so the browser's
        // filter matches whatever text the field holds after either.
        edit->editList.Add(TrackedNew<TJoinServerItemCallback>(this, &TJoinServerScreen::OnFilterChanged));
        edit->cancelList.Add(TrackedNew<TJoinServerItemCallback>(this, &TJoinServerScreen::OnFilterChanged));

        // The "500" is shown until the update writes the real count into the label's value text.
        TUILabel* count = TUILabel::Create(frame, "ServerCount", 160.0f, 30.0f, 0.0f, "MultiPlayerServerCount", "500",
                                           AlignLeft, AlignRight, 18.0f);
        count->textMode = TUILabel::TextModeKey;
        count->fontName = TName("Fontin 18");
        count->valueColor = GameMenuStyle::TextGrey;
        count->anchors.SetTopFromBottom(80.0f + 30.0f);
        // The label is 160 wide, so starting 145 + 160 = 305 from the right edge makes it end 145
        // from it, as the grid does.
        count->anchors.SetLeftFromRight(GridRight + 160.0f);

        TUIMenu* actions = CreatePlankMenu(manager, window, 2, 0.5f, 0.86f);
        manager.aMenu[TGameMenuManager::JoinActionMenu] = actions;
        AddPlanks(manager, this, actions, JoinActionButtons, "Dila");
        // This callback keeps the grid in step with the list and also finishes an Internet join,
        // so neither happens unless the frame is updated.
        frame->updateList.Add(TrackedNew<TJoinServerItemCallback>(this, &TJoinServerScreen::OnMultiPlayerJoinUpdate));
    }

}

// Callers cast the result to the class they expect without a check of its type, so a name has to
// stay with the class Create gave it. They do test for null.
TUIItem* TJoinServerScreen::_FindJoinItem(const char* itemName)
{
    return manager.FindWindowItem("MultiPlayerJoinServer", itemName);
}


// Read from the live list on each call, so the number can differ between two calls while a search
// is running.
int TJoinServerScreen::GetListedServerCount()
{
    TServerBrowser& browser = GetServerBrowser();
    return lanMode ? browser.lanServers.Count() : browser.client.GetServerCount();
}

// Fills the caller's own copy, which stays usable when the list changes afterwards. On false the
// target is left untouched.
bool TJoinServerScreen::GetListedServer(int position, TServerInfo* server)
{
    TServerBrowser& browser = GetServerBrowser();
    if (lanMode)
    {
        // The LAN list is indexed directly, so the range is checked here; for the Internet list
        // the client's GetServer reports a bad position by a result other than 0.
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

int TJoinServerScreen::OnJoinServerShow(TUIItem* item)
{
    // Shown again as the dialog over it closes: the list and the join stay.
    if (joinScreenCovered)
    {
        // The flag serves for one show only; the next is a fresh one unless another hide sets it
        // again.
        joinScreenCovered = 0;
        return 0;
    }
    // Has to be cleared before the refresh, because OnRefreshClick does nothing while a join
    // target is set.
    joinTarget = 0;
    joinRequested = 0;
    OnRefreshClick(item);
    if (TUIMenu* types = manager.aMenu[TGameMenuManager::ServerTypeMenu])
    {
        // Makes the marked plank agree with the mode, which is kept from the last time the window
        // was open.
        types->SetCurrent(lanMode ? 1 : 0);
    }
    return 0;
}

// Hidden while still open: a dialog covers it.
int TJoinServerScreen::OnJoinServerHide(TUIItem* item)
{
    // Cleared first, so that a real close, where the window is no longer on the modal stack,
    // leaves 0 and the next show starts afresh.
    joinScreenCovered = 0;
    for (int i = 0; i < manager.modalStack.Count(); ++i)
    {
        if (manager.modalStack[i] == item)
            joinScreenCovered = 1;
    }
    return 0;
}

int TJoinServerScreen::OnInternetClick(TUIItem* item)
{
    (void)item;
    // The mode changes at once, while the list fills as the browser gets answers; until then the
    // grid shows what the browser already holds for this mode.
    lanMode = 0;
    GetServerBrowser().client.RefreshServerList();
    return 0;
}

int TJoinServerScreen::OnLanClick(TUIItem* item)
{
    (void)item;
    lanMode = 1;
    GetServerBrowser().FindLanServers();
    return 0;
}

int TJoinServerScreen::OnRefreshClick(TUIItem* item)
{
    // joinPosition is an index into the list, and a refresh during a join could put another server
    // at that position.
    if (joinTarget)
        return 0;
    return lanMode ? OnLanClick(item) : OnInternetClick(item);
}

// Finds the column by adding up the widths from the left. The click only sets the browser client's
// sort column; the grid itself sorts nothing.
int TJoinServerScreen::OnServerGridHeaderClick(TUIItem* item)
{
    (void)item;
    auto* grid = static_cast<TUIGrid*>(_FindJoinItem("Grid"));
    if (lanMode || !grid)
        return 1;
    const TVector cursor = grid->GetCursorPosition();
    // The cursor is relative to the grid's top, so the header is the band from -RowHeight up to,
    // but not including, 0. Clicks on the rows fall outside it.
    if (cursor.y >= 0.0f || cursor.y < -ServerGrid::RowHeight)
        return 1;
    float left = 0.0f;
    // Both limits are needed: one guards the grid's widths, the other the SortKeys table. With
    // widths 100 and 200, a cursor at 150 falls in column 1, and so does one at exactly 100.
    for (int column = 0; column < grid->columnCount && column < ServerGrid::ColumnCount; ++column)
    {
        const float right = left + grid->aColumnWidth[column];
        if (cursor.x >= left && cursor.x < right)
        {
            // A negative key marks a column that can't be sorted by; a click there still counts as
            // one on the header but leaves the order alone.
            if (ServerGrid::SortKeys[column] >= 0)
                GetServerBrowser().client.sortColumn = ServerGrid::SortKeys[column];
            return 0;
        }
        left = right;
    }
    return 1;
}

int TJoinServerScreen::DrawServerGridHeader(TUIItem* item)
{
    auto* grid = static_cast<TUIGrid*>(item);
    TTextureFontManager* fonts = g_TextureFontManager;
    if (!grid || !fonts || !__SetUIFont(TName(CellFont), CellFontSize, 0.0f))
        return 0;
    TColor colour = GameMenuStyle::TextGrey;
    // The header fades together with the grid.
    colour.a = grid->GetOpacity();
    const float top = grid->absolutePosition.y - ServerGrid::RowHeight;
    // LAN mode leaves out the last column's title; its separator is still drawn, since the loop
    // runs over all columns.
    const int columns = lanMode ? ServerGrid::ColumnCount - 1 : ServerGrid::ColumnCount;
    TUIIcon* separator = g_UIManager ? g_UIManager->__FindIcon("GridColumnSeparator") : nullptr;
    float left = grid->absolutePosition.x;
    char textId[32];
    for (int column = 0; column < ServerGrid::ColumnCount; ++column)
    {
        const float right = left + grid->aColumnWidth[column];
        if (column < columns)
        {
            snprintf(textId, sizeof(textId), "MultiPlayerCol%d", column);
            // For a column from 100 to 200, right-aligned titles end at 195 and left-aligned ones
            // start at 115, the same insets the cells use.
            const bool rightAligned = column == 0 || column == 2 || column == 5;
            fonts->PrintLocalized(rightAligned ? right - IndentRight : left + IndentLeft, top + ServerCellInset, colour,
                                  TName(textId), rightAligned ? AlignRight : AlignLeft, -1.0f);
        }
        // One line per column, from the top of the header down to the grid's bottom, starting at
        // the column's right edge.
        if (separator)
            separator->Draw(right, top, right + 2.0f, grid->absolutePosition.y + grid->size.y, DrawStateHover, nullptr,
                            1.0f, 1.0f, 1.0f, colour.a, nullptr, 1.0f);
        left = right;
    }
    return 0;
}

// Looks the server up again for each cell, so the grid holds no copy of the list. A row with no
// server behind it stays without text.
int TJoinServerScreen::DrawServerGridCell(TUIGridCell* cell)
{
    TTextureFontManager* fonts = g_TextureFontManager;
    if (!cell || !fonts)
        return 0;
    auto* grid = static_cast<TUIGrid*>(_FindJoinItem("Grid"));
    const float alpha = grid ? grid->GetOpacity() : 1.0f;
    // Drawn with the first column only, in the texture's own size, so a row gets one highlight and
    // not one per cell. It comes before the text, which lies on top of it.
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
    // LAN games carry no ping here, so -1 goes on to GetServerCellText for them.
    int ping = -1;
    if (lanMode)
    {
        if (!GetListedServer(cell->row, &server))
            return 0;
    }
    else
    {
        // Asks the client directly because GetListedServer hands back only the server part of the
        // entry, without the ping.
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
    // A number followed by a localised title. For a cell at x 100 and 200 wide, the number ends at
    // 139 and the title starts at 143 with 157 left for it, so titles line up whatever the
    // number's length.
    if (cell->column == 4)
    {
        fonts->Print(left + LevelNumberWidth, y, white, shown.text.c_str(), AlignRight, -1.0f);
        fonts->PrintLocalized(left + LevelNumberWidth + LevelTitleGap, y, white, shown.textId, AlignLeft,
                              cell->x + cell->width - (left + LevelNumberWidth + LevelTitleGap));
        return 0;
    }
    // A localised text comes first and is drawn at the left, whatever alignment was returned; the
    // alignment counts for plain text only.
    if (!shown.textId.IsEmpty())
        fonts->PrintLocalized(left, y, white, shown.textId, AlignLeft, -1.0f);
    else if (shown.alignment == AlignRight)
        fonts->Print(cell->x + cell->width - IndentRight, y, white, shown.text.c_str(), AlignRight, -1.0f);
    else
        fonts->Print(left, y, white, shown.text.c_str(), AlignLeft, -1.0f);
    return 0;
}

int TJoinServerScreen::OnFilterChanged(TUIItem* item)
{
    // The filter belongs to the Internet list; LAN games are listed unfiltered.
    if (lanMode || !item)
        return 0;
    auto* edit = static_cast<TUIEdit*>(item);
    // The zeroed array and the loop's limit of FilterSize - 1 keep the text terminated; longer
    // input is cut off.
    char16_t text[TServerBrowserClient::FilterSize] = {};
    for (int i = 0; i < TServerBrowserClient::FilterSize - 1 && i < edit->GetLength(); ++i)
        text[i] = edit->editText[i];
    GetServerBrowser().client.SetFilter(text);
    return 0;
}
