#pragma once
// THudScreen: the HUD over a running level, the layer "GameUI": machine
// avatars, the level book, counters, alignment radars, state icons, the
// warning box, the help picture, the chat, the chip bar and the keys panel
// (the tutorial window in it is a screen of its own). Every value comes from
// the game logic's read-only queries; every action goes back through its own
// operations. The callbacks answer 0. The layer itself, and whether an
// overlay is open, are the manager's.

#include "core/math/TVector.h"
#include "game/frontend/TMenuScreen.h"

class TUIButton;
class TUIItem;
class TUILabel;

class THudScreen : public TMenuScreen
{
public:
    using TMenuScreen::TMenuScreen;

    static constexpr float WarningTime = 4.0f;
    static constexpr int KeyRowCount = 7;

    // The HUD's items under "GameUI", and the help picture's layer beside it.
    void Create();
    void ResetItems() override;

    int OnHudUpdate(TUIItem* item);
    // The keys panel shows while the book is closed and vehicle_keys is on.
    void UpdateKeysPanel();
    // Fills the keys panel with the machine's rows; the camera views and
    // any other index get none.
    void UpdateVehicleKeys(int machine);
    // vehicle_keys as an integer (a float truncated, a name its hash, any
    // other type -1).
    static int GetVehicleKeys();
    // Shows the localized text of the id in the warning box for 4 s (a
    // second warning restarts the time); an empty or null id hides it.
    void ShowWarning(const char* text);
    // Shows or hides "ChipBG"; nothing before the HUD is built.
    void ShowChipProgress(int show);
    // Adds a line, arrived now, to the chat in the chat colour of the index;
    // nothing while the HUD has no "ChatMessages" item.
    void AddChatLine(const char16_t* text, const char16_t* sender, int colourIndex);
    int SelectAvatar(TUIItem* item);
    int OnAvatarClick(TUIItem* item);
    int OnInfoToggle(TUIItem* item);
    int OnInfoUpdate(TUIItem* item);
    int OnCameraLockClick(TUIItem* item);
    int OnHelpIconClick(TUIItem* item);
    int OnHelpScreenClick(TUIItem* item);
    // Opens the full-screen help picture fitted to the layer, or closes it.
    void ToggleHelpScreen();
    // Whether the help picture is open.
    bool IsHelpScreenOpen() const;
    // The help picture takes the current language's texture and its size.
    void UpdateHelpPicture();
    // The dot's position in a radar for an alignment whose working window
    // is 1..2 on each axis (1.5 centred), held within 0.8 of the radar's
    // half-size.
    static TVector PlaceRadarDot(const TVector& alignment, const TVector& radarSize, const TVector& dotSize);
    // The localized chip-progress text with the fill: only the first "%d"
    // and "%%" are conversions, anything else is printed as written; at most
    // capacity - 1 units.
    static void FormatChipProgress(const char16_t* format, int fill, char16_t* out, int capacity);

    TUIItem* pHelp = nullptr;
    TUIItem* pInfoOpen = nullptr;
    TUIItem* pInfoClosed = nullptr;
    TUIItem* pKeysMainBG = nullptr;
    TUIButton* pSelectedAvatar = nullptr;
    // Time, trees, logs, wood chips.
    TUIItem* aCounterLabel[4] = {};
    TUIItem* pWarningBG = nullptr;
    TUIItem* pWarningLabel = nullptr;
    // "LevelTitle", "LevelDescription", "LevelTreeCount", "LevelLogCount",
    // "LevelChipCount", "LevelTimeLeft", "TotalLogCount", "TotalTime".
    TUILabel* aBookLabel[8] = {};
    TUIItem* aBookPicture[3] = {};
    TUIItem* pRadar = nullptr;
    TUIItem* pRadarPlayer = nullptr;
    TUIItem* pRadarDot = nullptr;
    TUIItem* pRadarPlayerDot = nullptr;
    TUIItem* pFellerRadar = nullptr;
    // "Feller Radar Dot", "Feller Radar Hand", "Feller Green Dot",
    // "Feller Height BG", "Feller Height Red", "Feller Height Green".
    TUIItem* aFellerRadarPart[6] = {};
    TUIItem* pHandbrake = nullptr;
    TUIItem* pJointLock = nullptr;
    TUIItem* pAutoCenter = nullptr;
    TUIButton* pCameraLock = nullptr;
    TUIItem* pHelpIcon = nullptr;
    TUIItem* pChatMessages = nullptr;
    TUIItem* pChipBG = nullptr;
    TUILabel* pChipLabel = nullptr;
    TUILabel* aKeysLabel[KeyRowCount] = {};
    float warningTimeLeft = 0.0f;

private:
    void _CreateAvatars(TUIItem* hud);
    void _CreateBook(TUIItem* hud);
    void _CreateCounters(TUIItem* hud);
    void _CreateRadars(TUIItem* hud);
    void _CreateKeysPanel(TUIItem* hud);
    void _UpdateRadars(int machine);
    void _UpdateFellerRadar();
};
