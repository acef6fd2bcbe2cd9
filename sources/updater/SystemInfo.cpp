/*
 * Turns gathered machine facts into the report text. Small builders each return one element as a
 * string, sharing the helpers for escaping, number formatting and hex, and touch no shared state.
 * __FormatSystemInfo calls them in report order and copies each finished element into the caller's
 * buffer as long as it fits, then closes the root. _SystemInfoXML is the entry that gathers first
 * and formats second, so formatting itself never asks the machine anything.
 */
#include "updater/SystemInfo.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Works in one pass over the input, so the entities it writes are not escaped again: a<b&c becomes
// a&lt;b&amp;c. Apostrophes pass unchanged, which is why attribute values here must be enclosed in
// double quotes.
std::string Escaped(const std::string& value)
{
    std::string text;
    for (const char c : value)
    {
        switch (c)
        {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '"': text += "&quot;"; break;
        default: text += c;
        }
    }
    return text;
}

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* format, ...)
{
    // Longer results are cut at 511 characters. Callers pass only fixed text and numbers; strings
    // from the machine are joined outside, where length does not matter.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

// attribute="value" and the line break of a registry-read value.
std::string Attribute(const std::string& name, const std::string& value)
{
    return name + "=\"" + Escaped(value) + "\"\n ";
}

std::string Hex(const uint8_t* bytes, int count)
{
    // Two lowercase digits per byte in memory order, so the 304-byte video caps give 608
    // characters.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += Formatted("%02x", bytes[i]);
    return text;
}

std::string SystemElement(const TSystemFacts& facts)
{
    std::string element = "<system computername=\"" + Escaped(facts.computerName) + "\"\n username=\"" +
                          Escaped(facts.userName) + "\"\n ";
    // An empty value drops the whole attribute, while computername and username above are written
    // even when empty.
    if (!facts.country.empty())
        element += Attribute("country", facts.country);
    if (!facts.language.empty())
        element += Attribute("language", facts.language);
    if (!facts.keyboardLayout.empty())
        element += Attribute("keyboardlayout", facts.keyboardLayout);
    // Names are written as they stand, unescaped, so they must already be valid attribute names.
    for (const auto& [name, value] : facts.bios)
        element += Attribute(name, value);
    return element + " />\n";
}

std::string OsElement(const TSystemFacts& facts)
{
    return "<os name=\"" + Escaped(facts.osName) + "\" version=\"" +
           Formatted("%d.%d\" build=\"%d\" productid=\"0\" producttype=\"0\" CSD=\"", facts.osMajor, facts.osMinor,
                     facts.osBuild) +
           Escaped(facts.osCsd) + Formatted("\" wow64=\"%d\"/>\n", facts.wow64);
}

std::string CpuElement(const TSystemFacts& facts)
{
    std::string element = "<cpu ";
    element += Attribute("name", facts.cpuName);
    element += Attribute("vendor", facts.cpuVendor);
    element += Attribute("identifier", facts.cpuIdentifier);
    element += Formatted("speed=\"%d\" \n", facts.cpuMhz);
    element += Formatted("architecture=\"%d\" type=\"%d\" \n", facts.cpuArchitecture, facts.cpuType);
    // Already a run of finished attributes with their own quotes and trailing spaces; escaping it
    // would turn those quotes into entities.
    element += facts.cpuFeatures;
    return element + Formatted("processors=\"%d\"/>\n", facts.processors);
}

std::string MemoryElement(const TSystemFacts& facts)
{
    return Formatted("<memory availphysical=\"%" PRId64 "\" availvirtual=\"%" PRId64 "\" totalphysical=\"%" PRId64
                     "\" totalvirtual=\"%" PRId64 "\" totalpagefile=\"%" PRId64 "\" />\n",
                     facts.availPhysical, facts.availVirtual, facts.totalPhysical, facts.totalVirtual,
                     facts.totalPageFile);
}

std::string VideoElement(const TSystemFacts::TVideo& video)
{
    // The optional parts differ in their test: empty text is left out, but for vram only a
    // negative number means unknown, so 0 is still written. The ids are unsigned and printed as
    // signed, so a subsysid of 0x80000000 or more appears negative.
    return "<videodevice name=\"" + Escaped(video.name) + "\" driver=\"" + Escaped(video.driver) +
           "\"\n devicename=\"" + Escaped(video.deviceName) +
           Formatted("\"\n width=\"%d\" height=\"%d\" primary=\"%d\" \n", video.width, video.height, video.primary) +
           Formatted("driverversion=\"%d.%d\" ", video.driverHigh, video.driverLow) +
           Formatted("vendorid=\"%d\" deviceid=\"%d\" subsysid=\"%d\" revision=\"%d\" \n",
                     static_cast<int>(video.vendorId), static_cast<int>(video.deviceId),
                     static_cast<int>(video.subsysId), static_cast<int>(video.revision)) +
           (video.driverVersion.empty() ? "" : "driverversion=\"" + Escaped(video.driverVersion) + "\" ") +
           (video.driverDate.empty() ? "" : "driverdate=\"" + Escaped(video.driverDate) + "\" ") +
           (video.vram < 0 ? "" : Formatted("vram=\"%d\" ", video.vram)) + ">\n" + Formatted("<caps type=\"1\" size=\"%d\" data=\"", SystemInfoVideoCapsSize) +
           Hex(video.caps, SystemInfoVideoCapsSize) + "\"/>\n<format data=\"" + Escaped(video.formats) +
           "\"/>\n</videodevice>\n";
}

std::string AudioElement(const TSystemFacts::TAudio& audio)
{
    std::string element =
        "<audiodevice name=\"" + Escaped(audio.name) + "\" module=\"" + Escaped(audio.module) + "\" ";
    // Both branches must end the opening tag, since the closing tag below is written either way.
    if (audio.opened)
        element += Formatted(" speakerconfig=\"0x%08x\"> <caps size=\"%d\" data=\"", audio.speakerConfig,
                             SystemInfoCapsSize) +
                   Hex(audio.caps, SystemInfoCapsSize) + "\" />\n";
    else
        element += ">\n";
    return element + "</audiodevice>\n";
}

std::string NetworkElement(const TSystemFacts::TNetwork& network)
{
    const uint8_t* a = network.address;
    return "<network name=\"" + Escaped(network.name) + "\" address=\"" +
           Formatted("%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]) + "\" ip=\"" +
           Escaped(network.ip) + "\"/>\n";
}

} // namespace

// The buffer must hold SystemInfoSize bytes; its old content is overwritten and the result is
// terminated.
void __FormatSystemInfo(const TSystemFacts& facts, char* buffer)
{
    static const char Start[] = "<systeminfo>\n";
    static const char End[] = "</systeminfo>";
    // Room for the elements: the longest text less the root's tags.
    const size_t room = SystemInfoSize - 1 - (sizeof(End) - 1);
    size_t used = 0;
    bool full = false;
    auto append = [&](const std::string& element) {
        // Once one element is refused, full stays set, so a shorter element later cannot slip in
        // and leave a gap in the order. The room is 32000 - 1 - 13 = 31986 characters.
        if (full || used + element.size() > room)
        {
            full = true;
            return;
        }
        memcpy(buffer + used, element.data(), element.size());
        used += element.size();
    };

    append(Start);
    append(SystemElement(facts));
    append(OsElement(facts));
    if (facts.hasCpu)
        append(CpuElement(facts));
    append(MemoryElement(facts));
    for (const TSystemFacts::TVideo& video : facts.video)
        append(VideoElement(video));
    for (const TSystemFacts::TAudio& audio : facts.audio)
        append(AudioElement(audio));
    for (const TSystemFacts::TNetwork& network : facts.networks)
        append(NetworkElement(network));
    // sizeof counts the terminator, so 14 bytes are copied. At the fullest, 31986 + 14 uses
    // exactly the 32000 bytes.
    memcpy(buffer + used, End, sizeof(End));
}

void _SystemInfoXML(char* buffer)
{
    // Fresh facts for each call: the gatherers append to lists and leave what they cannot read at
    // its default.
    TSystemFacts facts;
    __GatherSystemFacts(&facts);
    __FormatSystemInfo(facts, buffer);
}
