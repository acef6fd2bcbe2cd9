#pragma once
// What the shipped front-end data (ui.data and menu.data) gives the running
// program, looked at by the user script (TUserScript) once the loop runs:
// the fonts through the texture-font manager, the icons and styles through
// the UI manager, the cursor and actions through the input manager, the
// languages through the console command, and a frame with a shadow text, a
// plank and check boxes drawn through the canvas.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TFrontEndFont
{
    std::string name;
    bool found = false;
    // SetFont made it the current font.
    bool current = false;
    // GetFontHeight at size 20; the width of "Level" at 18 and at 30.
    float height20 = 0.0f;
    float level18 = 0.0f;
    float level30 = 0.0f;
};

struct TFrontEndProbe
{
    bool probed = false;
    std::vector<TFrontEndFont> fonts;
    // The front end's textures as loaded, "NAME WIDTH HEIGHT" (WIDTH 0 for
    // one that is missing), in the order of content/ui/textures.txt.
    std::vector<std::string> textures;
    std::vector<std::string> missingIcons;
    std::vector<std::string> missingStyles;
    // The cursor "Mouse", its click action's name and that action's input,
    // and whether the UI manager follows it.
    bool mouse = false;
    std::string mouseClick;
    std::string mouseClickInput;
    bool uiMouse = false;
    std::vector<std::string> missingActions;
    // The inputs the binds gave each action, "primary/secondary".
    std::map<std::string, std::string> bound;
    // The current language after "language NAME", by NAME.
    std::map<std::string, std::string> switched;
    // English's ids that a language lacks, by language.
    std::map<std::string, std::vector<std::string>> missingTexts;
    int englishIds = 0;
    // "WoodChipProgress" as UTF-8, by language.
    std::map<std::string, std::string> chipProgress;

    // The frame read back after the sample was drawn.
    bool read = false;
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

namespace FrontEndSample {
// "II" in "Fontin Shadow 20", white, with the line top here: two plain
// strokes, so that their shadows fall beside nothing else.
constexpr float TextX = 720.0f;
constexpr float TextY = 150.0f;
// "WoodStyle1"'s plank in its normal state at its texture's size (the
// icon's insets draw the frame's clear rows above and below the rectangle),
// half a row low: the middle of every row of the frame falls on the middle
// of a texel, never on the edge between two.
constexpr float PlankLeft = 700.0f;
constexpr float PlankTop = 200.5f;
constexpr float PlankRight = 900.0f;
constexpr float PlankBottom = 244.5f;
// "MenuBackground" shrunk to an eighth, and "MenuTitle.English" at its
// size, over it.
constexpr float BackgroundLeft = 960.0f;
constexpr float BackgroundTop = 300.0f;
constexpr float BackgroundRight = 1200.0f;
constexpr float BackgroundBottom = 450.0f;
// The screen around them.
constexpr uint32_t Background = 0x808080;

// "Check Box" buttons in a row, each CheckBoxSize square and CheckBoxStep
// apart from the next: checked or not, with the cursor's highlight at full
// or none, and part way through the pulse a click starts.
struct TCheckBoxSample
{
    const char* name;
    bool checked;
    float highlight;
    float pulsePhase;
};
constexpr TCheckBoxSample CheckBoxes[] = {
    {"unchecked", false, 0.0f, 0.0f},
    {"checked", true, 0.0f, 0.0f},
    {"unchecked under the cursor", false, 1.0f, 0.0f},
    {"checked under the cursor", true, 1.0f, 0.0f},
    {"unchecked by a click", false, 1.0f, 0.75f},
    {"checked by a click", true, 1.0f, 0.75f},
};
constexpr float CheckBoxLeft = 700.0f;
constexpr float CheckBoxTop = 500.0f;
constexpr float CheckBoxSize = 32.0f;
constexpr float CheckBoxStep = 48.0f;
} // namespace FrontEndSample

// The icons, styles and actions the front end's screens look up.
const std::vector<std::string>& FrontEndIconNames();
const std::vector<std::string>& FrontEndStyleNames();
const std::vector<std::string>& FrontEndActionNames();
const std::vector<std::string>& FrontEndFontNames();

// Looks at everything but the frame; run in an update.
void ProbeFrontEnd(TFrontEndProbe& probe);
// Draws the sample into the frame's post-chain target; false when the frame
// has none (nothing drawn). Run in a render.
bool DrawFrontEndSample();
