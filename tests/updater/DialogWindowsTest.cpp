/*
 * Opens the login and update dialogs in SDL windows on the offscreen video driver, then checks
 * their size, pixels and reaction to input. Input is made of SDL events pushed to the queue, which
 * reach the dialog when the window is pumped. Both dialogs point at the fixture's one client, so
 * what a test puts there is what they show, and what the user enters is read back from it.
 */
#include "DialogFixture.h"
#include "platform/dialog/DialogWindow.h"
#include "updater/TLoginDialog.h"
#include "updater/TUpdateDialog.h"

#include <cstdlib>
#include <fstream>

namespace {

class DialogWindowsTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        login.client = &client;
        dialog.client = &client;
    }

    // With DIALOG_SCREENSHOTS naming a folder, the window's pixels are kept
    // there as a PPM image to look at.
    static void KeepShot(const TDialogWindow& window, const std::string& name)
    {
        const char* folder = getenv("DIALOG_SCREENSHOTS");
        if (!folder)
            return;
        const TDialogCanvas& canvas = window.Canvas();
        std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
        out << "P6\n" << canvas.Width() << " " << canvas.Height() << "\n255\n";
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
            {
                const uint32_t p = canvas.Pixel(x, y);
                // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the
                // casts keep the low byte of each shift, in the order PPM wants.
                const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
                out.write(rgb, 3);
            }
    }

    // Set while the fixture is constructed, before SetUp and any window, because SDL reads the
    // variable when its video part starts.
    EnvironmentOverride video{"SDL_VIDEODRIVER", "offscreen"};
    TLoginDialog login;
    TUpdateDialog dialog;
};

TEST_F(DialogWindowsTest, TheDialogsOpenAtTheirSizesWithTheBanner)
{
    OfferThreeVersions(urUpdateRequired);
    client.languages.Add(TName("english"));
    client.languages.Add(TName("Deutsch"));
    dialog.selectedVersion = 2;
    dialog.showAll = 1;
    const struct
    {
        const char* name;
        TDialogModel* model;
        int width;
        int height;
    } cases[] = {{"login", &login, 452, 257}, {"update", &dialog, 474, 333}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        TDialogWindow window;
        ASSERT_TRUE(window.Open(test.model));
        window.Pump(0);
        int w = 0, h = 0;
        SDL_GetWindowSize(window.Window(), &w, &h);
        EXPECT_EQ(w, test.width);
        EXPECT_EQ(h, test.height);
        // The banner's sky is in the corner, its trees at the bottom.
        EXPECT_NE(window.Canvas().Pixel(2, 2), 0xF0F0F0u);
        // The shift leaves only the red part of the pixel.
        EXPECT_EQ(window.Canvas().Pixel(200, 56) >> 16, 18u);
        KeepShot(window, test.name);
        window.Close();
    }
}

TEST_F(DialogWindowsTest, AClickOnUpdateReachesTheDialogOnce)
{
    OfferThreeVersions(urNoUpdate);
    dialog.selectedVersion = 2;
    TDialogWindow window;
    ASSERT_TRUE(window.Open(&dialog));
    // Nothing to offer: the button is disabled and ignores the click.
    const TDialogRect r = dialog.Control(UpdateDialogUpdate)->rect;
    // Presses and releases the left button at the centre of the control. Both events carry the
    // window's id, and neither takes effect before Pump.
    auto click = [&] {
        for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
        {
            SDL_Event event = {};
            event.type = type;
            event.button.windowID = window.WindowId();
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = r.x + r.width / 2;
            event.button.y = r.y + r.height / 2;
            SDL_PushEvent(&event);
        }
        window.Pump(0);
    };
    click();
    EXPECT_FALSE(dialog.Control(UpdateDialogProgress)->shown);
    // Enabled by hand, as the client has no update to offer; the same click must now work.
    dialog.Control(UpdateDialogUpdate)->enabled = true;
    click();
    // Command 1006 prepared the update display.
    EXPECT_TRUE(dialog.Control(UpdateDialogProgress)->shown);
    // Starting the update disables the button again, so a further click cannot start a second one.
    EXPECT_FALSE(dialog.Control(UpdateDialogUpdate)->enabled);
    // The dialog's thread must be done before the window closes and the fixture's dialog and
    // client are destroyed.
    dialog.thread.WaitUntilDone();
    window.Close();
}

TEST_F(DialogWindowsTest, TheLoginTakesTypedNamesFromItsFirstEdit)
{
    client.user = TName("ann");
    TDialogWindow window;
    ASSERT_TRUE(window.Open(&login));
    auto push = [&](SDL_Event event) {
        event.key.windowID = window.WindowId();
        SDL_PushEvent(&event);
        window.Pump(0);
    };
    auto type = [&](const char* text) {
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        // The event holds its text in a fixed array, so longer text would be cut here.
        snprintf(event.text.text, sizeof(event.text.text), "%s", text);
        event.text.windowID = window.WindowId();
        SDL_PushEvent(&event);
        window.Pump(0);
    };
    auto key = [&](SDL_Keycode code) {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        push(event);
    };
    // The text is added behind the "ann" already in the edit. The two UTF-8 bytes C3 A9 are one
    // character and end up in the name as the single byte E9.
    type("-b\xC3\xA9");
    key(SDLK_TAB);
    type("secret");
    KeepShot(window, "login-typed");
    // Return ends the dialog with result 0, and the client then holds both entries.
    key(SDLK_RETURN);
    EXPECT_TRUE(login.Ended());
    EXPECT_EQ(login.Result(), 0);
    window.Close();
    EXPECT_EQ(client.user, TName("ann-b\xE9"));
    EXPECT_EQ(client.password, TName("secret"));
}

} // namespace
