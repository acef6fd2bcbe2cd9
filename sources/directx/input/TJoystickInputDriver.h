#pragma once
// TJoystickInputDriver: the joystick driver, the plug-in ("TInputDriver",
// "TJoystickInputDriver"). Up to four attached game controllers are each
// linked to one of four slots; slot n has 40 inputs "Joy<n>Button1" to
// "Joy<n>Pov3Down": 16 buttons and the two directions of every axis, slider
// and hat. Axis values are shaped (dead zone, acceleration exponent,
// sensitivity) and may be re-centred by a calibration. The variables
// joystick_device0 to joystick_device3 keep which controller (by the name
// hash of its instance GUID) belongs to which slot, across runs.
// Controllers beyond the fourth are skipped with a log line. Main thread
// only.

#include "core/system/TName.h"
#include "core/system/templates/SArray.h"
#include "directx/input/TJoystickInput.h"
#include "engine/input/TInputDriver.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/system/resources/TResourceMethods.h"
#include "platform/dinput/DirectInput.h"

#include <cstdint>

struct TJoystick
{
    static constexpr int InputsPerSlot = 40;

    IDirectInputDevice8A* device;
    // 0 absent, 1 present, 2 present with force feedback; by input index.
    uint8_t presence[InputsPerSlot];
    int32_t slot;
    char instanceName[260];
    char productName[260];
    uint32_t instanceId;
    GUID productGuid;
};

class TJoystickInputDriver : public TInputDriver, public TDeviceMethods, public TResourceMethods
{
public:
    static constexpr int MaxJoysticks = 4;
    static constexpr int SlotCount = 4;
    static constexpr int InputsPerSlot = TJoystick::InputsPerSlot;
    static constexpr int ValueCount = 12;
    // Input indexes within a slot.
    static constexpr int FirstDirection = 16;
    static constexpr int ButtonCount = 16;

    // Fills and registers the 160 inputs; becomes g_JoystickInputDriver.
    TJoystickInputDriver();
    ~TJoystickInputDriver() override;

    const TName* GetDriverName() override { return &driverName; }
    // Creates DirectInput when needed and enumerates the controllers; 1
    // when DirectInput cannot be made.
    int InitializeDriver() override;
    // Releases the controllers and DirectInput.
    void FinalizeDriver() override;
    int UpdateDriver() override;

    // Links a slot to an instance id and writes the slot's variable; with
    // move, the attached controller of that id takes the slot.
    void LinkDeviceId(int slot, uint32_t instanceId, int move);
    // The next update centres every controller where it stands.
    void Calibrate();
    // joystick_swap's work for controllers a and b (1-based).
    void Swap(int a, int b);
    // joystick_list's lines.
    void List();

    void SetShaping(float deadZone, float acceleration, float sensitivity);
    void SetDeadZone(float value) { deadZone = value; }
    void SetAcceleration(float value) { acceleration = value; }
    void SetSensitivity(float value) { sensitivity = value; }
    // A change of joystick_device<slot>.
    void OnDeviceVariable(int slot, uint32_t instanceId);

    int GetJoystickCount() const { return joysticks.Count(); }
    const TJoystick& GetJoystick(int index) const { return joysticks[index]; }
    uint32_t GetSlotId(int slot) const { return slotIds[slot]; }
    TJoystickInput* GetInput(int slot, int index) { return &table[slot * InputsPerSlot + index]; }
    // Shapes a raw axis value of the range -10000 to 10000.
    float Shape(int32_t raw) const;

    // Enumeration of one controller.
    void __AddJoystick(const DIDEVICEINSTANCEA* instance);
    // Presence bytes of one object of the joystick being added.
    void __AddObject(const DIDEVICEOBJECTINSTANCEA* object);

private:
    void _ReleaseJoysticks();
    void _UpdateJoystick(TJoystick& joystick, int index);

    TName driverName;
    IDirectInput8A* directInput = nullptr;
    SArray<TJoystick, MaxJoysticks, 0> joysticks;
    SArray<TJoystickInput, SlotCount * InputsPerSlot, 1> table;
    float deadZone = 0.005f;
    float acceleration = 1.2f;
    float sensitivity = 1.0f;
    uint32_t slotIds[SlotCount] = {};
    float values[MaxJoysticks][ValueCount] = {};
    int32_t calibrate = 0;
    float offsets[MaxJoysticks][ValueCount] = {};
    int32_t previousCapture = 0;
    float references[MaxJoysticks][ValueCount] = {};
    // The controller whose objects are being enumerated.
    TJoystick* adding = nullptr;
};

// The program's joystick driver; null until one is constructed.
extern TJoystickInputDriver* g_JoystickInputDriver;
