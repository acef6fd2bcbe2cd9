#include "TestInputDriver.h"

#include "core/system/TPlugin.h"
#include "engine/input/TInputManager.h"

TTestInputDriver::TTestInputDriver(std::vector<std::string> inputNames)
{
    for (const std::string& name : inputNames)
    {
        inputs.push_back(std::make_unique<TTestInput>(name.c_str(), &driverName));
        if (g_InputManager)
            g_InputManager->AddInput(inputs.back().get());
    }
}

int TTestInputDriver::InitializeDriver()
{
    ++initializeCalls;
    return initializeResult;
}

int TTestInputDriver::UpdateDriver()
{
    ++updateCalls;
    if (journal)
        journal->push_back("driver");
    return 0;
}

// Registered like the program's drivers; it enters the program's input
// manager while static initialisation runs.
QUELLARY_PLUGIN(TTestInputDriver, TInputDriver);
