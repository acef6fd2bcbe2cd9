#pragma once
// The system report by which the update host learns an installation it does
// not know: one XML-like text of at most 31,999 characters in a buffer of
// 32,000 bytes, in this order: <systeminfo>, the system element (computer,
// user, locale, keyboard layout, BIOS), the os element, the cpu element when
// the processor can be described, the memory element (KiB), no video element
// until a display adapter can be asked, one audio element per output
// device, one network element per non-loopback adapter with a hardware
// address, then </systeminfo>.
//
// Values are escaped (& < > " as entities). Elements are written whole: the
// first that would not fit ends the report, which still closes its root.

#include <cstdint>
#include <string>
#include <vector>

constexpr int SystemInfoSize = 32000;
constexpr int SystemInfoCapsSize = 96;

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
// The instruction-set attributes; each set CPUID reports is tried under a
// guard against illegal instructions ("2" ran, "1" faulted).
std::string __CpuFeatures();
// Writes the report of the facts into a buffer of SystemInfoSize bytes.
void __FormatSystemInfo(const TSystemFacts& facts, char* buffer);
// Gathers and writes the report.
void _SystemInfoXML(char* buffer);
