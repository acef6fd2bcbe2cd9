// What the system report says, asked of Linux: host and login names, the
// user's locale, the keyboard configuration, DMI, os-release and the kernel
// release, /proc/cpuinfo and /proc/meminfo, SDL's audio output devices, and
// the network interfaces.
#include "updater/SystemInfo.h"

#include <SDL.h>

#include <ifaddrs.h>
#include <langinfo.h>
#include <linux/if_packet.h>
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

namespace {

std::string Unquoted(std::string value)
{
    // Needs two characters, so a lone quote is kept. One matching pair is removed; backslash
    // escapes inside stay as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// KEY=value lines of a shell-style settings file.
std::string SettingOf(const char* path, const std::string& key)
{
    // A file that cannot be opened fails the first getline, so the answer is empty, the same as
    // for a missing key.
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        // Searching backwards from position 0 tests the start of the line only, so NAME does not
        // match a PRETTY_NAME line. The first match wins.
        if (line.rfind(key + "=", 0) == 0)
            return Unquoted(line.substr(key.size() + 1));
    }
    return {};
}

// "key : value" lines of a /proc file, first of each key.
std::map<std::string, std::string> ProcFields(const char* path)
{
    std::map<std::string, std::string> fields;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
        {
            // /proc/cpuinfo separates processors by blank lines. Blank lines before the first
            // field are skipped, and a file without blank lines is read to its end.
            if (line.empty() && !fields.empty())
                break; // the first processor's block ends
            continue;
        }
        std::string key = line.substr(0, colon);
        // Keys are padded before the colon, as in "vendor_id\t: ...", and lookups use the bare
        // name.
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.pop_back();
        std::string value = line.substr(colon + 1);
        // Only spaces are removed, so a tab after the colon, as in /proc/self/status, stays in the
        // value. Kibibytes copes because strtoll skips leading white space.
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        // emplace leaves an existing key alone, which is what keeps the first value.
        fields.emplace(key, value);
    }
    return fields;
}

int64_t Kibibytes(const std::map<std::string, std::string>& fields, const char* key)
{
    // strtoll stops at the unit, so "16314492 kB" gives 16314492. A missing key counts as 0.
    const auto found = fields.find(key);
    return found == fields.end() ? 0 : strtoll(found->second.c_str(), nullptr, 10);
}

void GatherSystem(TSystemFacts* facts)
{
    // One byte less than the array is offered, so the zeroed last byte still terminates a name
    // that gethostname had to cut.
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) == 0)
        facts->computerName = host;
    // The entry lies in storage owned by the C library, so the name is copied at once. An
    // effective user without a passwd entry leaves the name empty.
    if (const passwd* user = getpwuid(geteuid()))
        facts->userName = user->pw_name;

    // The user's locale, asked without changing the program's own.
    if (locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr)))
    {
        // The returned text can belong to the locale object, so it must be copied into the strings
        // before freelocale. If the environment names a locale that is not installed, newlocale
        // fails and both fields stay empty.
        facts->country = nl_langinfo_l(_NL_IDENTIFICATION_TERRITORY, user);
        facts->language = nl_langinfo_l(_NL_IDENTIFICATION_LANGUAGE, user);
        freelocale(user);
    }
    facts->keyboardLayout = SettingOf("/etc/default/keyboard", "XKBLAYOUT");

    // Each path is paired with the attribute name under which the formatter writes its value, and
    // the table order is the report order.
    const std::pair<const char*, const char*> dmi[] = {{"/sys/class/dmi/id/bios_date", "biosreleasedate"},
                                                       {"/sys/class/dmi/id/bios_vendor", "biosvendor"},
                                                       {"/sys/class/dmi/id/sys_vendor", "systemmanufacturer"},
                                                       {"/sys/class/dmi/id/product_name", "systemproductname"}};
    for (const auto& [path, name] : dmi)
    {
        std::ifstream file(path);
        std::string value;
        // Files that are absent, unreadable for this user or empty add no entry, so their
        // attribute does not appear.
        if (file && std::getline(file, value))
            facts->bios.emplace_back(name, value);
    }
}

void GatherOs(TSystemFacts* facts)
{
    facts->osName = SettingOf("/etc/os-release", "PRETTY_NAME");
    if (facts->osName.empty())
        facts->osName = SettingOf("/etc/os-release", "NAME");
    utsname names;
    if (uname(&names) == 0)
    {
        // "6.1.0-18-amd64": version 6.1, build 0, the rest as the service text.
        int used = 0;
        // %n is reached only after all three numbers matched. For "6.1.0-18-amd64" used becomes 5
        // and the service text is "-18-amd64"; with fewer numbers used stays 0 and the whole
        // release string becomes the service text.
        sscanf(names.release, "%d.%d.%d%n", &facts->osMajor, &facts->osMinor, &facts->osBuild, &used);
        facts->osCsd = names.release + used;
    }
#if defined(__x86_64__)
    // Decided when compiling, not asked of the running system; other builds keep the default 0.
    facts->wow64 = 1;
#endif
}

void GatherCpu(TSystemFacts* facts)
{
    const auto fields = ProcFields("/proc/cpuinfo");
    // Without this field hasCpu stays false, and the formatter then leaves out the whole cpu
    // element.
    if (fields.find("vendor_id") == fields.end())
        return;
    facts->hasCpu = true;
    auto field = [&fields](const char* key) {
        const auto found = fields.find(key);
        return found == fields.end() ? std::string() : found->second;
    };
    facts->cpuName = field("model name");
    facts->cpuVendor = field("vendor_id");
    char identifier[96];
    // Fields that are missing reach atoi as empty text and print as 0.
    snprintf(identifier, sizeof(identifier), "x86 Family %d Model %d Stepping %d", atoi(field("cpu family").c_str()),
             atoi(field("model").c_str()), atoi(field("stepping").c_str()));
    facts->cpuIdentifier = identifier;
    // The fraction is dropped: "2899.998" gives 2899.
    facts->cpuMhz = static_cast<int>(strtod(field("cpu MHz").c_str(), nullptr));
    facts->cpuFeatures = __CpuFeatures();
    facts->processors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
}

void GatherMemory(TSystemFacts* facts)
{
    const auto memory = ProcFields("/proc/meminfo");
    facts->totalPhysical = Kibibytes(memory, "MemTotal");
    facts->availPhysical = Kibibytes(memory, "MemAvailable");
    // Memory and swap together: 16000000 KiB of RAM with 2000000 KiB of swap gives 18000000.
    facts->totalPageFile = facts->totalPhysical + Kibibytes(memory, "SwapTotal");
    // A process's address space: 128 TiB of user space on x86-64.
    facts->totalVirtual = int64_t(1) << (47 - 10);
    const auto status = ProcFields("/proc/self/status");
    // All terms are in KiB: the total is 2^37 KiB, less what this process has mapped. If VmSize
    // cannot be read, the whole space counts as available.
    facts->availVirtual = facts->totalVirtual - Kibibytes(status, "VmSize");
}

// The speaker configuration a device's channel count stands for.
uint32_t SpeakerConfig(int channels)
{
    switch (channels)
    {
    case 1: return 2; // mono
    case 4: return 3; // quad
    case 6: return 6; // 5.1
    case 8: return 7; // 7.1
    // Also the answer for counts without a case of their own, such as 3 or 5.
    default: return 4; // stereo
    }
}

void SetWord(uint8_t* bytes, uint32_t value)
{
    // Lowest byte first whatever the host's byte order: 96 becomes 60 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void GatherAudio(TSystemFacts* facts)
{
    // SDL counts initialisations per subsystem, so the matching quit at the end does not shut down
    // audio that another part of the program still uses. On failure the report simply has no audio
    // elements.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    const char* driver = SDL_GetCurrentAudioDriver();
    // 0 selects output devices. SDL may answer -1 when it cannot list them, and then the loop does
    // not run.
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i)
    {
        TSystemFacts::TAudio audio;
        const char* name = SDL_GetAudioDeviceName(i, 0);
        audio.name = name ? name : "";
        audio.module = driver ? driver : "";
        SDL_AudioSpec wanted = {};
        wanted.freq = 48000;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        SDL_AudioSpec obtained = {};
        // Allowing any change makes SDL report the device's own format in obtained. Without it SDL
        // would convert silently and obtained would repeat the 2 channels and 48000 Hz asked for.
        // A new device starts paused, so nothing is played.
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (device != 0)
        {
            audio.opened = true;
            audio.speakerConfig = SpeakerConfig(obtained.channels);
            // Size, flags (primary mono 1 or stereo 2, 16-bit 8, continuous
            // rate 0x10), then the lowest and highest secondary rates.
            SetWord(audio.caps, SystemInfoCapsSize);
            const bool wide = SDL_AUDIO_BITSIZE(obtained.format) >= 16;
            // Stereo at 16 bits gives 2 + 8 + 0x10 = 0x1A; mono at 8 bits gives 1 + 4 + 0x10 =
            // 0x15.
            SetWord(audio.caps + 4, (obtained.channels >= 2 ? 2u : 1u) | (wide ? 8u : 4u) | 0x10u);
            // Only the obtained rate is known, so it stands as both the lowest and the highest.
            // The rest of the record stays zero.
            SetWord(audio.caps + 8, static_cast<uint32_t>(obtained.freq));
            SetWord(audio.caps + 12, static_cast<uint32_t>(obtained.freq));
            SDL_CloseAudioDevice(device);
        }
        // A device that would not open is still listed, with opened false.
        facts->audio.push_back(audio);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// getifaddrs lists an interface once per address, so its hardware address and its IPv4 address are
// separate entries. The outer loop picks the hardware entries and the inner one searches the same
// list for an IPv4 entry of the same name.
void GatherNetwork(TSystemFacts* facts)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        // Entries without an address carry a null pointer, which must be tested before the family
        // is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const sockaddr_ll* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // The record holds exactly six bytes, so hardware addresses of other lengths are passed
        // over.
        if (link->sll_halen != 6)
            continue;
        TSystemFacts::TNetwork network;
        network.name = entry->ifa_name;
        memcpy(network.address, link->sll_addr, 6);
        // Stays in the report when the interface has no IPv4 address; with several, the first
        // listed is used.
        network.ip = "0.0.0.0";
        for (const ifaddrs* other = list; other; other = other->ifa_next)
        {
            if (other->ifa_addr && other->ifa_addr->sa_family == AF_INET && strcmp(other->ifa_name, entry->ifa_name) == 0)
            {
                char text[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(other->ifa_addr)->sin_addr, text, sizeof(text));
                network.ip = text;
                break;
            }
        }
        facts->networks.push_back(network);
    }
    // Names and addresses point into this list, so it is freed only after everything was copied.
    freeifaddrs(list);
}

} // namespace

// Expects newly constructed facts, since the lists are appended to. No step reads what another
// wrote, so the order here does not affect the result; the report order is set by the formatter.
void __GatherSystemFacts(TSystemFacts* facts)
{
    GatherSystem(facts);
    GatherOs(facts);
    GatherCpu(facts);
    GatherMemory(facts);
    __GatherVideoFacts(facts);
    GatherAudio(facts);
    GatherNetwork(facts);
}
