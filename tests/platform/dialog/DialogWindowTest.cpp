/*
 * Drives a dialog window on SDL's offscreen video driver and checks what its model receives and
 * what its canvas shows. Helpers push SDL events addressed to the window and then pump it, so
 * input takes effect inside Pump on the test's thread. The model records commands, holds the
 * controls' text and selection, and takes posted changes, which the pump applies. The last tests
 * cover a video driver that does not exist and the conversion between Cp1252 and UTF-8.
 */
#include "platform/dialog/DialogWindow.h"

#include "EnvironmentOverride.h"
#include "platform/dialog/Cp1252.h"
#include "platform/dialog/DialogMessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace {

// A dialog that records what reaches it.
class RecordingDialog : public TDialogModel
{
public:
    RecordingDialog()
    {
        // Model text is Cp1252: 0xE4 is a small a with diaeresis. The window title is expected in
        // UTF-8.
        caption = "Recorder \xE4";
        width = 300;
        height = 200;
        // The order matters twice: Tab walks the controls in it, and the lines below reach the
        // buttons by index 3 to 5.
        controls = {
            Make(10, ControlEdit, 10, 10, 120, 21),
            Make(11, ControlPasswordEdit, 10, 40, 120, 21),
            Make(12, ControlProgressBar, 10, 70, 202, 21),
            Make(1, ControlButton, 10, 160, 80, 23),
            Make(2, ControlButton, 100, 160, 80, 23),
            Make(13, ControlButton, 190, 160, 80, 23),
        };
        controls[3].text = "OK";
        controls[4].text = "Cancel";
        controls[5].text = "Off";
        controls[5].enabled = false;
        initialFocus = 10;
        defaultButton = 1;
    }
    void OnCommand(int id, int notification) override { commands.push_back({id, notification}); }

    static TDialogControl Make(int id, TDialogControlKind kind, int x, int y, int w, int h)
    {
        TDialogControl control;
        control.id = id;
        control.kind = kind;
        control.rect = TDialogRect{x, y, w, h};
        return control;
    }

    // Pairs of control id and notification, in order of arrival.
    std::vector<std::pair<int, int>> commands;
};

// A left click at the point of the window, then one pump of its events.
void ClickAt(TDialogWindow& window, int x, int y)
{
    // Both halves of the click are queued before the pump, and both carry the window's id so that
    // they are taken as this window's events.
    for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
    {
        SDL_Event event = {};
        event.type = type;
        event.button.windowID = window.WindowId();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
    window.Pump(0);
}

class DialogWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.Open(&dialog));
        // Events left from an earlier window.
        SDL_PumpEvents();
        // Pumping first brings pending system events into the queue, so that the flush drops them
        // as well.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void Click(int x, int y) { ClickAt(window, x, y); }
    void ClickCentre(int id)
    {
        // For OK, at (10, 160) and 80 x 23 in size, this clicks (50, 171).
        const TDialogRect& r = dialog.Control(id)->rect;
        Click(r.x + r.width / 2, r.y + r.height / 2);
    }
    // Sends the key press without a release, so the dialog has to act on the press.
    void Key(SDL_Keycode key, uint16_t mod = 0)
    {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.windowID = window.WindowId();
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
        window.Pump(0);
    }
    void Type(const char* utf8)
    {
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = window.WindowId();
        // The event holds its text in a fixed array, so a longer string is cut to fit. Keep typed
        // test strings short.
        snprintf(event.text.text, sizeof(event.text.text), "%s", utf8);
        SDL_PushEvent(&event);
        window.Pump(0);
    }
    // The pixels of a control's rectangle.
    std::vector<uint32_t> Pixels(int id)
    {
        const TDialogRect& r = dialog.Control(id)->rect;
        std::vector<uint32_t> pixels;
        // Row by row over the whole rectangle, so two captures are equal only if every pixel is.
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                pixels.push_back(window.Canvas().Pixel(x, y));
        return pixels;
    }

    // Declared before the window, so the override is in place when SetUp opens it and is undone
    // only after the window is destroyed. The dialog likewise outlives the window that was opened
    // on it.
    EnvironmentOverride video{"SDL_VIDEODRIVER", "offscreen"};
    RecordingDialog dialog;
    TDialogWindow window;
};

TEST_F(DialogWindowTest, TheWindowHasTheDialogsSizeAndTitle)
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window.Window(), &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    EXPECT_STREQ(SDL_GetWindowTitle(window.Window()), "Recorder \xC3\xA4");
    EXPECT_EQ(window.Canvas().Width(), 300);
}

TEST_F(DialogWindowTest, ClicksOnEnabledButtonsBecomeCommands)
{
    ClickCentre(1);
    // The disabled button is clicked between the other two, and its id must be absent from the
    // record.
    ClickCentre(13);
    ClickCentre(2);
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{1, NotifyClicked}, {2, NotifyClicked}}));
}

TEST_F(DialogWindowTest, KeysMoveTheFocusAndPressButtons)
{
    // The focus starts on edit 10 and Tab passes over the progress bar and the disabled button. In
    // the last case it goes 11, 1, 2 and wraps to 10; Shift+Tab steps back to 2, where Enter
    // presses the focused Cancel and not the default OK.
    const struct
    {
        const char* name;
        std::vector<std::pair<SDL_Keycode, uint16_t>> keys;
        std::vector<std::pair<int, int>> commands;
    } cases[] = {
        {"Enter in an edit presses the default button", {{SDLK_RETURN, 0}}, {{1, 0}}},
        {"Escape is Cancel", {{SDLK_ESCAPE, 0}}, {{2, 0}}},
        {"Tab twice reaches OK, Space presses it", {{SDLK_TAB, 0}, {SDLK_TAB, 0}, {SDLK_SPACE, 0}}, {{1, 0}}},
        {"Tab skips the disabled button back to the first edit",
         {{SDLK_TAB, 0}, {SDLK_TAB, 0}, {SDLK_TAB, 0}, {SDLK_TAB, 0}, {SDLK_TAB, KMOD_SHIFT}, {SDLK_RETURN, 0}},
         {{2, 0}}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Reopening puts the focus back on the initial edit, so no case depends on where the one
        // before it ended.
        window.Close();
        dialog.commands.clear();
        ASSERT_TRUE(window.Open(&dialog));
        for (const auto& [key, mod] : test.keys)
            Key(key, mod);
        EXPECT_EQ(dialog.commands, test.commands);
    }
}

TEST_F(DialogWindowTest, TypedTextReachesTheFocusedEditInItsCodePage)
{
    // The text is "ann " followed by an e acute, a euro sign and a snowman. The first two become
    // 0xE9 and 0x80; the snowman has no place in Cp1252 and is dropped.
    Type("ann \xC3\xA9\xE2\x82\xAC\xE2\x98\x83");
    EXPECT_EQ(dialog.Control(10)->text, "ann \xE9\x80");
    // Left puts the caret before the euro sign, so Backspace removes the 0xE9. Home and Delete
    // then remove the small a, which leaves room for the capital one.
    Key(SDLK_LEFT);
    Key(SDLK_BACKSPACE);
    Key(SDLK_HOME);
    Key(SDLK_DELETE);
    Type("A");
    Key(SDLK_END);
    Type("!");
    EXPECT_EQ(dialog.Control(10)->text, "Ann \x80!");
}

TEST_F(DialogWindowTest, ThePasswordEditDrawsNoneOfItsCharacters)
{
    Key(SDLK_TAB);
    // W and i differ much in width, so any trace of the real characters would make the two
    // captures differ.
    Type("WWW");
    window.Pump(0);
    const std::vector<uint32_t> wide = Pixels(11);
    EXPECT_EQ(dialog.Control(11)->text, "WWW");
    dialog.OnEditChanged(11, "iii");
    // An empty change, which gives the next pump posted work although the edit itself received no
    // input event.
    dialog.Post([] {});
    window.Pump(0);
    // Both texts have three characters, so the same three bullets are expected.
    EXPECT_EQ(Pixels(11), wide);
    // Bullets were drawn.
    EXPECT_NE(std::count(wide.begin(), wide.end(), DialogLook::Text), 0);
}

TEST_F(DialogWindowTest, AHalfFullBarFillsHalfItsInnerWidth)
{
    dialog.Post([this] { dialog.Control(12)->position = 50; });
    window.Pump(0);
    const TDialogRect& r = dialog.Control(12)->rect;
    int filled = 0;
    // Counts along one row at mid-height. The bar is 202 wide with a one pixel edge on each side,
    // so position 50 must fill 100 of the inner 200.
    for (int x = r.x; x < r.x + r.width; ++x)
        filled += window.Canvas().Pixel(x, r.y + r.height / 2) == DialogLook::ProgressFill;
    EXPECT_EQ(filled, (r.width - 2) / 2);
}

TEST_F(DialogWindowTest, ChangesFromAnotherThreadApplyInOrderOnThePump)
{
    // The worker never touches the controls itself: its closures run on the thread that pumps. The
    // hundred posts, the send and the end must take effect in that order.
    std::thread worker([this] {
        for (int i = 0; i < 100; ++i)
            dialog.Post([this, i] { dialog.Control(10)->text += std::to_string(i % 10); });
        dialog.Send([this] { dialog.Control(10)->text += "|"; });
        dialog.End(4);
    });
    // Pumping has to go on while the worker runs, since its changes are applied only here.
    while (!dialog.Ended())
        window.Pump(5);
    worker.join();
    // Applies whatever was still queued when the loop saw the end.
    window.Pump(0);
    std::string expected;
    for (int i = 0; i < 100; ++i)
        expected += std::to_string(i % 10);
    // The bar comes last only if the sent change did not overtake the posted ones.
    EXPECT_EQ(dialog.Control(10)->text, expected + "|");
    EXPECT_EQ(dialog.Result(), 4);
}

// A dialog with a list and a drop-down list.
class ListDialog : public RecordingDialog
{
public:
    ListDialog()
    {
        // Replaces the controls that the base constructor made, so the ids of the edits and
        // buttons do not exist in this dialog.
        controls = {Make(20, ControlListBox, 10, 10, 200, 80), Make(21, ControlComboBox, 10, 100, 120, 90)};
        controls[0].lines = {"one", "two", "three"};
        controls[1].lines = {"English", "Deutsch"};
        controls[1].selection = 0;
        initialFocus = 0;
    }
};

TEST(DialogLists, ClicksAndArrowsChooseLines)
{
    EnvironmentOverride video("SDL_VIDEODRIVER", "offscreen");
    ListDialog dialog;
    TDialogWindow window;
    ASSERT_TRUE(window.Open(&dialog));
    auto click = [&](int x, int y) { ClickAt(window, x, y); };
    const int line = DialogListLineHeight();
    // The list starts at y 10 and has a one pixel edge, so its lines begin at 11. One and a half
    // lines further down is the middle of the second line, index 1.
    click(50, 11 + line + line / 2);
    EXPECT_EQ(dialog.Control(20)->selection, 1);
    // The click also gave the list the focus, so the arrow key moves its selection from 1 to 2.
    SDL_Event down = {};
    down.type = SDL_KEYDOWN;
    down.key.windowID = window.WindowId();
    down.key.keysym.sym = SDLK_DOWN;
    SDL_PushEvent(&down);
    window.Pump(0);
    EXPECT_EQ(dialog.Control(20)->selection, 2);
    // The drop-down opens below its field; a click on its second line chooses it.
    click(50, 110);
    // openCombo is the index among the controls, not the id 21, and -1 means that no list is open.
    EXPECT_EQ(window.View().openCombo, 1);
    const TDialogRect list = ComboListRect(*dialog.Control(21));
    click(50, list.y + 1 + line + line / 2);
    EXPECT_EQ(window.View().openCombo, -1);
    EXPECT_EQ(dialog.Control(21)->selection, 1);
    // One notification for each changed selection: the click, the arrow key and the drop-down's
    // line. Opening the drop-down sends none.
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{
                                   {20, NotifySelectionChanged}, {20, NotifySelectionChanged}, {21, NotifySelectionChanged}}));
}

TEST(DialogWithoutDisplay, NoWindowAndNoBox)
{
    // SDL cannot start a driver of this name, so both calls must report failure at once and not
    // wait for an answer.
    EnvironmentOverride video("SDL_VIDEODRIVER", "no-such-driver");
    RecordingDialog dialog;
    EXPECT_EQ(__RunDialogWindow(&dialog), -1);
    EXPECT_FALSE(__ShowDialogMessageBox("Brenmarsh update", "Update failed.", 0x40));
}

TEST(Cp1252, ConvertsBothWays)
{
    EXPECT_EQ(Cp1252ToUtf8("\x80\xE4\x9F"), "\xE2\x82\xAC\xC3\xA4\xC5\xB8");
    // The snowman has no Cp1252 code, and the final 0xC3 is a lead byte without its continuation.
    // Both are left out and the rest still converts.
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xC3\xA4\xC5\xB8\xE2\x98\x83\xC3"), "\x80\xE4\x9F");
}

} // namespace
