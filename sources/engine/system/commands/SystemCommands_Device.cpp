// The built-in commands and variables that drive the device manager: quit
// and timer_pause. Until an implementation registers as "Device" they log an
// error and skip the device call.
#include "core/system/TSystemLog.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/commands/SystemCommands.h"
#include "engine/system/variables/TVariable.h"
#include "engine/system/variables/TVariableValue.h"

namespace {

using namespace SystemCommands;

// Asks the main loop to end after the current frame.
class TCommandquit : public TCommand
{
public:
    TCommandquit() : TCommand("quit", "quit application", "Quit the application.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 0) || resolve)
            return;
        LOG_PRINT("TCommandquit::Execute(): ", "quit");
        if (!g_DeviceManager)
        {
            LOG_ERROR("TCommandquit::Execute(): error: ", "no device manager");
            return;
        }
        g_DeviceManager->Quit();
    }
};

// Every change pauses (nonzero) or resumes (0) the timer once; the device
// manager counts the nesting.
class Ttimer_pauseVariable : public TVariable
{
public:
    Ttimer_pauseVariable() : TVariable("timer_pause", "Pause system timer.", 0, TVariableValue::Int(0)) {}
    void OnValueChanged() override
    {
        if (!g_DeviceManager)
        {
            LOG_ERROR("Ttimer_pauseVariable::OnValueChanged(): error: ", "no device manager");
            return;
        }
        if (value.ToInt() != 0)
            g_DeviceManager->PauseTimer();
        else
            g_DeviceManager->ResumeTimer(0);
    }
};

TCommandquit s_QuitCommand;
Ttimer_pauseVariable s_TimerPause;

} // namespace
