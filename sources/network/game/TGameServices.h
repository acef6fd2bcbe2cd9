#pragma once
// TGameServices: what the game messages ask of the rest of the game: the
// game logic's level, the machines' driving records, the menus and the chat
// box, the localized texts, the selected profile and the resource manager's
// repositories. The game-level multiplayer manager reaches them only through
// this interface; the program's implementation is TProgramGameServices.

#include <cstdint>

class TGameVehicle;
class TSyncObject;

class TGameServices
{
public:
    static constexpr int NameCapacity = 32;

    virtual ~TGameServices() = default;

    // The game-level manager begins: services that listen to other managers
    // register now.
    virtual void Begin() {}

    // The game logic.
    virtual void LeaveLevel() = 0;
    virtual int32_t GetLevel() = 0;
    // Puts the level state where a level start puts it: the selected profile
    // plays, a start is pending, the game runs.
    virtual void StartJoinedLevel() = 0;
    // The game parameters' synchronised object; none without a game logic.
    virtual TSyncObject* GetGameParameters() = 0;
    // The driving record of machine index 0-8; none when the level has none.
    virtual TGameVehicle* GetMachineRecord(int machine) = 0;

    // The menus: ShowMenu as the game menu manager's, and the menu argument
    // its next rebuild uses.
    virtual void ShowMenu(int show, int second) = 0;
    virtual void SetMenuAfterRebuild(int argument) = 0;
    // One line of the HUD's chat box; colour is the chat colour index 0-3.
    virtual void AddChatLine(const char16_t* text, const char16_t* name, int colour) = 0;
    // The localized text of a text id, valid until the next call.
    virtual const char16_t* GetText(const char* textId) = 0;

    // The selected profile's name into name; false (name untouched) when no
    // profile is selected.
    virtual bool GetSelectedProfileName(char16_t (&name)[NameCapacity]) = 0;

    // The name of the repository that brought the running level (or menu);
    // "" when none.
    virtual const char* GetRepositoryName() = 0;
    virtual void RequestRepository(const char* name) = 0;
};
