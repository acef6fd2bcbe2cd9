#pragma once
// TDxCanvasManager: the canvas of the Direct3D back end, registered as
// ("Canvas", "Dx"). Text goes to the current font of the font manager;
// images are drawn at once through the unit-rectangle mesh data, placed and
// textured by the screen-matrix vectors; lines and triangles collect in four
// batches of dynamic meshes that draw when the canvas flushes (its render
// step), when a batch is full, or when its shader or texture changes.
// Vertices only draw while the render manager has a scene open: outside one
// they are dropped.

#include "core/cluster/TClusterMethods.h"
#include "core/cluster/TClusterReference.h"
#include "directx/render/text/DxCanvasBatch.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "engine/system/resources/TResourceMethods.h"

class TFontData;
class TShaderParameter;

class TDxCanvasManager : public TCanvasManager,
                         public TResourceMethods,
                         public TClusterMethods,
                         public TDeviceMethods
{
public:
    enum
    {
        BatchLines2D,
        BatchLines3D,
        BatchTriangles2D,
        BatchTriangles3D,
        BatchCount
    };
    // Shader kinds (GetShader).
    static constexpr int KindCount = 12;

    TDxCanvasManager();
    ~TDxCanvasManager() override;

    int InitializeManager() override { return 0; }
    // Listens to resources, clusters and the device, takes the default font
    // ("Arial", 16), makes the four batches and sets the screen-sized
    // aperture.
    void BeginManager() override;
    // Leaves the device and deletes the batches' dynamic meshes.
    void EndManager() override;
    void RenderManager() override { Flush(); }

    void OnClusterUnload() override;
    // Binds "CanvasColor" (fatal when the shader manager has no such global
    // parameter) and gives the batches their shaders.
    void OnClusterLoad() override;
    // Drops what the batches hold: their locked buffers go with the device.
    void OnDeviceLost() override;
    // The screen-sized aperture, unless it is fixed.
    void OnDeviceReset() override;

    void SetColor(const TColor& color) override;
    void SetFixedAperture(int flag) override;
    void SetApertureSize(float width, float height, int fit) override;
    void ResetAperture() override;
    void SetApertureFromRenderTarget() override;
    float GetApertureWidth() override { return apertureWidth; }
    float GetApertureHeight() override { return apertureHeight; }
    int IsFixedAperture() override { return fixedAperture; }
    void SetFont(TName name, float size) override;
    void SetDefaultFont() override { pCurrentFont = pDefaultFont; }
    int GetWideTextWidth(const char16_t* text, int length) override;
    int GetMarkupTextWidth(const char* text, int length) override;
    void DrawLocalizedTextInRect(const TCanvasRect& rect, const TColor& color, TName textId, int alignment) override;
    void DrawLocalizedText(float x, float y, const TColor& color, TName textId, int alignment) override;
    void DrawTextInRect(const TCanvasRect& rect, const TColor& color, const char* text, int alignment) override;
    void DrawText(float x, float y, const TColor& color, const char* text, int alignment) override;
    void DrawWideText(float x, float y, const TColor& color, const char16_t* text, int alignment) override;
    TMeshData* GetUnitRect() override;
    TShader* GetTextureShader(TTexture* texture, int kind) override;
    TShader* GetShader(int kind) override;
    TCanvasVertex* AllocLineVertices2D(int count, TShader* shader, TTexture* texture) override;
    TCanvasVertex* AllocLineVertices3D(int count, TShader* shader, TTexture* texture) override;
    TCanvasVertex* AllocTriangleVertices2D(int count, TShader* shader, TTexture* texture) override;
    TCanvasVertex* AllocTriangleVertices3D(int count, TShader* shader, TTexture* texture) override;
    void DrawLine3D(const TVector& from, const TVector& to, const TColor& color) override;
    void DrawLine(float x0, float y0, float x1, float y1, const TColor& color) override;
    void DrawOrientedBox(const TMatrix& matrix, const TBox& box, const TColor& color) override;
    void DrawRectangle(float left, float top, float right, float bottom, const TColor& color) override;
    void DrawCircle(float x, float y, float radius, const TColor& color) override;
    void DrawSphere(const TVector& centre, float radius, const TColor& color, float scale) override;
    void DrawAxesAt(const TVector& point, float length) override;
    void DrawAxes(const TMatrix& matrix, float length) override;
    void DrawFrustum(const TMatrix& matrix, float angle1, float angle2, float nearDistance, float farDistance,
                     const TColor& color) override;
    void DrawFlatArrow(const TVector& from, const TVector& to, const TVector& side, float head, const TColor& color,
                       float width) override;
    void DrawArrow(const TVector& from, const TVector& to, float head, const TColor& color, float scale) override;
    void DrawTexturedQuad(const TCanvasCorner& a, const TCanvasCorner& b, const TCanvasCorner& c,
                          const TCanvasCorner& d, TShader* shader, const TColor& color) override;
    void DrawImage(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1,
                   TShader* shader, const TColor& color) override;
    void DrawImageRect(const TCanvasRect& rect, TShader* shader, const TColor& color) override;
    void DrawFullScreenQuad(TShader* shader, const TColor& color) override;
    void DrawTexturedVertices(int count, const TCanvasVertex* vertices, TShader* shader) override;
    // Draws the batches in order while a scene is open, else drops them.
    void Flush() override;
    void EnsureBound() override;

    // Size, reciprocals and scale factors; vertices held outside an open
    // scene are dropped with an error line.
    void _SetApertureSize(float width, float height, float scaleX, float scaleY);

    // The canvas vertex: "__Pos", "__TexCoord", "__Color".
    static const TVertexFormat& GetVertexFormat();
    // Segments of a circle of that radius.
    static int CircleSegments(float radius);
    // Detail level of a wire sphere at that distance to the camera, or -1
    // when it is too far to draw.
    static int SphereDetail(float distance, float radius, float scale);

    const TDxCanvasBatch& GetBatch(int index) const { return aBatch[index]; }
    float GetScaleX() const { return scaleX; }
    float GetScaleY() const { return scaleY; }
    TFontData* GetCurrentFont() const { return pCurrentFont; }
    TShaderParameter* GetCanvasColor() const { return pCanvasColor; }

private:
    TCanvasVertex* _Alloc(int batch, int count, TShader* shader, TTexture* texture);
    // White "CanvasColor"; the colour of shapes travels in their vertices.
    void _SetWhite();
    int _SceneOpen() const;
    void _DrawUnitRect(TShader* shader, const TColor& color);
    // Texture of slot 0 of the shader, or null.
    static TTexture* _SlotTexture(TShader* shader);
    // Sets the texture mapping vector 1 to (su, u, sv, v) moved by half a
    // texel of the shader's slot-0 texture (no move without one).
    static void _SetTextureMapping(TShader* shader, float su, float u, float sv, float v);
    // Vertex writers of the line batches; null-safe.
    TCanvasVertex* _Lines3D(int count);
    static void _Put(TCanvasVertex* vertex, const TVector& point, uint32_t color);
    static void _Put2D(TCanvasVertex* vertex, float x, float y, uint32_t color);
    int _ReportNoFont(const char* text);

    TFontData* pDefaultFont = nullptr;
    TFontData* pCurrentFont = nullptr;
    TShaderParameter* pCanvasColor = nullptr;
    int32_t fixedAperture = 0;
    float apertureWidth = 0.0f;
    float apertureHeight = 0.0f;
    float inverseWidth = 0.0f;
    float inverseHeight = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    TDxCanvasBatch aBatch[BatchCount];
    TClusterReference aShader[KindCount];
    TMeshData* pUnitRect = nullptr;
};
