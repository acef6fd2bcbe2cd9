/*
 * Prints the names of the players in the game as a column of text, read afresh from the
 * multiplayer manager on each draw. Draw leaves early while the book is open, then has ListPlayers
 * copy the names into a stack buffer and sets the font only when there is a name to print.
 * ListPlayers uses no item state, so the names can be had without drawing.
 */
#include "game/frontend/TUIPlayerList.h"

#include "engine/render/text/TTextureFontManager.h"
#include "game/frontend/UIItemPlugin.h"
#include "game/frontend/UIText.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/multiplayer/TNetPlayer.h"

QUELLARY_UI_ITEM(TUIPlayerList);

namespace {

constexpr const char* ListFont = "Fontin Shadow 20";
constexpr float ListFontSize = 20.0f;
constexpr float PlayerListDim = 192.0f / 255.0f;

} // namespace

bool TUIPlayerList::_IsBookOpen()
{
    // The search starts at the root, so the book is found wherever in the tree the list lies; a
    // tree without such an item counts as closed.
    TUIItem* root = this;
    while (root->pParent)
        root = root->pParent;
    TUIItem* book = root->FindItem(TName("Info Open"));
    return book && book->IsVisible();
}

int TUIPlayerList::Draw()
{
    if (_IsBookOpen())
        return 0;
    char16_t names[TMultiPlayerManager::MaxPlayers][32];
    const int listed = ListPlayers(names);
    if (listed == 0)
        return 0;
    if (!__SetUIFont(TName(ListFont), ListFontSize, 0.0f))
        return 0;
    TTextureFontManager* fonts = g_TextureFontManager;
    const float x = absolutePosition.x;
    float y = absolutePosition.y;
    if (const char16_t* heading = __GetUIText(TName("Online")))
        fonts->Print(x, y, TColor(220.0f / 255.0f, 220.0f / 255.0f, 220.0f / 255.0f, 1.0f), heading, 0, -1.0f);
    const TColor nameColor(PlayerListDim, PlayerListDim, PlayerListDim, 1.0f);
    for (int i = 0; i < listed; ++i)
    {
        // Stepping first keeps the top line for the heading: names[0] lies 24 below it, names[1]
        // 48.
        y += LineHeight;
        fonts->Print(x, y, nameColor, names[i], 0, -1.0f);
    }
    return 0;
}

int TUIPlayerList::ListPlayers(char16_t (&names)[TMultiPlayerManager::MaxPlayers][32])
{
    TMultiPlayerManager* multi = g_MultiPlayerManager;
    if (!multi || !multi->IsConnected() || multi->playerCount <= 0)
        return 0;
    // Free slots may lie between occupied ones: every occupied slot is
    // listed, in slot order.
    int listed = 0;
    for (int slot = 0; slot < TMultiPlayerManager::MaxPlayers; ++slot)
    {
        const TNetPlayer* player = multi->GetPlayer(slot);
        if (!player || player->state == TNetPlayer::StateLeaving)
            continue;
        // The row advances only for a name taken, so players in slots 0 and 3 fill rows 0 and 1.
        player->name.Get(names[listed++]);
    }
    return listed;
}
