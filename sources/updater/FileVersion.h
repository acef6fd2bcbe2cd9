#pragma once
// The version text of a program file: the text of its ".fileversion" section
// (at most 127 characters), which the core places in every program built on
// it. The file is read as ELF64 and every offset and size is checked against
// the file.

#include <string>

constexpr int FileVersionTextLength = 127;

// "0" for a missing file, a file that is not ELF64 or is damaged, and one
// without the section.
std::string __ReadFileVersion(const char* path);
// The same from bytes in memory.
std::string __FileVersionOfBytes(const unsigned char* bytes, size_t size);
