// The display adapters of the system report, asked of the Direct3D 9
// stand-in: identifier, monitor, HAL caps and the format matrix.
#include "updater/SystemInfo.h"

#include "core/system/TRegistryKey.h"
#include "platform/d3d9/D3D9.h"
#include "platform/window/Monitor.h"

#include <cstdio>
#include <cstring>

namespace {

// The order is part of the report: a format is known only by its position. The character for usage
// u, format f and type t stands at (u * 59 + f) * 7 + t - 1, so the second usage starts at 413.
// The declared size rejects extra entries, but missing ones would silently become zero.
const D3DFORMAT Formats[SystemInfoFormatCount] = {
    D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4, D3DFMT_R3G3B2, D3DFMT_A8, D3DFMT_A8R3G3B2, D3DFMT_X4R4G4B4, D3DFMT_A2B10G10R10,
    D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8, D3DFMT_G16R16, D3DFMT_A2R10G10B10, D3DFMT_A16B16G16R16, D3DFMT_A8P8,
    D3DFMT_P8, D3DFMT_L8, D3DFMT_A8L8, D3DFMT_A4L4, D3DFMT_V8U8, D3DFMT_L6V5U5, D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8,
    D3DFMT_V16U16, D3DFMT_A2W10V10U10, D3DFMT_UYVY, D3DFMT_R8G8_B8G8, D3DFMT_YUY2, D3DFMT_G8R8_G8B8, D3DFMT_DXT1,
    D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5, D3DFMT_D16_LOCKABLE, D3DFMT_D32, D3DFMT_D15S1,
    D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D32F_LOCKABLE, D3DFMT_D24FS8, D3DFMT_L16,
    D3DFMT_VERTEXDATA, D3DFMT_INDEX16, D3DFMT_INDEX32, D3DFMT_Q16W16V16U16, D3DFMT_MULTI2_ARGB8, D3DFMT_R16F,
    D3DFMT_G16R16F, D3DFMT_A16B16G16R16F, D3DFMT_R32F, D3DFMT_G32R32F, D3DFMT_A32B32G32R32F, D3DFMT_CxV8U8,
};

const DWORD Usages[3] = {0, D3DUSAGE_DYNAMIC, D3DUSAGE_DEPTHSTENCIL};
// The position decides the bit in the mask: 2, 4, 8 and 16 in this order.
const DWORD QueryUsages[4] = {D3DUSAGE_QUERY_FILTER, D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                              D3DUSAGE_QUERY_VERTEXTEXTURE, D3DUSAGE_QUERY_WRAPANDMIP};

std::string FormatMatrix(IDirect3D9* direct3D, UINT adapter)
{
    std::string matrix;
    // 3 * 59 * 7 = 1239 characters, each costing one to five device queries.
    matrix.reserve(SystemInfoFormatMatrixSize);
    for (const DWORD usage : Usages)
    {
        for (const D3DFORMAT format : Formats)
        {
            // The Direct3D resource types run from 1, a surface, to 7, an index buffer.
            for (int type = 1; type <= 7; ++type)
            {
                const D3DRESOURCETYPE resource = static_cast<D3DRESOURCETYPE>(type);
                if (direct3D->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, resource, format) ==
                    D3D_OK)
                {
                    matrix += '0';
                    continue;
                }
                // The follow-up queries pass only the query usage, not the usage of the current
                // row.
                int mask = 0;
                for (int j = 0; j < 4; ++j)
                {
                    if (direct3D->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, QueryUsages[j],
                                                    resource, format) != D3D_OK)
                        mask += 2 << j;
                }
                // Failures of the first and last query give 2 + 16 = 18, and 0x31 + 18 is 'C'.
                // With none failing it is '1', with all four 'O'. The mask is even, so the codes
                // are odd and never hit the characters that need escaping.
                matrix += static_cast<char>(0x31 + mask);
            }
        }
    }
    return matrix;
}

void GatherAdapter(IDirect3D9* direct3D, UINT adapter, TSystemFacts::TVideo* video)
{
    D3DADAPTER_IDENTIFIER9 identifier = {};
    if (direct3D->GetAdapterIdentifier(adapter, 0, &identifier) == D3D_OK)
    {
        // The length is bounded by the array, so a text that fills it without a terminator is
        // still read correctly.
        video->name.assign(identifier.Description, strnlen(identifier.Description, sizeof(identifier.Description)));
        video->driver.assign(identifier.Driver, strnlen(identifier.Driver, sizeof(identifier.Driver)));
        video->deviceName.assign(identifier.DeviceName, strnlen(identifier.DeviceName, sizeof(identifier.DeviceName)));
        video->driverHigh = identifier.DriverVersion.HighPart;
        video->driverLow = static_cast<int32_t>(identifier.DriverVersion.LowPart);
        video->vendorId = identifier.VendorId;
        video->deviceId = identifier.DeviceId;
        video->subsysId = identifier.SubSysId;
        video->revision = identifier.Revision;
    }
    MONITORINFO monitor = {};
    // GetMonitorInfo requires the caller to fill in the structure's size beforehand.
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoA(direct3D->GetAdapterMonitor(adapter), &monitor))
    {
        // The right and bottom edges are exclusive, so a monitor from 1920 to 3840 is 1920 wide
        // with no correction by one.
        video->width = monitor.rcMonitor.right - monitor.rcMonitor.left;
        video->height = monitor.rcMonitor.bottom - monitor.rcMonitor.top;
        // The flag is the lowest bit, so this gives 0 or 1.
        video->primary = monitor.dwFlags & MONITORINFOF_PRIMARY;
    }
    D3DCAPS9 caps = {};
    static_assert(sizeof(caps) == SystemInfoVideoCapsSize, "the caps record is written whole");
    // On failure the record keeps the zeros of its initialiser, and the report still carries all
    // 304 bytes.
    if (direct3D->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps) == D3D_OK)
        memcpy(video->caps, &caps, sizeof(caps));
    video->formats = FormatMatrix(direct3D, adapter);
    // Must come after the identifier was read, because the registry search compares against
    // video->name.
    __GatherVideoDriver(video);
}

// A text value of the key's last read, terminated within its size.
std::string TextOf(const TRegistryKey& key)
{
    // Registry strings may be stored with or without their terminator; the size bounds the read
    // either way.
    const char* text = reinterpret_cast<const char*>(key.Value());
    return std::string(text, strnlen(text, static_cast<size_t>(key.Size())));
}

// The length of the machine hive's prefix ("\\Registry\\Machine\\").
constexpr size_t HivePrefixLength = 18;

} // namespace

void __GatherVideoDriver(TSystemFacts::TVideo* video)
{
    TRegistryKey map;
    if (!map.Open(TRegistryKey::Root(RegistryLocalMachine), "Hardware\\DeviceMap\\Video", 0))
        return;
    for (int i = 0; i < 20; ++i)
    {
        char name[32];
        snprintf(name, sizeof(name), "\\Device\\Video%d", i);
        // Gaps in the numbering are passed over rather than ending the search.
        if (map.ReadValue(name) != 0 || map.Kind() != RegistryKindString)
            continue;
        const std::string path = TextOf(map);
        // A path of 18 characters or fewer has no key name left, and the offset below relies on it
        // being longer.
        if (path.size() <= HivePrefixLength)
            continue;
        TRegistryKey driver;
        // The tests run left to right, so values are read only from a key that opened. The
        // adapter's name may be just a part of the description.
        if (!driver.Open(TRegistryKey::Root(RegistryLocalMachine), path.c_str() + HivePrefixLength, 0) ||
            driver.ReadValue("Device Description") != 0 || TextOf(driver).find(video->name) == std::string::npos)
            continue;
        if (driver.ReadValue("DriverVersion") == 0)
            video->driverVersion = TextOf(driver);
        if (driver.ReadValue("DriverDate") == 0)
            video->driverDate = TextOf(driver);
        // Four bytes are taken below, so shorter data is ignored and vram stays -1.
        if (driver.ReadValue("HardwareInformation.MemorySize") == 0 && driver.Size() >= 4)
        {
            const uint8_t* bytes = driver.Value();
            // Assembled lowest byte first. The top byte is widened to unsigned before its shift so
            // that it cannot run into the sign bit.
            const uint32_t size = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
            // 0x40000000 bytes become 1048576 KiB. The largest possible result is 4194303, so the
            // value never turns negative and cannot be mistaken for unknown.
            video->vram = static_cast<int>(size / 1024);
        }
        // The first matching key ends the search even if some of its values could not be read.
        return;
    }
}

void __GatherVideoFacts(TSystemFacts* facts)
{
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3D)
        return;
    // What an adapter gave before a failure stays in the report.
    try
    {
        const UINT count = direct3D->GetAdapterCount();
        for (UINT adapter = 0; adapter < count; ++adapter)
        {
            // The record joins the list before it is filled and is then written in place;
            // otherwise an exception would lose it. An exception also ends the loop, so later
            // adapters are not asked.
            facts->video.emplace_back();
            GatherAdapter(direct3D, adapter, &facts->video.back());
        }
    }
    catch (...)
    {
    }
    // Placed after the handler so that the interface is released on both paths.
    direct3D->Release();
}
