// DirectInput 8 over SDL's joysticks.
#include "platform/dinput/DirectInput.h"

#include "core/system/TSystemLog.h"
#include "platform/win32/TComObject.h"

#include <SDL.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

const IID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_XAxis = {0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_YAxis = {0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ZAxis = {0xA36D02E2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RxAxis = {0xA36D02F4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RyAxis = {0xA36D02F5, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RzAxis = {0xA36D02E3, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Slider = {0xA36D02E4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Button = {0xA36D02F0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_POV = {0xA36D02F2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// SetProperty and GetProperty compare this by value with the property they are given.
const GUID DIPROP_RANGE = {0x00000004, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// SetDataFormat recognises this object by its address and does not read its fields, so the object
// list can be null.
const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), 24, 1, sizeof(DIJOYSTATE2), 164, nullptr};

namespace {

// These are the numbers of axes, buttons and hats that DIJOYSTATE2 has room for. Whatever a
// joystick has beyond them is left out.
constexpr int MaxAxes = 8;
constexpr int MaxButtons = 128;
constexpr int MaxHats = 4;
// The index is SDL's axis number. AxisNames, AxisOffset and the axes table in GetDeviceState
// follow the same order, so a change to one must be made in all of them.
const GUID* const AxisKinds[MaxAxes] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,  &GUID_RxAxis,
                                        &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider, &GUID_Slider};
const char* const AxisNames[MaxAxes] = {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation",
                                        "Slider", "Slider"};

// 128 bits of FNV-1a over the text: two 64-bit lanes with different starts.
GUID GuidOfText(const char* text)
{
    uint64_t lanes[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
    // Nothing but the text goes in, so equal texts give equal GUIDs. CreateDevice relies on this
    // when it computes the GUIDs again to find the joystick a caller chose.
    for (const char* c = text; *c; ++c)
        for (uint64_t& lane : lanes)
            lane = (lane ^ static_cast<unsigned char>(*c)) * 0x100000001b3ull;
    GUID guid;
    // Keeps the memcpy below from leaving part of the GUID unset or reading past the lanes.
    static_assert(sizeof(guid) == sizeof(lanes));
    memcpy(&guid, lanes, sizeof(guid));
    return guid;
}

// The instance GUID of the joystick at an SDL device index: from its device
// path, else from its SDL GUID and its instance id, which stay while it is
// attached.
GUID InstanceGuid(int index)
{
    // With its prefix, a path longer than 250 characters is cut to fit. The prefixes keep the two
    // kinds of text apart.
    char text[256];
    const char* path = SDL_JoystickPathForIndex(index);
    if (path && *path)
    {
        snprintf(text, sizeof(text), "path:%s", path);
    }
    else
    {
        char sdlGuid[40];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), sdlGuid, sizeof(sdlGuid));
        snprintf(text, sizeof(text), "joystick:%s:%d", sdlGuid, static_cast<int>(SDL_JoystickGetDeviceInstanceID(index)));
    }
    return GuidOfText(text);
}

// Serves both EnumDevices and CreateDevice, so a device later reports about itself what the
// enumeration said of it.
void FillInstance(int index, DIDEVICEINSTANCEA& instance)
{
    memset(&instance, 0, sizeof(instance));
    instance.dwSize = sizeof(instance);
    instance.guidInstance = InstanceGuid(index);
    const SDL_JoystickGUID product = SDL_JoystickGetDeviceGUID(index);
    // SDL's 16 bytes are taken as they are. They describe the kind of device, so two alike
    // controllers can share a product GUID and are told apart by guidInstance.
    memcpy(&instance.guidProduct, product.data, sizeof(instance.guidProduct));
    // Only SDL's game controller type becomes a gamepad; wheels, flight sticks and unknown types
    // are all reported as joysticks.
    instance.dwDevType =
        SDL_JoystickGetDeviceType(index) == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
    const char* name = SDL_JoystickNameForIndex(index);
    snprintf(instance.tszInstanceName, sizeof(instance.tszInstanceName), "%s", name ? name : "");
    snprintf(instance.tszProductName, sizeof(instance.tszProductName), "%s", name ? name : "");
    // HID usages: page 1 is the generic desktop page, on which 5 is a game pad and 4 a joystick.
    instance.wUsagePage = 1;
    instance.wUsage = instance.dwDevType == DI8DEVTYPE_GAMEPAD ? 5 : 4;
}

// One opened joystick, which the object owns and closes when it is destroyed. A caller sets the
// data format, acquires the device, and then alternates Poll, which refreshes SDL's state, with
// GetDeviceState, which converts that state into a DIJOYSTATE2. Ranges may be set at any time and
// take effect at the next GetDeviceState.
class TDirectInputDevice final : public TComObject<IDirectInputDevice8A>
{
public:
    TDirectInputDevice(SDL_Joystick* joystick, const DIDEVICEINSTANCEA& instance)
        : joystick(joystick), instance(instance)
    {
        // The default range is as wide as SDL's, so values are only shifted: -32768 reads as 0 and
        // 32767 as 65535.
        for (int i = 0; i < MaxAxes; ++i)
        {
            rangeMin[i] = 0;
            rangeMax[i] = 65535;
        }
    }

    // No interface is handed out, not even the device's own; the out pointer is cleared so that a
    // caller doesn't use a stale one.
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ~TDirectInputDevice() override { SDL_JoystickClose(joystick); }

    HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) override
    {
        // The caller must fill in dwSize beforehand; it shows that its structure has the layout
        // copied here.
        if (!info || info->dwSize != sizeof(DIDEVICEINSTANCEA))
            return DIERR_INVALIDPARAM;
        *info = instance;
        return DI_OK;
    }
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override
    {
        if (format != &c_dfDIJoystick2)
            return DIERR_INVALIDPARAM;
        formatSet = true;
        return DI_OK;
    }
    // Checks the flags but keeps nothing of them. Exactly one flag of each pair is needed:
    // exclusive with foreground passes, exclusive alone is refused.
    HRESULT SetCooperativeLevel(HWND, DWORD flags) override
    {
        const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0, shared = (flags & DISCL_NONEXCLUSIVE) != 0;
        const bool foreground = (flags & DISCL_FOREGROUND) != 0, background = (flags & DISCL_BACKGROUND) != 0;
        return exclusive != shared && foreground != background ? DI_OK : DIERR_INVALIDPARAM;
    }
    // Reports axes, then buttons, then hats. A callback that stops the enumeration still leaves
    // DI_OK as the result.
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID reference, DWORD filter) override
    {
        if (!callback)
            return DIERR_INVALIDPARAM;
        const bool rumble = SDL_JoystickHasRumble(joystick) == SDL_TRUE;
        const int axes = Axes(), buttons = Buttons(), hats = Hats();
        // DIDFT_ALL is 0 and would match no bit, so it needs its own test.
        const auto wanted = [filter](DWORD kind) { return filter == DIDFT_ALL || (filter & kind) != 0; };
        DIDEVICEOBJECTINSTANCEA object;
        for (int i = 0; i < axes && wanted(DIDFT_AXIS); ++i)
        {
            // The axis number is packed into the type. SetProperty and GetProperty take it out
            // again with DIDFT_GETINSTANCE when a caller passes that type back as an object id.
            Object(object, *AxisKinds[i], AxisOffset(i), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(i), AxisNames[i]);
            // SDL reports rumble for the joystick as a whole, so every axis reported here is
            // marked as a force actuator.
            if (rumble)
            {
                object.dwType |= DIDFT_FFACTUATOR;
                object.dwFlags = DIDOI_FFACTUATOR;
                object.dwFFMaxForce = 10000;
                object.dwFFForceResolution = 65535;
            }
            if (callback(&object, reference) == DIENUM_STOP)
                return DI_OK;
        }
        for (int i = 0; i < buttons && wanted(DIDFT_BUTTON); ++i)
        {
            char name[32];
            snprintf(name, sizeof(name), "Button %d", i);
            Object(object, GUID_Button, offsetof(DIJOYSTATE2, rgbButtons) + i, DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(i),
                   name);
            if (callback(&object, reference) == DIENUM_STOP)
                return DI_OK;
        }
        for (int i = 0; i < hats && wanted(DIDFT_POV); ++i)
        {
            // A hat takes 4 bytes in the state, a button one: hat 2 lies 8 bytes into rgdwPOV.
            Object(object, GUID_POV, offsetof(DIJOYSTATE2, rgdwPOV) + 4 * i, DIDFT_POV | DIDFT_MAKEINSTANCE(i), "Hat");
            if (callback(&object, reference) == DIENUM_STOP)
                return DI_OK;
        }
        return DI_OK;
    }
    HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override
    {
        if (!(property == DIPROP_RANGE) || !header || header->dwSize != sizeof(DIPROPRANGE) ||
            header->dwHeaderSize != sizeof(DIPROPHEADER))
            return DIERR_INVALIDPARAM;
        // The header is the first part of a DIPROPRANGE; the size check above comes before this
        // cast because the range lies behind the header.
        const DIPROPRANGE* range = reinterpret_cast<const DIPROPRANGE*>(header);
        if (range->lMin >= range->lMax)
            return DIERR_INVALIDPARAM;
        // By default the range goes to all axes, and an object id narrows it to one. A joystick
        // without axes makes last -1, so the loop does nothing and the call still succeeds.
        int first = 0, last = Axes() - 1;
        if (header->dwHow == DIPH_BYID)
        {
            first = last = static_cast<int>(DIDFT_GETINSTANCE(header->dwObj));
            if (!(header->dwObj & DIDFT_AXIS) || first >= Axes())
                return DIERR_INVALIDPARAM;
        }
        else if (header->dwHow != DIPH_DEVICE || header->dwObj != 0)
        {
            return DIERR_UNSUPPORTED;
        }
        for (int i = first; i <= last; ++i)
        {
            rangeMin[i] = range->lMin;
            rangeMax[i] = range->lMax;
        }
        return DI_OK;
    }
    // Answers for a single axis by its id only, since the axes of one device can have different
    // ranges.
    HRESULT GetProperty(REFGUID property, DIPROPHEADER* header) override
    {
        if (!(property == DIPROP_RANGE) || !header || header->dwSize != sizeof(DIPROPRANGE) ||
            header->dwHow != DIPH_BYID || !(header->dwObj & DIDFT_AXIS))
            return DIERR_INVALIDPARAM;
        const int axis = static_cast<int>(DIDFT_GETINSTANCE(header->dwObj));
        if (axis >= Axes())
            return DIERR_INVALIDPARAM;
        DIPROPRANGE* range = reinterpret_cast<DIPROPRANGE*>(header);
        range->lMin = rangeMin[axis];
        range->lMax = rangeMax[axis];
        return DI_OK;
    }
    // Needs the data format first. Acquiring again while acquired simply succeeds.
    HRESULT Acquire() override
    {
        if (!formatSet)
            return DIERR_INVALIDPARAM;
        if (!SDL_JoystickGetAttached(joystick))
            return DIERR_INPUTLOST;
        acquired = true;
        return DI_OK;
    }
    HRESULT Unacquire() override
    {
        const bool was = acquired;
        acquired = false;
        return was ? DI_OK : DI_NOEFFECT;
    }
    // On a detached joystick the acquisition is dropped too, so later polls report
    // DIERR_NOTACQUIRED until Acquire succeeds again.
    HRESULT Poll() override
    {
        if (!acquired)
            return DIERR_NOTACQUIRED;
        SDL_JoystickUpdate();
        if (!SDL_JoystickGetAttached(joystick))
        {
            acquired = false;
            return DIERR_INPUTLOST;
        }
        return DI_OK;
    }
    // Does not refresh anything itself: it reads what SDL's last update left, so without a Poll in
    // between a caller may see the same values again.
    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        if (!data || size != sizeof(DIJOYSTATE2))
            return DIERR_INVALIDPARAM;
        if (!acquired)
            return DIERR_NOTACQUIRED;
        if (!SDL_JoystickGetAttached(joystick))
            return DIERR_INPUTLOST;
        // Starts zeroed, so axes and buttons the joystick lacks read as 0, whatever range is set.
        DIJOYSTATE2 state{};
        LONG* axes[MaxAxes] = {&state.lX, &state.lY, &state.lZ, &state.lRx, &state.lRy, &state.lRz,
                               &state.rglSlider[0], &state.rglSlider[1]};
        for (int i = 0; i < Axes(); ++i)
        {
            const int64_t raw = SDL_JoystickGetAxis(joystick, i);
            // Maps -32768..32767 onto the range with both ends exact. For -1000..1000 a raw 0
            // gives 32768 * 2000 / 65535 = 1000, thus 0. The 64-bit types are needed because the
            // span and the product can exceed 32 bits.
            const int64_t span = static_cast<int64_t>(rangeMax[i]) - rangeMin[i];
            *axes[i] = static_cast<LONG>(rangeMin[i] + (raw + 32768) * span / 65535);
        }
        // Runs over all four slots, not just the hats present: a zero would mean "up", so absent
        // hats must be set to the centred value.
        for (int i = 0; i < MaxHats; ++i)
            state.rgdwPOV[i] = i < Hats() ? HatAngle(SDL_JoystickGetHat(joystick, i)) : 0xFFFFFFFFu;
        // A held button is marked by the high bit of its byte.
        for (int i = 0; i < Buttons(); ++i)
            state.rgbButtons[i] = SDL_JoystickGetButton(joystick, i) ? 0x80 : 0;
        memcpy(data, &state, sizeof(state));
        return DI_OK;
    }

private:
    int Axes() const { return Clamp(SDL_JoystickNumAxes(joystick), MaxAxes); }
    int Buttons() const { return Clamp(SDL_JoystickNumButtons(joystick), MaxButtons); }
    int Hats() const { return Clamp(SDL_JoystickNumHats(joystick), MaxHats); }
    // SDL answers a failed count with a negative number, which becomes 0 here, so the loops over
    // it do nothing.
    static int Clamp(int count, int most) { return count < 0 ? 0 : count > most ? most : count; }
    // The first six axes are consecutive 4-byte fields at the start of DIJOYSTATE2, the last two
    // lie in rglSlider: axis 4 is at 16, axis 7 is 4 bytes into the sliders.
    static DWORD AxisOffset(int axis)
    {
        return axis < 6 ? static_cast<DWORD>(4 * axis)
                        : static_cast<DWORD>(offsetof(DIJOYSTATE2, rglSlider) + 4 * (axis - 6));
    }
    // Angles are hundredths of a degree clockwise from up, so right is 9000. A centred hat, or an
    // odd combination of bits, gives 0xFFFFFFFF.
    static DWORD HatAngle(Uint8 hat)
    {
        switch (hat)
        {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return 0xFFFFFFFFu;
        }
    }
    static void Object(DIDEVICEOBJECTINSTANCEA& object, const GUID& kind, size_t offset, DWORD type, const char* name)
    {
        // The caller uses one object for all its callbacks; clearing it keeps an axis's actuator
        // fields from showing up on buttons and hats.
        memset(&object, 0, sizeof(object));
        object.dwSize = sizeof(object);
        object.guidType = kind;
        object.dwOfs = static_cast<DWORD>(offset);
        object.dwType = type;
        snprintf(object.tszName, sizeof(object.tszName), "%s", name);
    }

    SDL_Joystick* joystick;
    DIDEVICEINSTANCEA instance;
    LONG rangeMin[MaxAxes];
    LONG rangeMax[MaxAxes];
    bool formatSet = false;
    bool acquired = false;
};

// Holds one start of SDL's joystick subsystem, made by DirectInput8Create and given back by the
// destructor. It keeps no list of devices: both methods ask SDL afresh.
class TDirectInput final : public TComObject<IDirectInput8A>
{
public:
    ~TDirectInput() override { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }

    HRESULT QueryInterface(REFIID riid, void** object) override { return _Answer(riid, object, {IID_IDirectInput8A}); }

    HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8A** device, IUnknown* outer) override
    {
        if (!device || outer)
            return DIERR_INVALIDPARAM;
        *device = nullptr;
        // Lets SDL take note of joysticks attached or removed since the last call, before the
        // device indices are used.
        SDL_JoystickUpdate();
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
        {
            // Device indices shift as joysticks come and go, so the GUID of each one is computed
            // again and compared.
            if (!(InstanceGuid(i) == guid))
                continue;
            SDL_Joystick* joystick = SDL_JoystickOpen(i);
            if (!joystick)
            {
                LOG_ERROR("IDirectInput8A::CreateDevice(): error: ", "%s", SDL_GetError());
                return E_FAIL;
            }
            DIDEVICEINSTANCEA instance;
            FillInstance(i, instance);
            *device = new TDirectInputDevice(joystick, instance);
            return DI_OK;
        }
        return DIERR_DEVICENOTREG;
    }

    // The flags in the last parameter are ignored. The instance passed to the callback is a local
    // variable, so the callback must copy what it wants to keep.
    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID reference, DWORD) override
    {
        if (!callback || (deviceClass != DI8DEVCLASS_ALL && deviceClass != DI8DEVCLASS_GAMECTRL))
            return DIERR_INVALIDPARAM;
        SDL_JoystickUpdate();
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i)
        {
            DIDEVICEINSTANCEA instance;
            FillInstance(i, instance);
            if (callback(&instance, reference) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }
};

} // namespace

// All arguments are checked before SDL is touched, so a refused call leaves no subsystem started.
HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID riid, LPVOID* out, IUnknown* outer)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return DIERR_INVALIDPARAM;
    if (version != DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (!(riid == IID_IDirectInput8A))
        return E_NOINTERFACE;
    // Controllers are read whichever window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // From here on the start is owed a stop, which the destructor of the TDirectInput created
    // below makes.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
    {
        LOG_ERROR("DirectInput8Create(): error: ", "%s", SDL_GetError());
        return E_FAIL;
    }
    *out = static_cast<IDirectInput8A*>(new TDirectInput());
    return DI_OK;
}
