#pragma once
// The texture-font fixture: over the scene fixture, a resource manager, a
// texture-font manager and a recording canvas of the test's own, installed
// as the program's ones, and four fonts whose glyph tables lie in a
// repository the test writes with the engine's glyph-table writer:
//
//   "Mono"  line height 20, baseline 15, cells 10 x 20; codes 32-126 at
//           code - 32 and U+20AC at 95, every advance 8 + 2, no left
//           offset; one layer "fill".
//   "Frac"  line height 16, centred cells 9 x 12, extra spacing 0.5; space
//           advance 4 + 1, the others left offset 0.25 and advance 7 + 2.5;
//           layers "shadow" and "fill".
//   "Empty" no glyphs; layer "fill".
//   "Short" declares 10 glyphs, its bytes hold 3; layer "fill".
//
// Glyph entry i has uL = i, so a quad's uL names the entry it shows.
#include "RecordingBackEnd.h"
#include "RepositoryBuilder.h"
#include "ResourceSceneFixture.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/text/TextureGlyphTable.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// A layer texture: a texture resource that says so.
class TLayerTexture : public TRecordingTexture
{
public:
    explicit TLayerTexture(const char* textName) : TRecordingTexture(textName) {}
    int IsTexture() override { return 1; }
};

// The canvas's 2-D triangle batch and its text slots, recorded: every
// reservation keeps its vertices, handed out filled with 0xCD bytes so that
// what the caller leaves is seen.
class TTextCanvas : public TCanvasManager
{
public:
    struct TReservation
    {
        TShader* shader;
        TTexture* texture;
        std::vector<TCanvasVertex> vertices;
    };
    struct TTextCall
    {
        TCanvasRect rect;
        const char* text;
        std::string copy;
        int alignment;
    };

    TShader* GetShader(int kind) override
    {
        shaderKinds.push_back(kind);
        return reinterpret_cast<TShader*>(&shaderToken);
    }
    TCanvasVertex* AllocTriangleVertices2D(int count, TShader* shader, TTexture* texture) override
    {
        TReservation& reservation = reservations.emplace_back();
        reservation.shader = shader;
        reservation.texture = texture;
        reservation.vertices.resize(static_cast<size_t>(count));
        memset(reservation.vertices.data(), 0xCD, sizeof(TCanvasVertex) * static_cast<size_t>(count));
        return reservation.vertices.data();
    }
    void DrawText(float x, float y, const TColor& color, const char* text, int alignment) override
    {
        (void)color;
        texts.push_back(TTextCall{TCanvasRect{x, y, x, y}, text, text, alignment});
    }
    void DrawTextInRect(const TCanvasRect& rect, const TColor& color, const char* text, int alignment) override
    {
        (void)color;
        texts.push_back(TTextCall{rect, text, text, alignment});
    }

    int shaderToken = 0;
    std::vector<int> shaderKinds;
    std::deque<TReservation> reservations;
    std::vector<TTextCall> texts;
};

// A drawn glyph: its rectangle, texture rectangle and colour.
struct TQuad
{
    float left;
    float top;
    float right;
    float bottom;
    float uL;
    float vT;
    float uR;
    float vB;
    uint32_t color;
};

class TextureFontTest : public ResourceSceneTest
{
protected:
    void SetUp() override
    {
        ResourceSceneTest::SetUp();
        previousFonts = g_TextureFontManager;
        manager = TrackedNew<TTextureFontManager>();
        g_TextureFontManager = manager;
        previousCanvas = g_CanvasManager;
        g_CanvasManager = &canvas;
        BuildFonts();
    }
    void TearDown() override
    {
        SetSnap(1);
        for (TTextureFont& font : fonts)
            font.Release();
        shadow->Release();
        fill->Release();
        manager->SetArray(TTextureFont::TypeId, nullptr, 0);
        fonts.clear();
        shadow.reset();
        fill.reset();
        g_CanvasManager = previousCanvas;
        g_TextureFontManager = previousFonts;
        TrackedDelete(manager);
        ResourceSceneTest::TearDown();
    }

    static TTextureGlyph Glyph(int index, uint16_t code, float leftOffset, float advance1, float advance2)
    {
        const float i = static_cast<float>(index);
        return TTextureGlyph{code, 0, i, i + 0.25f, i + 0.5f, i + 0.75f, leftOffset, advance1, advance2};
    }
    static std::vector<TTextureGlyph> MonoGlyphs()
    {
        std::vector<TTextureGlyph> glyphs;
        for (int code = 32; code <= 126; ++code)
            glyphs.push_back(Glyph(code - 32, static_cast<uint16_t>(code), 0.0f, 8.0f, 2.0f));
        glyphs.push_back(Glyph(95, 0x20AC, 0.0f, 8.0f, 2.0f));
        return glyphs;
    }
    static std::vector<TTextureGlyph> FracGlyphs()
    {
        std::vector<TTextureGlyph> glyphs{Glyph(0, ' ', 0.0f, 4.0f, 1.0f)};
        for (int code = 33; code <= 126; ++code)
            glyphs.push_back(Glyph(code - 32, static_cast<uint16_t>(code), 0.25f, 7.0f, 2.5f));
        return glyphs;
    }

    void BuildFonts()
    {
        RepositoryBuilder builder(0x420, TRepositoryHeader::FlagResident);
        fonts.resize(4);
        const auto place = [&](TTextureFont& font, const char* fontName, const std::vector<uint8_t>& bytes,
                               int32_t declared) {
            font.name = TName(fontName);
            font.repositoryId = 0x420;
            font.offset = bytes.empty() ? 0 : builder.AddBytes(bytes);
            font.size = static_cast<uint32_t>(bytes.size());
            font.glyphCount = declared;
        };
        const std::vector<uint8_t> mono = WriteTextureGlyphTable(MonoGlyphs());
        const std::vector<uint8_t> frac = WriteTextureGlyphTable(FracGlyphs());
        const std::vector<uint8_t> shortTable(frac.begin(), frac.begin() + 3 * TextureGlyphSize);
        place(fonts[0], "Mono", mono, static_cast<int32_t>(MonoGlyphs().size()));
        place(fonts[1], "Frac", frac, static_cast<int32_t>(FracGlyphs().size()));
        place(fonts[2], "Empty", {}, 0);
        place(fonts[3], "Short", shortTable, 10);
        builder.Write("fonts.data");
        EXPECT_EQ(resources->LoadRepository("fonts.data", 0), 0);

        Font("Mono").lineHeight = 20;
        Font("Mono").baseline = 15.0f;
        Font("Mono").cellWidth = 10.0f;
        Font("Mono").cellHeight = 20.0f;
        Font("Frac").lineHeight = 16;
        Font("Frac").baseline = TTextureFont::CentredBaseline;
        Font("Frac").cellWidth = 9.0f;
        Font("Frac").cellHeight = 12.0f;
        Font("Frac").extraSpacing = 0.5f;
        for (const char* fontName : {"Empty", "Short"})
        {
            Font(fontName).lineHeight = 20;
            Font(fontName).baseline = 15.0f;
            Font(fontName).cellWidth = 10.0f;
            Font(fontName).cellHeight = 20.0f;
        }
        manager->SetArray(TTextureFont::TypeId, fonts.data(), static_cast<int32_t>(fonts.size()));

        shadow = std::make_unique<TLayerTexture>("shadow");
        fill = std::make_unique<TLayerTexture>("fill");
        TResource::AddDependency(&Font("Frac"), shadow.get());
        for (TTextureFont& font : fonts)
            TResource::AddDependency(&font, fill.get());
    }

    TTextureFont& Font(const char* fontName)
    {
        for (TTextureFont& font : fonts)
            if (font.name == TName(fontName))
                return font;
        ADD_FAILURE() << fontName;
        return fonts[0];
    }

    void SetSnap(int value)
    {
        const int index = commands->FindVariable(TName("font.pixelsnap"));
        ASSERT_GE(index, 0);
        commands->GetVariable(index)->SetInt(value);
        commands->GetVariable(index)->ClearModified();
    }

    // The quads drawn on a layer texture, in order; zeroed quads left out.
    std::vector<TQuad> Quads(const TTexture* texture) const
    {
        std::vector<TQuad> quads;
        for (const TTextCanvas::TReservation& reservation : canvas.reservations)
        {
            if (reservation.texture != texture)
                continue;
            for (size_t k = 0; k + 6 <= reservation.vertices.size(); k += 6)
            {
                const TCanvasVertex* v = &reservation.vertices[k];
                if (IsZero(v))
                    continue;
                quads.push_back(TQuad{v[0].x, v[0].y, v[2].x, v[2].y, v[0].u, v[0].v, v[2].u, v[2].v, v[0].color});
            }
        }
        return quads;
    }
    std::vector<TQuad> Quads() const { return Quads(fill.get()); }
    // The vertex counts of the reservations on a layer texture.
    std::vector<int> Reservations(const TTexture* texture) const
    {
        std::vector<int> counts;
        for (const TTextCanvas::TReservation& reservation : canvas.reservations)
            if (reservation.texture == texture)
                counts.push_back(static_cast<int>(reservation.vertices.size()));
        return counts;
    }
    // Zeroed quads of every reservation.
    int ZeroQuads() const
    {
        int count = 0;
        for (const TTextCanvas::TReservation& reservation : canvas.reservations)
            for (size_t k = 0; k + 6 <= reservation.vertices.size(); k += 6)
                count += IsZero(&reservation.vertices[k]) ? 1 : 0;
        return count;
    }
    static bool IsZero(const TCanvasVertex* quad)
    {
        static const TCanvasVertex zero[6] = {};
        return memcmp(quad, zero, sizeof(zero)) == 0;
    }
    // The glyph entry a quad shows.
    static int Entry(const TQuad& quad) { return static_cast<int>(quad.uL); }

    TTextCanvas canvas;
    TTextureFontManager* manager = nullptr;
    std::vector<TTextureFont> fonts;
    std::unique_ptr<TLayerTexture> shadow;
    std::unique_ptr<TLayerTexture> fill;
    const TColor white{1.0f, 1.0f, 1.0f, 1.0f};

private:
    TTextureFontManager* previousFonts = nullptr;
    TCanvasManager* previousCanvas = nullptr;
};
