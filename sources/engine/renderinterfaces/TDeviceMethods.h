#pragma once
// TDeviceMethods: a device listener. Managers and drivers that keep device
// objects or react to the window derive from it and register with
// TDeviceManager::AddMethod in their BeginManager. The device manager calls
// every listener in table order, on the main thread, one after the other.
//
// Order around a device reset: OnDeviceLost, OnDeviceRelease (inside the
// resource manager's lost step), OnDeviceRestore (inside its reset step),
// OnDeviceReset, OnDeviceChanged. A re-created device adds OnDeviceDestroyed
// before the old device goes and OnDeviceCreated once the new one exists, so
// OnDeviceReset may come twice in one change: listeners treat it as
// idempotent.
//
// Every hook but the destructor has a default, so a listener overrides only
// what it needs. Header only: the engine runtime derives from it without
// linking the render library.

#include <cstdint>

class TDeviceMethods
{
public:
    // Answer of OnDeviceMessage and OnDeviceReserved when not handled.
    static constexpr int NotHandled = -1;

    virtual ~TDeviceMethods() = default;

    // The application window became active; the timer runs again.
    virtual void OnDeviceActivate() {}
    // The application window became inactive; the timer is paused.
    virtual void OnDeviceDeactivate() {}
    // Last step of a reset or re-creation: size or mode may differ now.
    virtual void OnDeviceChanged() {}
    // First step of a reset or re-creation, before anything is released.
    virtual void OnDeviceLost() {}
    // Before the resources release their device data.
    virtual void OnDeviceRelease() {}
    // After the resources restored their device data.
    virtual void OnDeviceRestore() {}
    // After the device was reset or re-created, before OnDeviceChanged.
    virtual void OnDeviceReset() {}
    // A new device stands in place of an earlier one.
    virtual void OnDeviceCreated() {}
    // Before the existing device is released for re-creation.
    virtual void OnDeviceDestroyed() {}
    // The deferred renderer created its render targets and shaders.
    virtual void OnRenderTargetsCreated() {}
    // A window message; any answer but NotHandled consumes it.
    virtual int OnDeviceMessage(int32_t message, int32_t wparam, int32_t lparam)
    {
        (void)message, (void)wparam, (void)lparam;
        return NotHandled;
    }
    // Never called by the engine.
    virtual int OnDeviceReserved() { return NotHandled; }
};
