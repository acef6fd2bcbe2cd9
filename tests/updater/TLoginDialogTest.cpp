/*
 * Runs the login dialog without a window: a script stands in for the user, types into the two
 * fields and presses a button while DoModal() runs. The tests then check the result and the user
 * and password names left in the client.
 */
#include "updater/TLoginDialog.h"

#include "DialogFixture.h"

namespace {

using LoginDialogTest = DialogTest;

TEST_F(LoginDialogTest, TheButtonsSetTheNamesAndTheResult)
{
    const struct
    {
        // OK takes the typed names, Anonymous clears both whatever was typed, and Cancel returns 1
        // and leaves the client as it was.
        const char* name;
        std::string typedUser;
        std::string typedPassword;
        int button;
        int result;
        TName user;
        TName password;
    } cases[] = {
        {"OK", "ann", "secret", LoginOk, 0, TName("ann"), TName("secret")},
        {"OK with empty fields", "", "", LoginOk, 0, TName(), TName()},
        {"Anonymous", "ann", "secret", LoginAnonymous, 0, TName(), TName()},
        {"Cancel", "ann", "secret", LoginCancel, 1, TName("before"), TName("kept")},
        {"OK reads 127 characters", std::string(200, 'u'), "p", LoginOk, 0,
         TName(std::string(127, 'u').c_str()), TName("p")},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        TLoginDialog login;
        login.client = &client;
        client.user = TName("before");
        client.password = TName("kept");
        std::string startText;
        // Captures by reference are valid here because the script runs inside DoModal(), while the
        // locals still exist.
        dialogs.scripts.push_back([&](TDialogModel* model) {
            startText = model->Control(LoginUserName)->text;
            model->OnEditChanged(LoginUserName, test.typedUser);
            model->OnEditChanged(LoginPassword, test.typedPassword);
            model->OnCommand(test.button, NotifyClicked);
        });
        EXPECT_EQ(login.DoModal(), test.result);
        EXPECT_EQ(startText, "before");
        EXPECT_EQ(client.user, test.user);
        EXPECT_EQ(client.password, test.password);
    }
}

TEST_F(LoginDialogTest, WithoutAWindowTheLoginGivesMinusOne)
{
    // Without a runner the result is -1, distinct from 0 and 1 for the buttons.
    g_DialogRunner = nullptr;
    TLoginDialog login;
    login.client = &client;
    EXPECT_EQ(login.DoModal(), -1);
    EXPECT_TRUE(LogHas(90, "Login dialog: no window could be made")) << LogText();
}

} // namespace
