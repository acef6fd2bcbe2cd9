// Texture fonts: the pixel snap, the width rule and drawing one run.
#include "engine/render/text/TTextureFontManager.h"

#include "core/system/TSystemLog.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/system/variables/TVariable.h"

#include <cmath>
#include <cstring>

namespace {

// On by default, so pens are rounded until a setting makes this 0.
TVariable s_FontPixelSnap("font_pixelsnap", "", 0, TVariableValue::Int(1));
// Registered for the settings scripts; nothing reads it.
TVariable s_FontPixelSnapLeading("font_pixelsnap_leading", "", 0, TVariableValue::Float(0.1f));

constexpr int VerticesPerCharacter = 6;

// The horizontal alignment of an alignment code.
int HorizontalAlignment(int align)
{
    // Code 21 gives 1 (centre) and 12 gives 2 (right); the tens digit has no meaning for a single
    // run. A negative code would leave a negative remainder, so it counts as left.
    return align < 0 ? 0 : align % 10;
}

} // namespace

float TTextureFontManager::Snap(float x)
{
    // A value of a type ToInt cannot read answers -1: snapping stays on.
    if (s_FontPixelSnap.GetValue().ToInt() != 0)
        return std::floor(x + 0.5f);
    return x;
}

// Walks the pen from 0 by the same rule that _FillLayer places glyphs with, so an aligned run is
// measured as it is drawn; a change to one belongs in the other too. Word gaps, line breaks and a
// maximum width are not taken into account.
float TTextureFontManager::_TextWidth(const TTextureFont& font, const char16_t* text, int count, float s, float p)
{
    float pen = 0.0f;
    TTextureGlyph glyph;
    for (int i = 0; i < count; ++i)
    {
        if (font.FindGlyph(text[i], &glyph))
            pen = Snap(pen + s * glyph.leftOffset) + s * (p + glyph.advance1 + glyph.advance2);
    }
    return Snap(pen);
}

void TTextureFontManager::_DrawRun(TTextureFont& font, float x, float y, const TColor& color, const char16_t* text,
                                   int count, int align, const TRunStyle& style)
{
    // 0 means the whole text here, which is why _DrawWrapped skips its empty lines itself: their 0
    // would draw everything up to the terminator.
    if (count <= 0)
    {
        count = 0;
        while (text[count])
            ++count;
    }
    if (count <= 0)
        return;
    TCanvasManager* canvas = _Canvas();
    if (!canvas)
        return;

    const float s = style.scale;
    // y is the baseline, so the cell's top lies s * baseline above it. With CentredBaseline the
    // cell is centred in the line height instead: a line of 20 and a cell of 24 start at y - 2.
    const float top = font.baseline != TTextureFont::CentredBaseline
                          ? y - s * font.baseline
                          : y + (static_cast<float>(font.lineHeight) - font.cellHeight) / 2.0f;
    const int horizontal = HorizontalAlignment(align);
    // From here on x is the run's left edge: a run 80 wide at x 100 starts at 60 when centred and
    // at 20 when right-aligned.
    if (horizontal == 1)
        x -= _TextWidth(font, text, count, s, style.spacing) / 2.0f;
    else if (horizontal == 2)
        x -= _TextWidth(font, text, count, s, style.spacing);

    TShader* shader = canvas->GetShader(CanvasShaderKind);
    const int layers = font.GetLayerCount();
    const uint32_t fill = color.ToARGB();
    // Only the last layer takes the text colour; the layers before it are drawn white with the
    // same alpha.
    const uint32_t white = TColor(1.0f, 1.0f, 1.0f, color.a).ToARGB();
    for (int layer = 0; layer < layers; ++layer)
        _FillLayer(canvas, shader, font.GetLayer(layer), layer == layers - 1 ? fill : white, font, x, top, text, count,
                   style);
}

void TTextureFontManager::_FillLayer(TCanvasManager* canvas, TShader* shader, TTexture* texture, uint32_t packed,
                                     const TTextureFont& font, float x, float top, const char16_t* text, int count,
                                     const TRunStyle& style)
{
    const float s = style.scale;
    const float quadWidth = s * font.cellWidth;
    const float quadHeight = s * font.cellHeight;
    // Pen and line top outlive the pieces, so a later piece goes on where the one before it ended.
    float pen = x;
    float lineTop = top;
    TTextureGlyph glyph;
    // A run that fits the batch takes one reservation; a longer one takes
    // pieces of whole characters, each of which the batch can hold.
    for (int done = 0; done < count;)
    {
        // 500 characters go out as 192, 192 and 116.
        const int pieceCount = count - done < MaxPieceCharacters ? count - done : MaxPieceCharacters;
        TCanvasVertex* vertices = canvas->AllocTriangleVertices2D(pieceCount * VerticesPerCharacter, shader, texture);
        if (!vertices)
        {
            LOG_ERROR("TTextureFontManager: error: ", "the canvas gave no room for %d vertices",
                      pieceCount * VerticesPerCharacter);
            return;
        }
        // Characters that give no quad leave zeroed vertices.
        memset(vertices, 0, sizeof(TCanvasVertex) * pieceCount * VerticesPerCharacter);
        for (int k = 0; k < pieceCount; ++k)
        {
            const char16_t c = text[done + k];
            if (c == u'\r')
                continue;
            if (c == u'\n')
            {
                pen = x;
                lineTop = Snap(lineTop + static_cast<float>(font.lineHeight));
            }
            if (!font.FindGlyph(c, &glyph))
                continue;
            // Quad edges lie half a unit before the snapped position; the + 0.5 in next takes that
            // shift out again, so it does not add up along the run. At scale 1, pen 10 and left
            // offset 1 put the left edge at 10.5, and the advance counts from 11.
            const float left = Snap(pen + s * glyph.leftOffset) - 0.5f;
            const float right = left + quadWidth;
            const float quadTop = Snap(lineTop) - 0.5f;
            const float bottom = Snap(lineTop + quadHeight) - 0.5f;
            float next = s * (style.spacing + glyph.advance1 + glyph.advance2) + left + 0.5f;
            if (c == u' ' && style.wordGap > 0.0f)
                next += style.wordGap;
            // Tested before the quad is written, so the character that would pass the limit is not
            // drawn and the rest of the reservation stays zeroed.
            if (style.maxWidth > 0.0f && next - x > style.maxWidth)
                return;
            // The slot follows the character index: skipped characters keep their six zeroed
            // vertices. The quad is two triangles sharing the diagonal from top left to bottom
            // right.
            TCanvasVertex* quad = vertices + k * VerticesPerCharacter;
            quad[0] = TCanvasVertex{left, quadTop, 0.5f, glyph.uL, glyph.vT, packed};
            quad[1] = TCanvasVertex{right, quadTop, 0.5f, glyph.uR, glyph.vT, packed};
            quad[2] = TCanvasVertex{right, bottom, 0.5f, glyph.uR, glyph.vB, packed};
            quad[3] = TCanvasVertex{left, quadTop, 0.5f, glyph.uL, glyph.vT, packed};
            quad[4] = TCanvasVertex{right, bottom, 0.5f, glyph.uR, glyph.vB, packed};
            quad[5] = TCanvasVertex{left, bottom, 0.5f, glyph.uL, glyph.vB, packed};
            pen = next;
        }
        done += pieceCount;
    }
}
