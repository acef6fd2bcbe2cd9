#pragma once
// Command-line texts by the Windows rules: arguments joined by single blanks,
// an argument that is empty or holds a blank, a tab or '"' in quotes, with
// '"' written as \" and the backslashes before a quote doubled; and split
// back by the same rules.

#include <string>
#include <vector>

std::string __JoinCommandLine(const std::vector<std::string>& arguments);
std::vector<std::string> __SplitCommandLine(const std::string& text);
