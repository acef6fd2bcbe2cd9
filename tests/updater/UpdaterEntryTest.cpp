/*
 * Runs the update program's entry point with different command lines and checks what a user, the
 * host and the launcher would notice: boxes and dialogs shown, requests sent, the program started
 * and the launcher ended. The dialogs are driven by scripts queued before the run, and the host's
 * answers are prepared the same way. Flags in the command line, held keys and the stored
 * auto-update setting choose between a silent run, a login and no update at all. SetUp turns the
 * setting on, so a test that needs it off changes it first.
 */
#include "updater/UpdaterEntry.h"

#include "EntryFixture.h"
#include "UpdateInstallation.h"
#include "platform/dialog/KeyState.h"
#include "updater/TLoginDialog.h"
#include "updater/TUpdateDialog.h"
#include "updater/UpdateSettings.h"


namespace {

class UpdaterEntryTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        // The client is a global; these values bound how long a run waits on a host that gives no
        // answer.
        g_UpdateClient.pollInterval = 0.005f;
        g_UpdateClient.timeout = 2.0f;
        __SetAutoUpdateEnabled(1);
    }
    void TearDown() override
    {
        // The key override, the socket and the dialog are globals that would otherwise carry over
        // into the next test, so they are reset before the base fixture is taken down.
        g_KeyStateOverride = nullptr;
        __CloseSocket(&g_UpdateClient);
        g_UpdateDialog.Reset();
        EntryTest::TearDown();
    }

    // Reports two key codes as down and the others as up. With both held a run is interactive: it
    // opens the login and shows connection errors.
    void HoldKeys() { g_KeyStateOverride = [](int key) { return key == 0xA0 || key == 0xA2; }; }
};

TEST_F(UpdaterEntryTest, DisabledWithoutAFlagStartsTheProgramAndEndsTheLauncher)
{
    __SetAutoUpdateEnabled(0);
    SilentHost host;
    StartLauncher();
    EXPECT_EQ(__RunUpdater(Line("-window \"a b\"").c_str()), 0);
    EXPECT_FALSE(host.Reached());
    EXPECT_TRUE(LauncherEnded());
    // Started() gives the program's arguments with a bar after each, so the quoted "a b" arrives
    // as one argument.
    EXPECT_EQ(Started(), "-window|a b|");
    EXPECT_TRUE(dialogs.shown.empty());
}

// The flags are found inside longer words too: "x__relayup_disabled" still disables. Such a run
// changes the setting, reports it in a box and ends the launcher, without asking the host or
// starting the program.
TEST_F(UpdaterEntryTest, TheFlagsDecideTheRoad)
{
    const struct
    {
        const char* name;
        const char* commandLine;
        int enabledAfter;
        const char* box;
    } cases[] = {
        {"disable", "x__relayup_disabled", 0, "Auto update service is now disabled."},
        {"enable, inside a longer word", "-x__relayup_enable_now", 1, "Auto update service is now enabled."},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        g_ShownBoxes.clear();
        // Starts from the opposite setting, so the value checked afterwards can come only from the
        // run.
        __SetAutoUpdateEnabled(!test.enabledAfter);
        SilentHost host;
        StartLauncher();
        EXPECT_EQ(__RunUpdater(Line(test.commandLine).c_str()), 0);
        EXPECT_EQ(__IsAutoUpdateEnabled(), test.enabledAfter);
        ASSERT_EQ(g_ShownBoxes.size(), 1u);
        EXPECT_EQ(g_ShownBoxes[0].caption, "Brenmarsh update");
        EXPECT_EQ(g_ShownBoxes[0].text, test.box);
        EXPECT_EQ(g_ShownBoxes[0].style, MessageBoxIconInformation | MessageBoxSystemModal);
        EXPECT_TRUE(LauncherEnded());
        EXPECT_FALSE(host.Reached());
        EXPECT_EQ(Started(300), "");
    }
}

TEST_F(UpdaterEntryTest, OnceWhileDisabledAsksWithTheLoginAndStartsNothing)
{
    __SetAutoUpdateEnabled(0);
    UpdateHost host({Answer({ResultAnswer(urNoUpdate)})});
    Use(host);
    // The script has to be queued before the run, since the login opens inside __RunUpdater.
    dialogs.scripts.push_back([](TDialogModel* login) { login->OnCommand(LoginAnonymous, NotifyClicked); });
    // "__relayup_once" wins over "__relayup_enable".
    EXPECT_EQ(__RunUpdater(Line("__relayup_enable __relayup_once").c_str()), 0);
    host.Finish();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"Brenmarsh login"});
    ASSERT_EQ(host.Requests().size(), 1u);
    TBytes disabledToken;
    AppendWord(disabledToken, 8);
    AppendToken(disabledToken, SecurityTokenDisabled);
    const TBytes request = host.Requests()[0];
    // Compares from the back: the request must end with the word 8 and the token for a disabled
    // service, whatever stands before them.
    EXPECT_TRUE(std::equal(disabledToken.rbegin(), disabledToken.rend(), request.rbegin()));
    ASSERT_EQ(g_ShownBoxes.size(), 1u);
    // A bare result without a description is reported under the connection error caption, even
    // when it is just "No update".
    EXPECT_EQ(g_ShownBoxes[0].caption, "Connection error");
    EXPECT_EQ(g_ShownBoxes[0].text, "No update");
    // Had the enable flag been obeyed, the setting would now be 1.
    EXPECT_EQ(__IsAutoUpdateEnabled(), 0);
    EXPECT_EQ(Started(300), "");
}

TEST_F(UpdaterEntryTest, NoLoginOnceWithAnUpdateShowsTheMainDialogOnly)
{
    TTestDescription answer;
    answer.result = urUpdateRequired;
    answer.versions = {TTestVersion{1, 1024, "1.1", "new"}};
    UpdateHost host({Answer({DescriptionAnswer(answer)})});
    Use(host);
    std::string edit;
    // The text is copied out before Cancel is clicked, while the dialog is still open.
    dialogs.scripts.push_back([&edit](TDialogModel* dialog) {
        edit = dialog->Control(UpdateDialogEdit)->text;
        dialog->OnCommand(UpdateDialogCancel, NotifyClicked);
    });
    EXPECT_EQ(__RunUpdater(Line("__relayup_nologin_once").c_str()), 0);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"Timberfall v0"});
    // The description's kind 1 is shown as "public", and its size of 1024 bytes as 1024 / 1024 =
    // 1kb.
    EXPECT_EQ(edit, "New update available\r\n\r\nVersion 1.1 public.\r\n\r\nDownload size 1kb.\r\n\r\nnew\r\n\r\n");
    EXPECT_EQ(Started(300), "");
}

TEST_F(UpdaterEntryTest, AnUnreachableHostIsShownOnlyWhenInteractive)
{
    const struct
    {
        const char* name;
        bool keys;
        size_t boxes;
    } cases[] = {{"keys held", true, 1}, {"no keys", false, 0}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The file is left over from the previous case and would pass for this one's start.
        std::filesystem::remove("started.txt");
        g_ShownBoxes.clear();
        g_KeyStateOverride = nullptr;
        // Without the keys no login opens, so no script is queued for it.
        if (test.keys)
        {
            HoldKeys();
            dialogs.scripts.push_back([](TDialogModel* login) { login->OnCommand(LoginOk, NotifyClicked); });
        }
        EnvironmentOverride nowhere(UpdateHostVariable, "127.0.0.1:1");
        EXPECT_EQ(__RunUpdater(Line("go").c_str()), 0);
        ASSERT_EQ(g_ShownBoxes.size(), test.boxes);
        if (test.boxes)
        {
            EXPECT_EQ(g_ShownBoxes[0].caption, "Connection error");
            EXPECT_EQ(g_ShownBoxes[0].text, "Server connection error");
        }
        // A failed connection does not keep the program from starting, with or without the box.
        EXPECT_EQ(Started(), "go|");
    }
}

// When the version is current, access 1 passes straight on to the program, while access 4 opens
// the main dialog first.
TEST_F(UpdaterEntryTest, NothingNewOpensAWindowOnlyForFullAccess)
{
    const struct
    {
        const char* name;
        uint32_t access;
        std::vector<std::string> shown;
    } cases[] = {{"access 1", 1, {}}, {"access 4", 4, {"Timberfall v0"}}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove("started.txt");
        dialogs.shown.clear();
        TTestDescription answer;
        answer.result = urNoUpdate;
        answer.access = test.access;
        answer.versions = {TTestVersion{1, 1024, "1.0", "current"}};
        UpdateHost host({Answer({DescriptionAnswer(answer)})});
        Use(host);
        dialogs.scripts.push_back([](TDialogModel* dialog) { dialog->OnCommand(UpdateDialogCancel, NotifyClicked); });
        EXPECT_EQ(__RunUpdater(project.c_str()), 0);
        EXPECT_EQ(dialogs.shown, test.shown);
        EXPECT_TRUE(g_ShownBoxes.empty());
        // The command line holds the project name alone, so the argument list is a single empty
        // entry.
        EXPECT_EQ(Started(), "|");
        // With access 1 no dialog opens to use the script; it must not stay queued for the next
        // case.
        dialogs.scripts.clear();
    }
}

// A bare "update required" without a description, while the updater's own program file exists,
// ends the run with the self-update exit code. The program is not started, and the launcher is
// left running.
TEST_F(UpdaterEntryTest, ANewUpdateProgramEndsTheRunWithSeven)
{
    WriteBytes(UpdaterProgramFile, TextBytes("this program"));
    UpdateHost host({Answer({ResultAnswer(urUpdateRequired)})});
    Use(host);
    StartLauncher();
    EXPECT_EQ(__RunUpdater(Line("a").c_str()), ExitCodeSelfUpdate);
    host.Finish();
    EXPECT_EQ(host.Requests().size(), 1u);
    EXPECT_EQ(Started(300), "");
    // With WNOHANG, 0 means that the launcher is a child that has not ended yet.
    EXPECT_EQ(waitpid(launcher, nullptr, WNOHANG), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(UpdaterEntryTest, OverLongNamesEndTheRunHavingDoneNothing)
{
    SilentHost host;
    StartLauncher();
    // The 130 extra letters make the project name too long, so the run ends before it contacts the
    // host or touches the launcher.
    EXPECT_EQ(__RunUpdater((project + std::string(130, 'P') + " a").c_str()), 0);
    EXPECT_FALSE(host.Reached());
    EXPECT_EQ(waitpid(launcher, nullptr, WNOHANG), 0);
}

TEST_F(UpdaterEntryTest, AnOverLongExitLineStartsNothingButEndsTheLauncher)
{
    __SetAutoUpdateEnabled(0);
    StartLauncher();
    // The arguments are sized so that the program's command line comes to 512 characters, one more
    // than the limit of 511.
    EXPECT_EQ(__RunUpdater(Line(std::string(512 - project.size() - 5, 'a')).c_str()), 0);
    EXPECT_TRUE(LauncherEnded());
    EXPECT_EQ(Started(300), "");
    EXPECT_TRUE(LogHas(90, "Command line of 512 characters is too long to start (at most 511)")) << LogText();
}

// Scripts and answers are used in order: the login and the description first, then the main
// dialog's Update click and the payload. The update replaces readme.txt, a single box reports
// success, and after that the program starts and the launcher ends.
TEST_F(UpdaterEntryTest, TheFullRoadLogsInUpdatesAndStartsTheProgram)
{
    HoldKeys();
    WriteBytes("readme.txt", TextBytes("old"));
    TTestUpdate update;
    update.actions = {WholeFileAction("readme.txt", TextBytes("new readme"))};
    const TBytes payload = UpdatePayload(update);
    TTestDescription answer;
    answer.result = urUpdateRequired;
    // The announced size is the payload's real size, the same total that the chunk answer carries.
    answer.versions = {TTestVersion{1, static_cast<uint32_t>(payload.size()), "1.1", "new"}};
    UpdateHost host({Answer({DescriptionAnswer(answer)}),
                     Answer({ChunkAnswer(6, 0, payload, static_cast<uint32_t>(payload.size()))})});
    Use(host);
    dialogs.scripts.push_back([](TDialogModel* login) {
        login->OnEditChanged(LoginUserName, "ann");
        login->OnEditChanged(LoginPassword, "secret");
        login->OnCommand(LoginOk, NotifyClicked);
    });
    dialogs.scripts.push_back([](TDialogModel* dialog) { dialog->OnCommand(UpdateDialogUpdate, NotifyClicked); });
    StartLauncher();
    EXPECT_EQ(__RunUpdater(Line("-play").c_str()), 0);
    host.Finish();
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Brenmarsh login", "Timberfall v0"}));
    ASSERT_EQ(host.Requests().size(), 2u);
    TBytes names;
    // Project, current version, user, password and language travel as name values. They stand in
    // this order in the first request, after its first 8 bytes.
    for (const std::string& name : {project, std::string("0"), std::string("ann"), std::string("secret"), std::string("en")})
        AppendWord(names, TName(name.c_str()).Value());
    const TBytes request = host.Requests()[0];
    EXPECT_TRUE(std::equal(names.begin(), names.end(), request.begin() + 8));
    EXPECT_EQ(ReadBytes("readme.txt"), TextBytes("new readme"));
    std::string boxes;
    for (const TShownBox& box : g_ShownBoxes)
        boxes += box.text + "\n";
    // Prints the texts of the boxes on failure, since an unexpected one usually names the error.
    ASSERT_EQ(g_ShownBoxes.size(), 1u) << boxes;
    EXPECT_EQ(g_ShownBoxes[0].text, "Update completed successfully.");
    EXPECT_EQ(Started(), "-play|");
    EXPECT_TRUE(LauncherEnded());
}

} // namespace
