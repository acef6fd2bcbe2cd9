// The joystick driver's console commands and variables.
#include "directx/input/TJoystickInputDriver.h"

#include "engine/system/commands/SystemCommands.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

namespace {

using SystemCommands::CheckCount;

// The console commands here hand their work to the driver through g_JoystickInputDriver, and the
// variables push each new value into it the same way. Both test that pointer first, because these
// objects stand at file scope and can be used while no driver exists. A command does nothing to
// the driver when resolve is nonzero. The device variables also work in the other direction: the
// driver fetches them with __JoystickDeviceVariable and writes the links it chose itself.
class TCommandjoystick_calibrate : public TCommand
{
public:
    TCommandjoystick_calibrate() : TCommand("joystick_calibrate", "calibrate joystick", "Calibrate joysticks.", 0) {}
    void Execute(TCommandInstruction&, int resolve) override
    {
        if (!resolve && g_JoystickInputDriver)
            g_JoystickInputDriver->Calibrate();
    }
};

class TCommandjoystick_refresh : public TCommand
{
public:
    TCommandjoystick_refresh() : TCommand("joystick_refresh", "refresh joystick", "Reacquire joysticks.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        // CheckCount stands first so that the parameter count is tested even when resolve is set
        // or no driver exists.
        if (!CheckCount(instruction, 0) || resolve || !g_JoystickInputDriver)
            return;
        // Runs the whole enumeration again; a failure is logged inside the driver, so the result
        // is not used here.
        g_JoystickInputDriver->InitializeDriver();
    }
};

class TCommandjoystick_swap : public TCommand
{
public:
    TCommandjoystick_swap() : TCommand("joystick_swap", "swap joystick", "Swap joystick input index.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 2) || resolve || !g_JoystickInputDriver)
            return;
        // The parameters are the 1-based controller numbers that joystick_list prints, not slots;
        // Swap checks their range.
        g_JoystickInputDriver->Swap(instruction.parameters[0].ToInt(), instruction.parameters[1].ToInt());
    }
};

class TCommandjoystick_list : public TCommand
{
public:
    TCommandjoystick_list() : TCommand("joystick_list", "list joysticks", "Display joystick information.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 0) || resolve || !g_JoystickInputDriver)
            return;
        g_JoystickInputDriver->List();
    }
};

// The three shaping settings.
class TShapingVariable : public TVariable
{
public:
    TShapingVariable(const char* identifier, const char* help, float value, void (TJoystickInputDriver::*setter)(float))
        : TVariable(identifier, help, 0, TVariableValue::Float(value)), setter(setter)
    {
    }
    void OnValueChanged() override
    {
        if (g_JoystickInputDriver)
            (g_JoystickInputDriver->*setter)(GetValue().ToFloat());
    }

private:
    void (TJoystickInputDriver::*setter)(float);
};

// The controller linked to a slot, by instance id.
class TDeviceVariable : public TVariable
{
public:
    TDeviceVariable(const char* identifier, const char* help, int slot)
        : TVariable(identifier, help, 0, TVariableValue::Int(0)), slot(slot)
    {
    }
    void OnValueChanged() override
    {
        // Brings the value to integer form first, so that the stored value and the id handed to
        // the driver agree. Ids are unsigned 32-bit hashes kept as signed integers: 0x80000001 is
        // held as -2147483647 and the cast restores it.
        value = TVariableValue::Int(value.ToInt());
        if (g_JoystickInputDriver)
            g_JoystickInputDriver->OnDeviceVariable(slot, static_cast<uint32_t>(value.ToInt()));
    }

private:
    int slot;
};

TCommandjoystick_calibrate s_joystick_calibrate;
TCommandjoystick_refresh s_joystick_refresh;
TCommandjoystick_swap s_joystick_swap;
TCommandjoystick_list s_joystick_list;
// The starting values repeat the initial values of the driver's own fields. Constructing a
// variable does not call the setter, so the two places must be changed together.
TShapingVariable s_joystick_threshold("joystick_threshold", "Joystick dead zone.", 0.005f,
                                      &TJoystickInputDriver::SetDeadZone);
TShapingVariable s_joystick_acceleration("joystick_acceleration", "Joystick acceleration.", 1.2f,
                                         &TJoystickInputDriver::SetAcceleration);
TShapingVariable s_joystick_sensitivity("joystick_sensitivity", "Joystick sensitivity", 1.0f,
                                        &TJoystickInputDriver::SetSensitivity);
TDeviceVariable s_joystick_device0("joystick_device0", "Joystick 0 device ID.", 0);
TDeviceVariable s_joystick_device1("joystick_device1", "Joystick 1 device ID.", 1);
TDeviceVariable s_joystick_device2("joystick_device2", "Joystick 2 device ID.", 2);
TDeviceVariable s_joystick_device3("joystick_device3", "Joystick 3 device ID.", 3);

} // namespace

// The driver's source declares this function itself instead of including a header, so the
// signature must stay the same in both. Any slot outside 0 to 3 gives null, which the callers
// test.
TVariable* __JoystickDeviceVariable(int slot)
{
    TVariable* const variables[] = {&s_joystick_device0, &s_joystick_device1, &s_joystick_device2,
                                    &s_joystick_device3};
    return slot >= 0 && slot < 4 ? variables[slot] : nullptr;
}
