/*
 * Prints each discovery answer it is handed as three console lines, converting the UTF-16 server
 * name to UTF-8 first.
 */
#include "network/browser/TBroadcast2Msg.h"

#include "core/system/WideText.h"
#include "engine/system/commands/TCommandManager.h"
#include "network/browser/TBroadcastAnswer.h"

TBroadcast2Msg& TBroadcast2Msg::Instance()
{
    static TBroadcast2Msg callbacks;
    return callbacks;
}

void TBroadcast2Msg::OnAnswer(const char* address, const char* hostName, const TBroadcastAnswer* datagram)
{
    if (!g_CommandManager || !datagram)
        return;
    // The name ends at its field's 32 units, whatever its count says.
    char16_t name[33] = {};
    // The zeroed buffer has one extra unit, so a full 32-unit name stays terminated. A count of 0
    // gives an empty name whatever the text holds.
    for (int i = 0; datagram->serverName.count != 0 && i < 32 && datagram->serverName.text[i]; ++i)
        name[i] = datagram->serverName.text[i];
    char text[160];
    // A failed conversion prints an empty name.
    if (__Utf16ToUtf8(text, sizeof(text), name) < 0)
        text[0] = '\0';
    g_CommandManager->Print("network server found: %s (%s)", hostName, address);
    g_CommandManager->Print("   name '%s'", text);
    g_CommandManager->Print("   players %d/%d", static_cast<int>(datagram->players),
                            static_cast<int>(datagram->maxPlayers));
}
