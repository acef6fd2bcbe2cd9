/*
 * Exercises the console commands resource.load and resource.associate through g_CommandManager:
 * their registration and help texts, a script that runs both, the error for a wrong parameter
 * count, and the completion of file names. Effects are read back from the fixture's manager, and
 * console messages through Lines().
 */
#include "engine/system/resources/TResourceManager.h"

#include "engine/system/RepositoryBuilder.h"
#include "engine/system/ResourceFixture.h"
#include "core/system/CoreStartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TResourceManagerCommandsTest = ResourceTest;

std::vector<std::string> Texts(const TCompletionList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.push_back(list[i].c_str());
    return texts;
}

TEST_F(TResourceManagerCommandsTest, BothCommandsAreRegistered)
{
    // FindCommand answers with an index, negative for an unknown name, hence the assertions before
    // GetCommand uses it.
    const int load = g_CommandManager->FindCommand(TName("resource.load"));
    const int associate = g_CommandManager->FindCommand(TName("resource.associate"));
    ASSERT_GE(load, 0);
    ASSERT_GE(associate, 0);
    EXPECT_STREQ(g_CommandManager->GetCommand(load)->shortHelp, "load resource");
    EXPECT_STREQ(g_CommandManager->GetCommand(load)->longHelp, "Load resource file.");
    EXPECT_STREQ(g_CommandManager->GetCommand(associate)->shortHelp, "associate resource");
    EXPECT_STREQ(g_CommandManager->GetCommand(associate)->longHelp, "Associate resource id with file name.");
}

TEST_F(TResourceManagerCommandsTest, AScriptAssociatesAndLoads)
{
    RepositoryBuilder shared(0x17, TRepositoryHeader::FlagMapped);
    shared.Write("shared.data");
    RepositoryBuilder level(0x10);
    level.DependsOn(0x17);
    level.Write("level.data");
    __SetProjectName(TName("timberfall"), TName());
    std::filesystem::create_directory("system");
    // The script gives the id in decimal, and 23 is 0x17. The association must come first, because
    // loading a level whose dependency has no file name is fatal.
    std::ofstream("system/start.qcom") << "resource.associate 23 \"shared.data\"\nresource.load \"level.data\"\n";

    EXPECT_EQ(g_CommandManager->Execute(TName("start")), 0);
    EXPECT_STREQ(manager->FindAssociation(23), "shared.data");
    EXPECT_NE(manager->FindRepository(0x10), nullptr);
    EXPECT_NE(manager->FindRepository(0x17), nullptr);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(TResourceManagerCommandsTest, AWrongParameterCountIsAConsoleError)
{
    g_CommandManager->ExecuteString("resource.load");
    g_CommandManager->ExecuteString("resource.associate 5");
    g_CommandManager->ExecuteString("resource.load a.data b.data");
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{
                           {"^Ierror: command does not take 0 parameter (1 expected)", 1},
                           {"^Ierror: command does not take 1 parameter (2 expected)", 1},
                           {"^Ierror: command does not take 2 parameter (1 expected)", 1},
                       }));
    // The count is checked before the command acts, so the half-given association leaves no entry.
    EXPECT_EQ(manager->GetAssociations().Count(), 0);
}

TEST_F(TResourceManagerCommandsTest, TheFirstParameterCompletesToRepositoryFiles)
{
    // Half of 1048576 bytes is reported as 0.500Mb. level.txt shares the typed prefix but lacks
    // the .data ending, and levels/forest.data shows that folders are searched too.
    WriteFileBytes("level01.data", std::vector<uint8_t>(1048576 / 2));
    std::filesystem::create_directory("levels");
    WriteFileBytes("levels/forest.data", std::vector<uint8_t>(3 * 1048576));
    WriteFileBytes("menu.data", std::vector<uint8_t>(10));
    WriteFileBytes("level.txt", std::vector<uint8_t>(10));

    TCompletionList completions, descriptions;
    g_CommandManager->GetCompletion("resource.load lev", completions, descriptions);
    EXPECT_EQ(Texts(completions), (std::vector<std::string>{"resource.load \"level01.data\"",
                                                            "resource.load \"levels/forest.data\""}));
    EXPECT_EQ(Texts(descriptions), (std::vector<std::string>{"0.500Mb", "3.000Mb"}));

    // An empty prefix matches all three .data files. Each call replaces the contents of the lists,
    // so the 2 entries from before do not add up to 5.
    g_CommandManager->GetCompletion("resource.load ", completions, descriptions);
    EXPECT_EQ(completions.Count(), 3);
    // With one parameter already given, the second one gets no file names.
    g_CommandManager->GetCompletion("resource.load menu.data lev", completions, descriptions);
    EXPECT_EQ(completions.Count(), 0);
}

} // namespace
