// The canvas's images and textured triangles: images draw at once through
// the unit rectangle, placed by screen-matrix vector 0 and textured by
// vector 1; textured quads and caller vertices go into the triangle
// batches.
#include "core/math/TMatrix.h"
#include "directx/render/scene/DxScreenMatrix.h"
#include "directx/render/text/TDxCanvasManager.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TTexture.h"

#include <cstring>

TTexture* TDxCanvasManager::_SlotTexture(TShader* shader)
{
    return shader ? shader->aTexture[0] : nullptr;
}

void TDxCanvasManager::_SetTextureMapping(TShader* shader, float su, float u, float sv, float v)
{
    const TTexture* texture = _SlotTexture(shader);
    const float halfU = texture && texture->width > 0 ? 0.5f / static_cast<float>(texture->width) : 0.0f;
    const float halfV = texture && texture->height > 0 ? 0.5f / static_cast<float>(texture->height) : 0.0f;
    DxScreenMatrix::Set(DxScreenMatrix::TextureMapping, su, u + halfU, sv, v + halfV);
}

void TDxCanvasManager::_DrawUnitRect(TShader* shader, const TColor& color)
{
    SetColor(color);
    TMeshData* rect = GetUnitRect();
    if (!rect || !shader)
        return;
    const TMatrix identity(1.0f);
    rect->DrawWithShader(&identity, shader, nullptr);
}

void TDxCanvasManager::DrawTexturedQuad(const TCanvasCorner& a, const TCanvasCorner& b, const TCanvasCorner& c,
                                        const TCanvasCorner& d, TShader* shader, const TColor& color)
{
    _SetWhite();
    SetColor(color);
    DxScreenMatrix::Set(DxScreenMatrix::TextureMapping, 1.0f, 0.0f, 1.0f, 0.0f);
    TCanvasVertex* v = _Alloc(BatchTriangles2D, 6, shader, _SlotTexture(shader));
    if (!v)
        return;
    const uint32_t argb = color.ToARGB();
    const TCanvasCorner* corners[6] = {&a, &b, &c, &a, &c, &d};
    for (const TCanvasCorner* corner : corners)
        *v++ = TCanvasVertex{corner->x, corner->y, 0.5f, corner->u, corner->v, argb};
}

void TDxCanvasManager::DrawImage(float left, float top, float right, float bottom, float u0, float v0, float u1,
                                 float v1, TShader* shader, const TColor& color)
{
    const float w = apertureWidth;
    const float h = apertureHeight;
    DxScreenMatrix::Set(DxScreenMatrix::RectangleMapping, (right - left) / w, (right + left) / w * 0.5f - 0.5f,
                        (bottom - top) / h, 0.5f - (bottom + top) / h * 0.5f);
    _SetTextureMapping(shader, u1 - u0, u0, v1 - v0, v0);
    _DrawUnitRect(shader, color);
}

void TDxCanvasManager::DrawImageRect(const TCanvasRect& rect, TShader* shader, const TColor& color)
{
    const float w = apertureWidth;
    const float h = apertureHeight;
    DxScreenMatrix::Set(DxScreenMatrix::RectangleMapping, (rect.right - rect.left) / w,
                        (rect.right + rect.left) / w * 0.5f - 0.5f, (rect.bottom - rect.top) / h,
                        0.5f - (rect.bottom + rect.top) / h * 0.5f);
    _SetTextureMapping(shader, 1.0f, 0.0f, 1.0f, 0.0f);
    _DrawUnitRect(shader, color);
}

void TDxCanvasManager::DrawFullScreenQuad(TShader* shader, const TColor& color)
{
    DxScreenMatrix::Set(DxScreenMatrix::RectangleMapping, 1.0f, 0.0f, 1.0f, 0.0f);
    // Pixel centres lie on whole screen coordinates, so the quad's unmoved
    // mapping would sample every texel on its top-left corner: point
    // sampling then takes the row above (the first row wrapping round to the
    // last). Half a texel puts each pixel on its texel's centre, as images
    // are drawn.
    _SetTextureMapping(shader, 1.0f, 0.0f, 1.0f, 0.0f);
    _DrawUnitRect(shader, color);
}

void TDxCanvasManager::DrawTexturedVertices(int count, const TCanvasVertex* vertices, TShader* shader)
{
    _SetWhite();
    TCanvasVertex* v = _Alloc(BatchTriangles3D, count, shader, _SlotTexture(shader));
    if (!v || count <= 0)
        return;
    std::memcpy(v, vertices, static_cast<size_t>(count) * sizeof(TCanvasVertex));
}
