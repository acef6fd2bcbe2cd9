#pragma once
// Windows-1252, the code page of the update program's texts, to and from
// Unicode.

#include <cstdint>
#include <string>
#include <vector>

// The Unicode character of a byte; bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D,
// which the code page leaves open, stand for themselves.
char32_t Cp1252ToUnicode(unsigned char byte);
// The byte of a character; false for one outside the code page.
bool UnicodeToCp1252(char32_t character, unsigned char* byte);

std::string Cp1252ToUtf8(const std::string& text);
// The characters of UTF-8 text; malformed bytes are dropped.
std::vector<char32_t> DecodeUtf8(const std::string& text);
// UTF-8 text in Windows-1252; characters outside the code page are dropped.
std::string Utf8ToCp1252(const std::string& text);
