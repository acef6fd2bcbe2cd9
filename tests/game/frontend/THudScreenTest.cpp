/*
 * Checks the in-game HUD by setting game state by hand and reading back which items are visible,
 * where they stand and what they say. A typical test sets fields of the logic manager or option
 * variables, builds the HUD with StartHud, then calls Frame for one update or Run for a stretch of
 * time before it looks. Flags for the machines a level has are set before StartHud. Objects a test
 * lends to the menu or to globals, such as a texture, a profile or a multiplayer manager, are
 * taken back before the test ends. The tests of the chip text and of the language files work
 * without the fixture.
 */
#include "HudFixture.h"

#include "engine/input/TInputAction.h"
#include "game/frontend/OptionVariables.h"
#include "game/frontend/TUIChat.h"
#include "game/frontend/TUIEdit.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/transport/TNetworkClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using TMachine = TGameLogicManager::TMachine;

// The key captions expected for one machine, in the order they are shown. An empty list means that
// no row may be visible.
struct TKeyRowsCase
{
    int machine;
    std::vector<std::u16string> rows;
};

TEST_F(HudTest, EachMachineShowsItsKeyRowsOnBackgroundsAsWideAsTheWidestRow)
{
    // The cases run on one HUD, so each switch must also clear what the last machine left: the
    // feller's seven rows are followed by the player's two. The chip truck has the same rows as
    // the truck, and the chip factory view has none.
    const TKeyRowsCase cases[] = {
        {TGameLogicManager::MachineCutter, {u"Drive", u"Cut with the saw"}},
        {TGameLogicManager::MachinePuller, {u"P0", u"P1", u"P2", u"P3"}},
        {TGameLogicManager::MachineSawmillCrane, {u"S0", u"S1", u"S2"}},
        {TGameLogicManager::MachineLifter, {u"L0", u"L1", u"L2"}},
        {TGameLogicManager::MachineTruckCrane, {u"T0", u"T1", u"T2", u"T3"}},
        {TGameLogicManager::MachineTruck, {u"Drive the truck", u"Lights"}},
        {TGameLogicManager::MachineFeller, {u"F0", u"F1", u"F2", u"F3", u"F4", u"F5", u"F6"}},
        {TGameLogicManager::MachinePlayer, {u"Walk", u"Saw"}},
        {TGameLogicManager::MachineChipTruck, {u"Drive the truck", u"Lights"}},
        {TGameLogicManager::ViewChipFactory, {}},
    };
    StartHud(TGameLogicManager::MachineCutter);
    for (const TKeyRowsCase& entry : cases)
    {
        logic->parameters.machine = entry.machine;
        Frame();
        EXPECT_EQ(ShownKeyRows(), entry.rows) << "machine " << entry.machine;
    }
    // The loop ended on a view without rows, so the cutter is selected again to have something to
    // measure.
    logic->parameters.machine = TGameLogicManager::MachineCutter;
    Frame();
    // "Cut with the saw": 16 characters of 10 units.
    const float widest = 16.0f * Advance;
    // 16 characters of 10 units plus 10 make 170. Both backgrounds get that width, though the row
    // "Drive" has just 5 characters and would need 60 by itself.
    EXPECT_NEAR(Item("KeysBG 0")->size.x, widest + 10.0f, 1e-3f);
    EXPECT_NEAR(Item("KeysBG 1")->size.x, widest + 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Item("KeysBG 1")->size.y, 22.0f);
}

TEST_F(HudTest, TheTruckAndTheChipTruckShowNoRadarAndLetTheFellerSawStartAgainEveryFrame)
{
    for (int machine : {int(TGameLogicManager::MachineTruck), int(TGameLogicManager::MachineChipTruck)})
    {
        StartHud(machine);
        // Both machines report a tree in reach, so a radar that looked at these flags without
        // checking the controlled machine would appear here.
        logic->GetCutter()->closest.shown = 1;
        logic->GetFeller()->closest.shown = 1;
        for (int frame = 0; frame < 2; ++frame)
        {
            // Cleared before each frame, so the 1 read afterwards must have been written by that
            // frame. The second pass shows that it happens again and not just on the first update.
            logic->GetFeller()->canplaysound = 0;
            Frame();
            EXPECT_EQ(logic->GetFeller()->canplaysound, 1);
        }
        EXPECT_TRUE(Shown({"Radar", "Radar Player", "FellerRadar"}).empty());
    }
}

// The cutter's two guide values and the position the radar dot must take for them.
struct TDotCase
{
    float x, y;
    float dotX, dotY;
};

TEST_F(HudTest, TheCutterRadarShowsWhileATreeIsInReachWithItsDotHeldInsideTheDisc)
{
    StartHud(TGameLogicManager::MachineCutter);
    Frame();
    EXPECT_TRUE(Shown({"Radar", "Radar Player", "FellerRadar"}).empty());

    // Radar 147, dot 16: the centre is at 65.5; the dot reaches 0.8 of the
    // half-size, 58.8, from it.
    const TDotCase cases[] = {
        {1.5f, 1.5f, 65.5f, 65.5f},
        {2.1f, 1.5f, 65.5f + 73.5f * 0.6f * 0.8333333f, 65.5f},
        {10.0f, 1.5f, 65.5f + 58.8f, 65.5f},
        {1.5f, -20.0f, 65.5f, 65.5f - 58.8f},
    };
    logic->GetCutter()->closest.shown = 1;
    // A guide value of 1.5 is the centre. For 2.1 the offset 0.6 times 0.8333333 is 0.5 of the
    // half-size 73.5, so x is 65.5 + 36.75 = 102.25. For 10 the offset would leave the disc, so
    // the dot stops at 65.5 + 58.8 = 124.3; for -20 it stops on the other side, at 6.7.
    for (const TDotCase& entry : cases)
    {
        logic->GetCutter()->guide1 = entry.x;
        logic->GetCutter()->guide2 = entry.y;
        Frame();
        // Shown gives back those of the named items that are visible, so this also proves that the
        // other two are hidden.
        EXPECT_EQ(Shown({"Radar", "Radar Player", "FellerRadar"}), std::vector<std::string>{"Radar"});
        EXPECT_NEAR(menu->hud.pRadarDot->position.x, entry.dotX, 1e-3f) << entry.x << ", " << entry.y;
        EXPECT_NEAR(menu->hud.pRadarDot->position.y, entry.dotY, 1e-3f) << entry.x << ", " << entry.y;
    }
    // Losing the tree must hide the radar on the next frame, although the guide values still hold
    // their last numbers.
    logic->GetCutter()->closest.shown = 0;
    Frame();
    EXPECT_TRUE(Shown({"Radar", "Radar Player", "FellerRadar"}).empty());
}

// One set of feller guide values with the colours they must give. The reach, the last value,
// decides the gauge; the four alignment values before it decide the dot.
struct TFellerCase
{
    // Alignment 2 (x, y), alignment (x, y), reach.
    float guide[5];
    bool greenGauge;
    bool greenDot;
};

TEST_F(HudTest, TheFellerGaugeAndGrabDotNeedEveryValueStrictlyInsideItsWindow)
{
    // The window is open at both ends, from 1 to 2. The first case has every value at 1.5; each
    // later one moves a single value onto a limit, 1.0 or 2.0, which already counts as outside. A
    // bad reach turns the gauge red and leaves the dot green, and a bad alignment does the
    // reverse.
    const TFellerCase cases[] = {
        {{1.5f, 1.5f, 1.5f, 1.5f, 1.5f}, true, true},
        {{1.5f, 1.5f, 1.5f, 1.5f, 1.0f}, false, true},
        {{1.5f, 1.5f, 1.5f, 1.5f, 2.0f}, false, true},
        {{1.0f, 1.5f, 1.5f, 1.5f, 1.5f}, true, false},
        {{1.5f, 2.0f, 1.5f, 1.5f, 1.5f}, true, false},
        {{1.5f, 1.5f, 1.0f, 1.5f, 1.5f}, true, false},
        {{1.5f, 1.5f, 1.5f, 2.0f, 1.5f}, true, false},
    };
    StartHud(TGameLogicManager::MachineFeller);
    logic->GetFeller()->closest.shown = 1;
    for (const TFellerCase& entry : cases)
    {
        for (int i = 0; i < 5; ++i)
            logic->GetFeller()->aGuide[i] = entry.guide[i];
        Frame();
        const std::string label = "reach " + std::to_string(entry.guide[4]) + " guide " +
                                  std::to_string(entry.guide[0]) + std::to_string(entry.guide[1]) +
                                  std::to_string(entry.guide[2]) + std::to_string(entry.guide[3]);
        EXPECT_EQ(Shown({"Radar", "Radar Player", "FellerRadar"}), std::vector<std::string>{"FellerRadar"});
        // Green and red items come in pairs of which exactly one is visible. The hand goes with
        // the dot that is not green.
        EXPECT_EQ(Visible("Feller Height Green"), entry.greenGauge) << label;
        EXPECT_EQ(Visible("Feller Height Red"), !entry.greenGauge) << label;
        EXPECT_EQ(Visible("Feller Green Dot"), entry.greenDot) << label;
        EXPECT_EQ(Visible("Feller Radar Dot"), !entry.greenDot) << label;
        EXPECT_EQ(Visible("Feller Radar Hand"), !entry.greenDot) << label;
    }
    // Reach 1.5 puts both gauge markers at (-6, 45), reach 2 at
    // (-4.777778, 29.333334).
    EXPECT_NEAR(Item("Feller Height Red")->position.x, -6.0f, 1e-4f);
    EXPECT_NEAR(Item("Feller Height Green")->position.y, 45.0f, 1e-3f);
    // The loop's last case left the reach at 1.5, so the checks above saw the middle position.
    // Only the reach changes here, and both markers move whichever colour is visible: one axis is
    // read from the green marker and the other from the red.
    logic->GetFeller()->aGuide[4] = 2.0f;
    Frame();
    EXPECT_NEAR(Item("Feller Height Green")->position.x, 0.25f * 4.888889f - 6.0f, 1e-4f);
    EXPECT_NEAR(Item("Feller Height Red")->position.y, 31.333334f - 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Item("Feller Height BG")->position.x, -20.0f);
    EXPECT_FLOAT_EQ(Item("Feller Height BG")->position.y, 14.0f);
}

TEST_F(HudTest, ASecondWarningResizesTheBoxAndRunsFourSecondsFromItsCall)
{
    StartHud(TGameLogicManager::MachineCutter);
    // The box is sized and shown within the call itself; no frame runs before the checks.
    menu->ShowWarning("HUDWarningPosition");
    EXPECT_TRUE(Visible("WarningBG"));
    // "Not in position": 15 characters of 10 units in one 30-unit line.
    EXPECT_FLOAT_EQ(Item("WarningBG")->size.x, 150.0f + 96.0f);
    // The 32 units added to the line height are the label's vertical margin of 16, above and
    // below. The label itself keeps the text id and not the translated words.
    EXPECT_FLOAT_EQ(Item("WarningBG")->size.y, 30.0f + 32.0f);
    EXPECT_STREQ(Item("InfoLabel")->text.c_str(), "HUDWarningPosition");
    EXPECT_FLOAT_EQ(Item("InfoLabel")->textMargins.y, 16.0f);
    Run(2.0f);
    menu->ShowWarning("HUDWarningHandbrake");
    // The new caption is 90 units wide, so the box shrinks from 246 to 186. A box that kept its
    // first size would fail here.
    EXPECT_FLOAT_EQ(Item("WarningBG")->size.x, 90.0f + 96.0f);
    EXPECT_STREQ(Item("InfoLabel")->text.c_str(), "HUDWarningHandbrake");
    // The second warning came 2 seconds after the first. If the first one's time still counted,
    // the box would be gone after 2 more seconds. At 3.8 seconds it has 0.2 left, and the next 0.4
    // use that up.
    Run(3.8f);
    EXPECT_TRUE(Visible("WarningBG"));
    Run(0.4f);
    EXPECT_FALSE(Visible("WarningBG"));
    EXPECT_FLOAT_EQ(menu->hud.warningTimeLeft, 0.0f);

    menu->ShowWarning("HUDWarningPosition");
    menu->ShowWarning("");
    EXPECT_FALSE(Visible("WarningBG"));
    EXPECT_FLOAT_EQ(menu->hud.warningTimeLeft, 0.0f);
}

TEST_F(HudTest, AClickOnAMachineTheLevelLacksSelectsItUntilTheNextFrame)
{
    // The cutter is the one machine this test gives the level, so the click on the feller's avatar
    // below cannot lead to a change of machine.
    logic->GetCutter()->initialized = 1;
    StartHud(TGameLogicManager::MachineCutter);
    TUIButton* cutter = Button("AvatarCutter");
    TUIButton* feller = Button("AvatarFeller");
    EXPECT_EQ(menu->hud.pSelectedAvatar, cutter);
    int click = 1;
    feller->Click(&click);
    // The click marks the feller and unmarks the cutter at once, before the logic has its say. The
    // active machine stays the cutter, and the next frame sets the avatars from it again.
    EXPECT_EQ(feller->overrideState, 1);
    EXPECT_EQ(cutter->overrideState, 0);
    EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::MachineCutter);
    Frame();
    EXPECT_EQ(menu->hud.pSelectedAvatar, cutter);
    EXPECT_EQ(cutter->overrideState, 1);
    EXPECT_EQ(feller->overrideState, 0);
}

TEST_F(HudTest, TheKeysPanelHidesWithVehicleKeysOffAndWhileTheBookIsOpen)
{
    StartHud(TGameLogicManager::MachineCutter);
    Run(1.0f);
    EXPECT_TRUE(Visible("KeysMainBG"));
    // The option is changed while the HUD is running, so the panel must read it again during
    // updates and not just when it is built.
    OptionVariables::WriteInt("vehicle_keys", 0);
    Run(1.0f);
    EXPECT_FALSE(Visible("KeysMainBG"));
    OptionVariables::WriteInt("vehicle_keys", 1);
    Run(1.0f);
    EXPECT_TRUE(Visible("KeysMainBG"));

    int click = 1;
    // Opening the book swaps the closed icon for the open book and sets overlayOpen. The keys
    // panel goes too, although vehicle_keys is still 1; closing with Back must undo all of this.
    Button("Info Closed")->Click(&click);
    Run(1.0f);
    EXPECT_TRUE(Visible("Info Open"));
    EXPECT_FALSE(Visible("Info Closed"));
    EXPECT_FALSE(Visible("KeysMainBG"));
    EXPECT_EQ(menu->overlayOpen, 1);
    Button("Back")->Click(&click);
    Run(1.0f);
    EXPECT_FALSE(Visible("Info Open"));
    EXPECT_TRUE(Visible("Info Closed"));
    EXPECT_TRUE(Visible("KeysMainBG"));
    EXPECT_EQ(menu->overlayOpen, 0);
}

// A texture that only has a size.
class THelpTexture : public TTexture
{
public:
    // 512 by 384 gives the 4:3 aspect on which the expected sizes rest.
    THelpTexture()
    {
        width = 512;
        height = 384;
    }
    int IsTexture() override { return 1; }
};

TEST_F(HudTest, TheHelpPictureFillsTheLayersHeightOnWiderDisplaysAndItsWidthOnNarrowerOnes)
{
    StartHud(TGameLogicManager::MachineCutter);
    THelpTexture texture;
    // The texture is local to this test, so the button has to be given null again at the end,
    // before the texture is destroyed.
    static_cast<TUIButton*>(menu->hud.pHelp)->pTexture = &texture;
    const TVector layer = menu->pMainUI->size;
    struct TDisplay
    {
        int width, height;
        float pictureWidth, pictureHeight;
    };
    // The picture's aspect is 4:3.
    const TDisplay displays[] = {
        {1920, 1080, layer.y * 4.0f / 3.0f, layer.y},
        {1280, 1024, layer.x, layer.x * 3.0f / 4.0f},
    };
    // 1920 by 1080 is 1.78, wider than the picture's 1.33, so the height is filled and the width
    // follows from it. 1280 by 1024 is 1.25, narrower, so the width is filled and the height
    // follows.
    for (const TDisplay& display : displays)
    {
        device.width = display.width;
        device.height = display.height;
        // The picture is fitted during this call, so the display size must be set before it. The
        // sizes and the centred position are checked before any time passes.
        menu->hud.ToggleHelpScreen();
        EXPECT_EQ(menu->overlayOpen, 1);
        EXPECT_NEAR(menu->hud.pHelp->size.x, display.pictureWidth, 1e-2f) << display.width;
        EXPECT_NEAR(menu->hud.pHelp->size.y, display.pictureHeight, 1e-2f) << display.width;
        EXPECT_NEAR(menu->hud.pHelp->position.x, (layer.x - display.pictureWidth) / 2.0f, 1e-2f);
        EXPECT_NEAR(menu->hud.pHelp->position.y, (layer.y - display.pictureHeight) / 2.0f, 1e-2f);
        Run(1.0f);
        EXPECT_TRUE(Visible("HelpLayer"));
        EXPECT_FALSE(Visible("GameUI"));
        // A click on the picture closes the help and brings the HUD back, which leaves the next
        // display a closed screen to open.
        menu->hud.OnHelpScreenClick(menu->hud.pHelp);
        Run(1.0f);
        EXPECT_FALSE(Visible("HelpLayer"));
        EXPECT_TRUE(Visible("GameUI"));
        EXPECT_EQ(menu->overlayOpen, 0);
    }
    static_cast<TUIButton*>(menu->hud.pHelp)->pTexture = nullptr;
}

// The flags of the puller and the lifter for one controlled machine, and the icons they must
// light, in the order in which Shown is asked for them.
struct TStateIconCase
{
    int machine;
    int pullerAutoCenter;
    int lifterAutoCenter;
    int jointLocked;
    std::vector<std::string> shown;
};

TEST_F(HudTest, StateIconsFollowTheControlledMachinesFlags)
{
    // Each case also raises or clears flags of machines that are not controlled. With the puller,
    // the lifter's auto-center must light nothing; with the lifter, the puller's joint lock must
    // stay dark; the cutter shows none of these icons even with all three flags set.
    const TStateIconCase cases[] = {
        {TGameLogicManager::MachinePuller, 1, 0, 1, {"JointLock", "AutoCenter"}},
        {TGameLogicManager::MachinePuller, 0, 1, 0, {}},
        {TGameLogicManager::MachineLifter, 0, 1, 1, {"AutoCenter"}},
        {TGameLogicManager::MachineCutter, 1, 1, 1, {}},
    };
    StartHud(TGameLogicManager::MachineCutter);
    for (const TStateIconCase& entry : cases)
    {
        logic->parameters.machine = entry.machine;
        logic->GetPuller()->gear.autocenter = entry.pullerAutoCenter;
        logic->GetLifter()->gear.autocenter = entry.lifterAutoCenter;
        logic->GetPuller()->jointlocked = entry.jointLocked;
        Frame();
        EXPECT_EQ(Shown({"Handbrake", "JointLock", "AutoCenter"}), entry.shown) << "machine " << entry.machine;
    }
}

TEST_F(HudTest, CountersShowTheParametersTextsAndTheChipBarTheFillThroughTheLocalizedText)
{
    logic->parameters.gametype = 0;
    logic->parameters.targetlogs = 10;
    logic->parameters.logcount = 3;
    logic->parameters.targettrees = 7;
    logic->parameters.treecount = 2;
    logic->GetChipTruck()->initialized = 1;
    logic->GetChipTruck()->fill = 42;
    StartHud(TGameLogicManager::MachineCutter);
    Frame();
    EXPECT_EQ(Item("InfoLabel Log")->text.c_str(), logic->parameters.GetLogCountText());
    EXPECT_EQ(Item("InfoLabel Smrekca")->text.c_str(), logic->parameters.GetTreeCountText());
    EXPECT_EQ(Item("InfoLabel Chip")->text.c_str(), logic->parameters.GetChipCountText());
    EXPECT_EQ(Item("InfoLabel Urca")->text.c_str(), logic->parameters.GetTimeText());
    // With 3 logs counted out of a target of 10 the text is "3/10". This pins the format itself,
    // where the checks above just tie each label to the text the parameters give.
    EXPECT_STREQ(Item("InfoLabel Log")->text.c_str(), "3/10");
    // The fill of 42 goes through the localized text, which turns its doubled percent sign into a
    // single one.
    EXPECT_EQ(WideText(Item("ChipLabel")), u"Chips 42%");

    EXPECT_FALSE(Visible("ChipBG"));
    // The bar does not depend on the fill: it stays hidden until asked for, and time has to run
    // before the change is checked.
    menu->ShowChipProgress(1);
    Run(1.0f);
    EXPECT_TRUE(Visible("ChipBG"));
    menu->ShowChipProgress(0);
    Run(1.0f);
    EXPECT_FALSE(Visible("ChipBG"));
}

// StartHud is not called here, so the HUD's item pointers are still null and both calls must
// return without using them. The warning must not leave time behind either, or it would be pending
// once the HUD exists.
TEST_F(HudTest, ChipProgressBeforeTheHudIsBuiltDoesNothing)
{
    menu->ShowChipProgress(1);
    menu->ShowWarning("HUDWarningPosition");
    EXPECT_EQ(menu->hud.pChipBG, nullptr);
    EXPECT_FLOAT_EQ(menu->hud.warningTimeLeft, 0.0f);
}

struct TChipTextCase
{
    const char16_t* format;
    std::u16string text;
};

// The text comes from the language files, so the formatter must not treat it as a full printf
// format: a stray conversion there would ask for arguments that nobody passes.
TEST(HudChipText, OnlyTheFirstFillAndThePercentSignAreConversions)
{
    // In the second case the first %d becomes 42, while %s, the second %d, %n and %ls are copied
    // as they stand. A single percent sign at the end of the text is copied too.
    const TChipTextCase cases[] = {
        {u"Chips %d%%", u"Chips 42%"},
        {u"%s %d %d %n %ls", u"%s 42 %d %n %ls"},
        {u"%", u"%"},
        {u"no fill", u"no fill"},
        {u"", u""},
    };
    for (const TChipTextCase& entry : cases)
    {
        char16_t out[64];
        THudScreen::FormatChipProgress(entry.format, 42, out, 64);
        EXPECT_EQ(std::u16string(out), entry.text);
    }
    // The format is longer than the buffer of 64 units. The output is cut to 63 plus the
    // terminator, so the %d behind the 70 letters is never reached.
    const std::u16string longFormat = std::u16string(70, u'x') + u"%d";
    char16_t out[64];
    THudScreen::FormatChipProgress(longFormat.c_str(), 42, out, 64);
    EXPECT_EQ(std::u16string(out), std::u16string(63, u'x'));
}

// An avatar, the overlay that belongs to it, and whether that overlay must mark the machine as one
// the level lacks.
struct TAvatarCase
{
    const char* avatar;
    const char* overlay;
    bool missing;
};

TEST_F(HudTest, AvatarsSelectTheControlledMachineAndOverlaysMarkTheMachinesTheLevelLacks)
{
    // These must be set before the HUD is built. The feller, the lifter and the truck are left out
    // and get their overlays. The two cranes and the player are not set here either, yet their
    // overlays are expected to stay off.
    logic->GetCutter()->initialized = 1;
    logic->GetPuller()->initialized = 1;
    logic->GetChipTruck()->initialized = 1;
    StartHud(TGameLogicManager::MachinePuller);
    const TAvatarCase cases[] = {
        {"AvatarCutter", "AvatarDisabledCutter", false},
        {"AvatarFeller", "AvatarDisabledFeller", true},
        {"AvatarPuller", "AvatarDisabledPuller", false},
        {"AvatarSawmillCrane", "AvatarDisabledSawmillCrane", false},
        {"AvatarLifter", "AvatarDisabledLifter", true},
        {"AvatarTruckCrane", "AvatarDisabledTruckCrane", false},
        {"AvatarTruck", "AvatarDisabledTruck", true},
        {"AvatarChipTruck", "AvatarDisabledChipTruck", false},
        {"AvatarFPPlayer", "AvatarDisabledFPPlayer", false},
    };
    TUIItem* row = Item("AvatarStacker");
    TUIItem* overlays = Item("DisabledAvatarStacker");
    // Nine avatars with eight items between them make 17 children. Avatar i is therefore child 2 *
    // i, and the item before it is child 2 * i - 1; the overlay row is read with the same step.
    ASSERT_EQ(row->GetChildCount(), 17);
    for (int i = 0; i < 9; ++i)
    {
        const TAvatarCase& entry = cases[i];
        auto* avatar = static_cast<TUIButton*>(row->GetChild(2 * i));
        auto* overlay = static_cast<TUIButton*>(overlays->GetChild(2 * i));
        EXPECT_STREQ(avatar->name.asChar(), entry.avatar);
        EXPECT_STREQ(overlay->name.asChar(), entry.overlay);
        EXPECT_EQ(avatar->stateOverride, 1);
        EXPECT_EQ(avatar->overrideState, std::string(entry.avatar) == "AvatarPuller" ? 1 : 0) << entry.avatar;
        EXPECT_EQ(overlay->overrideState, entry.missing ? 1 : 0) << entry.overlay;
        if (i > 0)
        {
            // The items in between carry 1638 here and not their real place in the row, so
            // indexInParent cannot be used to find a neighbour.
            EXPECT_EQ(row->GetChild(2 * i - 1)->indexInParent, 1638);
        }
    }
    // One frame after the machine changes, the selection has moved to its avatar and the old one
    // is released.
    logic->parameters.machine = TGameLogicManager::MachineCutter;
    Frame();
    EXPECT_EQ(menu->hud.pSelectedAvatar, Item("AvatarCutter"));
    EXPECT_EQ(Button("AvatarPuller")->overrideState, 0);
}

TEST_F(HudTest, TheCameraLockButtonInvertsTheLockAndShowsIt)
{
    OptionVariables::WriteInt("orbitcamera_lock", 0);
    StartHud(TGameLogicManager::MachineCutter);
    int click = 1;
    Button("CameraLock")->Click(&click);
    EXPECT_EQ(OptionVariables::ReadInt("orbitcamera_lock"), 1);
    // The click writes the option; the button takes its look from the option on the next frame.
    Frame();
    EXPECT_EQ(Button("CameraLock")->overrideState, 1);
    // Any value other than 0 counts as locked, so inverting 5 gives 0.
    OptionVariables::WriteInt("orbitcamera_lock", 5);
    Button("CameraLock")->Click(&click);
    EXPECT_EQ(OptionVariables::ReadInt("orbitcamera_lock"), 0);
    Frame();
    EXPECT_EQ(Button("CameraLock")->overrideState, 0);
}

// A level code, the mode it is played in and the text ids the book must then show.
struct TBookCase
{
    int level;
    bool freePlay;
    int gametype;
    const char* description;
    const char* title;
    const char* timeLabel;
};

TEST_F(HudTest, TheBookNamesTheLevelItsTimeAndTheProfilesTotalsWithThisLevel)
{
    // Level codes pick the id: 22 is the second tutorial, -8 the eighth bonus level and 3 simply
    // level 3. Free play replaces the description but keeps the level's own title. Game types 0
    // and 2 show the time elapsed; 1, 3 and also 9 show the time left.
    const TBookCase cases[] = {
        {5, true, 0, "FreePlay", "Level5Title", "BookLevelTimeElapsed"},
        {22, false, 2, "LevelTutorial2", "LevelTutorial2Title", "BookLevelTimeElapsed"},
        {-8, false, 1, "LevelBonus8", "LevelBonus8Title", "BookLevelTimeLeft"},
        {3, false, 3, "Level3", "Level3Title", "BookLevelTimeLeft"},
        {4, false, 9, "Level4", "Level4Title", "BookLevelTimeLeft"},
    };
    TFernhollowPlayerProfile profile(u"Ann");
    profile.playTime = 3600.0f;
    profile.firstTotal = 10;
    profile.secondTotal = 20;
    // The program state now points at a local object, so the pointer is cleared at the end of the
    // test.
    TGameState::Program().currentProfile = &profile;
    logic->parameters.treecount = 2;
    logic->parameters.logcount = 3;
    logic->parameters.elapsedtime = 61.0f;
    StartHud(TGameLogicManager::MachineCutter);
    int click = 1;
    Button("Info Closed")->Click(&click);
    for (const TBookCase& entry : cases)
    {
        // The book is already open when the level changes, so its labels must be refreshed while
        // it is shown and not just on opening.
        TGameState::Program().levelCode = entry.level;
        flow.freePlay = entry.freePlay;
        logic->parameters.gametype = entry.gametype;
        Run(1.0f);
        EXPECT_STREQ(Label("LevelDescription")->text.c_str(), entry.description) << entry.level;
        EXPECT_STREQ(Label("LevelTitle")->text.c_str(), entry.title) << entry.level;
        EXPECT_STREQ(Label("LevelTimeLeft")->text.c_str(), entry.timeLabel) << entry.level;
        EXPECT_EQ(Label("LevelTimeLeft")->valueText.c_str(), logic->parameters.GetTimeText());
    }
    EXPECT_EQ(Label("LevelLogCount")->text.c_str(), logic->parameters.GetLogCountText());
    EXPECT_EQ(Label("LevelTreeCount")->text.c_str(), logic->parameters.GetTreeCountText());
    EXPECT_EQ(Label("LevelChipCount")->text.c_str(), logic->parameters.GetChipCountText());
    // The profile's totals are shown with this level's counts added: 10 + 2 trees and 20 + 3 logs
    // give "12 + 23". The time is summed in the same way, 3600 + 61 = 3661 seconds.
    EXPECT_STREQ(Label("TotalLogCount")->valueText.c_str(), "12 + 23");
    EXPECT_EQ(Label("TotalTime")->valueText.c_str(), FormatGameTime(3661.0f));
    TGameState::Program().currentProfile = nullptr;
}

TEST_F(HudTest, PicturesWhoseTextureIsMissingStayWithoutSizeAndNameIt)
{
    StartHud(TGameLogicManager::MachineCutter);
    for (const char* itemName : {"Handbrake", "Info Urca", "Book Log", "Tutorial Info"})
    {
        EXPECT_EQ(static_cast<TUIButton*>(Item(itemName))->pTexture, nullptr);
        EXPECT_FLOAT_EQ(Item(itemName)->size.x, 0.0f) << itemName;
        EXPECT_FLOAT_EQ(Item(itemName)->size.y, 0.0f) << itemName;
    }
    // A count of one means that the missing picture is named in the log when the HUD is built,
    // without being repeated.
    EXPECT_EQ(LogLinesHolding("missing texture ui.handbrake").size(), 1u);
    EXPECT_EQ(LogLinesHolding("missing texture ui.helpscreen.English").size(), 1u);
    // Opening the help without its picture still hides the HUD and closes.
    menu->hud.ToggleHelpScreen();
    Run(1.0f);
    EXPECT_TRUE(Visible("HelpLayer"));
    // The same call that opened the help closes it, since a picture without size leaves nothing to
    // click on.
    menu->hud.ToggleHelpScreen();
    Run(1.0f);
    EXPECT_TRUE(Visible("GameUI"));
}

// The chat's lines, drawn upwards from its entry along its left edge, stand
// clear of the icons at the HUD's left edge.
TEST_F(HudTest, TheChatStandsRightOfTheCameraLockAndTheHelpIcon)
{
    StartHud(TGameLogicManager::MachineCutter);
    TUIItem* chat = Item("ChatMessages");
    ASSERT_NE(chat, nullptr);
    for (const char* iconName : {"CameraLock", "HelpIcon"})
    {
        TUIItem* icon = Item(iconName);
        ASSERT_NE(icon, nullptr) << iconName;
        // Absolute positions are compared because the chat and the icons need not share a parent.
        // The chat's left edge may touch an icon's right edge but not lie left of it.
        EXPECT_GE(chat->absolutePosition.x, icon->absolutePosition.x + icon->size.x) << iconName;
    }
}

TEST_F(HudTest, TheChatKeyInASessionGivesTheInputToTheChatsEntryOnceTheChatHasMadeIt)
{
    TMultiPlayerManager* previousMulti = g_MultiPlayerManager;
    auto* multi = TrackedNew<TMultiPlayerManager>();
    g_MultiPlayerManager = multi;
    TNetworkClient client;
    // A local player id and a client are what these tests set for a session. No connection is
    // opened.
    multi->localPlayerId = 0;
    multi->client = &client;
    TInputAction chatKey{};
    chatKey.pPrimary = Enter();
    ui->pChatToggle = &chatKey;

    // Built, but no input pass has reached the chat yet: it has no entry.
    Rebuild();
    auto* chat = static_cast<TUIChat*>(menu->hud.pChatMessages);
    ASSERT_EQ(chat->GetEntry(), nullptr);
    Enter()->Set(1.0f);
    // The HUD update is called directly, so the chat still gets no input pass. The key is down,
    // but without an entry there is nothing to give the input to, and the press must have no
    // effect.
    menu->hud.OnHudUpdate(menu->pGameUI);
    EXPECT_EQ(g_UIState.pTextInputItem, nullptr);

    // The key is released before the view runs, so that the press further down is a new one.
    // Running the game view lets the chat make its entry.
    Enter()->Set(0.0f);
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
    Run(1.0f);
    ASSERT_NE(chat->GetEntry(), nullptr);
    Enter()->Set(1.0f);
    menu->hud.OnHudUpdate(menu->pGameUI);
    EXPECT_EQ(g_UIState.pTextInputItem, chat->GetEntry());
    EXPECT_TRUE(chat->GetEntry()->IsVisible());

    // The chat's entry, the action and the client would be left behind in globals or in the
    // manager. The last two are local objects, so their pointers are cleared before the manager is
    // deleted and the previous one put back.
    g_UIState.pTextInputItem = nullptr;
    ui->pChatToggle = nullptr;
    multi->client = nullptr;
    TrackedDelete(multi);
    g_MultiPlayerManager = previousMulti;
}

// The console holds every key while it is shown: "t" typed there is the
// console's, and the chat's entry stays shut.
TEST_F(HudTest, WhileTheConsoleIsShownTheChatKeyLeavesTheChatShut)
{
    TMultiPlayerManager* previousMulti = g_MultiPlayerManager;
    auto* multi = TrackedNew<TMultiPlayerManager>();
    g_MultiPlayerManager = multi;
    TNetworkClient client;
    multi->localPlayerId = 0;
    multi->client = &client;
    TInputAction chatKey{};
    chatKey.pPrimary = Enter();
    ui->pChatToggle = &chatKey;
    Rebuild();
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
    Run(1.0f);
    auto* chat = static_cast<TUIChat*>(menu->hud.pChatMessages);
    ASSERT_NE(chat->GetEntry(), nullptr);

    // Showing the console is enough to make the UI report input focus, though no text item is
    // selected.
    SetConsoleShown(1);
    EXPECT_TRUE(ui->HasInputFocus());
    Enter()->Set(1.0f);
    menu->hud.OnHudUpdate(menu->pGameUI);
    EXPECT_EQ(g_UIState.pTextInputItem, nullptr);
    EXPECT_FALSE(chat->GetEntry()->IsVisible());

    // Closed again, the key opens the chat.
    Enter()->Set(0.0f);
    SetConsoleShown(0);
    EXPECT_FALSE(ui->HasInputFocus());
    // The key went up while the console was closing, so this counts as a fresh press. It proves
    // that the earlier one failed because of the console and not because of the session's setup.
    Enter()->Set(1.0f);
    menu->hud.OnHudUpdate(menu->pGameUI);
    EXPECT_EQ(g_UIState.pTextInputItem, chat->GetEntry());

    g_UIState.pTextInputItem = nullptr;
    ui->pChatToggle = nullptr;
    multi->client = nullptr;
    TrackedDelete(multi);
    g_MultiPlayerManager = previousMulti;
}

TEST(HudTexts, EveryTextIdOfTheHudExistsInEachLanguage)
{
    std::vector<std::string> ids = {"back",
                                    "BookLevelTitle",
                                    "BookLevelDescription",
                                    "BookLevelTimeLeft",
                                    "BookLevelTimeElapsed",
                                    "BookTotalLogCount",
                                    "BookTotalTime",
                                    "HUDWarningPosition",
                                    "HUDWarningHandbrake",
                                    "HUDGameSaved",
                                    "WoodChipProgress",
                                    "FreePlay"};
    // Each prefix is joined with an index from 0, so "KeysCutter" with 2 stands for KeysCutter0
    // and KeysCutter1. The counts match the rows expected per machine at the top; a machine that
    // gains a row needs both changed.
    const std::pair<const char*, int> rows[] = {{"KeysCutter", 2},       {"KeysPuller", 4}, {"KeysSawmillCrane", 3},
                                                {"KeysLifter", 3},       {"KeysTruckCrane", 4}, {"KeysFeller", 7},
                                                {"KeysPlayer", 2},       {"KeysTruck", 2}};
    for (const auto& [prefix, count] : rows)
        for (int i = 0; i < count; ++i)
            ids.push_back(prefix + std::to_string(i));
    // A sample of levels, bonus levels and tutorials. Each needs two ids, its name for the
    // description and the same name with "Title" added.
    for (const char* level : {"Level1", "Level5", "Level12", "LevelBonus4", "LevelBonus8", "LevelBonus12",
                              "LevelTutorial1", "LevelTutorial2", "LevelTutorial3", "LevelTutorial4"})
    {
        ids.emplace_back(level);
        ids.push_back(std::string(level) + "Title");
    }
    // The folder is found from the path of this source file, so the test needs the source tree at
    // the place it was compiled from.
    const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "../../../content/lang";
    int languages = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder))
    {
        ++languages;
        std::set<std::string> found;
        std::ifstream lines(file.path());
        // The id is the part before the first " = ". A line without that separator goes in whole,
        // so it matches just if the entire line equals an id.
        for (std::string line; std::getline(lines, line);)
            found.insert(line.substr(0, line.find(" = ")));
        for (const std::string& id : ids)
            EXPECT_EQ(found.count(id), 1u) << file.path().filename() << " has no " << id;
    }
    // Guards the loop itself: with an empty folder no id would be checked and the test would pass.
    // A new language file means raising this number.
    EXPECT_EQ(languages, 3);
}

} // namespace
