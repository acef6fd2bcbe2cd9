// The DirectInput stand-in over virtual SDL joysticks: enumeration, stable
// instance GUIDs, objects, ranges, state and the acquire rules.
#include "platform/dinput/DirectInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Its presence gives a virtual joystick rumble support; the motors' strengths are ignored and 0
// tells SDL that it worked.
int Rumble(void*, Uint16, Uint16)
{
    return 0;
}

// Attaches virtual joysticks through SDL and looks at them through DirectInput. A test attaches
// first, then enumerates, then opens one of the instances found.
class DirectInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        void* created = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr), DI_OK);
        input = static_cast<IDirectInput8A*>(created);
    }
    void TearDown() override
    {
        // The device goes first, while its joystick still exists, and the interface that made it
        // goes last.
        if (device)
            device->Release();
        for (SDL_Joystick* joystick : handles)
            SDL_JoystickClose(joystick);
        // Detaching moves the later indices down, so index 0 is always the next one. The loop
        // stops at a real controller, which cannot be detached.
        while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0))
            SDL_JoystickDetachVirtual(0);
        input->Release();
    }

    SDL_Joystick* Attach(int axes, int buttons, int hats, bool rumble = false)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.name = "Test pad";
        if (rumble)
            desc.Rumble = Rumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        // The test's own handle, through which it sets axes, buttons and hats. TearDown closes it.
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        handles.push_back(joystick);
        return joystick;
    }

    std::vector<DIDEVICEINSTANCEA> Devices()
    {
        std::vector<DIDEVICEINSTANCEA> found;
        // The callback is a plain function pointer and cannot capture, so the vector travels
        // through the reference argument.
        EXPECT_EQ(input->EnumDevices(
                      DI8DEVCLASS_GAMECTRL,
                      [](const DIDEVICEINSTANCEA* instance, LPVOID reference) {
                          static_cast<std::vector<DIDEVICEINSTANCEA>*>(reference)->push_back(*instance);
                          return DIENUM_CONTINUE;
                      },
                      &found, DIEDFL_ATTACHEDONLY),
                  DI_OK);
        return found;
    }

    // Needs an open device. The filter is a mask of DIDFT_ kinds.
    std::vector<DIDEVICEOBJECTINSTANCEA> Objects(DWORD filter)
    {
        std::vector<DIDEVICEOBJECTINSTANCEA> found;
        device->EnumObjects(
            [](const DIDEVICEOBJECTINSTANCEA* object, LPVOID reference) {
                static_cast<std::vector<DIDEVICEOBJECTINSTANCEA>*>(reference)->push_back(*object);
                return DIENUM_CONTINUE;
            },
            &found, filter);
        return found;
    }

    void Open(const DIDEVICEINSTANCEA& instance)
    {
        ASSERT_EQ(input->CreateDevice(instance.guidInstance, &device, nullptr), DI_OK);
    }

    IDirectInput8A* input = nullptr;
    IDirectInputDevice8A* device = nullptr;
    // A test that closes a handle itself must also remove it from here, or TearDown would close it
    // twice.
    std::vector<SDL_Joystick*> handles;
};

TEST_F(DirectInputTest, OnlyVersion8OfTheInterfaceIsMade)
{
    void* created = nullptr;
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &created, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    // GUID_XAxis serves as a well-formed GUID that names no interface.
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID_XAxis, &created, nullptr), E_NOINTERFACE);
    EXPECT_EQ(created, nullptr);
}

TEST_F(DirectInputTest, AttachedControllersAreListedWithStableInstanceGuids)
{
    Attach(2, 2, 0);
    // Two pads alike in name and shape, so that only the instance GUID can tell them apart.
    Attach(2, 2, 0);
    const std::vector<DIDEVICEINSTANCEA> first = Devices();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_STREQ(first[0].tszInstanceName, "Test pad");
    EXPECT_EQ(first[0].dwDevType, DI8DEVTYPE_GAMEPAD);
    EXPECT_FALSE(first[0].guidInstance == first[1].guidInstance);
    // Enumerates again: a GUID noted from one listing must still name the same pad in the next.
    const std::vector<DIDEVICEINSTANCEA> second = Devices();
    EXPECT_TRUE(first[1].guidInstance == second[1].guidInstance);
    IDirectInputDevice8A* none = nullptr;
    EXPECT_EQ(input->CreateDevice(GUID_XAxis, &none, nullptr), DIERR_DEVICENOTREG);
}

TEST_F(DirectInputTest, AxesButtonsAndHatsAreObjectsAtTheirStateOffsets)
{
    Attach(8, 3, 1, true);
    Open(Devices()[0]);
    const std::vector<DIDEVICEOBJECTINSTANCEA> axes = Objects(DIDFT_AXIS);
    ASSERT_EQ(axes.size(), 8u);
    const GUID* kinds[] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,  &GUID_RxAxis,
                           &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider, &GUID_Slider};
    // The state begins with eight four-byte axis values: X, Y, Z, the three rotations and two
    // sliders. The first hat therefore follows at offset 32.
    const DWORD offsets[] = {0, 4, 8, 12, 16, 20, 24, 28};
    for (size_t i = 0; i < axes.size(); ++i)
    {
        EXPECT_TRUE(axes[i].guidType == *kinds[i]) << i;
        EXPECT_EQ(axes[i].dwOfs, offsets[i]);
        // DIDFT_AXIS covers the relative and the absolute bit, so this also shows that the
        // relative bit is clear.
        EXPECT_EQ(axes[i].dwType & DIDFT_AXIS, DIDFT_ABSAXIS);
        // The pad was attached with rumble, which makes its axes report a force resolution.
        EXPECT_NE(axes[i].dwFFForceResolution, 0u);
    }
    // 8 axes, 3 buttons and 1 hat.
    EXPECT_EQ(Objects(DIDFT_ALL).size(), 12u);
    const std::vector<DIDEVICEOBJECTINSTANCEA> hats = Objects(DIDFT_POV);
    ASSERT_EQ(hats.size(), 1u);
    EXPECT_EQ(hats[0].dwOfs, 32u);
}

TEST_F(DirectInputTest, TheStateScalesAxesIntoTheirRange)
{
    SDL_Joystick* joystick = Attach(3, 2, 1);
    Open(Devices()[0]);
    DIJOYSTATE2 state;
    // The order is fixed: no state before Acquire, and no Acquire before a data format is set.
    EXPECT_EQ(device->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);
    EXPECT_EQ(device->Acquire(), DIERR_INVALIDPARAM);
    ASSERT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    ASSERT_EQ(device->Acquire(), DI_OK);

    DIPROPRANGE range{};
    // Addresses one object by its id, so only the X axis gets this range and Y keeps the default
    // of 0 to 65535.
    range.diph = {sizeof(range), sizeof(DIPROPHEADER), Objects(DIDFT_AXIS)[0].dwType, DIPH_BYID};
    range.lMin = -10000;
    range.lMax = 10000;
    ASSERT_EQ(device->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    // 13107 is two fifths of the way from the centre to 32767, so a range of -10000 to 10000 gives
    // 4000.
    SDL_JoystickSetVirtualAxis(joystick, 0, 13107);
    SDL_JoystickSetVirtualAxis(joystick, 1, 32767);
    SDL_JoystickSetVirtualButton(joystick, 1, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHT);
    // Poll brings in the values set above; GetDeviceState then copies them out.
    ASSERT_EQ(device->Poll(), DI_OK);
    ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 4000);
    EXPECT_EQ(state.lY, 65535);
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    // Hats report hundredths of a degree clockwise from up, so right is 9000. A hat the pad lacks
    // reads as centred, 0xFFFFFFFF.
    EXPECT_EQ(state.rgdwPOV[0], 9000u);
    EXPECT_EQ(state.rgdwPOV[1], 0xFFFFFFFFu);

    // DIPH_DEVICE with object 0 sets the range of all axes at once. Y, still at its maximum, then
    // reads 100.
    range.diph.dwObj = 0;
    range.diph.dwHow = DIPH_DEVICE;
    range.lMin = 0;
    range.lMax = 100;
    ASSERT_EQ(device->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    device->Poll();
    device->GetDeviceState(sizeof(state), &state);
    EXPECT_EQ(state.lY, 100);
    // The size has to match the data format that was set; four bytes fewer is refused.
    EXPECT_EQ(device->GetDeviceState(sizeof(state) - 4, &state), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, ADetachedControllerIsLost)
{
    Attach(2, 2, 0);
    Open(Devices()[0]);
    device->SetDataFormat(&c_dfDIJoystick2);
    ASSERT_EQ(device->Acquire(), DI_OK);
    SDL_JoystickClose(handles[0]);
    // Keeps TearDown from closing the handle a second time.
    handles.clear();
    SDL_JoystickDetachVirtual(0);
    EXPECT_EQ(device->Poll(), DIERR_INPUTLOST);
    // Acquiring again does not help while the controller is gone.
    EXPECT_EQ(device->Acquire(), DIERR_INPUTLOST);
}

} // namespace
