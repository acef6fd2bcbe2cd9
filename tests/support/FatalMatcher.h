#pragma once
// Death-test helpers: fatal errors end the process with exit code 1 and report
// "abort in <function>: <message>".
#include <gtest/gtest.h>

#include <string>

inline std::string EscapeRegex(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

inline std::string FatalPattern(const std::string& function, const std::string& message)
{
    return "abort in " + EscapeRegex(function) + ": " + EscapeRegex(message);
}

#define EXPECT_FATAL(statement, function, message) \
    EXPECT_EXIT(statement, ::testing::ExitedWithCode(1), FatalPattern(function, message))
