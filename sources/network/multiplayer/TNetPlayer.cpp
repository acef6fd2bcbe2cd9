/*
 * Keeps a player's name both as cut UTF-16 text and as a hash of its UTF-8 form, and tells whether
 * the record is the local player's.
 */
#include "network/multiplayer/TNetPlayer.h"

#include "core/system/NameHash.h"
#include "core/system/TNameManager.h"
#include "core/system/WideText.h"
#include "network/multiplayer/TMultiPlayerManager.h"

#include <cstring>

TNetPlayer::TNetPlayer()
{
    SetName(u"Anonymous");
}

void TNetPlayer::SetName(const char16_t* text)
{
    name.Set(text);
    char utf8[32] = {};
    if (__Utf16ToUtf8(utf8, sizeof(utf8), name.text) < 0)
        utf8[0] = '\0';
    nameHash = TName(NameHash(utf8));
    if (g_NameManager && utf8[0])
        g_NameManager->Add(nameHash.Value(), utf8);
}

const char* TNetPlayer::GetNameText() const
{
    const char* text = nameHash.IsEmpty() ? nullptr : nameHash.asChar();
    return text ? text : "";
}

bool TNetPlayer::IsLocal() const
{
    const TMultiPlayerManager* manager = g_MultiPlayerManager;
    // Connection is tested first: outside a game the local id is -1, which an unassigned slot of
    // -1 would match.
    return manager && manager->IsConnected() && slot == manager->localPlayerId;
}
