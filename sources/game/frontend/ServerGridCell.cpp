/*
 * Turns one server record and a column number into the text, text id and alignment of a grid cell.
 * The numeric columns print into a small char buffer that is widened once at the end, while the
 * name and password columns return early because they do not use it. A column outside 0 to 5
 * leaves the buffer empty.
 */
#include "game/frontend/ServerGridCell.h"

#include "game/frontend/MenuParts.h"
#include "game/frontend/UIText.h"
#include "network/browser/MasterMessages.h"

#include <cstdio>

namespace {

using MenuParts::AlignLeft;
using MenuParts::AlignRight;



} // namespace

TServerCellText GetServerCellText(const TServerInfo& server, int position, int column, int ping, bool lanMode)
{
    TServerCellText cell;
    char line[64] = "";
    switch (column)
    {
    case 0:
        snprintf(line, sizeof(line), "%d", position + 1);
        cell.alignment = AlignRight;
        break;
    case 1:
        // The record's name need not end inside its 32 units.
        for (int i = 0; i < 32 && server.game.name[i]; ++i)
            cell.text += server.game.name[i];
        return cell;
    case 2:
        snprintf(line, sizeof(line), "%d/%d", server.game.playerCount, server.game.maxPlayers);
        cell.alignment = AlignRight;
        break;
    case 3:
        cell.textId = TName((server.game.flags & ServerGrid::PasswordFlag) ? "MPYes" : "MPNo");
        return cell;
    case 4:
    {
        // The level shares its word with the password flag: 0x40000005 masks to 5, which gives the
        // text "5." and the id "Level5Title".
        const int level = static_cast<int>(server.game.flags & ServerGrid::LevelMask);
        snprintf(line, sizeof(line), "%d.", level);
        char titleId[32];
        snprintf(titleId, sizeof(titleId), "Level%dTitle", level);
        cell.textId = TName(titleId);
        break;
    }
    case 5:
        if (!lanMode && ping > 0)
            snprintf(line, sizeof(line), "%d", ping);
        cell.alignment = AlignRight;
        break;
    default:
        break;
    }
    cell.text = WidenUIText(line);
    return cell;
}
