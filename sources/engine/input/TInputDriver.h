#pragma once
// TInputDriver: the base of the input driver plug-ins (keyboard and mouse,
// joysticks). A driver is a static plug-in object registered under the
// interface name "TInputDriver" (QUELLARY_PLUGIN); its constructor enters it
// into the input manager's driver list, so the manager initialises, updates
// and finalises every linked driver in construction order. Drivers register
// their inputs with TInputManager::AddInput and report events, presses and
// the pointer position to the manager, on the main thread only.

#include "core/system/TName.h"
#include "core/system/TPlugin.h"

#include <cstdint>

class TInputDriver : public TPlugin
{
public:
    TInputDriver();
    // Leaves the input manager's driver list.
    ~TInputDriver() override;
    TInputDriver(const TInputDriver&) = delete;
    TInputDriver& operator=(const TInputDriver&) = delete;

    // A name describing the driver.
    virtual const TName* GetDriverName() = 0;

    virtual int IsEnabled() { return enabled; }
    virtual void Enable() { enabled = 1; }
    virtual void Disable() { enabled = 0; }
    // Nonzero while the input manager has a capture: the driver then hands
    // every newly pressed input to TInputManager::OnInputPressed.
    virtual void SetCaptureMode(int flag) { capture = flag; }

    // 0 on success, else an error code.
    virtual int InitializeDriver() = 0;
    virtual void FinalizeDriver() = 0;
    // The per-frame poll; 0.
    virtual int UpdateDriver() = 0;
    // Drops what the driver has queued when buffered input is switched on.
    virtual void ProcessMessages() {}

    int GetCaptureMode() const { return capture; }

protected:
    int32_t reserved = 0;
    int32_t enabled = 0;
    int32_t capture = 0;
};
