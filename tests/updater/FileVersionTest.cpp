/*
 * Checks that the version is read from a section of a 64-bit ELF program and that whatever lacks a
 * readable one gives "0". The built update program is the valid sample, and the damaged ones are
 * copies of it with one header field changed or the end cut off. Most cases go straight to the
 * function that takes bytes; a few also go through a file.
 */
#include "updater/FileVersion.h"

#include "UpdaterFixture.h"
#include "core/system/SystemServices.h"

#include <elf.h>

namespace {

using FileVersionTest = UpdaterTest;

// The built update program.
TBytes OwnProgram() { return ReadBytes(RELAYUP_PATH); }

TEST_F(FileVersionTest, TheVersionSectionOfAProgramIsRead)
{
    const TBytes program = OwnProgram();
    ASSERT_GT(program.size(), sizeof(Elf64_Ehdr));
    WriteBytes("copy.dll", program);
    EXPECT_EQ(__ReadFileVersion("copy.dll"), g_FileVersionText);
    // Pins the text itself, which the comparison with g_FileVersionText would not.
    EXPECT_EQ(__ReadFileVersion("copy.dll"), "1.0.0.0");
}

TEST_F(FileVersionTest, FilesWithoutTheSectionGiveZero)
{
    const TBytes program = OwnProgram();
    Elf64_Ehdr header;
    memcpy(&header, program.data(), sizeof(header));
    TBytes wrongClass = program;
    wrongClass[EI_CLASS] = ELFCLASS32;
    TBytes tableOutside = program;
    // The file's size is the first offset outside it, so the section table would begin just past
    // the last byte.
    const uint64_t farAway = program.size();
    memcpy(tableOutside.data() + offsetof(Elf64_Ehdr, e_shoff), &farAway, sizeof(farAway));
    TBytes namesOutOfRange = program;
    // Valid indexes run from 0 to e_shnum - 1, so the count itself is the first one out of range.
    const uint16_t badIndex = header.e_shnum;
    memcpy(namesOutOfRange.data() + offsetof(Elf64_Ehdr, e_shstrndx), &badIndex, sizeof(badIndex));

    const struct
    {
        const char* name;
        TBytes bytes;
    } cases[] = {
        {"a script", TextBytes("#!/bin/sh\necho hello\n")},
        {"a truncated program", TBytes(program.begin(), program.begin() + program.size() / 2)},
        {"only the header", TBytes(program.begin(), program.begin() + sizeof(Elf64_Ehdr))},
        {"a 32-bit class", wrongClass},
        {"the section table past the end", tableOutside},
        {"the names' index out of range", namesOutOfRange},
        {"an empty file", {}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(__FileVersionOfBytes(test.bytes.data(), test.bytes.size()), "0");
    }
    WriteBytes("P.dll", cases[0].bytes);
    EXPECT_EQ(__ReadFileVersion("P.dll"), "0");
    WriteBytes("P.dll", cases[1].bytes);
    EXPECT_EQ(__ReadFileVersion("P.dll"), "0");
    // A file that does not exist gives the same answer as one without a version.
    EXPECT_EQ(__ReadFileVersion("missing.dll"), "0");
}

} // namespace
