#pragma once
// DirectInput 8 as the joystick driver uses it: the game controllers the
// system has attached, each opened as a device with axes, buttons and hats
// read as one DIJOYSTATE2. Backed by SDL's joysticks: axes 0 to 5 are X, Y,
// Z, Rx, Ry and Rz, axes 6 and 7 the two sliders (further axes are not
// offered), buttons the first 128, hats the first 4. A device's instance
// GUID stays the same while it is attached (it comes from the device path
// where the system gives one); its product GUID is SDL's joystick GUID.
// Axes report their range (DIPROP_RANGE, 0 to 65535 until set); buttons
// 0x80 when down; hats hundredths of a degree clockwise from up, or
// 0xFFFFFFFF when centred. Force feedback is reported on the axes of a
// device that can rumble. Main thread only.

#include "platform/win32/WinTypes.h"

using LPDIRECTINPUT8A = struct IDirectInput8A*;
using REFGUID = const GUID&;

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

constexpr HRESULT DI_OK = S_OK;
constexpr HRESULT DI_NOEFFECT = S_FALSE;
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_DEVICENOTREG = REGDB_E_CLASSNOTREG;
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);

// EnumDevices' classes and flags; the callbacks' answers.
constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ALLDEVICES = 0;
constexpr DWORD DIEDFL_ATTACHEDONLY = 1;
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// Device types.
constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
constexpr DWORD DI8DEVTYPE_GAMEPAD = 0x15;

// Object types (EnumObjects' filter and dwType): the instance number sits in
// bits 8-23.
constexpr DWORD DIDFT_ALL = 0x00000000;
constexpr DWORD DIDFT_RELAXIS = 0x00000001;
constexpr DWORD DIDFT_ABSAXIS = 0x00000002;
constexpr DWORD DIDFT_AXIS = 0x00000003;
constexpr DWORD DIDFT_PSHBUTTON = 0x00000004;
constexpr DWORD DIDFT_BUTTON = 0x0000000C;
constexpr DWORD DIDFT_POV = 0x00000010;
constexpr DWORD DIDFT_FFACTUATOR = 0x01000000;
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD instance) { return (instance & 0xFFFF) << 8; }
constexpr DWORD DIDFT_GETINSTANCE(DWORD type) { return (type >> 8) & 0xFFFF; }
constexpr DWORD DIDOI_FFACTUATOR = 0x00000001;

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;

// Property addressing.
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;
constexpr DWORD DIPH_BYID = 2;

extern const IID IID_IDirectInput8A;
// Object kinds of DIDEVICEOBJECTINSTANCEA::guidType.
extern const GUID GUID_XAxis;
extern const GUID GUID_YAxis;
extern const GUID GUID_ZAxis;
extern const GUID GUID_RxAxis;
extern const GUID GUID_RyAxis;
extern const GUID GUID_RzAxis;
extern const GUID GUID_Slider;
extern const GUID GUID_Button;
extern const GUID GUID_POV;
// The property of an axis' range (DIPROPRANGE).
extern const GUID DIPROP_RANGE;

struct DIDEVICEINSTANCEA
{
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    char tszInstanceName[260];
    char tszProductName[260];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};

struct DIDEVICEOBJECTINSTANCEA
{
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
    char tszName[260];
    DWORD dwFFMaxForce;
    DWORD dwFFForceResolution;
    WORD wCollectionNumber;
    WORD wDesignatorIndex;
    WORD wUsagePage;
    WORD wUsage;
    DWORD dwDimension;
    WORD wExponent;
    WORD wReportId;
};

struct DIPROPHEADER
{
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};

struct DIPROPRANGE
{
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

struct DIJOYSTATE2
{
    LONG lX;
    LONG lY;
    LONG lZ;
    LONG lRx;
    LONG lRy;
    LONG lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
    LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ, lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
};

static_assert(sizeof(DIJOYSTATE2) == 272, "the joystick state is 272 bytes");

// A data format; the stand-in offers the one of DIJOYSTATE2.
struct DIDATAFORMAT
{
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    const void* rgodf;
};
extern const DIDATAFORMAT c_dfDIJoystick2;

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA* instance, LPVOID reference);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA* object, LPVOID reference);

struct IDirectInputDevice8A : IUnknown
{
    virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) = 0;
    // Only c_dfDIJoystick2.
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // The objects of the types the filter names (DIDFT_ALL: all).
    virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID reference, DWORD filter) = 0;
    // DIPROP_RANGE by id (an axis' dwType) or for the whole device.
    virtual HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) = 0;
    virtual HRESULT GetProperty(REFGUID property, DIPROPHEADER* header) = 0;
    // DIERR_INPUTLOST once the device is gone.
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // Reads the device; DIERR_NOTACQUIRED before Acquire, DIERR_INPUTLOST
    // once the device is gone.
    virtual HRESULT Poll() = 0;
    // The state as DIJOYSTATE2 (size 272) as of the last Poll.
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;

protected:
    ~IDirectInputDevice8A() = default;
};

struct IDirectInput8A : IUnknown
{
    // The device of an instance GUID EnumDevices gave; DIERR_DEVICENOTREG
    // when no attached device has it.
    virtual HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8A** device, IUnknown* outer) = 0;
    virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID reference,
                                DWORD flags) = 0;

protected:
    ~IDirectInput8A() = default;
};

// Starts SDL's joysticks (with events read also while no window of the
// program has the focus) and makes the DirectInput object. Fails for
// another version or interface, or when the joysticks cannot start.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out, IUnknown* outer);
