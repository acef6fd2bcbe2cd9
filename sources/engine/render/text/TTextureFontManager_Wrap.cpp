// Texture fonts: text wrapped to a width, measured or drawn in a rectangle.
//
// A line ends at CR or LF (a hard break), at the end of the text, or where
// the pen passes the width: at the line's last space when the line holds
// two spaces or more, else before the overflowing character. Justified
// lines broken at a space spread the room left over the gaps after their
// spaces.
#include "engine/render/text/TTextureFontManager.h"

namespace {

int TextLength(const char16_t* text)
{
    int length = 0;
    while (text[length])
        ++length;
    return length;
}

} // namespace

TTextureFontManager::TWrapLine TTextureFontManager::_NextLine(const TTextureFont& font, const char16_t* text,
                                                              int length, int start, float width, float s, float p,
                                                              bool justify)
{
    float pen = 0.0f;
    int spaces = 0;
    int lastSpace = -1;
    float penAtSpace = 0.0f;
    TTextureGlyph glyph;
    for (int i = start; i < length; ++i)
    {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n')
            return TWrapLine{start, i - start, pen, 0.0f, true, false, i + 1};
        const float next =
            font.FindGlyph(c, &glyph) ? Snap(pen + s * glyph.leftOffset) + s * (p + glyph.advance1 + glyph.advance2)
                                      : pen;
        // A line keeps at least its first character, so that a glyph wider
        // than the width cannot stop the walk.
        if (next > width && i > start)
        {
            if (spaces >= 2)
            {
                if (justify)
                    return TWrapLine{start, lastSpace - start, pen,
                                     (width - penAtSpace) / static_cast<float>(spaces - 1), false, false, lastSpace + 1};
                return TWrapLine{start, lastSpace - start, penAtSpace, 0.0f, false, false, lastSpace + 1};
            }
            return TWrapLine{start, i - start, pen, 0.0f, false, false, i};
        }
        if (c == u' ')
        {
            ++spaces;
            lastSpace = i;
            penAtSpace = pen;
        }
        pen = next;
    }
    return TWrapLine{start, length - start, pen, 0.0f, false, true, length};
}

TTextMeasure TTextureFontManager::_Measure(const TTextureFont& font, const char16_t* text, float width, float s,
                                           float p, float lineSpacing, float paragraphSpacing, bool snapRows)
{
    const int length = TextLength(text);
    if (length == 0)
        return TTextMeasure{0.0f, 0.0f, 0.0f, 1.0f};
    const float lineHeight = s * static_cast<float>(font.lineHeight);
    float height = snapRows ? Snap(lineHeight) : lineHeight;
    float widest = 0.0f;
    int lines = 0;
    for (int start = 0;;)
    {
        const TWrapLine line = _NextLine(font, text, length, start, width, s, p, false);
        ++lines;
        const float lineWidth = _TextWidth(font, text + line.start, line.count, s, p);
        if (lineWidth > widest)
            widest = lineWidth;
        if (line.last)
            break;
        height += lineHeight + lineSpacing + (line.hardBreak ? paragraphSpacing : 0.0f);
        if (snapRows)
            height = Snap(height);
        start = line.next;
    }
    return TTextMeasure{widest, height, static_cast<float>(lines), 0.0f};
}

void TTextureFontManager::_DrawWrapped(TTextureFont& font, const TCanvasRect& rect, const TColor& color,
                                       const char16_t* text, int align, float lineSpacing, bool justify,
                                       float paragraphSpacing)
{
    const int length = TextLength(text);
    if (length == 0)
        return;
    const float s = scale;
    const float p = spacing + font.extraSpacing;
    const float width = rect.right - rect.left;
    const float height = _Measure(font, text, width, s, p, lineSpacing, paragraphSpacing, false).height;
    const int vertical = align < 0 ? 0 : align / 10 % 10;
    const int horizontal = align < 0 ? 0 : align % 10;
    float top = rect.top;
    if (vertical == 0)
        top = rect.top + (rect.bottom - rect.top) / 2.0f - height / 2.0f;
    else if (vertical == 2)
        top = rect.top + (rect.bottom - rect.top) - height;

    const float lineHeight = s * static_cast<float>(font.lineHeight);
    for (int start = 0;;)
    {
        const TWrapLine line = _NextLine(font, text, length, start, width, s, p, justify);
        float x = rect.left;
        if (horizontal == 1)
            x = rect.left + (width - line.alignWidth) / 2.0f;
        else if (horizontal == 2)
            x = rect.left + width - line.alignWidth;
        if (line.count > 0)
            _DrawRun(font, x, top, color, text + line.start, line.count, 0, TRunStyle{s, p, line.wordGap, 0.0f});
        if (line.last)
            break;
        top += lineHeight + lineSpacing + (line.hardBreak ? paragraphSpacing : 0.0f);
        start = line.next;
    }
}
