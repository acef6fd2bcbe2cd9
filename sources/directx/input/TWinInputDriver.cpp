// The keyboard and mouse driver's table, its plug-in, start and reset.
#include "directx/input/TWinInputDriver.h"

#include "core/system/TPlugin.h"
#include "core/system/TSystemLog.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"

#include <cstdio>
#include <vector>

namespace {

struct TNamedKey
{
    int index;
    const char* name;
};

// An E0 key sits at ten times its make code, so make code 72 is NumPad8 at 72 and, with the
// prefix, Up at 720. The constructor uses each index unchecked, so a new entry must stay below
// TableSize.
constexpr TNamedKey NamedKeys[] = {
    {1, "Esc"},           {2, "1"},           {3, "2"},            {4, "3"},           {5, "4"},
    {6, "5"},             {7, "6"},           {8, "7"},            {9, "8"},           {10, "9"},
    {11, "0"},            {12, "Minus"},      {13, "Equals"},      {14, "BackSpace"},  {15, "Tab"},
    {16, "Q"},            {17, "W"},          {18, "E"},           {19, "R"},          {20, "T"},
    {21, "Y"},            {22, "U"},          {23, "I"},           {24, "O"},          {25, "P"},
    {26, "LBracket"},     {27, "RBracket"},   {28, "Enter"},       {29, "LCtrl"},      {30, "A"},
    {31, "S"},            {32, "D"},          {33, "F"},           {34, "G"},          {35, "H"},
    {36, "J"},            {37, "K"},          {38, "L"},           {39, "Semicolon"},  {40, "Apostrophe"},
    {41, "Tilde"},        {42, "LShift"},     {43, "BackSlash"},   {44, "Z"},          {45, "X"},
    {46, "C"},            {47, "V"},          {48, "B"},           {49, "N"},          {50, "M"},
    {51, "Comma"},        {52, "Period"},     {53, "Slash"},       {54, "RShift"},     {55, "NumPadStar"},
    {56, "LAlt"},         {57, "Space"},      {58, "CapsLock"},    {59, "F1"},         {60, "F2"},
    {61, "F3"},           {62, "F4"},         {63, "F5"},          {64, "F6"},         {65, "F7"},
    {66, "F8"},           {67, "F9"},         {68, "F10"},         {69, "NumLock"},    {70, "ScrollLock"},
    {71, "NumPad7"},      {72, "NumPad8"},    {73, "NumPad9"},     {74, "NumPadMinus"}, {75, "NumPad4"},
    {76, "NumPad5"},      {77, "NumPad6"},    {78, "NumPadPlus"},  {79, "NumPad1"},    {80, "NumPad2"},
    {81, "NumPad3"},      {82, "NumPad0"},    {83, "NumPadDel"},   {86, "Oem_102"},    {87, "F11"},
    {88, "F12"},          {100, "F13"},       {101, "F14"},        {102, "F15"},       {112, "Kana"},
    {115, "Abnt_c1"},     {121, "Convert"},   {123, "NoConvert"},  {125, "Yen"},       {126, "Abnt_c2"},
    {141, "NumPadEquals"}, {145, "At"},       {146, "Colon"},      {147, "Underline"}, {148, "Kanji"},
    {150, "Ax"},          {179, "NumPadComma"}, {280, "NumPadEnter"}, {290, "RCtrl"},  {530, "NumPadSlash"},
    {550, "PrnScr"},      {560, "RAlt"},      {710, "Home"},       {720, "Up"},        {730, "PgUp"},
    {750, "Left"},        {770, "Right"},     {790, "End"},        {800, "Down"},      {810, "PgDn"},
    {820, "Ins"},         {830, "Del"},       {1970, "Pause"},
};

// The order must match the position enum of the class: entry 5 is "MouseLeft" because the
// enumerator MouseLeft is 5. The constructor pairs names and inputs by this index alone.
constexpr const char* MouseNames[TWinInputDriver::MouseGroupSize] = {
    "mbLeftButton", "mbRightButton", "mbMiddleButton", "mbButton4",   "mbButton5",   "MouseLeft",   "MouseRight",
    "MouseForward", "MouseBackward", "mbWheelUp",      "mbWheelDown", "mbWheelLeft", "mbWheelRight",
};

// Removes the thread's waiting messages of the range; a quit request found
// on the way stays.
void DropMessages(UINT first, UINT last)
{
    MSG message;
    // PeekMessageA hands out WM_QUIT whatever range is asked for, so this loop can take one off
    // the queue by accident.
    while (PeekMessageA(&message, nullptr, first, last, PM_REMOVE))
        if (message.message == WM_QUIT)
        {
            // The quit request is posted again with its exit code, so the program still ends.
            // Without the break the next peek would fetch the same request again and the loop
            // would not finish.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
}

} // namespace

TWinInputDriver::TWinInputDriver() : driverName("Windows keyboard and mouse input driver")
{
    table.SetCount(TableSize);
    // Each entry points to this driver's own name member, so the entries are valid only as long as
    // the driver stays where it is.
    for (int i = 0; i < TableSize; ++i)
        table[i].driverName = &driverName;
    for (const TNamedKey& key : NamedKeys)
        table[key.index].name = TName(key.name);
    // The bound is inclusive: group 0 for all mice, then one group for each named mouse. The last
    // input is 831 + 4 * 13 + 12 = 895.
    for (int group = 0; group <= NamedMice; ++group)
        for (int position = 0; position < MouseGroupSize; ++position)
        {
            // The suffix is the mouse number, one less than the group. Group 2, position 0 becomes
            // "mbLeftButton_1" at index 831 + 26 = 857.
            char name[32];
            if (group == 0)
                snprintf(name, sizeof(name), "%s", MouseNames[position]);
            else
                snprintf(name, sizeof(name), "%s_%d", MouseNames[position], group - 1);
            TWinInput* input = GetMouseInput(group, position);
            input->name = TName(name);
            if (position >= MouseLeft && position <= MouseBackward)
                input->flags = TWinInput::FlagMotion;
        }
    // Registration follows the naming because entries without a name are skipped. The manager
    // receives addresses inside the table, so the entries must not move afterwards.
    if (g_InputManager)
        for (int i = 0; i < TableSize; ++i)
            if (!table[i].name.IsEmpty())
                g_InputManager->AddInput(&table[i]);
    ProcessMessages();
}

TWinInputDriver::~TWinInputDriver() = default;

int TWinInputDriver::InitializeDriver()
{
    // Initialize uses the device manager without a check of its own, so a missing one has to end
    // the start here. The result is 0 in either case; only the log tells them apart.
    if (!g_DeviceManager)
    {
        LOG_PRINT("TWinInputDriver::InitializeDriver(): ", "no device manager, keyboard and mouse are not read");
        return 0;
    }
    g_DeviceManager->AddMethod(this);
    Initialize();
    return 0;
}

// Runs at the start and again from OnDeviceCreated, so it fetches the window handle anew and
// rebuilds the mouse list from nothing.
void TWinInputDriver::Initialize()
{
    HWND window = g_DeviceManager->GetWindowHandle();
    mouseDevice.hwndTarget = window;
    RegisterRawInputDevices(&mouseDevice, 1, sizeof(RAWINPUTDEVICE));
    // Usage page 1 holds the mouse as usage 2 and the keyboard as usage 6. RIDEV_INPUTSINK
    // delivers records in the background too and needs a target window; OnKeyRecord relies on it
    // to see keys released after the focus has gone.
    const RAWINPUTDEVICE devices[2] = {
        {1, 2, RIDEV_INPUTSINK, window},
        {1, 6, RIDEV_INPUTSINK | RIDEV_NOHOTKEYS, window},
    };
    if (!RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE)))
        LOG_ERROR("TWinInputDriver::Initialize(): error: ", "failed to register input device");

    // The list is read whole, however many devices are attached.
    UINT count = 0;
    std::vector<RAWINPUTDEVICELIST> list;
    // Called without a buffer, the function only stores the number of devices in count; the second
    // call then fills a list of that size.
    if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) == 0)
        list.resize(count);
    UINT listed = list.empty() ? 0 : GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST));
    // The second call fails when, for example, a device was attached in between and the list is
    // now too short. The failure value is the largest UINT, so it must become 0 before it bounds
    // the loop below.
    if (listed == static_cast<UINT>(-1))
    {
        LOG_ERROR("TWinInputDriver::Initialize(): error: ", "unable to list input devices (%u)", count);
        listed = 0;
    }

    // Mouse numbers are handed out afresh below, so motion, buttons and wheel sums gathered under
    // the old numbers are cleared first.
    for (int i = 0; i < MaxMice; ++i)
    {
        mouseMotionX[i] = mouseMotionY[i] = 0.0f;
        mouseHandles[i] = nullptr;
        for (uint8_t* button : {mouseButtons[0], mouseButtons[1], mouseButtons[2], mouseButtons[3], mouseButtons[4]})
            button[i] = 0;
        mouseWheelUp[i] = mouseWheelDown[i] = 0;
    }
    int mice = 0;
    // Only mice advance the number: in a list of keyboard, mouse, keyboard, mouse the two mice
    // become 0 and 1.
    for (UINT i = 0; i < listed; ++i)
    {
        if (list[i].dwType != RIM_TYPEMOUSE)
            continue;
        if (mice == MaxMice)
        {
            LOG_ERROR("TWinInputDriver::Initialize(): error: ", "too many mouse deviced attached (%d)", MaxMice);
            continue;
        }
        mouseHandles[mice++] = list[i].hDevice;
    }
}

void TWinInputDriver::ProcessMessages()
{
    // The key-up messages that would clear these bits may be among those dropped below, which
    // would leave a modifier stuck.
    modifiers = 0;
    lastX = lastY = 0;
    mouseLastY[0] = 0;
    captureX = 0.0f;
    // WM_INPUT lies outside both ranges, so waiting raw records survive and still reach
    // OnDeviceMessage.
    DropMessages(WM_KEYFIRST, WM_KEYLAST);
    DropMessages(WM_MOUSEFIRST, WM_MOUSELAST);
}

// The program's keyboard and mouse driver.
QUELLARY_PLUGIN(TWinInputDriver, TInputDriver);
