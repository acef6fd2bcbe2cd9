/*
 * Finds the version section in an ELF64 image and returns its text. The path variant loads the
 * whole file and hands the bytes to the memory variant, which checks the ELF header, the section
 * table and the section names in turn, then searches the sections by name. Each step relies on the
 * bounds checked before it, so their order matters. Damage found after the ELF header is also
 * logged.
 */
#include "updater/FileVersion.h"

#include "core/system/TSystemLog.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr const char* SectionName = ".fileversion";
// A program file larger than this is not read.
constexpr size_t LargestFile = size_t(1) << 30;

// Subtracting instead of adding keeps huge values from wrapping: with size 100 and offset 90, a
// length of 11 fails against the 10 bytes left.
bool Within(size_t size, uint64_t offset, uint64_t length)
{
    return offset <= size && length <= size - offset;
}

} // namespace

std::string __FileVersionOfBytes(const unsigned char* bytes, size_t size)
{
    Elf64_Ehdr header;
    if (size < sizeof(header))
        return "0";
    memcpy(&header, bytes, sizeof(header));
    if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB)
        return "0";
    // Entries may be larger than Elf64_Shdr, as e_shentsize is the stride, but smaller ones would
    // let sectionAt read past the table.
    if (header.e_shentsize < sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum ||
        !Within(size, header.e_shoff, uint64_t(header.e_shnum) * header.e_shentsize))
    {
        LOG_WARNING("", "File version: damaged section table");
        return "0";
    }
    auto sectionAt = [&](int index) {
        Elf64_Shdr section;
        memcpy(&section, bytes + header.e_shoff + uint64_t(index) * header.e_shentsize, sizeof(section));
        return section;
    };
    const Elf64_Shdr names = sectionAt(header.e_shstrndx);
    if (names.sh_type == SHT_NOBITS || !Within(size, names.sh_offset, names.sh_size))
    {
        LOG_WARNING("", "File version: damaged section names");
        return "0";
    }
    const char* nameTable = reinterpret_cast<const char*>(bytes + names.sh_offset);
    // The terminating zero is compared too, 13 bytes in all, so a longer name with the same
    // beginning does not match.
    const size_t nameLength = strlen(SectionName) + 1;
    for (int i = 0; i < header.e_shnum; ++i)
    {
        const Elf64_Shdr section = sectionAt(i);
        if (!Within(names.sh_size, section.sh_name, nameLength) ||
            memcmp(nameTable + section.sh_name, SectionName, nameLength) != 0)
            continue;
        if (section.sh_type == SHT_NOBITS || !Within(size, section.sh_offset, section.sh_size))
        {
            LOG_WARNING("", "File version: damaged version section");
            return "0";
        }
        const char* text = reinterpret_cast<const char*>(bytes + section.sh_offset);
        // The text may lack a terminating zero, so the section size and the length limit end it
        // too.
        size_t length = 0;
        while (length < section.sh_size && length < size_t(FileVersionTextLength) && text[length] != '\0')
            ++length;
        return length > 0 ? std::string(text, length) : std::string("0");
    }
    return "0";
}

std::string __ReadFileVersion(const char* path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return "0";
    const std::streamoff size = file.tellg();
    if (size <= 0 || static_cast<size_t>(size) > LargestFile)
        return "0";
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return "0";
    return __FileVersionOfBytes(bytes.data(), bytes.size());
}
