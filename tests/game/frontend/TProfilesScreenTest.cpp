// The profiles window: a row per profile, the selected row's name in the
// edit with its totals, and new, delete, rename and select through the
// real profile manager.
#include "LoadSaveFixture.h"

namespace {

// Kept outside the class because the name source is a plain function pointer, which cannot carry a
// reference to the test. The pointer it returns stays good until this string is changed.
std::u16string g_ProfilesTestUser = u"Ann";

// Opens the profiles window for a user name that the test can choose. The buttons go by index: 0
// makes a new profile, 1 deletes, 2 renames and 3 selects.
class ProfilesWindowTest : public LoadSaveScreensTest
{
protected:
    void SetUp() override
    {
        LoadSaveScreensTest::SetUp();
        // The string outlives a single test and some tests change it, so it is set again for each
        // one.
        g_ProfilesTestUser = u"Ann";
        // The plus sign turns the lambda into a function pointer, which works only as long as it
        // captures nothing.
        menu->userNameSource = +[] { return g_ProfilesTestUser.c_str(); };
    }
    void OpenProfiles() { OpenWindow("LoadSaveProfiles"); }
    TUIItem* Button(int index) { return menu->profiles.aProfileButton[index]; }
    // Reads the names from the profile manager and not from the grid, so the tests see what is
    // stored, in the manager's order.
    std::vector<std::u16string> Names()
    {
        std::vector<std::u16string> names;
        for (int i = 0; i < profiles->GetProfileCount(); ++i)
            names.emplace_back(profiles->GetProfile(i)->name.Text());
        return names;
    }
    std::u16string EditText() { return std::u16string(menu->profiles.pProfileEdit->editText.Text()); }
    // Label 0 holds the play time, 1 the two totals and 2 the number of games started.
    std::string Value(int label) { return menu->profiles.aProfileInfo[label]->valueText.c_str(); }
    // Types a name into the edit and accepts it, as Enter does.
    void Rename(const std::u16string& name)
    {
        ClickButton(Button(2));
        // A failed ASSERT leaves this helper only; the calling test runs on.
        ASSERT_TRUE(menu->profiles.pProfileEdit->HasInput());
        menu->profiles.pProfileEdit->SetText(name.c_str());
        menu->profiles.pProfileEdit->KillInputFocus(TUIEdit::TInputEnd::Accepted);
    }
};

TEST_F(ProfilesWindowTest, ASingleProfileCanBeRenamedButNotDeletedNorSelectedAgain)
{
    profile->playTime = 3725.0f;
    profile->firstTotal = 12;
    profile->secondTotal = 30;
    profile->gamesStarted = 4;
    OpenProfiles();
    TUIGrid* grid = menu->profiles.pProfilesGrid;
    EXPECT_EQ(grid->rowCount, 1);
    // Choosing the row fills the edit and the totals and decides which buttons are on. Delete is
    // off because this is the only profile, and Select because it is already the selected one.
    grid->SetSelectedRow(0);
    EXPECT_TRUE(IsOn(Button(0)));
    EXPECT_FALSE(IsOn(Button(1)));
    EXPECT_TRUE(IsOn(Button(2)));
    EXPECT_FALSE(IsOn(Button(3)));
    EXPECT_TRUE(menu->profiles.pProfileEdit->IsVisible());
    EXPECT_EQ(EditText(), u"Ann");
    // The expected text comes from FormatGameTime itself, so the test does not fix the format.
    EXPECT_EQ(Value(0), FormatGameTime(3725.0f));
    EXPECT_EQ(Value(1), "12 + 30");
    EXPECT_EQ(Value(2), "4");
    // No row: nothing to act on, nothing shown.
    grid->SetSelectedRow(-1);
    // Starts at 1, since making a new profile needs no row.
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(IsOn(Button(i))) << i;
    EXPECT_FALSE(menu->profiles.pProfileEdit->IsVisible());
    EXPECT_FALSE(menu->profiles.aProfileInfo[0]->IsVisible());
}

TEST_F(ProfilesWindowTest, NewProfilesOfOneUserTakeNumbersAfterThePlainName)
{
    OpenProfiles();
    // Ann is taken by the existing profile, so the first click makes Ann01; the second finds both
    // names taken and makes Ann02.
    ClickButton(Button(0));
    ClickButton(Button(0));
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann", u"Ann01", u"Ann02"}));
    // The new profile is the selected one and its row is chosen.
    EXPECT_EQ(profiles->GetSelectedIndex(), 2);
    EXPECT_EQ(menu->profiles.pProfilesGrid->rowCount, 3);
    EXPECT_EQ(menu->profiles.pProfilesGrid->selectedRow, 2);
    // With three profiles Delete is on, while Select is off because the new profile is already
    // selected.
    EXPECT_TRUE(IsOn(Button(1)));
    EXPECT_FALSE(IsOn(Button(3)));
}

TEST_F(ProfilesWindowTest, ANameTakenInAnotherCaseAlsoCounts)
{
    // Differs from Ann only in case and still counts as taken. The number goes behind the user's
    // own spelling, which gives aNN01.
    g_ProfilesTestUser = u"aNN";
    OpenProfiles();
    ClickButton(Button(0));
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann", u"aNN01"}));
}

// A 40-character login: the default profile took its first 31 characters,
// a new one takes 29 and "01", within the 31 a profile name holds.
TEST_F(ProfilesWindowTest, ALongUserNameIsCutSoItsNumberFits)
{
    const std::u16string login(40, u'q');
    g_ProfilesTestUser = login;
    auto* first = new TFernhollowPlayerProfile(login.substr(0, 31).c_str());
    ASSERT_EQ(profiles->AddProfile(first), 0);
    OpenProfiles();
    ClickButton(Button(0));
    // The three are Ann, the 31-character profile added above and the new one. The test must stop
    // on a wrong count, because index 2 is read next.
    ASSERT_EQ(profiles->GetProfileCount(), 3);
    EXPECT_EQ(Names()[2], login.substr(0, 29) + u"01");
}

TEST_F(ProfilesWindowTest, TheEditTakesNoMoreThanAProfileNameHolds)
{
    OpenProfiles();
    menu->profiles.pProfilesGrid->SetSelectedRow(0);
    // With 30 characters there is room for one more; with 31 the next character is refused.
    menu->profiles.pProfileEdit->SetText(std::u16string(30, u'x').c_str());
    EXPECT_TRUE(menu->profiles.pProfileEdit->Accepts(u'y'));
    menu->profiles.pProfileEdit->SetText(std::u16string(31, u'x').c_str());
    EXPECT_FALSE(menu->profiles.pProfileEdit->Accepts(u'y'));
}

TEST_F(ProfilesWindowTest, RenamingChangesTheNameAndADuplicateShowsItsDialog)
{
    ASSERT_EQ(profiles->AddProfile(new TFernhollowPlayerProfile(u"Bob")), 0);
    OpenProfiles();
    menu->profiles.pProfilesGrid->SetSelectedRow(0);
    Rename(u"Cid");
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Cid", u"Bob"}));
    // A rename that succeeds opens no dialog, so the profiles window stays on top.
    EXPECT_TRUE(OpenDialogs().back() == "Profiles");

    // Matches Bob in all but case and is refused as a duplicate. The stored name stays Cid, and
    // the edit shows it again in place of the typed text.
    Rename(u"bob");
    EXPECT_EQ(OpenDialogs().back(), "ProfilesRenameFailDuplicate");
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Cid", u"Bob"}));
    EXPECT_EQ(EditText(), u"Cid");
}

TEST_F(ProfilesWindowTest, CancellingARenamePutsTheNameBack)
{
    OpenProfiles();
    menu->profiles.pProfilesGrid->SetSelectedRow(0);
    ClickButton(Button(2));
    menu->profiles.pProfileEdit->SetText(u"Zed");
    // Differs from the Rename helper only in how the input ends: cancelled, the typed name is
    // dropped and the edit takes the stored one back.
    menu->profiles.pProfileEdit->KillInputFocus(TUIEdit::TInputEnd::Cancelled);
    EXPECT_EQ(EditText(), u"Ann");
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann"}));
}

TEST_F(ProfilesWindowTest, SelectingAndDeletingFollowTheGamesSelectedProfile)
{
    ASSERT_EQ(profiles->AddProfile(new TFernhollowPlayerProfile(u"Bob")), 0);
    OpenProfiles();
    TUIGrid* grid = menu->profiles.pProfilesGrid;
    EXPECT_EQ(grid->rowCount, 2);
    grid->SetSelectedRow(0);
    // Select is on for Ann's row, so at this point the game's selected profile is another one.
    ASSERT_TRUE(IsOn(Button(3)));
    ClickButton(Button(3));
    EXPECT_EQ(profiles->GetSelectedIndex(), 0);
    EXPECT_EQ(grid->selectedRow, 0);
    EXPECT_FALSE(IsOn(Button(3)));

    // Choosing a row does not select its profile for the game; it only decides which one the
    // buttons act on, here Bob.
    grid->SetSelectedRow(1);
    ClickButton(Button(1));
    Run(1.0f);
    // The click alone deletes nothing. The confirmation must be on top before its first button can
    // be pressed.
    ASSERT_EQ(OpenDialogs().back(), "ProfilesDeleteConfirm");
    ClickButton(DialogButton("ProfilesDeleteConfirm", 0));
    Run(1.0f);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann"}));
    EXPECT_EQ(grid->rowCount, 1);
    EXPECT_EQ(grid->selectedRow, 0);
    // One profile is left, so Delete is off again.
    EXPECT_FALSE(IsOn(Button(1)));
    EXPECT_FALSE(std::filesystem::exists(ProfileFolder(u"Bob")));
}

TEST_F(ProfilesWindowTest, HidingTheWindowEndsARenameAsAccepted)
{
    OpenProfiles();
    menu->profiles.pProfilesGrid->SetSelectedRow(0);
    ClickButton(Button(2));
    menu->profiles.pProfileEdit->SetText(u"Dee");
    // Called directly, as when the window is hidden during a rename. The edit loses its input, and
    // the typed Dee does not reach the profile, which is still called Ann.
    menu->profiles.OnProfilesHidden(nullptr);
    EXPECT_FALSE(menu->profiles.pProfileEdit->HasInput());
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann"}));
}

TEST_F(ProfilesWindowTest, WithoutAnyRowTheActionsDoNothing)
{
    OpenProfiles();
    menu->profiles.pProfilesGrid->SetSelectedRow(-1);
    // The handlers are called directly because their buttons are off without a row. They have to
    // check for the missing row themselves, and they neither open a dialog nor start a rename.
    menu->profiles.OnSelectProfile(nullptr);
    menu->profiles.OnDeleteProfileConfirmed(nullptr);
    menu->profiles.OnRenameProfileClick(nullptr);
    menu->profiles.OnRenameProfile(nullptr);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann"}));
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"LoadSave", "Profiles"}));
    EXPECT_FALSE(menu->profiles.pProfileEdit->HasInput());
}

} // namespace
