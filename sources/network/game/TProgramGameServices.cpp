#include "network/game/TProgramGameServices.h"

#include "core/math/TColor.h"
#include "engine/system/TLocalizationManager.h"
#include "engine/system/TResourceManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameMenuMethods.h"
#include "qgame/player/TPlayerProfile.h"
#include "qgame/player/TPlayerProfileManager.h"

#include <cstring>

namespace {

// The chat box's colours by index: 192/255 where a channel is dimmed.
constexpr float Dim = 192.0f / 255.0f;
const TColor ChatColours[4] = {
    TColor{Dim, 1.0f, Dim, 1.0f},
    TColor{Dim, Dim, Dim, 1.0f},
    TColor{1.0f, Dim, 1.0f, 1.0f},
    TColor{1.0f, Dim, Dim, 1.0f},
};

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
    state.currentProfile = nullptr;
    if (g_PlayerProfileManager)
        state.currentProfile = g_PlayerProfileManager->GetProfile(g_PlayerProfileManager->GetSelectedIndex());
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
    if (!g_GameMenuManager || colour < 0 || colour > 3)
        return;
    g_GameMenuManager->AddChatLine(text, name ? name : u"", ChatColours[colour]);
}

const char16_t* TProgramGameServices::GetText(const char* textId)
{
    if (g_LocalizationManager)
        return g_LocalizationManager->GetText(TName(textId), 0);
    // Without texts the id stands for itself.
    int length = 0;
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
    for (; length < profile->name.Count() && length < NameCapacity - 1 && profile->name[length]; ++length)
        name[length] = profile->name[length];
    name[length] = 0;
    return true;
}

void TProgramGameServices::Begin()
{
    if (listening || !g_ResourceManager)
        return;
    g_ResourceManager->AddMethod(this);
    listening = true;
}

void TProgramGameServices::OnRepositoryLoad(const char* name)
{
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
