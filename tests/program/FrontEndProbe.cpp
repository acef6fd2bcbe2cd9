/*
 * Fills a caller's TFrontEndProbe with what the global managers report, and separately draws a
 * fixed sample picture for a later look at the pixels. ProbeFrontEnd runs the font, texture, icon,
 * style, action, cursor and language checks in turn, recording absences as data instead of
 * stopping at the first. The name tables it walks are public functions, so a caller can compare
 * against the same lists. Apart from the probe, the state shared is the managers' own: the checks
 * change the current font and language as they go. The managers must be set up before
 * ProbeFrontEnd runs, while DrawFrontEndSample tests for the canvas and render managers itself.
 */
#include "FrontEndProbe.h"

#include "core/math/TColor.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputAction.h"
#include "engine/input/TInputCursor.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/text/TTextureFont.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUIManager.h"

#include <fstream>
#include <sstream>

namespace {

// Encodes each 16-bit unit by itself, in one, two or three bytes by its size. A null pointer gives
// an empty string, the same as an empty text.
std::string Utf8(const char16_t* text)
{
    std::string bytes;
    for (; text && *text; ++text)
    {
        const char16_t unit = *text;
        if (unit < 0x80)
            bytes += static_cast<char>(unit);
        else if (unit < 0x800)
        {
            // The top five bits go in the lead byte and the low six in the next: 0xE4 becomes 0xC3
            // 0xA4.
            bytes += static_cast<char>(0xC0 | unit >> 6);
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        }
        else
        {
            // Four, six and six bits: 0x20AC becomes 0xE2 0x82 0xAC.
            bytes += static_cast<char>(0xE0 | unit >> 12);
            bytes += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return bytes;
}

// The ids of the English source: "id = text" lines, '#' lines comments.
std::vector<std::string> EnglishIds()
{
    std::vector<std::string> ids;
    // A file that can't be opened yields no lines, so the list comes back empty; englishIds is
    // then 0, which tells this apart from languages that lack nothing.
    std::ifstream source(std::string(QUELLARY_CONTENT_ROOT) + "/lang/English.txt");
    for (std::string line; std::getline(source, line);)
    {
        // The first " = " splits the line, so "A = b = c" gives the id "A". The spaces belong to
        // the separator, and "A=b" is skipped.
        const size_t equals = line.find(" = ");
        if (!line.empty() && line[0] != '#' && equals != std::string::npos)
            ids.push_back(line.substr(0, equals));
    }
    return ids;
}

// The slash is written even when a slot has no input: "/" means neither is bound, and "X/" that
// only the primary is.
std::string InputNames(const TInputAction& action)
{
    return std::string(action.pPrimary ? action.pPrimary->GetName()->asChar() : "") + "/" +
           (action.pSecondary ? action.pSecondary->GetName()->asChar() : "");
}

bool HasFont(const std::string& name)
{
    for (int i = 0; i < g_TextureFontManager->GetFontCount(); ++i)
        if (g_TextureFontManager->GetFont(i)->name == TName(name.c_str()))
            return true;
    return false;
}

void ProbeTextures(TFrontEndProbe& probe)
{
    std::ifstream source(std::string(QUELLARY_CONTENT_ROOT) + "/ui/textures.txt");
    for (std::string line; std::getline(source, line);)
    {
        // Splitting on white space drops blank lines and lines with a keyword but no name;
        // anything after the name is ignored.
        std::istringstream words(line);
        std::string keyword, name;
        if (!(words >> keyword >> name) || keyword != "texture")
            continue;
        const TTexture* texture = g_TextureManager->FindTexture(TName(name.c_str()));
        probe.textures.push_back(name + " " + std::to_string(texture ? texture->width : 0) + " " +
                                 std::to_string(texture ? texture->height : 0));
    }
}

void ProbeFonts(TFrontEndProbe& probe)
{
    // Every name gets an entry, in list order. An undeclared font keeps the struct's defaults,
    // false and zero.
    for (const std::string& name : FrontEndFontNames())
    {
        TFrontEndFont font;
        font.name = name;
        // An undeclared font is fatal: only declared ones are set.
        font.found = HasFont(name);
        if (font.found)
        {
            g_TextureFontManager->SetFont(TName(name.c_str()), 20.0f, 0.0f);
            font.current = g_TextureFontManager->GetCurrentFont() &&
                           g_TextureFontManager->GetCurrentFont()->name == TName(name.c_str());
            font.height20 = g_TextureFontManager->GetFontHeight();
            // The measuring calls take no font or size, so each SetFont must come right before the
            // measurement it is for.
            g_TextureFontManager->SetFont(TName(name.c_str()), 18.0f, 0.0f);
            font.level18 = g_TextureFontManager->GetTextWidth("Level", 0);
            g_TextureFontManager->SetFont(TName(name.c_str()), 30.0f, 0.0f);
            font.level30 = g_TextureFontManager->GetTextWidth("Level", 0);
        }
        probe.fonts.push_back(font);
    }
}

void ProbeLanguages(TFrontEndProbe& probe)
{
    const std::vector<std::string> ids = EnglishIds();
    probe.englishIds = static_cast<int>(ids.size());
    // English comes last, so the program is left in that language if the switches succeed.
    for (const char* language : {"Deutsch", "Slovensko", "English"})
    {
        g_CommandManager->ExecuteString((std::string("language ") + language).c_str());
        // Records the language the manager reports, not the one asked for, so a switch that did
        // not happen shows up here.
        probe.switched[language] = g_LocalizationManager->GetCurrentLanguageName().asChar();
        // A negative index means the text is absent. A language that lacks nothing gets no entry
        // in missingTexts at all.
        for (const std::string& id : ids)
            if (g_LocalizationManager->FindText(TName(id.c_str())) < 0)
                probe.missingTexts[language].push_back(id);
        probe.chipProgress[language] = Utf8(g_LocalizationManager->GetText(TName("WoodChipProgress"), 0));
    }
}

} // namespace

const std::vector<std::string>& FrontEndFontNames()
{
    // Built on the first call and kept, so the returned reference stays valid for callers that
    // hold it.
    static const std::vector<std::string> names = {"Fontin 18",      "Fontin 20",
                                                   "Fontin Bold 20", "Fontin Bold 30",
                                                   "Fontin Bold Shadow 30", "Fontin Shadow 20"};
    return names;
}

const std::vector<std::string>& FrontEndIconNames()
{
    static const std::vector<std::string> names = {
        "MenuBackground", "MenuTitle.English", "MenuTitle.Deutsch", "MenuTitle.Slovensko", "ButtonAxe", "Arrow Up",
        "Arrow Down", "Arrow Left", "Arrow Right", "Bar", "Bar Overlay", "Bar Vertical",
        "Bar Vertical Overlay", "Check Box", "InputFrame", "GridColumnSeparator", "InfoClosed", "InfoOpen",
        "CameraLock", "HelpIcon", "MachineDisabled", "MachineFPPlayer", "MachineCutter", "MachineFeller",
        "MachinePuller", "MachineSawmillCrane", "MachineLifter", "MachineTruckCrane", "MachineTruck",
        "MachineChipTruck"};
    return names;
}

const std::vector<std::string>& FrontEndStyleNames()
{
    static const std::vector<std::string> names = {
        "WoodStyle1", "WoodStyle2", "WoodStyle3", "WoodStyle4", "WoodStyle5", "WoodStyle6", "WoodStyle7",
        "DilaStyle1", "DilaStyle2", "DilaStyle3", "DilaStyle4", "DilaStyle5", "DilaStyle6", "BackStyle",
        "DialogStyle"};
    return names;
}

const std::vector<std::string>& FrontEndActionNames()
{
    static const std::vector<std::string> names = {"menuup",     "menudown", "menuleft",    "menuright",
                                                   "menuselect", "helptoggle", "find", "mpchattoggle"};
    return names;
}

// The lists are appended to and never cleared, so a second run on the same probe would double
// their entries.
void ProbeFrontEnd(TFrontEndProbe& probe)
{
    probe.probed = true;
    ProbeFonts(probe);
    ProbeTextures(probe);
    for (const std::string& name : FrontEndIconNames())
        if (!g_UIManager->__FindIcon(name.c_str()))
            probe.missingIcons.push_back(name);
    for (const std::string& name : FrontEndStyleNames())
        if (!g_UIManager->__FindStyle(name.c_str()))
            probe.missingStyles.push_back(name);
    for (const std::string& name : FrontEndActionNames())
    {
        if (const TInputAction* action = g_InputManager->FindAction(TName(name.c_str())))
            probe.bound[name] = InputNames(*action);
        else
            probe.missingActions.push_back(name);
    }
    if (const TInputCursor* mouse = g_InputManager->FindCursor(TName("Mouse")))
    {
        probe.mouse = true;
        // A cursor without a first action leaves both click strings empty while mouse stays true.
        if (mouse->pAction[0])
        {
            probe.mouseClick = mouse->pAction[0]->name.asChar();
            probe.mouseClickInput = InputNames(*mouse->pAction[0]);
        }
    }
    probe.uiMouse = g_UIManager->pMouseCursor != nullptr;
    ProbeLanguages(probe);
}

namespace {

// Each sample as the options windows' check boxes are made: the icon, toggle
// mode 2, the toggle blend where it settles.
void DrawCheckBoxes()
{
    using namespace FrontEndSample;
    TUIIcon* icon = g_UIManager->__FindIcon("Check Box");
    float left = CheckBoxLeft;
    for (const TCheckBoxSample& sample : CheckBoxes)
    {
        // A new button for each sample, so no state carries over from the one before.
        TUIButton box;
        box.pIcon = icon;
        box.toggleMode = TUIButton::CheckBox;
        box.SetChecked(sample.checked ? 1 : 0);
        // Set by hand to the end value that matches the checked state, so the box is drawn settled
        // and not part way between the two looks.
        box.toggleBlend = sample.checked ? 1.0f : 0.0f;
        box.highlight = sample.highlight;
        box.pulsePhase = sample.pulsePhase;
        box.SetPosition(TVector(left, CheckBoxTop, 0.0f, 1.0f));
        box.SetSize(TVector(CheckBoxSize, CheckBoxSize, 0.0f, 1.0f));
        box.Render(TVector(0.0f, 0.0f, 0.0f, 1.0f), 1.0f);
        // Boxes 32 wide at steps of 48 leave gaps of 16: the six start at 700, 748, 796, 844, 892
        // and 940.
        left += CheckBoxStep;
    }
}

} // namespace

bool DrawFrontEndSample()
{
    using namespace FrontEndSample;
    // The pointers are tested before the render manager's flags are read. The scene must also be
    // open, with the chain flagged or finished.
    if (!g_CanvasManager || !g_RenderManager || !(g_RenderManager->chainFlag || g_RenderManager->chainFinished) ||
        !g_RenderManager->sceneOpen)
        return false;
    // Everything is looked up before the first draw, so a false result means an untouched frame.
    // The font test also keeps the SetFont below from hitting the fatal undeclared case.
    TUIIcon* plank = g_UIManager->__FindIcon("WoodStyle1");
    TUIIcon* background = g_UIManager->__FindIcon("MenuBackground");
    if (!plank || !background || !HasFont("Fontin Shadow 20"))
        return false;
    background->Draw(BackgroundLeft, BackgroundTop, BackgroundRight, BackgroundBottom, 0, nullptr, 1.0f, 1.0f, 1.0f,
                     1.0f, nullptr, 1.0f);
    plank->Draw(PlankLeft, PlankTop, PlankRight, PlankBottom, 0, nullptr, 1.0f, 1.0f, 1.0f, 1.0f, nullptr, 1.0f);
    g_TextureFontManager->SetFont(TName("Fontin Shadow 20"), 20.0f, 0.0f);
    g_TextureFontManager->Print(TextX, TextY, TColor(1.0f, 1.0f, 1.0f, 1.0f), u"II", 0, -1.0f);
    DrawCheckBoxes();
    // Must stay after the last draw of the sample, so that the flush covers all of it before the
    // caller is told it was drawn.
    g_CanvasManager->Flush();
    return true;
}
