/*
 * Checks what TUpdateDialog shows for a given client state and how it reacts to commands, status
 * reports and progress. Most tests fill the client through OfferThreeVersions, set
 * selectedVersion, call OnOpen and then read the texts, sizes and flags of the dialog's controls.
 * The later tests run DoModal with a scripted click, which takes the update through the scripted
 * host to the final message box. The dialog works on the fixture's client through a pointer, so
 * both sides see each other's changes.
 */
#include "updater/TUpdateDialog.h"

#include "DialogFixture.h"
#include "UpdateInstallation.h"

namespace {

class UpdateDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        dialog = std::make_unique<TUpdateDialog>();
        dialog->client = &client;
    }
    void TearDown() override
    {
        // The dialog holds a pointer to the fixture's client, so it goes before the base class
        // takes anything down.
        dialog.reset();
        DialogTest::TearDown();
    }

    TDialogControl& Edit() { return *dialog->Control(UpdateDialogEdit); }
    TDialogControl& List() { return *dialog->Control(UpdateDialogVersions); }
    TDialogControl& UpdateButton() { return *dialog->Control(UpdateDialogUpdate); }

    std::unique_ptr<TUpdateDialog> dialog;
};

const std::string Details2 = "Version 1.2 public beta.\r\n\r\nDownload size 4kb.\r\n\r\nabout 1.2\r\n\r\n";

TEST_F(UpdateDialogTest, ARequiredUpdateShowsTheLastVersionAndCoversTheHiddenList)
{
    OfferThreeVersions(urUpdateRequired);
    dialog->selectedVersion = 2;
    dialog->OnOpen();
    EXPECT_EQ(dialog->caption, "Timberfall v1.0");
    EXPECT_EQ(Edit().text, "New update available\r\n\r\n" + Details2);
    EXPECT_FALSE(List().shown);
    EXPECT_TRUE(UpdateButton().enabled);
    EXPECT_EQ(dialog->thread.updateReady.load(), 1);
    // With the list hidden, the edit grows by the list's height and the gap of 5 between them. The
    // width stays as it was.
    EXPECT_EQ(Edit().rect.height, dialog->initialEditRect.height + List().rect.height + 5);
    EXPECT_EQ(Edit().rect.width, dialog->initialEditRect.width);
}

// With showAll set, the list stays visible and the edit keeps its first height. OnOpen carries
// selectedVersion into the list; a selection notice carries it the other way.
TEST_F(UpdateDialogTest, WithEveryVersionOfferedTheListChoosesTheDetails)
{
    OfferThreeVersions(urLatestVersion);
    dialog->selectedVersion = 2;
    dialog->showAll = 1;
    dialog->OnOpen();
    EXPECT_TRUE(List().shown);
    EXPECT_EQ(List().lines, (std::vector<std::string>{"version 1.0 error (download size 2kb)",
                                                      "version 1.1 public (download size 3kb)",
                                                      "version 1.2 public beta (download size 4kb)"}));
    EXPECT_EQ(List().selection, 2);
    EXPECT_EQ(Edit().rect.height, dialog->initialEditRect.height);

    // A real control changes its selection before it sends the notice, so the test does both steps
    // in that order. The handler reads the new index from the control.
    List().selection = 0;
    dialog->OnCommand(UpdateDialogVersions, NotifySelectionChanged);
    EXPECT_EQ(dialog->selectedVersion, 0);
    EXPECT_EQ(List().selection, 0);
    EXPECT_EQ(Edit().text, "Latest version\r\n\r\nVersion 1.0 error.\r\n\r\nDownload size 2kb.\r\n\r\nabout 1.0\r\n\r\n");
}

TEST_F(UpdateDialogTest, NothingToOfferDisablesUpdate)
{
    OfferThreeVersions(urNoUpdate);
    dialog->selectedVersion = 2;
    dialog->OnOpen();
    // Version 2 is selected and exists, yet its details are left out, because this result offers
    // nothing to install.
    EXPECT_EQ(Edit().text, "No update\r\n\r\n");
    EXPECT_FALSE(UpdateButton().enabled);
    EXPECT_EQ(Edit().rect.height, dialog->initialEditRect.height + List().rect.height + 5);
}

TEST_F(UpdateDialogTest, ResultsAndKindsOutsideTheTablesShowEmptyTexts)
{
    OfferThreeVersions(urUpdateRequired);
    // A kind without a text leaves a gap before the full stop, as in "Version 1.2 ." below. An
    // unknown result likewise gives an empty heading, and a default language of 9 in a list of one
    // selects nothing.
    client.versions[2].kind = 99;
    dialog->selectedVersion = 2;
    dialog->OnOpen();
    EXPECT_EQ(Edit().text.rfind("New update available\r\n\r\nVersion 1.2 .\r\n\r\n", 0), 0u) << Edit().text;
    client.resultCode = 77;
    client.defaultLanguage = 9;
    client.languages.Add(TName("english"));
    dialog->Fill();
    EXPECT_EQ(Edit().text, "\r\n\r\n");
    EXPECT_EQ(dialog->Control(UpdateDialogLanguage)->selection, -1);
    EXPECT_EQ(dialog->Control(UpdateDialogLanguage)->lines, std::vector<std::string>{"english"});
}

// Reports that arrive before OnOpen are collected and not shown yet. OnOpen then shows them in
// place of the version details and leaves the update unavailable, even though the client's result
// offers one. The last file name given to OnFile is added to each report.
TEST_F(UpdateDialogTest, AStatusBeforeTheFillShowsTheLogAndKeepsUpdateDisabled)
{
    OfferThreeVersions(urUpdateRequired);
    dialog->selectedVersion = 2;
    dialog->OnFile("data/a.bin");
    dialog->OnStatus(urSecurityError, nullptr);
    dialog->OnStatus(urInvalidPacket, "type 9");
    EXPECT_EQ(Edit().text, "");
    dialog->OnOpen();
    EXPECT_EQ(Edit().text, "Security error data/a.bin\r\nInvalid packet data/a.bin (type 9)\r\n");
    EXPECT_FALSE(UpdateButton().enabled);
    EXPECT_EQ(dialog->thread.updateReady.load(), 0);
    EXPECT_FALSE(List().shown);
    // Once filled, a status replaces the edit's text.
    dialog->OnStatus(urUpdateError, nullptr);
    EXPECT_EQ(Edit().text, "Update error data/a.bin\r\n");
}

TEST_F(UpdateDialogTest, ProgressSetsTheBarAndTheTaskAndBreaksTheLineOnANewStage)
{
    dialog->OnFile("a.bin");
    testing::internal::CaptureStdout();
    dialog->OnProgress(UpdateStageDownloading, 49.9f);
    dialog->OnProgress(UpdateStageDownloading, 60.0f);
    dialog->OnProgress(UpdateStageFinalizing, 100.0f);
    // Three calls give two line breaks: one when downloading starts and one when finalizing
    // starts. The step from 49.9 to 60 stays within a stage and adds none.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\r\n\r\n");
    const TDialogControl& bar = *dialog->Control(UpdateDialogProgress);
    EXPECT_EQ(bar.rangeHigh, 100);
    EXPECT_EQ(bar.position, 100);
    EXPECT_EQ(dialog->Control(UpdateDialogTask)->text, "Finalizing update a.bin");
    dialog->OnProgress(UpdateStageDownloading, 49.9f);
    // The fraction is cut off, not rounded, and the bar may move back from 100.
    EXPECT_EQ(bar.position, 49);
}

TEST_F(UpdateDialogTest, TheEditKeepsItsNewestWholeLines)
{
    // Each line takes 9 characters and a line break of 2, so 11,000 characters are appended in
    // all. For the trimming to be tested, EditLimit has to be lower than that.
    for (int i = 0; i < 1000; ++i)
        dialog->AppendToEdit("line %04d", i);
    const std::string& text = Edit().text;
    EXPECT_LE(text.size(), size_t(TUpdateDialog::EditLimit));
    EXPECT_EQ(text.substr(0, 4), "line");
    EXPECT_EQ(text.substr(text.size() - 11), "line 0999\r\n");
    // One append adds at most 4,095 characters.
    dialog->AppendToEdit("%s", std::string(9000, 'x').c_str());
    EXPECT_LE(Edit().text.size(), size_t(TUpdateDialog::EditLimit));
    EXPECT_EQ(Edit().text.substr(0, 4), "line");
    // The 9,000 characters are cut to 4,095, and the line break comes on top of that: 4,097 at the
    // end of the text. Older lines are still in front, and the text begins at the start of one of
    // them.
    EXPECT_EQ(Edit().text.substr(Edit().text.size() - 4097), std::string(4095, 'x') + "\r\n");
}

TEST_F(UpdateDialogTest, ChoosingDeutschSwitchesTheTextsAndAsksAgain)
{
    OfferThreeVersions(urUpdateRequired);
    client.languages.Add(TName("english"));
    client.languages.Add(TName("Deutsch"));
    dialog->selectedVersion = 2;
    dialog->OnOpen();

    TTestDescription answer;
    answer.result = urUpdateRequired;
    answer.languages = {"english", "Deutsch"};
    answer.versions = {TTestVersion{1, 2048, "2.0", "neu"}};
    UpdateHost host({Answer({DescriptionAnswer(answer)})});
    Use(host);
    // The coming answer offers a single version, so the earlier index 2 would point past its list.
    dialog->selectedVersion = 0;
    dialog->Control(UpdateDialogLanguage)->selection = 1;
    dialog->OnCommand(UpdateDialogLanguage, NotifySelectionChanged);
    host.Finish();
    ASSERT_EQ(host.Requests().size(), 1u);
    const TBytes request = host.Requests()[0];
    ASSERT_GE(request.size(), 28u);
    // The language is the fifth name of the request: 8 bytes of length and type and four names of
    // 4 bytes come before it, which puts it at offset 24.
    EXPECT_EQ(request[24] | request[25] << 8 | request[26] << 16 | uint32_t(request[27]) << 24, TName("Deutsch").Value());
    // The texts use one byte for each umlaut. The literal is split after \xD6 because the letters
    // "ff" that follow are hexadecimal digits and would be read as part of the escape.
    EXPECT_EQ(Edit().text, "Neues Update verf\xFCgbar\r\n\r\nVersion 2.0 \xD6" "ffentlich.\r\n\r\n"
                           "Downloadgr\xF6sse 2kb.\r\n\r\nneu\r\n\r\n");
    EXPECT_EQ(dialog->Control(UpdateDialogLanguage)->selection, 1);
    EXPECT_STREQ(g_UpdateTexts.updateCaption.Text(), "Brenmarsh Update");
}

// Adds an offer that can really be installed. OfferUpdate prepares the old file and the client's
// version and returns the payload, which the test hands to the host itself or leaves out to make
// the update fail.
class UpdateThreadTest : public UpdateDialogTest
{
protected:
    // Offers version 1.1, whose update writes readme.txt.
    TBytes OfferUpdate()
    {
        WriteBytes("readme.txt", TextBytes("old"));
        TTestUpdate update;
        update.actions = {WholeFileAction("readme.txt", TextBytes("new readme"))};
        client.resultCode = urUpdateRequired;
        TUpdateVersion version;
        version.name = TName("1.1");
        version.kind = 1;
        client.versions.Add(version);
        dialog->selectedVersion = 0;
        return UpdatePayload(update);
    }
};

TEST_F(UpdateThreadTest, AnAppliedUpdateEndsWithTheSuccessBox)
{
    const TBytes payload = OfferUpdate();
    UpdateHost host({Answer({ChunkAnswer(6, 0, payload, static_cast<uint32_t>(payload.size()))})});
    Use(host);
    // The script plays the user while DoModal runs. The host has one exchange ready, and the
    // single request counted below shows that the second click started no other download.
    dialogs.scripts.push_back([](TDialogModel* model) {
        model->OnCommand(UpdateDialogUpdate, NotifyClicked);
        // A second click finds nothing to start.
        model->OnCommand(UpdateDialogUpdate, NotifyClicked);
    });
    EXPECT_EQ(dialog->DoModal(), 0);
    host.Finish();
    EXPECT_EQ(host.Requests().size(), 1u);
    EXPECT_EQ(ReadBytes("readme.txt"), TextBytes("new readme"));
    ASSERT_EQ(g_ShownBoxes.size(), 1u);
    EXPECT_EQ(g_ShownBoxes[0].caption, "Brenmarsh update");
    EXPECT_EQ(g_ShownBoxes[0].text, "Update completed successfully.");
    EXPECT_EQ(g_ShownBoxes[0].style, MessageBoxIconInformation | MessageBoxSystemModal);
    EXPECT_FALSE(dialog->Control(UpdateDialogProgress)->shown);
    EXPECT_TRUE(dialog->Control(UpdateDialogLanguage)->enabled);
    // Once the update is applied there is nothing left to install, so this button stays disabled
    // while the language choice is open again.
    EXPECT_FALSE(UpdateButton().enabled);
}

TEST_F(UpdateThreadTest, AFailedUpdateEndsWithTheFailureBox)
{
    OfferUpdate();
    // The host answers the download with a bare result instead of a chunk, so no data arrives and
    // readme.txt must keep its old text.
    UpdateHost host({Answer({ResultAnswer(urUpdateError)})});
    Use(host);
    dialogs.scripts.push_back([](TDialogModel* model) { model->OnCommand(UpdateDialogUpdate, NotifyClicked); });
    EXPECT_EQ(dialog->DoModal(), 0);
    ASSERT_EQ(g_ShownBoxes.size(), 1u);
    EXPECT_EQ(g_ShownBoxes[0].text, "Update failed.");
    EXPECT_EQ(ReadBytes("readme.txt"), TextBytes("old"));
}

TEST_F(UpdateThreadTest, WithoutAWindowTheDialogReturnsAtOnce)
{
    g_DialogRunner = nullptr;
    // Here -1 means that no dialog was shown at all; a dialog that ran returns 0, even when its
    // update failed.
    EXPECT_EQ(dialog->DoModal(), -1);
    EXPECT_TRUE(LogHas(90, "Update dialog: no window could be made")) << LogText();
}

} // namespace
