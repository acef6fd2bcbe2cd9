// The joystick driver's inputs, its plug-in, the enumeration of the
// controllers and the links of controllers to slots.
#include "directx/input/TJoystickInputDriver.h"

#include "core/system/NameHash.h"
#include "core/system/TPlugin.h"
#include "core/system/TSystemLog.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstdio>
#include <cstring>

// The driver owns the DirectInput object, up to four opened controllers and the table of 160 named
// inputs. InitializeDriver enumerates the controllers; for each one the callbacks lead to
// __AddJoystick, which opens it and picks a slot, and then to __AddObject for its axes. The slot
// ids outlive a new enumeration, so a controller that is found again returns to its slot. This
// pointer is how the console commands and variables reach the driver; the constructor sets it and
// the destructor clears it.
TJoystickInputDriver* g_JoystickInputDriver = nullptr;

// The slot variables, defined with the driver's commands.
TVariable* __JoystickDeviceVariable(int slot);

namespace {

// The order is a contract: entry i names input 16 + i, and both the presence indexes in PresenceOf
// and the Directions table of the update count on it.
constexpr const char* InputPatterns[TJoystick::InputsPerSlot - 16] = {
    "PosUp",       "PosDown",      "PosLeft",         "PosRight",         "PosForward", "PosBackward",
    "RotateUp",    "RotateDown",   "RotateLeft",      "RotateRight",      "RotateForward", "RotateBackward",
    "Slider0Up",   "Slider0Down",  "Slider1Up",       "Slider1Down",      "Pov0Up",     "Pov0Down",
    "Pov1Up",      "Pov1Down",     "Pov2Up",          "Pov2Down",         "Pov3Up",     "Pov3Down",
};

// Enumeration continues even when the joystick array is full; __AddJoystick enforces the limit and
// logs each controller it skips.
BOOL EnumJoysticksCallback(const DIDEVICEINSTANCEA* instance, LPVOID reference)
{
    static_cast<TJoystickInputDriver*>(reference)->__AddJoystick(instance);
    return DIENUM_CONTINUE;
}

BOOL EnumObjectsCallback(const DIDEVICEOBJECTINSTANCEA* object, LPVOID reference)
{
    static_cast<TJoystickInputDriver*>(reference)->__AddObject(object);
    return DIENUM_CONTINUE;
}

// The presence bytes an axis object of a kind sets: two input indexes.
bool PresenceOf(const GUID& kind, int& first, int& count)
{
    struct TKind
    {
        const GUID* guid;
        int first;
        int count;
    };
    // The first index is that of the axis's first direction input. The X axis has 18 because
    // InputPatterns[18 - 16] is "PosLeft", followed by "PosRight". A slider object marks 28 to 31,
    // the inputs of both sliders.
    const TKind kinds[] = {{&GUID_XAxis, 18, 2},  {&GUID_YAxis, 16, 2},  {&GUID_ZAxis, 20, 2}, {&GUID_RxAxis, 24, 2},
                           {&GUID_RyAxis, 22, 2}, {&GUID_RzAxis, 26, 2}, {&GUID_Slider, 28, 4}, {&GUID_POV, 32, 8}};
    for (const TKind& k : kinds)
        if (*k.guid == kind)
        {
            first = k.first;
            count = k.count;
            return true;
        }
    return false;
}

} // namespace

TJoystickInputDriver::TJoystickInputDriver() : driverName("Windows joystick input driver")
{
    enabled = 1;
    // The table gets its full count before GetInput hands out pointers into it.
    table.SetCount(SlotCount * InputsPerSlot);
    for (int slot = 0; slot < SlotCount; ++slot)
        for (int index = 0; index < InputsPerSlot; ++index)
        {
            char name[32];
            // Slot 1 with index 0 gives "Joy1Button1"; slot 1 with index 17 gives "Joy1PosDown".
            if (index < ButtonCount)
                snprintf(name, sizeof(name), "Joy%dButton%d", slot, index + 1);
            else
                snprintf(name, sizeof(name), "Joy%d%s", slot, InputPatterns[index - ButtonCount]);
            TJoystickInput* input = GetInput(slot, index);
            input->name = TName(name);
            // All inputs point at the driver's own name member, so the pointer is good only as
            // long as the driver lives.
            input->driverName = &driverName;
            if (g_InputManager)
                g_InputManager->AddInput(input);
        }
    g_JoystickInputDriver = this;
}

TJoystickInputDriver::~TJoystickInputDriver()
{
    _ReleaseJoysticks();
    if (directInput)
        directInput->Release();
    // Cleared only when it still names this driver, so destroying an older one leaves a newer one
    // in place.
    if (g_JoystickInputDriver == this)
        g_JoystickInputDriver = nullptr;
}

// Slot ids and the slot variables are left alone, which lets the next enumeration restore the same
// links.
void TJoystickInputDriver::_ReleaseJoysticks()
{
    for (int i = 0; i < joysticks.Count(); ++i)
    {
        joysticks[i].device->Unacquire();
        joysticks[i].device->Release();
    }
    joysticks.SetCount(0);
}

int TJoystickInputDriver::InitializeDriver()
{
    // DirectInput is created once and kept; a later call, such as from joystick_refresh, only
    // enumerates again.
    if (!directInput)
    {
        void* created = nullptr;
        if (FAILED(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr)))
        {
            LOG_ERROR("TJoystickInputDriver::InitializeDriver(): error: ", "unable to create direct input device");
            return 1;
        }
        directInput = static_cast<IDirectInput8A*>(created);
    }
    // The enumeration appends to the array, so the old controllers must be released first or they
    // would be listed twice.
    _ReleaseJoysticks();
    directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumJoysticksCallback, this, DIEDFL_ATTACHEDONLY);
    return 0;
}

void TJoystickInputDriver::FinalizeDriver()
{
    _ReleaseJoysticks();
    if (directInput)
        directInput->Release();
    // Null lets InitializeDriver create DirectInput again and keeps the destructor from releasing
    // it a second time.
    directInput = nullptr;
}

void TJoystickInputDriver::__AddJoystick(const DIDEVICEINSTANCEA* instance)
{
    if (joysticks.Count() == MaxJoysticks)
    {
        LOG_ERROR("EnumJoysticksCallback(): error: ", "only %d joysticks supported, '%s' skipped", MaxJoysticks,
                  instance->tszInstanceName);
        return;
    }
    IDirectInputDevice8A* device = nullptr;
    if (FAILED(directInput->CreateDevice(instance->guidInstance, &device, nullptr)) || !device)
    {
        LOG_ERROR("EnumJoysticksCallback(): error: ", "unable to create joystick");
        return;
    }
    joysticks.SetCount(joysticks.Count() + 1);
    TJoystick& joystick = joysticks[joysticks.Count() - 1];
    memset(&joystick, 0, sizeof(joystick));
    joystick.device = device;
    // After the memset the slot would read 0, which is a real slot; -1 means not linked yet.
    joystick.slot = -1;
    DIDEVICEINSTANCEA info{};
    // DirectInput requires the structure size to be filled in before the call.
    info.dwSize = sizeof(info);
    device->GetDeviceInfo(&info);
    snprintf(joystick.instanceName, sizeof(joystick.instanceName), "%s", info.tszInstanceName);
    snprintf(joystick.productName, sizeof(joystick.productName), "%s", info.tszProductName);
    joystick.instanceId = NameHash(reinterpret_cast<const char*>(&info.guidInstance), sizeof(GUID), 0);
    joystick.productGuid = info.guidProduct;

    // The slot is chosen in three steps: the one that already holds this id, else the first with
    // id 0, else the last. With ids {A, 0, 0, 0}, controller A gets slot 0 and a new controller B
    // gets slot 1. When all four hold other ids, slot 3 is taken over and its variable rewritten.
    int slot = -1;
    for (int i = 0; i < SlotCount && slot < 0; ++i)
        if (slotIds[i] == joystick.instanceId)
            slot = i;
    for (int i = 0; i < SlotCount && slot < 0; ++i)
        if (slotIds[i] == 0)
        {
            slot = i;
            LinkDeviceId(i, joystick.instanceId, 0);
        }
    if (slot < 0)
    {
        slot = SlotCount - 1;
        LinkDeviceId(slot, joystick.instanceId, 0);
    }
    joystick.slot = slot;

    HWND window = g_DeviceManager ? g_DeviceManager->GetWindowHandle() : nullptr;
    device->SetDataFormat(&c_dfDIJoystick2);
    device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_BACKGROUND);
    // The callback receives only the driver, so this pointer tells __AddObject which controller
    // the objects belong to. It is valid only during EnumObjects.
    adding = &joystick;
    device->EnumObjects(EnumObjectsCallback, this, DIDFT_ALL);
    adding = nullptr;
}

void TJoystickInputDriver::__AddObject(const DIDEVICEOBJECTINSTANCEA* object)
{
    if (!adding || !(object->dwType & DIDFT_AXIS))
        return;
    // This range is the one Shape expects: its factor of 0.0001 turns -10000 to 10000 into -1 to
    // 1.
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(range);
    range.diph.dwHeaderSize = sizeof(range.diph);
    range.diph.dwObj = object->dwType;
    range.diph.dwHow = DIPH_BYID;
    range.lMin = -10000;
    range.lMax = 10000;
    adding->device->SetProperty(DIPROP_RANGE, &range.diph);
    int first = 0, count = 0;
    if (PresenceOf(object->guidType, first, count))
        for (int i = first; i < first + count; ++i)
            adding->presence[i] = object->dwFFForceResolution ? 2 : 1;
}

// Without move only the slot's id and variable change; __AddJoystick uses that form and sets the
// controller's slot itself.
void TJoystickInputDriver::LinkDeviceId(int slot, uint32_t instanceId, int move)
{
    if (slot < 0 || slot >= SlotCount)
    {
        LOG_ERROR("TJoystickInputDriver::LinkDeviceId(): error: ", "invalid link index %d (only %d devices supported)",
                  slot, SlotCount);
        return;
    }
    if (TVariable* variable = __JoystickDeviceVariable(slot))
    {
        // Stored without the change handler, and marked to be saved.
        variable->value = TVariableValue::Int(static_cast<int>(instanceId));
        variable->flags |= TVariable::FlagModified;
    }
    if (move)
        for (int i = 0; i < joysticks.Count(); ++i)
        {
            TJoystick& joystick = joysticks[i];
            if (joystick.instanceId != instanceId)
                continue;
            // The old slot is freed only while it still names this controller.
            if (joystick.slot >= 0 && joystick.slot < SlotCount && slotIds[joystick.slot] == instanceId)
                slotIds[joystick.slot] = 0;
            joystick.slot = slot;
        }
    // Written after the loop, because the loop clears this same entry when the controller already
    // sits in the slot.
    slotIds[slot] = instanceId;
}

// Called from the variable's change handler, so the value is already stored and only the saved
// mark is added. An id that matches no attached controller is still kept, and a later enumeration
// can match it.
void TJoystickInputDriver::OnDeviceVariable(int slot, uint32_t instanceId)
{
    if (TVariable* variable = __JoystickDeviceVariable(slot))
        variable->flags |= TVariable::FlagModified;
    for (int i = 0; i < joysticks.Count(); ++i)
    {
        TJoystick& joystick = joysticks[i];
        if (joystick.instanceId != instanceId)
            continue;
        if (joystick.slot >= 0 && joystick.slot < SlotCount && joystick.slot != slot)
            slotIds[joystick.slot] = 0;
        joystick.slot = slot;
    }
    slotIds[slot] = instanceId;
}

void TJoystickInputDriver::Calibrate()
{
    calibrate = 1;
    memset(offsets, 0, sizeof(offsets));
}

void TJoystickInputDriver::Swap(int a, int b)
{
    const int count = joysticks.Count();
    if (a < 1 || a > count)
        return g_CommandManager->PrintError("invalid joystick 1 index %d (only %d joystick(s))", a, count);
    if (b < 1 || b > count)
        return g_CommandManager->PrintError("invalid joystick 2 index %d (only %d joystick(s))", b, count);
    // Slots and ids are copied first because the first link already changes them.
    const int slotA = joysticks[a - 1].slot;
    const int slotB = joysticks[b - 1].slot;
    const uint32_t idA = joysticks[a - 1].instanceId;
    const uint32_t idB = joysticks[b - 1].instanceId;
    // With A in slot 0 and B in slot 1, the first call frees slot 1 and puts B in slot 0. The
    // second moves A to slot 1 and leaves slot 0 alone, since that now names B.
    LinkDeviceId(slotA, idB, 1);
    LinkDeviceId(slotB, idA, 1);
}

void TJoystickInputDriver::List()
{
    const int count = joysticks.Count();
    for (int i = 0; i < count; ++i)
    {
        const TJoystick& joystick = joysticks[i];
        const GUID& g = joystick.productGuid;
        g_CommandManager->Print("Joystick %d/%d", i + 1, count);
        g_CommandManager->Print("   name|200%s", joystick.instanceName);
        g_CommandManager->Print("   product name|200%s", joystick.productName);
        g_CommandManager->Print("   instance id|200%08x", joystick.instanceId);
        g_CommandManager->Print("   product id|200%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.Data1, g.Data2,
                                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                                g.Data4[6], g.Data4[7]);
        g_CommandManager->Print("   input index|200%d", joystick.slot);
        // The input names below are looked up by slot, so an invalid slot would index outside the
        // table.
        if (joystick.slot < 0 || joystick.slot >= SlotCount)
            continue;
        for (int index = 0; index < InputsPerSlot; ++index)
            if (joystick.presence[index])
                g_CommandManager->Print("      %s|300%s", table[joystick.slot * InputsPerSlot + index].name.asChar(),
                                        joystick.presence[index] == 2 ? "(ForceFeadback)" : "");
    }
}

void TJoystickInputDriver::SetShaping(float newDeadZone, float newAcceleration, float newSensitivity)
{
    deadZone = newDeadZone;
    acceleration = newAcceleration;
    sensitivity = newSensitivity;
}

// The program's joystick driver.
QUELLARY_PLUGIN(TJoystickInputDriver, TInputDriver);
