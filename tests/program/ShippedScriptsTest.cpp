#include "core/system/TName.h"
#include "engine/system/commands/TCommandManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Every line of the shipped scripts starts with a command the program
// declares: an undeclared one is only printed to the console, where no log
// or test would see it.
TEST(ShippedScriptsTest, EveryLineStartsWithADeclaredCommand)
{
    ASSERT_NE(g_CommandManager, nullptr);
    int lines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUELLARY_DATA_PATH) / "system"))
    {
        if (entry.path().extension() != ".qcom")
            continue;
        std::ifstream script(entry.path());
        int number = 0;
        for (std::string line; std::getline(script, line);)
        {
            ++number;
            std::istringstream words(line);
            std::string command;
            if (!(words >> command) || command.rfind("//", 0) == 0)
                continue;
            ++lines;
            EXPECT_GE(g_CommandManager->FindCommand(TName(command.c_str())), 0)
                << entry.path().filename().string() << "(" << number << "): " << command;
        }
    }
    EXPECT_GT(lines, 0);
}

} // namespace
