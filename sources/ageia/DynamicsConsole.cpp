/*
 * Defines the physics console variables and a debug command that only prints an error. Changing
 * the frame rate reaches the dynamics manager at once, while the other two variables are read on
 * demand through the functions at the end.
 */
#include "ageia/DynamicsConsole.h"

#include "ageia/TNxDynamicsManager.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"
#include "engine/system/variables/TVariableValue.h"

namespace {

int IntegerOf(const TVariableValue& value)
{
    // The numeric types go through a float and are cut toward zero, so 2.9 gives 2.
    switch (value.type)
    {
    case TVariableValue::TypeInt:
    case TVariableValue::TypeHex:
    case TVariableValue::TypeInt64:
    case TVariableValue::TypeFloat:
        return static_cast<int>(value.ToFloat());
    default:
        return -1;
    }
}

TVariable s_PhysicsHardware("physics_hardware", "AGEIA Physx hardware.", TVariable::FlagStartup,
                            TVariableValue::Int(0));

class Tphysics_framerateVariable : public TVariable
{
public:
    Tphysics_framerateVariable()
        : TVariable("physics_framerate", "AGEIA Physx framerate.", TVariable::FlagStartup, TVariableValue::Float(60.0f))
    {
    }
    void OnValueChanged() override
    {
        // The cast gives null without a manager or with one of another type; the value then stays
        // in the variable without being applied here.
        TNxDynamicsManager* manager = dynamic_cast<TNxDynamicsManager*>(g_DynamicsManager);
        const float rate = value.ToFloat();
        // 60 gives a step of about 0.0167 s; zero or a negative rate leaves the old step and
        // avoids a division by zero.
        if (manager && rate > 0.0f)
            manager->SetFixedStep(1.0f / rate);
    }
};

Tphysics_framerateVariable s_PhysicsFramerate;

TVariable s_DynamicsDebug("dynamics_debug", "show dynamics objects", 0, TVariableValue::Int(0));

class TCommandageia_debug : public TCommand
{
public:
    TCommandageia_debug() : TCommand("ageia_debug", "", "", 0) {}
    void Execute(TCommandInstruction&, int resolve) override
    {
        // Nothing is printed on a resolve call or without a command manager.
        if (resolve || !g_CommandManager)
            return;
        g_CommandManager->PrintError("AGEIA Remoter Debugger error: disabled in final build");
    }
};

TCommandageia_debug s_AgeiaDebug;

} // namespace

int __PhysicsHardwareSetting()
{
    return IntegerOf(s_PhysicsHardware.GetValue());
}

int __DynamicsDebugLevel()
{
    return IntegerOf(s_DynamicsDebug.GetValue());
}
