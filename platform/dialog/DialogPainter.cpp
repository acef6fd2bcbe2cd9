/*
 * Paints a dialog model into a canvas and answers the layout questions this depends on, such as
 * wrapped lines and the combo list's rectangle. __PaintDialog walks the controls in order, so
 * later ones cover earlier ones, and picks the drawing by kind. Scroll positions and carets come
 * from the view state, keyed by the control's index. Code that narrows the clip resets it
 * afterwards, as the next control relies on the full canvas. Without a font, only pictures and
 * progress bars appear on the background.
 */
#include "platform/dialog/DialogPainter.h"

#include "platform/dialog/DialogBanner.h"
#include "platform/dialog/DialogFont.h"

#include <algorithm>

using namespace DialogLook;

namespace {

constexpr char32_t Bullet = 0x25CF;

// Here y is the top of the line; the font wants the baseline, Ascent pixels lower.
void DrawLine(TDialogCanvas& canvas, TDialogFont* font, int x, int y, const std::u32string& text, uint32_t colour)
{
    font->Draw(canvas, x, y + font->Ascent(), text, colour);
}

// Text centred vertically in a rectangle, starting at its left plus inset.
void DrawInRect(TDialogCanvas& canvas, TDialogFont* font, const TDialogRect& rect, int inset,
                const std::u32string& text, uint32_t colour, bool centred = false)
{
    const int y = rect.y + (rect.height - font->LineHeight()) / 2;
    // The inset counts only for left-aligned text and may be negative, which PaintEdit uses to
    // scroll.
    const int x = centred ? rect.x + (rect.width - font->Width(text)) / 2 : rect.x + inset;
    DrawLine(canvas, font, x, y, text, colour);
}

void DrawScrollBar(TDialogCanvas& canvas, const TDialogRect& rect, int top, int shown, int total)
{
    const TDialogRect bar{rect.x + rect.width - 1 - ScrollBarWidth, rect.y + 1, ScrollBarWidth, rect.height - 2};
    canvas.Fill(bar, ScrollTrack);
    // When everything fits the track stays empty; this also keeps a zero total out of the division
    // below.
    if (total <= shown || total <= 0)
        return;
    const int thumbHeight = std::max(8, bar.height * shown / total);
    // Maps top from 0 to total - shown onto the thumb's free travel. With a bar 100 high, 10 of 40
    // lines shown and top 30, the thumb is 25 high and starts 75 down, touching the end.
    const int thumbY = bar.y + (bar.height - thumbHeight) * top / std::max(1, total - shown);
    canvas.Fill(TDialogRect{bar.x + 2, thumbY, bar.width - 4, thumbHeight}, ScrollThumb);
}

void PaintEdit(TDialogCanvas& canvas, TDialogFont* font, const TDialogControl& control, bool focused, int caret)
{
    const TDialogRect& r = control.rect;
    canvas.Fill(r, control.enabled ? Window : Face);
    canvas.Frame(r, focused ? Highlight : Border);
    const std::u32string text = EditDisplayText(control);
    const TDialogRect inner{r.x + 2, r.y + 1, r.width - 4, r.height - 2};
    canvas.SetClip(inner);
    // Scroll so that the caret stays in view.
    const int caretX = font->Width(text.substr(0, std::min<size_t>(caret, text.size())));
    // Zero while the caret fits. With an inner width of 100 and a caret at 130 the text moves left
    // by 32, which puts the caret at column 99, the last one inside the clip.
    const int shift = std::max(0, caretX - (inner.width - 2));
    DrawInRect(canvas, font, inner, 1 - shift, text, control.enabled ? Text : GrayText);
    if (focused)
        canvas.Fill(TDialogRect{inner.x + 1 - shift + caretX, inner.y + 2, 1, inner.height - 4}, Text);
    canvas.ResetClip();
}

void PaintMultiLineEdit(TDialogCanvas& canvas, TDialogFont* font, const TDialogControl& control, int top)
{
    const TDialogRect& r = control.rect;
    canvas.Fill(r, Window);
    canvas.Frame(r, Border);
    // Leaves 4 pixels before the text and one between it and the scroll bar.
    const int textWidth = r.width - 6 - ScrollBarWidth;
    const std::vector<std::u32string> lines = WrapDialogText(control.text, textWidth);
    const int shown = std::max(1, (r.height - 4) / font->LineHeight());
    canvas.SetClip(TDialogRect{r.x + 1, r.y + 1, r.width - 2 - ScrollBarWidth, r.height - 2});
    for (int i = top; i < static_cast<int>(lines.size()) && i < top + shown; ++i)
        DrawLine(canvas, font, r.x + 4, r.y + 2 + (i - top) * font->LineHeight(), lines[i], Text);
    canvas.ResetClip();
    DrawScrollBar(canvas, r, top, shown, static_cast<int>(lines.size()));
}

// Takes the rectangle apart from the control, because a combo box's open list lies below its
// field.
void PaintList(TDialogCanvas& canvas, TDialogFont* font, const TDialogControl& control, const TDialogRect& r, int top)
{
    canvas.Fill(r, Window);
    canvas.Frame(r, Border);
    const int lineHeight = DialogListLineHeight();
    canvas.SetClip(TDialogRect{r.x + 1, r.y + 1, r.width - 2, r.height - 2});
    for (int i = top; i < static_cast<int>(control.lines.size()); ++i)
    {
        const TDialogRect line{r.x + 1, r.y + 1 + (i - top) * lineHeight, r.width - 2, lineHeight};
        const bool selected = i == control.selection;
        if (selected)
            canvas.Fill(line, Highlight);
        DrawInRect(canvas, font, line, 3, DialogText(control.lines[i]), selected ? HighlightText : Text);
    }
    canvas.ResetClip();
}

void PaintCombo(TDialogCanvas& canvas, TDialogFont* font, const TDialogControl& control, bool focused)
{
    // Only the field is drawn here, whatever height the control's rectangle has; __PaintDialog
    // adds the open list.
    const TDialogRect field{control.rect.x, control.rect.y, control.rect.width, ComboFieldHeight};
    canvas.Fill(field, control.enabled ? Window : Face);
    canvas.Frame(field, focused ? Highlight : Border);
    const bool chosen = control.selection >= 0 && control.selection < static_cast<int>(control.lines.size());
    if (chosen)
        DrawInRect(canvas, font, TDialogRect{field.x, field.y, field.width - 18, field.height}, 4,
                   DialogText(control.lines[control.selection]), control.enabled ? Text : GrayText);
    // The drop-down arrow.
    const int ax = field.x + field.width - 13;
    const int ay = field.y + field.height / 2 - 2;
    // Rows of 7, 5, 3 and 1 pixels, each starting one further in, form a triangle pointing down.
    for (int row = 0; row < 4; ++row)
        canvas.Fill(TDialogRect{ax + row, ay + row, 7 - 2 * row, 1}, control.enabled ? Text : GrayText);
}

void PaintButton(TDialogCanvas& canvas, TDialogFont* font, const TDialogControl& control, bool focused)
{
    const TDialogRect& r = control.rect;
    canvas.Fill(r, ButtonFace);
    canvas.Frame(r, focused && control.enabled ? Highlight : ButtonBorder);
    DrawInRect(canvas, font, r, 0, DialogText(control.text), control.enabled ? Text : GrayText, true);
}

void PaintProgress(TDialogCanvas& canvas, const TDialogControl& control)
{
    const TDialogRect& r = control.rect;
    canvas.Fill(r, ProgressTrack);
    canvas.Frame(r, ButtonBorder);
    canvas.Fill(TDialogRect{r.x + 1, r.y + 1, ProgressFillWidth(control), r.height - 2}, ProgressFill);
}

} // namespace

std::u32string EditDisplayText(const TDialogControl& control)
{
    // One bullet for each byte, which is one character in Windows-1252, so a caret position means
    // the same in the masked text.
    if (control.kind == ControlPasswordEdit)
        return std::u32string(control.text.size(), Bullet);
    return DialogText(control.text);
}

std::vector<std::u32string> WrapDialogText(const std::string& text, int width)
{
    TDialogFont* font = TDialogFont::Get();
    std::vector<std::u32string> lines;
    std::u32string all = DialogText(text);
    size_t start = 0;
    // A start equal to the size is allowed: it yields the empty last paragraph that is removed at
    // the end.
    while (start <= all.size())
    {
        size_t end = all.find(U'\n', start);
        std::u32string paragraph = all.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == U'\r')
            paragraph.pop_back();
        // Break at the last blank that fits; a word wider than the line is
        // broken where it must.
        while (font && font->Width(paragraph) > width && paragraph.size() > 1)
        {
            // At least one character goes on each line, so the loop moves on even when none fits.
            size_t fit = 1;
            while (fit < paragraph.size() && font->Width(paragraph.substr(0, fit + 1)) <= width)
                ++fit;
            // The search includes the first character that no longer fits, as a blank there can be
            // dropped. With room for 5 equally wide characters, "aaa bbb" gives fit 5 and a blank
            // at 3, hence the lines "aaa" and "bbb".
            const size_t blank = paragraph.rfind(U' ', fit);
            // A blank at the very start is no break, as it would give an empty line.
            const size_t cut = blank != std::u32string::npos && blank > 0 ? blank : fit;
            lines.push_back(paragraph.substr(0, cut));
            // Only the one blank at the break is removed; further blanks begin the next line.
            paragraph.erase(0, cut < paragraph.size() && paragraph[cut] == U' ' ? cut + 1 : cut);
        }
        lines.push_back(paragraph);
        if (end == std::u32string::npos)
            break;
        start = end + 1;
    }
    // Text that ends with a line break has no further line.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

int DialogListLineHeight()
{
    TDialogFont* font = TDialogFont::Get();
    // DrawInRect centres the text, so the 2 extra pixels become one above and one below.
    return font ? font->LineHeight() + 2 : 15;
}

int ProgressFillWidth(const TDialogControl& control)
{
    const int inner = control.rect.width - 2;
    const int range = control.rangeHigh - control.rangeLow;
    // An empty or reversed range shows no progress and stays out of the division below.
    if (range <= 0)
        return 0;
    const int done = std::clamp(control.position - control.rangeLow, 0, range);
    // Multiplied in 64 bits so that large ranges do not overflow. A control 102 wide with range 0
    // to 200 and position 50 fills 25 of its 100 inner pixels.
    return static_cast<int>(static_cast<int64_t>(inner) * done / range);
}

TDialogRect ComboListRect(const TDialogControl& control)
{
    // An empty list still opens one line high.
    const int lines = std::max<int>(1, static_cast<int>(control.lines.size()));
    // Starts right under the field; the 2 extra pixels are for the frame that PaintList draws.
    return TDialogRect{control.rect.x, control.rect.y + ComboFieldHeight, control.rect.width,
                       lines * DialogListLineHeight() + 2};
}

void __PaintDialog(TDialogCanvas& canvas, TDialogModel& model, const TDialogViewState& view)
{
    TDialogFont* font = TDialogFont::Get();
    canvas.ResetClip();
    canvas.Fill(TDialogRect{0, 0, canvas.Width(), canvas.Height()}, Face);
    for (int i = 0; i < static_cast<int>(model.controls.size()); ++i)
    {
        const TDialogControl& control = model.controls[i];
        if (!control.shown)
            continue;
        const bool focused = i == view.focusIndex;
        const auto scroll = view.scrollTops.find(i);
        const int top = scroll != view.scrollTops.end() ? scroll->second : 0;
        const auto caret = view.carets.find(i);
        switch (control.kind)
        {
        case ControlPicture:
            // The banner is copied at its full size, so the clip has to cut it for a smaller
            // control.
            canvas.SetClip(control.rect);
            canvas.Blit(control.rect.x, control.rect.y, DialogBannerWidth, DialogBannerHeight, DialogBannerPixels());
            canvas.ResetClip();
            break;
        case ControlStatic:
            if (font)
            {
                canvas.SetClip(control.rect);
                const std::vector<std::u32string> lines = WrapDialogText(control.text, control.rect.width);
                for (size_t line = 0; line < lines.size(); ++line)
                    DrawLine(canvas, font, control.rect.x, control.rect.y + static_cast<int>(line) * font->LineHeight(),
                             lines[line], control.enabled ? Text : GrayText);
                canvas.ResetClip();
            }
            break;
        case ControlEdit:
        case ControlPasswordEdit:
            // With no caret stored for this control, it stands after the last character.
            if (font)
                PaintEdit(canvas, font, control, focused,
                          caret != view.carets.end() ? caret->second : static_cast<int>(control.text.size()));
            break;
        case ControlMultiLineEdit:
            if (font)
                PaintMultiLineEdit(canvas, font, control, top);
            break;
        case ControlListBox:
            if (font)
                PaintList(canvas, font, control, control.rect, top);
            break;
        case ControlComboBox:
            if (font)
                PaintCombo(canvas, font, control, focused);
            break;
        case ControlProgressBar:
            PaintProgress(canvas, control);
            break;
        case ControlButton:
            if (font)
                PaintButton(canvas, font, control, focused);
            break;
        }
    }
    // An open drop-down list lies over everything.
    if (font && view.openCombo >= 0 && view.openCombo < static_cast<int>(model.controls.size()))
    {
        const TDialogControl& combo = model.controls[view.openCombo];
        PaintList(canvas, font, combo, ComboListRect(combo), 0);
    }
}
