// GDI's drawing into the bitmaps of contexts: fills, text, copies, stretches
// and blends.
#include "platform/window/GdiState.h"

#include <algorithm>
#include <cmath>

namespace {

// Right and bottom are excluded, so a width is right - left. Empty() also holds for inverted
// edges, which is what Intersect gives for areas that don't meet.
struct TArea
{
    int left, top, right, bottom;
    bool Empty() const { return right <= left || bottom <= top; }
};

// Areas apart from each other give an inverted result: columns 0 to 10 and 20 to 30 meet as left
// 20, right 10. Loops from left to right then run zero times, so most callers need no test.
TArea Intersect(TArea a, TArea b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

TArea Whole(const HBITMAP__& bitmap)
{
    return {0, 0, bitmap.width, bitmap.height};
}

// The bitmap a context draws into or copies from, or null.
HBITMAP BitmapOf(HDC context)
{
    TGdiContext* found = Gdi::FindContext(context);
    return found ? found->bitmap : nullptr;
}

// Shifts 0, 8 and 16 pick blue, green and red.
uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// COLORREF (red low) as a pixel (blue low).
uint32_t PixelOf(COLORREF color)
{
    // Red and blue change places: pure red, 0x0000FF as a COLORREF, becomes the pixel 0xFF0000.
    // The top byte stays 0.
    return static_cast<uint32_t>(GetBValue(color) | (GetGValue(color) << 8) | (GetRValue(color) << 16));
}

// a x (255 - weight) + b x weight, per channel, rounded.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight)
{
    uint32_t mixed = 0;
    // The 127 rounds the division by 255. Weight 0 gives a's colour and 255 gives b's exactly; 0
    // mixed with 255 at weight 128 is (32640 + 127) / 255 = 128. The top byte of the result is 0,
    // whatever a and b had there.
    for (int shift = 0; shift < 24; shift += 8)
        mixed |= ((Channel(a, shift) * (255 - weight) + Channel(b, shift) * weight + 127) / 255) << shift;
    return mixed;
}

void Fill(HBITMAP__& bitmap, TArea area, uint32_t pixel)
{
    // Clipping here is what keeps At() within the pixels, so callers may pass rectangles that
    // reach past the bitmap.
    area = Intersect(area, Whole(bitmap));
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            bitmap.At(x, y) = pixel;
}

// The source pixels one target pixel covers along an axis, with their
// shares of it.
struct TSpan
{
    int first = 0;
    std::vector<double> weights;
};

// The target must be above 0, since the scale divides by it. Three source pixels onto two targets
// give a scale of 1.5: target 0 covers 0 to 1.5 with weights 1 and 0.5, target 1 covers 1.5 to 3
// with first 1 and weights 0.5 and 1.
std::vector<TSpan> Spans(int target, int sourceStart, int sourceLength, int sourceLimit)
{
    std::vector<TSpan> spans(static_cast<size_t>(target));
    const double scale = static_cast<double>(sourceLength) / target;
    for (int i = 0; i < target; ++i)
    {
        const double from = sourceStart + i * scale, to = sourceStart + (i + 1) * scale;
        // Both ends are held to the bitmap, so what lies outside gets no weight. A span wholly
        // outside ends up with no weights at all.
        const int first = std::max(0, static_cast<int>(std::floor(from)));
        const int last = std::min(sourceLimit, static_cast<int>(std::ceil(to)));
        spans[i].first = first;
        for (int s = first; s < last; ++s)
            spans[i].weights.push_back(std::min(to, s + 1.0) - std::max(from, static_cast<double>(s)));
    }
    return spans;
}

// A pixel's share is its row weight times its column weight, so StretchBlt works out each axis
// once and combines them here.
uint32_t Average(HBITMAP__& source, const TSpan& column, const TSpan& row)
{
    double sums[3] = {};
    double total = 0;
    for (size_t r = 0; r < row.weights.size(); ++r)
        for (size_t c = 0; c < column.weights.size(); ++c)
        {
            const double weight = row.weights[r] * column.weights[c];
            const uint32_t pixel = source.At(column.first + static_cast<int>(c), row.first + static_cast<int>(r));
            for (int k = 0; k < 3; ++k)
                sums[k] += Channel(pixel, 8 * k) * weight;
            total += weight;
        }
    // An empty span on either axis leaves nothing to average; the result is 0 and the division
    // below is not reached.
    if (total <= 0)
        return 0;
    uint32_t pixel = 0;
    // Dividing by the total, not by the full area, keeps the brightness of pixels that lie partly
    // outside the source. A weighted mean of bytes stays within 0 to 255, so no channel spills
    // into the next.
    for (int k = 0; k < 3; ++k)
        pixel |= static_cast<uint32_t>(std::lround(sums[k] / total)) << (8 * k);
    return pixel;
}

// The source pixel under a target pixel's centre along an axis.
int Nearest(int i, int target, int sourceStart, int sourceLength)
{
    // For i from 0 to target - 1 the result stays within the source range. Four source pixels onto
    // two targets read offsets 1 and 3: 0.5 * 4 / 2 and 1.5 * 4 / 2.
    return sourceStart + static_cast<int>((i + 0.5) * sourceLength / target);
}

} // namespace

int FillRect(HDC context, const RECT* rect, HBRUSH brush)
{
    {
        std::lock_guard<std::mutex> guard(Gdi::Lock());
        HBITMAP target = BitmapOf(context);
        HBRUSH found = Gdi::FindBrush(brush);
        if (!target || !rect || !found)
            return 0;
        Fill(*target, {rect->left, rect->top, rect->right, rect->bottom}, PixelOf(found->color));
    }
    // AfterDrawing takes the same lock, which is not recursive, so the block above has to end
    // first.
    Gdi::AfterDrawing(context);
    return 1;
}

// Draws one line from the rectangle's top left and returns the line height, or 0 when nothing
// could be drawn. Of the format only DT_NOCLIP is looked at.
int DrawTextA(HDC context, LPCSTR text, int count, RECT* rect, UINT format)
{
    if (!text || !rect)
        return 0;
    const std::u16string wide = __FontText(text, count);
    int height = 0;
    {
        std::lock_guard<std::mutex> guard(Gdi::Lock());
        TGdiContext* found = Gdi::FindContext(context);
        HBITMAP target = found ? found->bitmap : nullptr;
        if (!target)
            return 0;
        // The reference points into the font object. It holds because the lock is kept to the end
        // of the drawing, and DeleteObject needs that lock.
        const std::shared_ptr<TFontFace>& face = Gdi::FontOf(*found)->face;
        if (!face)
            return 0;
        TArea clip = Whole(*target);
        // DT_NOCLIP lifts only the rectangle's limit; the bitmap's own bounds still apply.
        if (!(format & DT_NOCLIP))
            clip = Intersect(clip, {rect->left, rect->top, rect->right, rect->bottom});
        height = face->LineHeight();
        // The background is painted before the glyphs, because their soft edges are mixed with
        // what is already there.
        if (found->backMode == OPAQUE)
        {
            const int width = face->Width(wide.data(), static_cast<int>(wide.size()));
            Fill(*target, Intersect(clip, {rect->left, rect->top, rect->left + width, rect->top + height}),
                 PixelOf(found->backColor));
        }
        const uint32_t color = PixelOf(found->textColor);
        // glyph.top counts upwards from the baseline: with rect->top 10, ascent 12 and glyph.top 9
        // the baseline is 22 and the glyph starts at row 13.
        const int baseline = rect->top + face->Ascent();
        int pen = rect->left;
        for (char16_t character : wide)
        {
            const TFontFace::TGlyph& glyph = face->Glyph(character);
            const int left = pen + glyph.left, top = baseline - glyph.top;
            const TArea area = Intersect(clip, {left, top, left + glyph.width, top + glyph.height});
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                {
                    // The index counts from the glyph's unclipped corner, so a glyph cut at the
                    // left or top still shows its right part.
                    const uint32_t coverage = glyph.coverage[static_cast<size_t>(y - top) * glyph.width + (x - left)];
                    if (coverage)
                        target->At(x, y) = Mix(target->At(x, y), color, coverage);
                }
            // The pen moves on for clipped glyphs too, so the ones after them keep their places.
            pen += glyph.advance;
        }
    }
    Gdi::AfterDrawing(context);
    return height;
}

// Copies pixels one to one; SRCCOPY is the only operation taken. When nothing overlaps it still
// returns TRUE, but the target is not marked as drawn.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    if (rop != SRCCOPY || width <= 0 || height <= 0)
        return FALSE;
    {
        std::lock_guard<std::mutex> guard(Gdi::Lock());
        HBITMAP to = BitmapOf(target);
        HBITMAP from = BitmapOf(source);
        if (!to || !from)
            return FALSE;
        // What lies outside either bitmap is left as it is.
        TArea area = Intersect({x, y, x + width, y + height}, Whole(*to));
        // This is the source bitmap's outline in target coordinates. With x 10, sourceX 4 and a
        // source 20 wide it spans columns 6 to 26, and target column 10 reads source column 4.
        area = Intersect(area, {x - sourceX, y - sourceY, x - sourceX + from->width, y - sourceY + from->height});
        if (area.Empty())
            return TRUE;
        // Read first: source and target may be one bitmap.
        std::vector<uint32_t> copied;
        copied.reserve(static_cast<size_t>(area.right - area.left) * (area.bottom - area.top));
        for (int row = area.top; row < area.bottom; ++row)
            for (int column = area.left; column < area.right; ++column)
                copied.push_back(from->At(column - x + sourceX, row - y + sourceY));
        size_t next = 0;
        for (int row = area.top; row < area.bottom; ++row)
            for (int column = area.left; column < area.right; ++column)
                to->At(column, row) = copied[next++];
    }
    Gdi::AfterDrawing(target);
    return TRUE;
}

// One bitmap as both source and target is refused: pixels are written while others are still being
// read, with no copy in between as in BitBlt.
BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop)
{
    if (rop != SRCCOPY || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return FALSE;
    {
        std::lock_guard<std::mutex> guard(Gdi::Lock());
        TGdiContext* context = Gdi::FindContext(target);
        HBITMAP to = context ? context->bitmap : nullptr;
        HBITMAP from = BitmapOf(source);
        if (!to || !from || from == to)
            return FALSE;
        const TArea area = Intersect({x, y, x + width, y + height}, Whole(*to));
        if (context->stretchMode == HALFTONE)
        {
            // The spans cover the whole requested size, not the clipped area, so they are indexed
            // by the distance from x and y.
            const std::vector<TSpan> columns = Spans(width, sourceX, sourceWidth, from->width);
            const std::vector<TSpan> rows = Spans(height, sourceY, sourceHeight, from->height);
            for (int row = area.top; row < area.bottom; ++row)
                for (int column = area.left; column < area.right; ++column)
                    to->At(column, row) = Average(*from, columns[column - x], rows[row - y]);
        }
        else
            for (int row = area.top; row < area.bottom; ++row)
            {
                const int fromRow = Nearest(row - y, height, sourceY, sourceHeight);
                for (int column = area.left; column < area.right; ++column)
                {
                    const int fromColumn = Nearest(column - x, width, sourceX, sourceWidth);
                    // The source rectangle may reach outside its bitmap; target pixels that would
                    // read from there keep their colour.
                    if (fromRow >= 0 && fromRow < from->height && fromColumn >= 0 && fromColumn < from->width)
                        to->At(column, row) = from->At(fromColumn, fromRow);
                }
            }
    }
    Gdi::AfterDrawing(target);
    return TRUE;
}

BOOL AlphaBlend(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend)
{
    if (blend.BlendOp != AC_SRC_OVER || blend.AlphaFormat != 0 || width <= 0 || height <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0)
        return FALSE;
    {
        std::lock_guard<std::mutex> guard(Gdi::Lock());
        HBITMAP to = BitmapOf(target);
        HBITMAP from = BitmapOf(source);
        // The source rectangle lies inside its bitmap.
        if (!to || !from || from == to || sourceX < 0 || sourceY < 0 || sourceX + sourceWidth > from->width ||
            sourceY + sourceHeight > from->height)
            return FALSE;
        const TArea area = Intersect({x, y, x + width, y + height}, Whole(*to));
        // One weight serves all pixels: 0 keeps the target's colour and 255 replaces it with the
        // source's.
        const uint32_t alpha = blend.SourceConstantAlpha;
        for (int row = area.top; row < area.bottom; ++row)
        {
            const int fromRow = Nearest(row - y, height, sourceY, sourceHeight);
            for (int column = area.left; column < area.right; ++column)
            {
                // No bounds test is needed: the source rectangle was checked above and Nearest
                // does not leave it.
                const uint32_t over = from->At(Nearest(column - x, width, sourceX, sourceWidth), fromRow);
                to->At(column, row) = Mix(to->At(column, row), over, alpha);
            }
        }
    }
    Gdi::AfterDrawing(target);
    return TRUE;
}
