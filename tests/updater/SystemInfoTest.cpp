/*
 * Checks the system report as XML text, both for the machine that runs the tests and for facts
 * filled in by hand. Report() runs the formatter on a TSystemFacts, which gives exact control over
 * escaping, number formats and the size limit. The live test cannot know the values, so it checks
 * element order, counts and data lengths instead. The driver test first writes registry keys, then
 * lets __GatherVideoDriver() fill a video entry from them and formats the result. Tests that may
 * touch the user's settings point XDG_CONFIG_HOME into the test's own folder.
 */
#include "updater/SystemInfo.h"

#include "EnvironmentOverride.h"
#include "UpdaterFixture.h"
#include "platform/registry/Registry.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <memory>

namespace {

using SystemInfoTest = UpdaterTest;

// Formats the facts into a buffer filled with 'z', so no stray zero byte can pass for a terminator
// the formatter forgot. strnlen() stops at the buffer's end, and a length equal to SystemInfoSize
// therefore means the terminator is missing.
std::string Report(const TSystemFacts& facts)
{
    auto buffer = std::make_unique<char[]>(SystemInfoSize);
    memset(buffer.get(), 'z', SystemInfoSize);
    __FormatSystemInfo(facts, buffer.get());
    const size_t length = strnlen(buffer.get(), SystemInfoSize);
    EXPECT_LT(length, static_cast<size_t>(SystemInfoSize));
    return std::string(buffer.get(), length);
}

// The search resumes one character after the last match, so overlapping matches would count as
// well. The element tags searched for here cannot overlap themselves.
int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Gives the number of network elements the report should hold, worked out apart from the code
// under test. getifaddrs() lists an interface once per address family, so counting just the
// AF_PACKET entries takes each interface once.
int NetworkInterfaces()
{
    ifaddrs* list = nullptr;
    int count = 0;
    if (getifaddrs(&list) != 0)
        return 0;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        // ifa_addr may be null for an interface without an address, so it is tested before it is
        // read. The cast to sockaddr_ll is valid only after the family has been found to be
        // AF_PACKET. A hardware address of 6 bytes is the length the report prints.
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_PACKET && !(entry->ifa_flags & IFF_LOOPBACK) &&
            reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr)->sll_halen == 6)
            ++count;
    }
    freeifaddrs(list);
    return count;
}

TEST_F(SystemInfoTest, ThisMachinesReportHasItsElementsInOrder)
{
    // SDL reads these variables when it starts its audio and video parts, so they have to be set
    // before the report is made. With them the test needs neither a sound card nor a display.
    EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
    EnvironmentOverride video("SDL_VIDEODRIVER", "offscreen");
    EnvironmentOverride config("XDG_CONFIG_HOME", (folder->Path() / "config").string());
    auto buffer = std::make_unique<char[]>(SystemInfoSize);
    _SystemInfoXML(buffer.get());
    const std::string report = buffer.get();

    // rfind() with position 0 can match only at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(report.rfind("<systeminfo>\n<system computername=\"", 0), 0u);
    // The closing tag has 13 characters and the line break before it makes 14.
    EXPECT_EQ(report.substr(report.size() - 14), "\n</systeminfo>");
    const size_t os = report.find("<os name=\"");
    const size_t cpu = report.find("<cpu name=\"");
    const size_t memory = report.find("<memory availphysical=\"");
    ASSERT_NE(os, std::string::npos);
    ASSERT_NE(cpu, std::string::npos);
    ASSERT_NE(memory, std::string::npos);
    EXPECT_LT(os, cpu);
    EXPECT_LT(cpu, memory);
    EXPECT_EQ(Count(report, "<system "), 1);
    EXPECT_EQ(Count(report, "<os "), 1);
    EXPECT_EQ(Count(report, "<memory "), 1);
    // Every adapter the drawing stand-in offers, with its caps and formats.
    const int adapters = Count(report, "<videodevice ");
    EXPECT_GE(adapters, 1);
    EXPECT_EQ(Count(report, "</videodevice>\n"), adapters);
    for (size_t at = report.find("<caps type=\"1\" size=\"304\" data=\""); at != std::string::npos;
         at = report.find("<caps type=\"1\"", at + 1))
    {
        // Each of the 304 bytes is written as two hex digits, so the text up to the closing quote
        // has 608 characters.
        const size_t start = at + strlen("<caps type=\"1\" size=\"304\" data=\"");
        EXPECT_EQ(report.find('"', start) - start, 608u);
    }
    for (size_t at = report.find("<format data=\""); at != std::string::npos; at = report.find("<format data=", at + 1))
    {
        const size_t start = at + strlen("<format data=\"");
        const std::string matrix = report.substr(start, report.find('"', start) - start);
        EXPECT_EQ(matrix.size(), 1239u);
        // '0', or '1' plus a mask of 2, 4, 8 and 16.
        for (const char c : matrix)
            EXPECT_TRUE(c == '0' || (c >= '1' && c <= '1' + 30 && (c - '1') % 2 == 0)) << c;
    }
    EXPECT_LT(memory, report.find("<videodevice "));
    EXPECT_EQ(Count(report, "<network "), NetworkInterfaces());
    EXPECT_EQ(Count(report, "<audiodevice "), Count(report, "</audiodevice>"));

    EXPECT_NE(report.find("sse2=\"2\" "), std::string::npos);
    EXPECT_NE(report.find("architecture=\"9\" type=\"8664\" \n"), std::string::npos);
    EXPECT_NE(report.find("productid=\"0\" producttype=\"0\" CSD=\""), std::string::npos);
    EXPECT_NE(report.find("wow64=\"1\"/>\n"), std::string::npos);
    int family = -1, model = -1, stepping = -1;
    const size_t identifier = report.find("identifier=\"x86 Family ");
    ASSERT_NE(identifier, std::string::npos);
    // sscanf() counts converted numbers, so 3 means that family, model and stepping were all
    // present as decimals.
    EXPECT_EQ(sscanf(report.c_str() + identifier, "identifier=\"x86 Family %d Model %d Stepping %d\"", &family,
                     &model, &stepping),
              3);
    long long total = 0;
    EXPECT_EQ(sscanf(report.c_str() + report.find("totalphysical="), "totalphysical=\"%lld\"", &total), 1);
    EXPECT_GT(total, 0);
}

TEST_F(SystemInfoTest, ValuesAreEscapedAndFormatted)
{
    // Fields left unset here show their defaults in the expected text, such as the zeros for
    // available memory and the device id. The driver version, date and memory attributes are left
    // out altogether when nothing has set them.
    TSystemFacts facts;
    facts.computerName = "box<1>";
    facts.userName = "a&b \"c\"";
    facts.bios = {{"biosvendor", "V&V"}};
    facts.osName = "Linux";
    facts.osMajor = 6;
    facts.osMinor = 1;
    facts.osBuild = 12;
    facts.osCsd = "-18-amd64";
    facts.wow64 = 1;
    // 5 * 2^32 is 21474836480, a value that would be lost if the total passed through 32 bits.
    facts.totalPhysical = int64_t(5) << 32;
    TSystemFacts::TAudio closed;
    closed.name = "Speakers";
    closed.module = "dummy";
    // A copy of the closed device that differs only in what opening adds. The closed one must come
    // out without speakerconfig and caps, the opened one with both.
    TSystemFacts::TAudio opened = closed;
    opened.opened = true;
    opened.speakerConfig = 4;
    opened.caps[0] = 96;
    opened.caps[95] = 0xAB;
    facts.audio = {closed, opened};
    TSystemFacts::TVideo video;
    video.name = "GPU";
    video.driver = "drv";
    video.deviceName = "\\\\.\\DISPLAY1";
    video.width = 1920;
    video.height = 1080;
    video.primary = 1;
    // The two halves are printed as signed decimals joined by a dot, so -1 and 7 give "-1.7".
    video.driverHigh = -1;
    video.driverLow = 7;
    video.vendorId = 0x10DE;
    // Only the last of the 304 bytes is set, so the expected data is 303 * 2 = 606 zeros and then
    // "ff". A dump that stopped one byte early would show.
    video.caps[303] = 0xFF;
    video.formats = std::string(1239, '0');
    facts.video = {video};
    TSystemFacts::TNetwork network;
    network.name = "eth0";
    // The address is printed in upper case with dashes, while the caps data is lower case without
    // separators. The leading 0x00 checks that each byte keeps two digits.
    const uint8_t address[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    memcpy(network.address, address, 6);
    network.ip = "10.0.0.2";
    facts.networks = {network};

    // The first byte, 96, is 60 in hex, the 94 zero bytes between give 188 digits, and the last
    // byte gives "ab": 192 digits for 96 bytes.
    const std::string caps = "60" + std::string(188, '0') + "ab";
    EXPECT_EQ(Report(facts),
              "<systeminfo>\n"
              "<system computername=\"box&lt;1&gt;\"\n username=\"a&amp;b &quot;c&quot;\"\n "
              "biosvendor=\"V&amp;V\"\n  />\n"
              "<os name=\"Linux\" version=\"6.1\" build=\"12\" productid=\"0\" producttype=\"0\" CSD=\"-18-amd64\" "
              "wow64=\"1\"/>\n"
              "<memory availphysical=\"0\" availvirtual=\"0\" totalphysical=\"21474836480\" totalvirtual=\"0\" "
              "totalpagefile=\"0\" />\n"
              "<videodevice name=\"GPU\" driver=\"drv\"\n devicename=\"\\\\.\\DISPLAY1\"\n width=\"1920\" "
              "height=\"1080\" primary=\"1\" \ndriverversion=\"-1.7\" vendorid=\"4318\" deviceid=\"0\" subsysid=\"0\" "
              "revision=\"0\" \n>\n<caps type=\"1\" size=\"304\" data=\"" + std::string(606, '0') + "ff\"/>\n"
              "<format data=\"" + std::string(1239, '0') + "\"/>\n</videodevice>\n"
              "<audiodevice name=\"Speakers\" module=\"dummy\" >\n</audiodevice>\n"
              "<audiodevice name=\"Speakers\" module=\"dummy\"  speakerconfig=\"0x00000004\"> <caps size=\"96\" "
              "data=\"" + caps + "\" />\n</audiodevice>\n"
              "<network name=\"eth0\" address=\"00-1A-2B-3C-4D-5E\" ip=\"10.0.0.2\"/>\n"
              "</systeminfo>");
}

// One of these network elements takes 67 characters with its line break, so 1000 of them cannot
// fit. The report must leave out whole elements, never cut one, and keep room for the closing tag.
TEST_F(SystemInfoTest, AFullReportStopsAtAWholeElementAndStillCloses)
{
    TSystemFacts facts;
    TSystemFacts::TNetwork network;
    network.name = "adapter";
    network.ip = "0.0.0.0";
    facts.networks.assign(1000, network);
    const std::string report = Report(facts);
    EXPECT_LE(report.size(), 31999u);
    // The slack of 80 is a little more than one element, so the formatter may not stop much
    // earlier than it has to.
    EXPECT_GT(report.size(), 31999u - 80u);
    EXPECT_EQ(report.substr(report.size() - 17), "\"/>\n</systeminfo>");
    EXPECT_LT(Count(report, "<network "), 1000);
}

} // namespace

namespace {

// An ASSERT in a helper returns from the helper only. A failed write is reported, but the calling
// test still goes on.
void SetValue(const char* path, const char* name, uint32_t type, const void* data, uint32_t size)
{
    TRegistryHandle key = 0;
    ASSERT_EQ(RegistryCreateKey(RegistryLocalMachine, path, &key), RegistryDone);
    ASSERT_EQ(RegistrySetValue(key, name, type, data, size), RegistryDone);
    RegistryCloseKey(key);
}

void SetText(const char* path, const char* name, const std::string& text)
{
    // The stored size counts the terminating zero, hence the + 1.
    SetValue(path, name, RegistryTypeString, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

TEST_F(SystemInfoTest, TheDriversRegistryEntryAddsVersionDateAndMemory)
{
    EnvironmentOverride config("XDG_CONFIG_HOME", (folder->Path() / "config").string());
    // The device map names each driver's key by its full path. The part after "\Registry\Machine\"
    // is the path under RegistryLocalMachine, where the descriptions are written below. The first
    // device does not match, so the search has to go on to the second.
    SetText("Hardware\\DeviceMap\\Video", "\\Device\\Video0", "\\Registry\\Machine\\System\\Video\\{A}\\0000");
    SetText("Hardware\\DeviceMap\\Video", "\\Device\\Video1", "\\Registry\\Machine\\System\\Video\\{B}\\0000");
    SetText("System\\Video\\{A}\\0000", "Device Description", "Other Adapter");
    // The description only contains the card's name "GT 640", so an exact comparison would not
    // find this entry.
    SetText("System\\Video\\{B}\\0000", "Device Description", "Vendor GT 640 (rev 2)");
    SetText("System\\Video\\{B}\\0000", "DriverVersion", "9.18.13.2018");
    SetText("System\\Video\\{B}\\0000", "DriverDate", "5-3-2013");
    // 0x40000000 is 1073741824 bytes. The gathered value is in units of 1024 bytes, which gives
    // 1048576.
    const uint32_t memory = 0x40000000;
    SetValue("System\\Video\\{B}\\0000", "HardwareInformation.MemorySize", RegistryTypeDword, &memory, 4);

    TSystemFacts::TVideo video;
    video.name = "GT 640";
    __GatherVideoDriver(&video);
    EXPECT_EQ(video.driverVersion, "9.18.13.2018");
    EXPECT_EQ(video.driverDate, "5-3-2013");
    EXPECT_EQ(video.vram, 1048576);

    TSystemFacts facts;
    video.formats = std::string(1239, '0');
    facts.video = {video};
    EXPECT_NE(Report(facts).find("revision=\"0\" \ndriverversion=\"9.18.13.2018\" driverdate=\"5-3-2013\" "
                                 "vram=\"1048576\" >\n<caps"),
              std::string::npos);

    // A card that no description mentions keeps its defaults: empty texts and -1 for the memory,
    // not 0.
    TSystemFacts::TVideo unknown;
    unknown.name = "Another Card";
    __GatherVideoDriver(&unknown);
    EXPECT_TRUE(unknown.driverVersion.empty());
    EXPECT_EQ(unknown.vram, -1);
}

} // namespace
