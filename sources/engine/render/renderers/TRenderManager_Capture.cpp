// The pipeline capture: a record and thumbnails per pass, and the overlay
// that shows them.
#include "core/math/TColor.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/renderers/TRenderTargetManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TTexture.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr TColor CaptureWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Where the overlay puts the capture texture and the first text block.
constexpr float TextureLeft = 600.0f;
constexpr float TextureTop = 50.0f;
constexpr float BlockTop = 50.0f;
constexpr float LineHeight = 16.0f;
constexpr float NameColumn = 10.0f;
constexpr float TargetColumn = 30.0f;
constexpr float CounterColumn = 1010.0f;
constexpr float TextureSlotWidth = 150.0f;

// A null resource gives the word 0, which DrawCapture takes as an empty texture slot.
uint32_t NameWord(const TResource* resource)
{
    return resource ? resource->name.Value() : 0;
}

const char* NameText(uint32_t word)
{
    return TName(word).asChar();
}

// Callers check g_InputManager first, since it is used here without a test. An input that is not
// registered has a negative index and gives null.
TInput* FindInput(const char* name)
{
    const int index = g_InputManager->FindInputIndex(TName(name));
    return index >= 0 ? g_InputManager->GetInput(index) : nullptr;
}

// The attribute lets the compiler check the arguments: the format is parameter 3 and the values
// start at 4.
void DrawLine(float x, float y, const char* format, ...) __attribute__((format(printf, 3, 4)));

void DrawLine(float x, float y, const char* format, ...)
{
    // vsnprintf cuts longer text to 511 characters and a terminator, so long resource names cannot
    // overrun the buffer.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    g_CanvasManager->DrawText(x, y, CaptureWhite, text, 0);
}

} // namespace

// Fills the record at captureCount from the targets bound now, the shader and the scene counters,
// then draws the thumbnails and only then raises the count. It must therefore run while the pass's
// own targets are still bound.
int TRenderManager::__CapturePipelineStep(TName passName, TShader* shader)
{
    if (!captureOn)
        return 0;
    // The table holds the first passes of a frame; later ones are dropped.
    if (captureCount >= CaptureCapacity)
        return captureCount;

    uint32_t* record = aCapture[captureCount];
    // The table is reused from frame to frame, so words that a missing manager or a null shader
    // leaves unwritten must read as 0.
    memset(record, 0, sizeof(aCapture[0]));
    record[CapturePass] = passName.Value();
    if (g_RenderTargetManager)
    {
        for (int i = 0; i < CaptureColorTargets; ++i)
            record[CaptureColorTarget + i] = NameWord(g_RenderTargetManager->GetActiveRenderTarget(i));
        record[CaptureDepthStencil] = NameWord(g_RenderTargetManager->GetActiveDepthStencil());
    }
    if (shader)
    {
        record[CaptureShader] = shader->name.Value();
        record[CaptureVariant] = shader->GetVariantKey().Value();
        // The 14 slots fill words 8 to 21, and the 12 counters follow in words 22 to 33, which
        // makes up the 34 words of a record.
        for (int slot = 0; slot < CaptureTextureSlots; ++slot)
            record[CaptureTexture + slot] = NameWord(shader->aTexture[slot]);
    }
    if (g_RenderSceneManager)
    {
        // Differences to the previous capture of the frame.
        int32_t now[CaptureCounters];
        int32_t before[CaptureCounters];
        // The counters are copied as 12 plain integers so that one loop can subtract them;
        // TManagerStatistics must keep that size and layout.
        memcpy(now, &g_RenderSceneManager->counters, sizeof(now));
        memcpy(before, &captureBaseline, sizeof(before));
        // If a counter stood at 100 at the last capture and stands at 120 now, the record gets 20.
        // After ResetCapture the baseline is zero, so the first pass gets the full counter values.
        for (int i = 0; i < CaptureCounters; ++i)
            record[CaptureCounter + i] = static_cast<uint32_t>(now[i] - before[i]);
        memcpy(&captureBaseline, now, sizeof(now));
    }
    _DrawThumbnails(captureCount);
    return ++captureCount;
}

// Draws the pass's bound colour targets side by side in one row of the capture texture, which is
// created on first use. This changes the bound targets and the canvas aperture, so both are saved
// first and put back at the end.
void TRenderManager::_DrawThumbnails(int pass)
{
    // Rows above the scroll offset lie outside the texture.
    if (pass < scrollOffset || !g_RenderTargetManager || !g_CanvasManager)
        return;
    if (!pCaptureTexture)
        pCaptureTexture = g_RenderTargetManager->CreateRenderTarget(
            TName("Render pipeline texture"), CaptureTextureWidth, CaptureTextureHeight, CaptureTextureFormat, 0, 1, 0);
    if (!pCaptureTexture)
        return;

    // Read before the capture texture is activated, because that replaces the bindings.
    TRenderTarget* bound[CaptureColorTargets];
    for (int i = 0; i < CaptureColorTargets; ++i)
        bound[i] = g_RenderTargetManager->GetActiveRenderTarget(i);
    TRenderTarget* depthStencil = g_RenderTargetManager->GetActiveDepthStencil();

    const int wasFixed = g_CanvasManager->IsFixedAperture();
    const float apertureWidth = g_CanvasManager->GetApertureWidth();
    const float apertureHeight = g_CanvasManager->GetApertureHeight();
    pCaptureTexture->Activate(nullptr);
    g_CanvasManager->SetApertureFromRenderTarget();
    const float size = static_cast<float>(thumbnailSize);
    // With size 80 and scrollOffset 2, pass 5 gets its row at 240. The 2048 texture rows hold 25
    // whole thumbnails.
    const float top = size * static_cast<float>(pass - scrollOffset);
    for (int i = 0; i < CaptureColorTargets; ++i)
    {
        // An unbound output leaves its column empty, so a thumbnail's column always tells its
        // output index: 0, 80, 160 or 240 at size 80.
        if (!bound[i])
            continue;
        TShader* shader = g_CanvasManager->GetTextureShader(bound[i]->GetTexture(), CanvasDefaultKind);
        const float left = size * static_cast<float>(i);
        g_CanvasManager->DrawImage(left, top, left + size, top + size, 0.0f, 0.0f, 1.0f, 1.0f, shader, CaptureWhite);
    }
    // The canvas has to submit its images while the capture texture is still bound and its
    // aperture still set.
    g_CanvasManager->Flush();
    // A fixed aperture is restored by its saved size; otherwise the canvas is told to reset it.
    if (wasFixed)
        g_CanvasManager->SetApertureSize(apertureWidth, apertureHeight, 0);
    else
        g_CanvasManager->ResetAperture();

    // The pass goes on drawing into its own targets.
    if (bound[0] && bound[1])
        bound[0]->ActivateMultiple(bound[1], bound[2], bound[3], depthStencil);
    else if (bound[0])
        bound[0]->Activate(depthStencil);
}

// With a capture texture this leaves that texture bound, so the caller has to bind its own target
// before drawing on.
void TRenderManager::ResetCapture()
{
    captureCount = 0;
    captureBaseline = TManagerStatistics{};
    if (!pCaptureTexture)
        return;
    pCaptureTexture->Activate(nullptr);
    if (g_DeviceManager)
    {
        const uint32_t black = 0;
        g_DeviceManager->Clear(TDeviceManager::ClearColor, &black, 1.0f, 0);
    }
}

void TRenderManager::SetCapture(int on)
{
    captureOn = on;
    if (on || !pCaptureTexture)
        return;
    // Clearing the pointer makes _DrawThumbnails create a new texture when the capture is switched
    // on again.
    pCaptureTexture->ReleaseReference();
    pCaptureTexture = nullptr;
}

void TRenderManager::_ScrollCapture()
{
    if (!g_InputManager)
        return;
    TInput* control = FindInput("RCtrl");
    if (!control || !control->IsDown())
        return;
    TInput* up = FindInput("Up");
    TInput* down = FindInput("Down");
    // WasPressed moves the overlay one pass per key press. The offset may go negative, which
    // shifts the passes down.
    if (up && up->WasPressed())
        --scrollOffset;
    if (down && down->WasPressed())
        ++scrollOffset;
}

void TRenderManager::DrawCapture()
{
    _ScrollCapture();
    if (!g_CanvasManager)
        return;
    if (pCaptureTexture)
    {
        TShader* shader = g_CanvasManager->GetTextureShader(pCaptureTexture->GetTexture(), CanvasDefaultKind);
        // Drawn at its own size, so one texel covers one canvas unit and the thumbnail rows keep
        // the height of the text blocks.
        g_CanvasManager->DrawImage(TextureLeft, TextureTop, TextureLeft + CaptureTextureWidth,
                                   TextureTop + CaptureTextureHeight, 0.0f, 0.0f, 1.0f, 1.0f, shader, CaptureWhite);
    }
    const float blockHeight = static_cast<float>(thumbnailSize);
    for (int pass = 0; pass < captureCount; ++pass)
    {
        const uint32_t* record = aCapture[pass];
        // Uses the same row step and offset as _DrawThumbnails, and BlockTop equals TextureTop, so
        // each text block lines up with its thumbnails. Pass 3 at offset 1 and size 80 starts at
        // 50 + 160 = 210.
        const float top = BlockTop + blockHeight * static_cast<float>(pass - scrollOffset);
        DrawLine(NameColumn, top, "%s :%s (%s)", NameText(record[CapturePass]), NameText(record[CaptureShader]),
                 NameText(record[CaptureVariant]));
        DrawLine(TargetColumn, top + LineHeight, "%s %s %s %s", NameText(record[CaptureColorTarget]),
                 NameText(record[CaptureColorTarget + 1]), NameText(record[CaptureColorTarget + 2]),
                 NameText(record[CaptureColorTarget + 3]));
        TManagerStatistics counters;
        // Turns the 12 counter words back into the structure so they can be read by name.
        memcpy(&counters, record + CaptureCounter, sizeof(counters));
        const TManagerStatistics* statistics = &counters;
        DrawLine(CounterColumn, top + LineHeight, "rtt %d batch %d ver %d fac %d", statistics->renderTargetChanges,
                 statistics->batches, statistics->vertices, statistics->faces);
        DrawLine(CounterColumn, top + 2 * LineHeight, "dyn batch %d ver %d fac %d", statistics->dynamicBatches,
                 statistics->dynamicVertices, statistics->dynamicFaces);
        DrawLine(CounterColumn, top + 3 * LineHeight, "VS %d (const %d) PS %d (const %d) tex %d",
                 statistics->vertexShaderChanges, statistics->vertexShaderConstantSets,
                 statistics->pixelShaderChanges, statistics->pixelShaderConstantSets, statistics->textureChanges);
        // Counts the used slots only, so they are packed to the left: with slots 0 and 3 in use,
        // the texts stand at 30 and 180, labelled (0) and (3).
        int shown = 0;
        for (int slot = 0; slot < CaptureTextureSlots; ++slot)
        {
            const uint32_t texture = record[CaptureTexture + slot];
            if (texture == 0)
                continue;
            DrawLine(TargetColumn + TextureSlotWidth * static_cast<float>(shown++), top + 2 * LineHeight, "(%d) %s",
                     slot, NameText(texture));
        }
    }
}
