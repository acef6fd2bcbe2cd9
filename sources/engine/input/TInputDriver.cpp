/*
 * Registers each driver with the input manager on construction and removes it on destruction.
 */
#include "engine/input/TInputDriver.h"

#include "engine/input/TInputManager.h"

TInputDriver::TInputDriver()
{
    if (g_InputManager)
        g_InputManager->AddDriver(this);
}

TInputDriver::~TInputDriver()
{
    if (g_InputManager)
        g_InputManager->RemoveDriver(this);
}
