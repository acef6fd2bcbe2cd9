#pragma once
// The game menu manager over the toolkit fixture: a fresh manager of the
// test's own (installed as the program's), a timer whose frames last as
// long as the test says, a sound manager that only keeps its listener
// handler, and a level flow whose flags the test sets and whose calls it
// journals.
#include "UIFixture.h"

#include "core/system/TTimer.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIStyle.h"
#include "TRecordingSoundManager.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class TMenuTestLevelFlow final : public TLevelFlowMethods
{
public:
    bool IsInGame() override { return inGame; }
    bool IsFreePlay() override { return freePlay; }
    bool AreAllLevelsOpen() override { return allLevelsOpen; }
    void LeaveLevel() override { calls.push_back("LeaveLevel"); }
    void StartLevel(int levelCode, int freePlayFlag) override
    {
        calls.push_back("StartLevel " + std::to_string(levelCode) + " " + std::to_string(freePlayFlag));
    }
    void JoinLevel(TFernhollowSavedGame* savedGame) override
    {
        calls.push_back("JoinLevel");
        joined = savedGame;
    }

    bool inGame = false;
    bool freePlay = false;
    bool allLevelsOpen = false;
    std::vector<std::string> calls;
    TFernhollowSavedGame* joined = nullptr;
};

// A listener handler that is not the menu's.
class TMenuTestListener final : public TSoundListenerMethods
{
public:
    void UpdateListener(float, TSoundListener*) override {}
};

// Read by the timer from any thread that logs (the server browser's jobs).
inline std::atomic<int64_t> g_MenuTestClock{0};

class GameMenuTest : public UITest
{
protected:
    // Every frame lasts a tenth of a second.
    static constexpr float Step = 0.1f;
    static constexpr int64_t FrameNanoseconds = 100000000;

    void SetUp() override
    {
        UITest::SetUp();
        keys = std::make_unique<TTestInputDriver>(std::vector<std::string>{"Esc", "Enter", "NumPadEnter"});
        g_MenuTestClock = 0;
        previousTimer = g_Timer;
        timer = TrackedNew<TTimer>(+[] { return g_MenuTestClock.load(); });
        g_Timer = timer;
        // Fills the timer's smoothing ring, so every frame lasts a step.
        for (int i = 0; i < TTimer::SmoothingFrames; ++i)
        {
            g_MenuTestClock += FrameNanoseconds;
            timer->Update();
        }
        previousSound = g_SoundManager;
        g_SoundManager = &sound;
        sound.SetListenerHandler(nullptr);
        g_LevelFlowMethods = &flow;
        g_GameMenuState = TGameMenuState{};
        // The front end's records: the dialogs' buttons' style.
        TUIStyle dialogStyle;
        dialogStyle.name = TName("DialogStyle");
        ui->styles.Add(dialogStyle);
        menu = TrackedNew<TGameMenuManager>();
        previousMenu = g_GameMenuManager;
        g_GameMenuManager = menu;
    }
    void TearDown() override
    {
        g_GameMenuManager = previousMenu;
        TrackedDelete(menu);
        g_GameMenuState = TGameMenuState{};
        g_LevelFlowMethods = nullptr;
        sound.SetListenerHandler(nullptr);
        g_SoundManager = previousSound;
        g_Timer = previousTimer;
        TrackedDelete(timer);
        UITest::TearDown();
    }

    // Builds the tree as the first update after a load does, without the
    // start-up of profiles and leaderboard.
    void Rebuild()
    {
        g_GameMenuState.started = 1;
        menu->OnClusterLoad();
        menu->UpdateManager(0.0f);
    }
    // Frames of the given length through the UI manager and the menu
    // manager, as the program's update runs them.
    void Run(float seconds)
    {
        for (float elapsed = 0.0f; elapsed < seconds - 1e-4f; elapsed += Step)
        {
            g_MenuTestClock += FrameNanoseconds;
            timer->Update();
            ui->UpdateManager(Step);
            menu->UpdateManager(Step);
        }
    }
    TUIItem* Item(const char* itemName) { return ui->GetRoot(0)->FindItem(TName(itemName)); }
    bool Visible(const char* itemName)
    {
        TUIItem* item = Item(itemName);
        return item && item->IsVisible();
    }
    TUIButton* DialogButton(const char* dialogName, int index)
    {
        TUIItem* dialog = Item(dialogName);
        return dialog ? static_cast<TUIButton*>(dialog->GetChild(index + 2)) : nullptr;
    }
    // A click on a dialog's button as a key press gives it.
    void Press(const char* dialogName, int index)
    {
        int click = 1;
        ui->hotkeyClick = 1;
        DialogButton(dialogName, index)->Click(&click);
        ui->hotkeyClick = 0;
    }
    std::vector<std::string> OpenDialogs() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < menu->GetDialogDepth(); ++i)
            names.emplace_back(menu->modalStack[i]->name.asChar());
        return names;
    }

    TTestInput* Esc() { return keys->Input(0); }
    TTestInput* Enter() { return keys->Input(1); }
    TTestInput* NumPadEnter() { return keys->Input(2); }

    TGameMenuManager* menu = nullptr;
    std::unique_ptr<TTestInputDriver> keys;
    TTimer* timer = nullptr;
    TRecordingSoundManager sound;
    TMenuTestLevelFlow flow;

private:
    TTimer* previousTimer = nullptr;
    TSoundManager* previousSound = nullptr;
    TGameMenuManager* previousMenu = nullptr;
};
