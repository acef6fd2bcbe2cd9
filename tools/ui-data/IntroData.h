#pragma once
// The intro's repository (IntroData.cpp).
#include <string>

// 0, or 1 after printing the error.
int WriteIntroData(const std::string& folder, const std::string& output);
