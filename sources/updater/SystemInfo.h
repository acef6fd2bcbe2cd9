#pragma once
// The system report by which the update host learns an installation it does
// not know: one XML-like text of at most 31,999 characters in a buffer of
// 32,000 bytes, in this order: <systeminfo>, the system element (computer,
// user, locale, keyboard layout, BIOS), the os element, the cpu element when
// the processor can be described, the memory element (KiB), one video
// element per display adapter of the Direct3D 9 stand-in (none when it
// cannot start), one audio element per output device, one network element per non-loopback adapter with a hardware
// address, then </systeminfo>.
//
// Values are escaped (& < > " as entities). Elements are written whole: the
// first that would not fit ends the report, which still closes its root.

#include <cstdint>
#include <string>
#include <vector>

constexpr int SystemInfoSize = 32000;
constexpr int SystemInfoCapsSize = 96;
constexpr int SystemInfoVideoCapsSize = 304;
// Three usages by 59 formats by 7 resource types.
constexpr int SystemInfoFormatCount = 59;
constexpr int SystemInfoFormatMatrixSize = 3 * SystemInfoFormatCount * 7;

// What the report says, gathered from the machine.
struct TSystemFacts
{
    std::string computerName;
    std::string userName;
    // Each left out when empty.
    std::string country;
    std::string language;
    std::string keyboardLayout;
    // BIOS and product attributes that could be read, in report order.
    std::vector<std::pair<std::string, std::string>> bios;

    std::string osName;
    int osMajor = 0;
    int osMinor = 0;
    int osBuild = 0;
    std::string osCsd;
    int wow64 = 0;

    bool hasCpu = false;
    std::string cpuName;
    std::string cpuVendor;
    std::string cpuIdentifier;
    int cpuMhz = 0;
    int cpuArchitecture = 9;
    int cpuType = 8664;
    // The instruction-set attributes, each "name=\"2\" " or "name=\"1\" ".
    std::string cpuFeatures;
    int processors = 0;

    int64_t availPhysical = 0;
    int64_t availVirtual = 0;
    int64_t totalPhysical = 0;
    int64_t totalVirtual = 0;
    int64_t totalPageFile = 0;

    struct TVideo
    {
        std::string name;
        std::string driver;
        std::string deviceName;
        int width = 0;
        int height = 0;
        int primary = 0;
        // The driver version's high and low 32 bits.
        int32_t driverHigh = 0;
        int32_t driverLow = 0;
        uint32_t vendorId = 0;
        uint32_t deviceId = 0;
        uint32_t subsysId = 0;
        uint32_t revision = 0;
        // From the driver's registry entry, each only when readable.
        std::string driverVersion;
        std::string driverDate;
        int vram = -1;
        uint8_t caps[SystemInfoVideoCapsSize] = {};
        // One character per usage, format and resource type: '0' usable,
        // else '1' plus the mask of the query usages that failed.
        std::string formats;
    };
    std::vector<TVideo> video;

    struct TAudio
    {
        std::string name;
        std::string module;
        // Whether the device opened; only then the speaker configuration and
        // the caps record (size, flags, rates) are known.
        bool opened = false;
        uint32_t speakerConfig = 0;
        uint8_t caps[SystemInfoCapsSize] = {};
    };
    std::vector<TAudio> audio;

    struct TNetwork
    {
        std::string name;
        uint8_t address[6] = {};
        std::string ip;
    };
    std::vector<TNetwork> networks;
};

// Asks the machine.
void __GatherSystemFacts(TSystemFacts* facts);
// The display adapters, asked of the Direct3D 9 stand-in.
void __GatherVideoFacts(TSystemFacts* facts);
// The driver's registry entry of an adapter: under the local machine's
// "Hardware\DeviceMap\Video" the values "\Device\Video0" to "...19" name
// driver keys (after an 18-character hive prefix); the first whose "Device
// Description" holds the adapter's description gives "DriverVersion",
// "DriverDate" and "HardwareInformation.MemorySize" (bytes, kept in KiB).
void __GatherVideoDriver(TSystemFacts::TVideo* video);
// The instruction-set attributes; each set CPUID reports is tried under a
// guard against illegal instructions ("2" ran, "1" faulted).
std::string __CpuFeatures();
// Writes the report of the facts into a buffer of SystemInfoSize bytes.
void __FormatSystemInfo(const TSystemFacts& facts, char* buffer);
// Gathers and writes the report.
void _SystemInfoXML(char* buffer);
