/*
 * Gives the network layer its way into the game: levels, menus, chat, texts, the selected profile
 * and the loaded repository. Most calls pass straight to a global manager, and where that manager
 * is checked and absent they do nothing or return a neutral value. Repository names take a longer
 * path: Begin registers this object with the resource manager, OnRepositoryLoad keeps the reported
 * name, and GetRepositoryName prefers that copy to asking the manager.
 */
#include "network/game/TProgramGameServices.h"

#include "engine/system/TLocalizationManager.h"
#include "engine/system/TResourceManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIChat.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameMenuMethods.h"
#include "network/game/TMultiPlayerGameManager.h"
#include "qgame/player/TPlayerProfile.h"
#include "qgame/player/TPlayerProfileManager.h"

#include <cstring>

namespace {

// Lines typed into the HUD's chat box leave through the multiplayer game.
int SendTypedChat(const char16_t* text)
{
    return g_MultiPlayerGameManager ? g_MultiPlayerGameManager->SendChat(text) : 1;
}

// The comma expression stores the sender as a side effect of initialising this constant, so no
// start-up call is needed; the constant itself is just true.
[[maybe_unused]] const bool s_ChatSenderInstalled = (TUIChat::sendChat = &SendTypedChat, true);

} // namespace

TProgramGameServices& TProgramGameServices::Instance()
{
    static TProgramGameServices services;
    return services;
}

void TProgramGameServices::LeaveLevel()
{
    if (g_GameLogicManager)
        g_GameLogicManager->LeaveLevel();
}

int32_t TProgramGameServices::GetLevel()
{
    return g_GameLogicManager ? g_GameLogicManager->GetLevel() : 0;
}

void TProgramGameServices::StartJoinedLevel()
{
    if (!g_GameLogicManager)
        return;
    TGameState& state = g_GameLogicManager->gameState;
    // Cleared first, so that without a profile manager the level starts with no profile instead of
    // the one used before.
    state.currentProfile = nullptr;
    if (g_PlayerProfileManager)
        state.currentProfile = g_PlayerProfileManager->GetProfile(g_PlayerProfileManager->GetSelectedIndex());
    // Only a request is left here; the level does not start inside this call.
    state.pendingRequest = TGameState::RequestStartLevel;
    state.inGame = 1;
}

TSyncObject* TProgramGameServices::GetGameParameters()
{
    return g_GameLogicManager ? &g_GameLogicManager->parameters : nullptr;
}

TGameVehicle* TProgramGameServices::GetMachineRecord(int machine)
{
    return g_GameLogicManager ? g_GameLogicManager->GetMachineRecord(machine) : nullptr;
}

void TProgramGameServices::ShowMenu(int show, int second)
{
    GameMenu()->ShowMenu(show, second);
}

void TProgramGameServices::SetMenuAfterRebuild(int argument)
{
    if (g_GameMenuManager)
        g_GameMenuManager->showMenuAfterRebuild = argument;
}

void TProgramGameServices::AddChatLine(const char16_t* text, const char16_t* name, int colour)
{
    if (g_GameMenuManager)
        g_GameMenuManager->AddChatLine(text, name ? name : u"", colour);
}

const char16_t* TProgramGameServices::GetText(const char* textId)
{
    if (g_LocalizationManager)
        return g_LocalizationManager->GetText(TName(textId), 0);
    // Without texts the id stands for itself.
    int length = 0;
    // Stops at 127 characters plus the terminator. The cast keeps bytes above 127 positive: 0xE9
    // becomes 0x00E9, not 0xFFE9. The buffer is shared, so the next fallback call overwrites the
    // returned text.
    for (; textId[length] && length < 127; ++length)
        widened[length] = static_cast<unsigned char>(textId[length]);
    widened[length] = 0;
    return widened;
}

bool TProgramGameServices::GetSelectedProfileName(char16_t (&name)[NameCapacity])
{
    if (!g_PlayerProfileManager)
        return false;
    const TPlayerProfile* profile = g_PlayerProfileManager->GetProfile(g_PlayerProfileManager->GetSelectedIndex());
    if (!profile)
        return false;
    int length = 0;
    // Ends at the stored length, at a zero inside it, or one short of the capacity, which keeps
    // room for the terminator.
    for (; length < profile->name.Count() && length < NameCapacity - 1 && profile->name[length]; ++length)
        name[length] = profile->name[length];
    name[length] = 0;
    return true;
}

void TProgramGameServices::Begin()
{
    // Repeated calls register only once. Without a resource manager the flag stays false, so a
    // later call can still register.
    if (listening || !g_ResourceManager)
        return;
    g_ResourceManager->AddMethod(this);
    listening = true;
}

void TProgramGameServices::OnRepositoryLoad(const char* name)
{
    // strncpy writes no terminator when the name fills the space, hence the explicit zero below. A
    // null name is stored as empty, which sends GetRepositoryName back to the resource manager.
    std::strncpy(loaded, name ? name : "", sizeof(loaded) - 1);
    loaded[sizeof(loaded) - 1] = '\0';
}

const char* TProgramGameServices::GetRepositoryName()
{
    if (loaded[0])
        return loaded;
    if (!g_ResourceManager)
        return "";
    const TName* name = g_ResourceManager->GetRepositoryName();
    const char* text = name ? name->asChar() : nullptr;
    return text ? text : "";
}

void TProgramGameServices::RequestRepository(const char* name)
{
    if (g_ResourceManager)
        g_ResourceManager->RequestRepository(name);
}
