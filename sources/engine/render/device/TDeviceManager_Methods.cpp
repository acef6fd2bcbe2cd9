// The device state and the listener table of the device manager.
#include "core/system/Abort.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/managers/TManagerManager.h"

// Aborts on a value that is neither windowed nor full screen. Asking for the state already held
// returns 0 without calling either switch method; otherwise the chosen method's result is passed
// on.
int TDeviceManager::SetDeviceState(int state)
{
    if (state != StateWindowed && state != StateFullScreen)
        ABORT("TDeviceManager::SetDeviceState", "invalid device state");
    if (state == deviceState)
        return 0;
    return state == StateWindowed ? SetWindowed() : SetFullScreen();
}

// A listener is held once: adding it again returns the index it already has. The duplicate search
// comes before the capacity check, so repeating an add does not abort even when the table is full.
int TDeviceManager::AddMethod(TDeviceMethods* listener)
{
    TManagerManager::CheckUnlocked("TDeviceManager::AddMethod");
    for (int i = 0; i < methodCount; ++i)
    {
        if (aMethod[i] == listener)
            return i;
    }
    if (methodCount == MaxMethods)
        ABORT("TDeviceManager::AddMethod", "count too big");
    aMethod[methodCount] = listener;
    return methodCount++;
}

int TDeviceManager::RemoveMethod(TDeviceMethods* listener)
{
    TManagerManager::CheckUnlocked("TDeviceManager::RemoveMethod");
    for (int i = 0; i < methodCount; ++i)
    {
        if (aMethod[i] != listener)
            continue;
        // The last entry fills the gap, so the used slots stay contiguous. With four listeners,
        // removing index 1 moves entry 3 into slot 1 and clears slot 3; an index handed out
        // earlier by AddMethod can therefore change.
        --methodCount;
        aMethod[i] = aMethod[methodCount];
        aMethod[methodCount] = nullptr;
        return i;
    }
    // An unregistered listener leaves the table untouched and yields the count instead of its
    // index.
    return methodCount;
}

void TDeviceManager::__NotifyDeviceChanged()
{
    for (int i = 0; i < methodCount; ++i)
        aMethod[i]->OnDeviceChanged();
}

void TDeviceManager::__NotifyDeviceLost()
{
    for (int i = 0; i < methodCount; ++i)
        aMethod[i]->OnDeviceLost();
}

void TDeviceManager::__NotifyDeviceReset()
{
    for (int i = 0; i < methodCount; ++i)
        aMethod[i]->OnDeviceReset();
}

void TDeviceManager::__NotifyDeviceCreated()
{
    for (int i = 0; i < methodCount; ++i)
        aMethod[i]->OnDeviceCreated();
}

void TDeviceManager::__NotifyDeviceDestroyed()
{
    for (int i = 0; i < methodCount; ++i)
        aMethod[i]->OnDeviceDestroyed();
}

void TDeviceManager::__NotifyDeviceActivate()
{
    for (int i = 0; i < methodCount; ++i)
        aMethod[i]->OnDeviceActivate();
}

void TDeviceManager::__NotifyDeviceDeactivate()
{
    for (int i = 0; i < methodCount; ++i)
        aMethod[i]->OnDeviceDeactivate();
}

void TDeviceManager::__NotifyRenderTargetsCreated()
{
    for (int i = 0; i < methodCount; ++i)
        aMethod[i]->OnRenderTargetsCreated();
}

// Asks listeners in table order and stops at the first answer other than NotHandled, so later ones
// do not see that message. RemoveMethod can change this order.
int TDeviceManager::__OfferDeviceMessage(int32_t message, int32_t wparam, int32_t lparam)
{
    for (int i = 0; i < methodCount; ++i)
    {
        const int answer = aMethod[i]->OnDeviceMessage(message, wparam, lparam);
        if (answer != TDeviceMethods::NotHandled)
            return answer;
    }
    return TDeviceMethods::NotHandled;
}
