#include "game/logic/TGameMenuMethods.h"

#include "core/system/TSystemLog.h"

TGameMenuMethods* g_GameMenuMethods = nullptr;

namespace {

// Stands in for the front end before one is installed.
class TAbsentGameMenu : public TGameMenuMethods
{
public:
    void ShowMenu(TMenuView, TMenuSwitch) override { _Skip(0, "ShowMenu"); }
    void HideFader() override { _Skip(1, "HideFader"); }
    void ShowLevelStartDialog(int) override { _Skip(2, "ShowLevelStartDialog"); }
    void ShowGameOver() override { _Skip(3, "ShowGameOver"); }
    void ShowLevelCompleted() override { _Skip(4, "ShowLevelCompleted"); }
    void ShowLoadFailed() override { _Skip(5, "ShowLoadFailed"); }
    void ShowConfirmVehicleReset() override { _Skip(6, "ShowConfirmVehicleReset"); }
    void ShowTreeChopped() override { _Skip(7, "ShowTreeChopped"); }
    void ShowChipProgress(int) override { _Skip(8, "ShowChipProgress"); }
    // Answers 0 without having shown a page.
    int ShowTutorialPage(int, int) override
    {
        _Skip(9, "ShowTutorialPage");
        return 0;
    }
    void ShowWarning(const char*) override { _Skip(10, "ShowWarning"); }
    void WithdrawContinue() override { _Skip(11, "WithdrawContinue"); }

private:
    // The operation number indexes the logged flags, so each override needs its own number, and a
    // new one needs a larger array: 12 flags serve numbers 0 to 11.
    void _Skip(int operation, const char* name)
    {
        if (logged[operation])
            return;
        logged[operation] = true;
        LOG_PRINT("TGameMenuMethods: ", "no front end: %s skipped.", name);
    }

    bool logged[12] = {};
};

TAbsentGameMenu s_AbsentGameMenu;

} // namespace

TGameMenuMethods* GameMenu()
{
    // Looked up on every call, so menus installed later take over at the next call.
    return g_GameMenuMethods ? g_GameMenuMethods : &s_AbsentGameMenu;
}
