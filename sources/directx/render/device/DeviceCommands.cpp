// The device's console commands: screenshot and device_info.
#include "core/system/FileAttributes.h"
#include "core/system/TSystemLog.h"
#include "directx/render/device/DeviceVariables.h"
#include "directx/render/device/DxState.h"
#include "directx/render/device/TDxDeviceManager.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "platform/d3d9/D3DX9Image.h"

#include <cstdio>

namespace {

// Numbers run from 0 to 999 but are printed with four digits, giving 0000 to 0999.
constexpr int MaxScreenshotNumber = 999;

// The first numbered name whose file does not exist; the last number when
// all do.
void NextScreenshotName(char* path, size_t size)
{
    const TName base = DeviceVariables::screenshotName.GetValue().name;
    const char* text = base.asChar() ? base.asChar() : "";
    for (int number = 0; number <= MaxScreenshotNumber; ++number)
    {
        // With the base "shot" and files 0000 and 0001 present, the result is shot0002.jpg. The
        // name is rebuilt in path on each pass, so path already holds the answer when the loop
        // returns or runs out.
        snprintf(path, size, "%s%04d.jpg", text, number);
        if (!__FileExists(path))
            return;
    }
}

// Saves the device manager's back buffer as a JPEG, under the name given or the next free numbered
// one.
class TCommandscreenshot : public TCommand
{
public:
    TCommandscreenshot() : TCommand("screenshot", "screen shot", "Save a screen shot.", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve)
            return;
        char path[1024];
        // A single parameter is used as the file name just as typed, with no extension added,
        // although the data is JPEG. Any other number of parameters, two or more included, falls
        // back to the numbered name.
        if (instruction.count == 1 && instruction.parameters[0].asChar())
            snprintf(path, sizeof(path), "%s", instruction.parameters[0].asChar());
        else
            NextScreenshotName(path, sizeof(path));
        TDxDeviceManager* manager = TDxDeviceManager::Instance();
        IDirect3DSurface9* surface = manager ? manager->backBufferSurface : nullptr;
        // The checks run left to right, so the save is tried only with a device and a surface. A
        // missing device, a missing surface and a failed save all end in the same message, in the
        // log and on the console.
        if (!g_Dx.device || !surface ||
            FAILED(D3DXSaveSurfaceToFileA(path, D3DXIFF_JPG, surface, nullptr, nullptr)))
        {
            // Silence here would leave the player believing the picture was kept.
            LOG_ERROR("TCommandscreenshot::Execute(): error: ", "unable to write screen shot '%s'", path);
            g_CommandManager->PrintError("unable to write screen shot '%s'", path);
        }
    }
};

// Prints the settings in use, then the adapter's identity, which is asked of Direct3D again on
// each call.
class TCommanddevice_info : public TCommand
{
public:
    TCommanddevice_info() : TCommand("device_info", "device information", "Displays DirectX device information.", 0)
    {
    }

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve)
            return;
        if (instruction.count != 0)
        {
            g_CommandManager->PrintError("command does not take %d parameter (%d expected)", instruction.count, 0);
            return;
        }
        TDxDeviceManager* manager = TDxDeviceManager::Instance();
        // Each of the three is needed: the manager supplies the settings, direct3D answers the
        // adapter query, and without a device the settings describe nothing running.
        if (!g_Dx.direct3D || !g_Dx.device || !manager)
        {
            g_CommandManager->PrintError("device is not ready");
            return;
        }
        const TDxDeviceSettings& settings = manager->GetCurrentSettings();
        TCommandManager& console = *g_CommandManager;
        console.Print("Device settings");
        console.Print("   adapter|200%d", static_cast<int>(settings.adapter));
        console.Print("   device type|200%d", static_cast<int>(settings.deviceType));
        console.Print("   format|200%d", static_cast<int>(settings.format));
        console.Print("   behaviout|200%x", static_cast<unsigned>(settings.behaviorFlags));
        // The monitor handle is a pointer, so it goes through uintptr_t and is cut to its low 32
        // bits to match %x.
        console.Print("   monitor|200%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(settings.monitor)));
        // Zeroed first, so a failed query prints empty strings and zeros rather than stack
        // contents.
        D3DADAPTER_IDENTIFIER9 identifier{};
        g_Dx.direct3D->GetAdapterIdentifier(settings.adapter, 0, &identifier);
        console.Print("Adapter Identifier");
        console.Print("   driver|200%s", identifier.Driver);
        console.Print("   description|200%s", identifier.Description);
        console.Print("   device name|200%s", identifier.DeviceName);
        // The version is four 16-bit fields in two 32-bit halves. A high half of 0x001F000F and a
        // low half of 0x000D1234 print as 31.15.13.4660. The cast to unsigned makes the right
        // shift bring in zeros.
        const auto high = static_cast<DWORD>(identifier.DriverVersion.HighPart);
        const DWORD low = identifier.DriverVersion.LowPart;
        console.Print("   driver version|200%d.%d.%d.%d", static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF),
                      static_cast<int>(low >> 16), static_cast<int>(low & 0xFFFF));
        console.Print("   vendor id|200%d", static_cast<int>(identifier.VendorId));
        console.Print("   device id|200%d", static_cast<int>(identifier.DeviceId));
        console.Print("   subsys id|200%d", static_cast<int>(identifier.SubSysId));
        console.Print("   revision|200%d", static_cast<int>(identifier.Revision));
        const GUID& guid = identifier.DeviceIdentifier;
        // This is the usual GUID layout: 8, 4 and 4 hex digits, then the eight bytes of Data4
        // split into two and six.
        console.Print("   device identifier|200%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                      static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                      guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    }
};

TCommandscreenshot s_Screenshot;
TCommanddevice_info s_DeviceInfo;

} // namespace

// Does nothing when called. A reference to it from another file makes the linker keep this object
// file when it sits in a static library, and with it the two static commands above, which no other
// file can name.
int __DxDeviceCommandsLinkAnchor()
{
    return 0;
}
