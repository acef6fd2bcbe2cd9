// The console's drawing through the canvas: the panel, the output lines,
// the input line with its caret, and the completions.
#include "engine/system/console/TConsoleManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/renderinterfaces/TFontManager.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Red, green and blue of the console's colour codes ^A to ^I.
constexpr uint8_t Palette[TConsoleManager::ColorCount][3] = {
    {239, 224, 224}, {224, 80, 32}, {239, 224, 224}, {240, 160, 64}, {239, 224, 224},
    {64, 224, 160},  {160, 160, 96}, {144, 144, 224}, {64, 144, 224},
};

constexpr float PanelSize = 600.0f;
// Text runs from 22 to 580, which leaves 558 units for a row.
constexpr float TextLeft = 22.0f;
constexpr float TextRight = 580.0f;

// The palette as the font manager reads it while the console draws.
TColor s_Colors[TConsoleManager::ColorCount];

// The length of the markup mark at the text's place: 2 for "^" and a
// character, 4 for "|" and three digits, 0 for a plain character. A caret
// mark "^^" draws a character and counts as plain text of two.
int MarkLength(const std::string& text, size_t at)
{
    // A "^" at the very end has no character to form a mark with and counts as plain.
    if (text[at] == '^' && at + 1 < text.size())
        return text[at + 1] == '^' ? 0 : 2;
    // Only the presence of three more characters is tested, not that they are digits.
    if (text[at] == '|' && at + 3 < text.size())
        return 4;
    return 0;
}

// Tells which two-character marks set a colour. The four listed here take no width either, but
// WrapLine does not carry them to the next row.
bool IsColourMark(char code)
{
    return code != '<' && code != '|' && code != '>' && code != ':';
}

} // namespace

// Splits a line into rows no wider than width, cutting after the last blank that fits, or after
// the last fitting character if there is none. With one unit per character and width 5, "ab cdef"
// gives "ab " and "cdef".
std::vector<std::string> TConsoleManager::WrapLine(const char* text, int width, const TMeasure& measure)
{
    std::vector<std::string> rows;
    std::string line = text ? text : "";
    // Each row takes a character at least: the count is bounded.
    while (rows.size() <= static_cast<size_t>(OutputLength))
    {
        // Length -1 measures the whole text. If the rest fits, or the measure fails with a
        // negative width, it becomes the last row as it is.
        const int whole = measure(line.c_str(), -1);
        if (whole < 0 || whole <= width)
            break;
        // The places a row may end at: after each plain character; the
        // colour in force there; the last blank.
        size_t fit = 0;
        // Holds the offset just behind the blank, so 0 can mean that none was found.
        size_t blank = 0;
        std::string colour;
        std::string colourAtFit;
        std::string colourAtBlank;
        for (size_t at = 0; at < line.size();)
        {
            const int mark = MarkLength(line, at);
            if (mark > 0)
            {
                // "^." drops the carried colour, a colour mark replaces it, and other marks keep
                // it.
                if (mark == 2)
                    colour = line[at + 1] == '.' ? std::string() : IsColourMark(line[at + 1]) ? line.substr(at, 2)
                                                                                             : colour;
                // Marks are skipped without moving fit. One that stands behind the last fitting
                // character thus goes to the next row, which is why the colour is noted at fit and
                // at blank separately.
                at += static_cast<size_t>(mark);
                continue;
            }
            const size_t end = at + (line[at] == '^' ? 2 : 1);
            // The first plain character is accepted however wide it is; otherwise a very narrow
            // width would never consume any text.
            if (fit > 0 && measure(line.c_str(), static_cast<int>(end)) > width)
                break;
            if (line[at] == ' ')
            {
                blank = end;
                colourAtBlank = colour;
            }
            fit = end;
            colourAtFit = colour;
            at = end;
        }
        // Nothing but marks, or every character fitted after all: there is no place to cut, and
        // the line goes out as one row.
        if (fit == 0 || fit >= line.size())
            break;
        const bool atBlank = blank > 0;
        const size_t cut = atBlank ? blank : fit;
        rows.push_back(line.substr(0, cut));
        size_t next = cut;
        while (next < line.size() && line[next] == ' ')
            ++next;
        // Only blanks were left, so no empty row is added.
        if (next >= line.size())
            return rows;
        // The next row starts with the colour in force at the cut: "^Bab cdef" at width 5
        // continues as "^Bcdef".
        line = (atBlank ? colourAtBlank : colourAtFit) + line.substr(next);
    }
    rows.push_back(line);
    return rows;
}

// Scales the palette bytes to 0 to 1 and gives every colour the same alpha, so the text fades
// together with the panel.
void TConsoleManager::MakePalette(float alpha, TColor* colors)
{
    for (int i = 0; i < ColorCount; ++i)
        colors[i] = TColor(Palette[i][0] / 255.0f, Palette[i][1] / 255.0f, Palette[i][2] / 255.0f, alpha);
}

// Looks the object up once and keeps it in the caller's slot. A failed lookup leaves the slot null
// and is tried again at the next call. The slot's own address goes to the cluster, so it must be
// storage that stays in place, not a local.
void* TConsoleManager::_Texture(void*& cached, TName userId)
{
    if (!cached && g_Cluster)
    {
        cached = g_Cluster->__GetUserIdObject(userId).Get();
        if (cached)
            g_Cluster->AddPointer(&cached);
    }
    return cached;
}

void TConsoleManager::_DrawImage(void*& cached, TName userId, float left, float top, float right, float bottom,
                                 const TColor& color)
{
    TTexture* texture = static_cast<TTexture*>(_Texture(cached, userId));
    TShader* shader = g_CanvasManager->GetTextureShader(texture, 1);
    g_CanvasManager->DrawImageRect(TCanvasRect{left, top, right, bottom}, shader, color);
}

void TConsoleManager::RenderManager()
{
    // A console that is no longer shown is still drawn until slide is back at 0.
    if (slide == 0.0f && !shown)
        return;
    if (!g_CanvasManager || !g_DeviceManager)
    {
        if (!canvasMissingLogged)
            LOG_PRINT("TConsoleManager::RenderManager(): ", "no canvas, the console is not drawn");
        canvasMissingLogged = true;
        return;
    }
    // The toggle key types nothing.
    if (toggle && toggle->IsDown() && g_InputManager)
        while (g_InputManager->IsBufferedInputOn())
        {
            // Taken out only to be dropped.
            const TInputBind event = g_InputManager->GetBufferedInput();
            if (event.flags == 0 && event.id == 0 && event.value == 0)
                break;
        }

    // 7.853982 is 2.5 pi, so alpha climbs from 0 at slide 0 to 1 at slide 0.2.
    const float a = slide < 0.0f ? 0.0f : std::sin(slide * 7.853982f);
    TCanvasManager* canvas = g_CanvasManager;
    canvas->SetFont(TName("Myriad Pro"), 18.0f);
    // The panel sits at the bottom left: on a screen 1080 high, top is 480, the input line is at
    // 921 and the first output row at 884.
    const float top = static_cast<float>(g_DeviceManager->GetHeight()) - PanelSize;
    _DrawImage(consoleTexture, TName("Texture_console"), 0.0f, top, PanelSize, top + PanelSize,
               TColor(1.0f, 1.0f, 1.0f, a));

    MakePalette(a, s_Colors);
    if (g_FontManager)
        g_FontManager->SetUserColors(ColorCount, s_Colors);

    const float inputY = top + 441.0f;
    float y = inputY - 37.0f;
    // Measures with the canvas's current font, so SetFont must come before any wrapping.
    const TMeasure measure = [canvas](const char* text, int length) {
        return canvas->GetMarkupTextWidth(text, length);
    };
    const int width = static_cast<int>(TextRight - TextLeft);
    // Index i is a line's age, 0 being the newest, and rows are placed upwards from the input
    // line. At height 1080, y runs from 884 down to 544, room for 18 rows.
    for (int i = scroll; i < output.Count() && y > top + 60.0f; ++i)
    {
        // A long line's rows stand one under the other, its last row lowest.
        const std::vector<std::string> rows = WrapLine(output.Get(i), width, measure);
        // The decrement inside the condition lets the unsigned index reach 0 without wrapping
        // round in the body.
        for (size_t row = rows.size(); row-- > 0 && y > top + 60.0f; y -= 20.0f)
            canvas->DrawTextInRect(TCanvasRect{TextLeft, y, TextRight, y + 24.0f}, s_Colors[0], rows[row].c_str(), 0);
    }

    canvas->DrawTextInRect(TCanvasRect{TextLeft, inputY, TextRight, inputY + 24.0f},
                           s_Colors[completions.Count() > 0 ? 1 : 2], input.c_str(), 0);

    // The caret stands behind the whole input, measured while the 18-unit font is still set; the
    // smaller list font comes later.
    const float x = TextLeft + static_cast<float>(canvas->GetMarkupTextWidth(input.c_str(), -1));
    const float t = g_Timer ? static_cast<float>(g_Timer->GetTime()) : 0.0f;
    // The sine is shifted into 0 to 1 and multiplied by the panel's alpha, so the caret pulses but
    // never outshines the panel. Without a timer it stays at half.
    _DrawImage(cursorTexture, TName("Texture_cursor"), x, inputY + 1.0f, x + 10.0f, inputY + 21.0f,
               TColor(1.0f, 1.0f, 1.0f, a * (std::sin(6.0f * t) + 1.0f) * 0.5f));

    if (completions.Count() > 0)
    {
        canvas->SetFont(TName("Myriad Pro"), 16.0f);
        y = inputY + 36.0f;
        for (int i = windowStart; i < completions.Count() && i < windowStart + VisibleCompletions; ++i, y += 18.0f)
        {
            canvas->DrawTextInRect(TCanvasRect{30.0f, y, 400.0f, y + 22.0f}, s_Colors[i == selection ? 4 : 3],
                                   completions[i].c_str(), 0);
            // There may be fewer descriptions than completions; the missing ones are drawn as
            // empty text.
            canvas->DrawTextInRect(TCanvasRect{400.0f, y, TextRight, y + 22.0f}, s_Colors[5],
                                   i < descriptions.Count() ? descriptions[i].c_str() : "", 0);
        }
    }
    // Both fonts set above are the console's own, so the default is put back for whoever draws
    // next.
    canvas->SetDefaultFont();
}
