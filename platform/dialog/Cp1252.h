#pragma once
// Texts in Windows-1252, the code page of the update program's texts, to
// and from UTF-8.

#include "platform/shared/Windows1252.h"

#include <string>
#include <vector>

std::string Cp1252ToUtf8(const std::string& text);
// The characters of UTF-8 text; malformed bytes are dropped.
std::vector<char32_t> DecodeUtf8(const std::string& text);
// UTF-8 text in Windows-1252; characters outside the code page are dropped.
std::string Utf8ToCp1252(const std::string& text);
