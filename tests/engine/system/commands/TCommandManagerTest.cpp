/*
 * Tests the command manager on its own: the registration of commands and variables from their
 * linked lists, the expansion of $(name) references in narrow and wide text, and the output sent
 * to a listener. Text goes in through ExecuteString, Print, PrintError or ExpandEnvironment and is
 * checked in the fixture's recorded lines and calls or in the log. Further tests cover the limits
 * of the environment table and buffers, and the signature derived from the registered names.
 */
#include "engine/system/commands/TCommandManager.h"

#include "engine/system/CommandFixture.h"
#include "EnvironmentOverride.h"
#include "FatalMatcher.h"
#include "core/system/SystemFolders.h"
#include "core/system/TNameManager.h"
#include "engine/system/commands/TCommandProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TCommandManagerTest = CommandTest;
using namespace TestCommands;

TEST_F(TCommandManagerTest, RegistersEveryLinkedCommandAndVariableUnderItsDottedName)
{
    // Every node of both lists is in a set, once per name.
    int commandNodes = 0;
    for (TCommand* command = TCommand::First(); command; command = command->next)
    {
        // FindCommand gives -1 for an unknown name, so any position from 0 up means the node's
        // name is registered.
        EXPECT_GE(manager->FindCommand(command->name), 0) << command->identifier;
        ++commandNodes;
    }
    EXPECT_EQ(manager->GetCommandCount(), commandNodes - 1); // test_twin is there twice
    for (TVariable* variable = TVariable::First(); variable; variable = variable->next)
        EXPECT_EQ(manager->GetVariable(manager->FindVariable(variable->name)), variable);

    const int index = manager->FindCommand(TName("test.record"));
    ASSERT_GE(index, 0);
    EXPECT_STREQ(manager->GetCommand(index)->name.asChar(), "test.record");
    EXPECT_STREQ(manager->GetCommand(index)->shortHelp, "record calls");
    // The underscore form is not a name that can be looked up, although the command's dotted name
    // is.
    EXPECT_EQ(manager->FindCommand(TName("test_record")), -1);
    EXPECT_STREQ(intVariable.name.asChar(), "test.int");
    EXPECT_STREQ(intVariable.help.asChar(), "integer test variable");
    EXPECT_STREQ(nameVariable.value.name.asChar(), "settings");
}

TEST_F(TCommandManagerTest, CommandsAreSortedByNameValue)
{
    // The comparison is strict, so besides the order it shows that no name occurs twice.
    for (int i = 1; i < manager->GetCommandCount(); ++i)
        EXPECT_LT(manager->GetCommand(i - 1)->name, manager->GetCommand(i)->name);
    for (int i = 1; i < manager->GetVariableCount(); ++i)
        EXPECT_LT(manager->GetVariable(i - 1)->name, manager->GetVariable(i)->name);
}

TEST_F(TCommandManagerTest, TheDottedNameRunsAndTheUnderscoreNameIsUndeclared)
{
    manager->ExecuteString("test.record one\ntest_record two");
    ASSERT_EQ(calls.size(), 2u); // resolve and run of the first line
    EXPECT_EQ(calls[1].parameters, std::vector<std::string>{"one"});
    // The number in a TOutputLine is 1 for an error line and 0 for ordinary text. The unknown
    // command adds no call, and the line before it has run all the same.
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"^Ierror: 'test_record': undeclared command", 1}}));
}

TEST_F(TCommandManagerTest, TheFirstOfTwoCommandsWithOneNameIsKept)
{
    manager->ExecuteString("test.twin");
    EXPECT_EQ(twinRan, 1);
}

TEST_F(TCommandManagerTest, PrintReplacesEnvironmentReferences)
{
    // A reference to an unknown name stays as written, and the printf arguments are still filled
    // in beside it.
    manager->Print("v$(version) $(unknown) %d", 7);
    manager->SetEnvironment(TName("greeting"), TName("hello"));
    manager->Print("$(greeting), $(greeting)!");
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"v0.99.15 $(unknown) 7", 0}, {"hello, hello!", 0}}));
}

TEST_F(TCommandManagerTest, WithoutAListenerOutputGoesNowhere)
{
    // A null listener is a valid state: both kinds of output are dropped.
    manager->SetListener(nullptr);
    manager->Print("lost");
    manager->PrintError("lost");
    EXPECT_TRUE(Lines().empty());
}

TEST_F(TCommandManagerTest, TheEnvironmentStartsWithTheVersionAndTheFolders)
{
    // The three entries are the version and the temp and user folders; the save folder joins them
    // only once SetSaveEnvironment is called.
    EXPECT_EQ(manager->GetEnvironment().Count(), 3);
    EXPECT_STREQ(manager->ExpandEnvironment("$(version)|$(directorytemp)|$(directoryuser)"),
                 ("0.99.15|" + TempFolder() + "|" + (Root() / "documents").string() + "/My Games").c_str());
}

// The program's player files go to the user's data folder, never outside
// the user's own: with no data folder known they stay in "save".
TEST_F(TCommandManagerTest, TheSaveFolderIsTheProjectsFolderInTheUsersDataFolderElseSave)
{
    struct TCase
    {
        const char* data; // empty: as if unset
        const char* home;
        std::string expected;
    };
    // The order of preference: XDG_DATA_HOME if it is not empty, then .local/share under HOME,
    // then the relative folder "save", which gets no project name appended.
    const TCase cases[] = {
        {"/users/ann/data", "/users/ann", "/users/ann/data/timberfall"},
        {"", "/users/ann", "/users/ann/.local/share/timberfall"},
        {"", "", "save"},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.expected);
        // Both overrides have to be in place before SetSaveEnvironment, which works out the folder
        // from them.
        EnvironmentOverride data("XDG_DATA_HOME", test.data);
        EnvironmentOverride home("HOME", test.home);
        manager->SetSaveEnvironment("timberfall");
        // The count stays at 4 through all three cases, because each later call replaces the
        // directorysave entry and does not add another.
        EXPECT_EQ(manager->GetEnvironment().Count(), 4);
        EXPECT_STREQ(manager->ExpandEnvironment("$(directorysave)"), test.expected.c_str());
    }
}

TEST_F(TCommandManagerTest, AFullEnvironmentRefusesANewNameButStillChangesOldOnes)
{
    // Starts at the current count and gives each entry a different name, so the table ends up
    // exactly full.
    for (int i = manager->GetEnvironment().Count(); i < TCommandManager::MaxEnvironment; ++i)
        manager->SetEnvironment(TName(("action:" + std::to_string(i)).c_str()), TName("bound"));
    manager->SetEnvironment(TName("one too many"), TName("lost"));
    EXPECT_EQ(manager->GetEnvironment().Count(), TCommandManager::MaxEnvironment);
    // The refused name behaves like any unknown one: its reference is left standing.
    EXPECT_STREQ(manager->ExpandEnvironment("$(one too many)"), "$(one too many)");
    EXPECT_NE(LogText().find("\"TCommandManager::SetEnvironment(): error: environment full, 'one too many' not set\""),
              std::string::npos);

    // An existing name needs no new entry, so a full table does not stand in the way of changing
    // it.
    manager->SetEnvironment(TName("version"), TName("changed"));
    EXPECT_STREQ(manager->ExpandEnvironment("$(version)"), "changed");
}

TEST_F(TCommandManagerTest, AValueThatHoldsItsOwnReferenceIsScannedPast)
{
    manager->SetEnvironment(TName("self"), TName("<$(self)>"));
    // Scanning goes on behind the inserted text. If the value were scanned again, its own
    // reference would be expanded without end.
    EXPECT_STREQ(manager->ExpandEnvironment("a $(self) b $(self)"), "a <$(self)> b <$(self)>");
    EXPECT_STREQ(manager->ExpandEnvironment("no dollar"), "no dollar");
}

TEST_F(TCommandManagerTest, AnExpansionPastTheBufferIsCutAt1023Characters)
{
    manager->SetEnvironment(TName("long"), TName(std::string(600, 'x').c_str()));
    const std::string expanded = manager->ExpandEnvironment("$(long)$(long)$(long) end");
    // The full text would need 1804 characters. The first value fits with its 600, the second is
    // cut after 423, and the third and " end" are lost; the cut is not fatal, unlike in the wide
    // version.
    EXPECT_EQ(expanded, std::string(1023, 'x'));
}

TEST_F(TCommandManagerTest, EnvironmentVariablesAreReplacedAndKept)
{
    manager->SetEnvironment(TName("place"), TName("forest"));
    manager->SetEnvironment(TName("place"), TName("field"));
    EXPECT_STREQ(manager->ExpandEnvironment("$(place)"), "field");
    // "forest" is looked up too, although "field" has replaced it: an overwritten value stays in
    // the kept store.
    for (const char* text : {"place", "forest", "field", "version", "0.99.15"})
        EXPECT_GE(g_NameManager->KeptStore().Find(static_cast<int32_t>(TName(text, 0).Value())), 0) << text;
}

TEST_F(TCommandManagerTest, WideExpansionWritesIntoTheTarget)
{
    char16_t target[32];
    manager->ExpandEnvironment(u"[$(version)]", target, 32);
    EXPECT_EQ(std::u16string(target), u"[0.99.15]");
    // The capacity includes the terminator: five characters and the zero fill the six exactly.
    manager->ExpandEnvironment(u"plain", target, 6);
    EXPECT_EQ(std::u16string(target), u"plain");
}

TEST_F(TCommandManagerTest, WideExpansionPastTheCapacityIsFatal)
{
    char16_t target[10];
    manager->SetEnvironment(TName("x"), TName("a longer value"));
    // The value alone has 14 characters, more than the whole target holds.
    EXPECT_FATAL(manager->ExpandEnvironment(u"$(x)", target, 10), "TCommandManager::ExpandEnvironment",
                 "insufficient target size");
    // Without any reference the limit is the same: ten characters leave no room for the
    // terminator.
    EXPECT_FATAL(manager->ExpandEnvironment(u"0123456789", target, 10), "TCommandManager::ExpandEnvironment",
                 "insufficient target size");
}

TEST_F(TCommandManagerTest, ErrorsNameTheScriptAndLineWhileAScriptRuns)
{
    TCommandProgram program;
    program.Parse("test.echo\n\ntest.fail $(version)");
    program.Resolve();
    // Running the program directly bypasses Execute, so the test sets the script name itself;
    // clearing it afterwards is what leaves "outside" without a place.
    manager->currentScript = TName("system/demo.qcom");
    program._Execute();
    manager->currentScript = TName();
    manager->PrintError("outside");
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"echo", 0},
                                                 {"^Isystem/demo.qcom(3): error: failed 0.99.15", 1},
                                                 {"^Ierror: outside", 1}}));
}

TEST_F(TCommandManagerTest, ALongErrorIsCutWithAWarning)
{
    const std::string message(300, 'e');
    manager->PrintError("%s", message.c_str());
    ASSERT_EQ(Lines().size(), 1u);
    // "^Ierror: " takes 9 of the 255 characters, which leaves 246 of the 300 for the message.
    EXPECT_EQ(Lines()[0].text, "^Ierror: " + std::string(255 - 9, 'e'));
    EXPECT_NE(LogText().find("Add( 50 , 0 , \"TCommandManager::PrintError(): warning: error line cut to 255 "
                             "characters: eee"),
              std::string::npos);
}

TEST_F(TCommandManagerTest, UpdatesRunAlsoWhileTheTimerStandsStill)
{
    EXPECT_EQ(manager->flags & TManager::FlagSkipIdle, 0);
    EXPECT_EQ(manager->tier, TManager::TierDefault);
    EXPECT_EQ(manager->InitializeManager(), 0);
}

TEST_F(TCommandManagerTest, TheSignatureChangesWithTheRegisteredNames)
{
    const uint32_t before = manager->GetSignature();
    // As long as nothing is registered the signature must not move, because compiled scripts carry
    // it and would otherwise be rejected.
    EXPECT_EQ(before, manager->GetSignature());
    // A program with one more variable sees another signature.
    static TVariable late("test_late", "registered after the others", 0, TVariableValue::Int(1));
    // The static is constructed only when control reaches it, after the first value was read, and
    // links itself into the variable list. The changed signature shows that the list is taken into
    // account at the time of the call.
    EXPECT_NE(manager->GetSignature(), before);
}

} // namespace
