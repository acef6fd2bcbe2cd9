#pragma once
// TCanvasManager: the manager "Canvas", the immediate 2-D and debug drawing
// service. Points and rectangles are in aperture units (a virtual screen
// size the caller chooses) and scaled to the screen; lines and triangles go
// into four vertex batches that are drawn when the canvas is flushed, images
// are drawn at once. Colours are TColor values; alignment 0 left, 1 centre,
// 2 right.
//
// The back end registers its implementation as ("Canvas", "Dx"). Operations
// it does not offer are fatal "unimplemented". They are defined here, in the
// header (the class has no key function), so that code below this library
// may call them through the global pointer without linking it.

#include "core/math/TBox.h"
#include "core/math/TColor.h"
#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "core/system/TName.h"
#include "engine/renderinterfaces/CanvasRecords.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TMeshData;
class TShader;
class TTexture;

class TCanvasManager : public TManager
{
public:
    // Colour multiplier for what follows.
    virtual void SetColor(const TColor& /*color*/) { UNIMPLEMENTED("TCanvasManager::SetColor"); }
    // Clearing it resets the aperture to the screen size.
    virtual void SetFixedAperture(int /*flag*/) { UNIMPLEMENTED("TCanvasManager::SetFixedAperture"); }
    // With fit, the aperture keeps the screen's aspect.
    virtual void SetApertureSize(float /*width*/, float /*height*/, int /*fit*/)
    {
        UNIMPLEMENTED("TCanvasManager::SetApertureSize");
    }
    // Aperture = screen size.
    virtual void ResetAperture() { UNIMPLEMENTED("TCanvasManager::ResetAperture"); }
    // Aperture = size of the active render target.
    virtual void SetApertureFromRenderTarget() { UNIMPLEMENTED("TCanvasManager::SetApertureFromRenderTarget"); }
    virtual float GetApertureWidth() { UNIMPLEMENTED("TCanvasManager::GetApertureWidth"); }
    virtual float GetApertureHeight() { UNIMPLEMENTED("TCanvasManager::GetApertureHeight"); }
    virtual int IsFixedAperture() { UNIMPLEMENTED("TCanvasManager::IsFixedAperture"); }
    // The size scales with the aperture.
    virtual void SetFont(TName /*name*/, float /*size*/) { UNIMPLEMENTED("TCanvasManager::SetFont"); }
    virtual void SetDefaultFont() { UNIMPLEMENTED("TCanvasManager::SetDefaultFont"); }
    // -1 without a font; length -1 measures the whole text.
    virtual int GetWideTextWidth(const char16_t* /*text*/, int /*length*/)
    {
        UNIMPLEMENTED("TCanvasManager::GetWideTextWidth");
    }
    virtual int GetMarkupTextWidth(const char* /*text*/, int /*length*/)
    {
        UNIMPLEMENTED("TCanvasManager::GetMarkupTextWidth");
    }
    virtual void DrawLocalizedTextInRect(const TCanvasRect& /*rect*/, const TColor& /*color*/, TName /*textId*/,
                                         int /*alignment*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawLocalizedTextInRect");
    }
    virtual void DrawLocalizedText(float /*x*/, float /*y*/, const TColor& /*color*/, TName /*textId*/,
                                   int /*alignment*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawLocalizedText");
    }
    // An 8-bit text with markup.
    virtual void DrawTextInRect(const TCanvasRect& /*rect*/, const TColor& /*color*/, const char* /*text*/,
                                int /*alignment*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawTextInRect");
    }
    virtual void DrawText(float /*x*/, float /*y*/, const TColor& /*color*/, const char* /*text*/, int /*alignment*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawText");
    }
    virtual void DrawWideText(float /*x*/, float /*y*/, const TColor& /*color*/, const char16_t* /*text*/,
                              int /*alignment*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawWideText");
    }
    // The unit-rectangle mesh data, looked up on first use.
    virtual TMeshData* GetUnitRect() { UNIMPLEMENTED("TCanvasManager::GetUnitRect"); }
    // The canvas shader of a drawing kind, with its texture slot 0 set.
    virtual TShader* GetTextureShader(TTexture* /*texture*/, int /*kind*/)
    {
        UNIMPLEMENTED("TCanvasManager::GetTextureShader");
    }
    virtual TShader* GetShader(int /*kind*/) { UNIMPLEMENTED("TCanvasManager::GetShader"); }
    // The four batches' AllocVertices (2-D lines, 3-D lines, 2-D triangles,
    // 3-D triangles): room for count vertices; a change of shader or texture
    // first draws what the batch holds.
    virtual TCanvasVertex* AllocLineVertices2D(int /*count*/, TShader* /*shader*/, TTexture* /*texture*/)
    {
        UNIMPLEMENTED("TCanvasManager::AllocLineVertices2D");
    }
    virtual TCanvasVertex* AllocLineVertices3D(int /*count*/, TShader* /*shader*/, TTexture* /*texture*/)
    {
        UNIMPLEMENTED("TCanvasManager::AllocLineVertices3D");
    }
    virtual TCanvasVertex* AllocTriangleVertices2D(int /*count*/, TShader* /*shader*/, TTexture* /*texture*/)
    {
        UNIMPLEMENTED("TCanvasManager::AllocTriangleVertices2D");
    }
    virtual TCanvasVertex* AllocTriangleVertices3D(int /*count*/, TShader* /*shader*/, TTexture* /*texture*/)
    {
        UNIMPLEMENTED("TCanvasManager::AllocTriangleVertices3D");
    }
    virtual void DrawLine3D(const TVector& /*from*/, const TVector& /*to*/, const TColor& /*color*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawLine3D");
    }
    virtual void DrawLine(float /*x0*/, float /*y0*/, float /*x1*/, float /*y1*/, const TColor& /*color*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawLine");
    }
    // The wire box of the box's corners placed by the matrix.
    virtual void DrawOrientedBox(const TMatrix& /*matrix*/, const TBox& /*box*/, const TColor& /*color*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawOrientedBox");
    }
    // Outline.
    virtual void DrawRectangle(float /*left*/, float /*top*/, float /*right*/, float /*bottom*/,
                               const TColor& /*color*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawRectangle");
    }
    virtual void DrawCircle(float /*x*/, float /*y*/, float /*radius*/, const TColor& /*color*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawCircle");
    }
    // Wire sphere, detail by distance.
    virtual void DrawSphere(const TVector& /*centre*/, float /*radius*/, const TColor& /*color*/, float /*scale*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawSphere");
    }
    virtual void DrawAxesAt(const TVector& /*point*/, float /*length*/) { UNIMPLEMENTED("TCanvasManager::DrawAxesAt"); }
    virtual void DrawAxes(const TMatrix& /*matrix*/, float /*length*/) { UNIMPLEMENTED("TCanvasManager::DrawAxes"); }
    // Angles in degrees.
    virtual void DrawFrustum(const TMatrix& /*matrix*/, float /*angle1*/, float /*angle2*/, float /*nearDistance*/,
                             float /*farDistance*/, const TColor& /*color*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawFrustum");
    }
    virtual void DrawFlatArrow(const TVector& /*from*/, const TVector& /*to*/, const TVector& /*side*/, float /*head*/,
                               const TColor& /*color*/, float /*width*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawFlatArrow");
    }
    virtual void DrawArrow(const TVector& /*from*/, const TVector& /*to*/, float /*head*/, const TColor& /*color*/,
                           float /*scale*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawArrow");
    }
    // Uses the shader's slot-0 texture.
    virtual void DrawTexturedQuad(const TCanvasCorner& /*a*/, const TCanvasCorner& /*b*/, const TCanvasCorner& /*c*/,
                                  const TCanvasCorner& /*d*/, TShader* /*shader*/, const TColor& /*color*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawTexturedQuad");
    }
    // The shader comes from GetTextureShader.
    virtual void DrawImage(float /*left*/, float /*top*/, float /*right*/, float /*bottom*/, float /*u0*/, float /*v0*/,
                           float /*u1*/, float /*v1*/, TShader* /*shader*/, const TColor& /*color*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawImage");
    }
    virtual void DrawImageRect(const TCanvasRect& /*rect*/, TShader* /*shader*/, const TColor& /*color*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawImageRect");
    }
    // The shader with its slot-0 texture over the whole active target.
    virtual void DrawFullScreenQuad(TShader* /*shader*/, const TColor& /*color*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawFullScreenQuad");
    }
    virtual void DrawTexturedVertices(int /*count*/, const TCanvasVertex* /*vertices*/, TShader* /*shader*/)
    {
        UNIMPLEMENTED("TCanvasManager::DrawTexturedVertices");
    }
    // Draws and empties all batches.
    virtual void Flush() { UNIMPLEMENTED("TCanvasManager::Flush"); }
    // Binds the canvas's shared parameter when a cluster load has not yet.
    virtual void EnsureBound() { UNIMPLEMENTED("TCanvasManager::EnsureBound"); }

    // Scene code's name for drawing the box of a mesh: DrawOrientedBox.
    void DrawMesh(const TBox& box, const TMatrix& matrix, const TColor& color) { DrawOrientedBox(matrix, box, color); }
};

// The program's "Canvas" manager; null until an implementation registers.
extern TCanvasManager* g_CanvasManager;
