/*
 * Vertices take a path through a mesh: SetFormat sizes the buffer, LockVertices hands out room in
 * it, and Draw copies the filled part into a record a test can read later. SetFormat has to come
 * first, since a new mesh has capacity 0 and refuses every lock. The managers own the meshes,
 * fonts and shaders they return as raw pointers, so those pointers last no longer than their
 * manager. No method clears the records, so they add up over a whole test.
 */
#pragma once
// Neighbours of the canvas that keep what it asked of them: dynamic meshes
// that hand out a plain vertex array and keep every draw, fonts that keep
// the sizes asked for and the texts drawn, and a shader manager with a
// "CanvasColor" parameter and shaders by name.
#include "engine/renderinterfaces/CanvasRecords.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/text/TFontData.h"
#include "engine/renderinterfaces/TFontManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/meshes/TVertexFormat.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TFakeDynamicMesh : public TDynamicMeshData
{
public:
    struct TDraw
    {
        std::vector<TCanvasVertex> vertices;
        TShader* shader;
        // Texture in the shader's slot 0 at the moment of the draw, since the shader may be given
        // another one before the next.
        TTexture* slot0;
    };

    void SetFormat(int vertexCapacity, int indexCapacity, const TVertexFormat* newFormat, TShader* shader) override
    {
        (void)indexCapacity;
        capacity = vertexCapacity;
        format = *newFormat;
        pShader = shader;
        // Replaces the old storage, so pointers from earlier locks must not be used after this.
        // The recorded draws stay.
        buffer.assign(static_cast<size_t>(vertexCapacity), TCanvasVertex{});
        written = 0;
    }
    void* LockVertices(int n) override
    {
        // A refused lock leaves the write position alone: with capacity 6 and 4 written, asking
        // for 4 gives null and a later request for 2 still fits.
        if (n <= 0 || written + n > capacity)
            return nullptr;
        void* room = &buffer[static_cast<size_t>(written)];
        written += n;
        return room;
    }
    // Nothing to hand over, because the caller writes straight into the buffer.
    void Unlock() override {}
    void Reset() override
    {
        written = 0;
        ++resets;
    }
    void Draw(int vertexCount, int indexCount, int reset) override
    {
        (void)indexCount;
        // A count of 0 draws everything written since the last rewind. Another count is taken from
        // the start of the buffer and must fit the capacity.
        const int count = vertexCount != 0 ? vertexCount : written;
        // The vertices are copied because later locks reuse the same room after a rewind.
        draws.push_back({std::vector<TCanvasVertex>(buffer.begin(), buffer.begin() + count), pShader,
                         pShader ? pShader->aTexture[0] : nullptr});
        // Rewinds without counting in resets, which tells explicit Reset calls apart.
        if (reset)
            written = 0;
    }

    int capacity = 0;
    int written = 0;
    int resets = 0;
    TVertexFormat format;
    std::vector<TCanvasVertex> buffer;
    std::vector<TDraw> draws;
};

class TFakeDynamicMeshManager : public TDynamicMeshManager
{
public:
    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription* description) override
    {
        (void)description;
        meshes.push_back(std::make_unique<TFakeDynamicMesh>());
        return meshes.back().get();
    }
    // Only notes the pointer. The mesh stays alive, so its draws can still be read and the indices
    // of Mesh keep following creation order.
    void DeleteMeshData(TDynamicMeshData* data) override { deleted.push_back(data); }
    TFakeDynamicMesh* Mesh(int index) { return meshes[static_cast<size_t>(index)].get(); }

    std::vector<std::unique_ptr<TFakeDynamicMesh>> meshes;
    std::vector<TDynamicMeshData*> deleted;
};

// Measures 8-bit texts as 7 pixels a character at every size.
class TFakeFont : public TFontData
{
public:
    TFakeFont(TName name, int size) : name(name), size(size) {}

    int GetWideTextWidth(const char16_t* text, int length) override
    {
        // Stops at the terminator or at length, whichever comes first, and a negative length means
        // the whole text: "abc" with length 10 gives 21.
        int count = 0;
        while (text[count] && (length < 0 || count < length))
            ++count;
        return count * 7;
    }
    int GetMarkupTextWidth(const char* text, int length) override
    {
        // A length that isn't negative is taken as it is, without looking for the terminator, so
        // "abc" with length 10 gives 70 here.
        return (length < 0 ? static_cast<int>(std::strlen(text)) : length) * 7;
    }
    int DrawWideTextInRect(const TFontRect* rect, uint32_t color, const char16_t* text, int alignment) override
    {
        drawn.push_back({rect->left, rect->top, rect->right, rect->bottom, color, alignment, Narrow(text)});
        return 0;
    }
    int DrawWideText(int x, int y, uint32_t color, const char16_t* text, int alignment) override
    {
        drawn.push_back({x, y, 0, 0, color, alignment, Narrow(text)});
        return 0;
    }
    int DrawMarkupTextInRect(const TFontRect* rect, uint32_t color, const char* text, int alignment) override
    {
        drawn.push_back({rect->left, rect->top, rect->right, rect->bottom, color, alignment, text});
        return 0;
    }
    int DrawText(int x, int y, uint32_t color, const char* text, int alignment) override
    {
        drawn.push_back({x, y, 0, 0, color, alignment, text});
        return 0;
    }

    struct TText
    {
        // Texts drawn at a point leave right and bottom at 0.
        int x, y, right, bottom;
        uint32_t color;
        int alignment;
        std::string text;
    };
    // Keeps the low byte of each unit, so ASCII survives but 0x0141 becomes "A".
    static std::string Narrow(const char16_t* text)
    {
        std::string narrow;
        while (*text)
            narrow += static_cast<char>(*text++);
        return narrow;
    }

    TName name;
    int size;
    std::vector<TText> drawn;
};

class TFakeFontManager : public TFontManager
{
public:
    TFontData* CreateFont(TName name, int size) override
    {
        // Noted before the search, so asking twice for the same name and size leaves two entries
        // here but one font.
        asked.push_back({name.asChar(), size});
        for (const auto& font : fonts)
            if (font->name == name && font->size == size)
                return font.get();
        fonts.push_back(std::make_unique<TFakeFont>(name, size));
        return fonts.back().get();
    }

    std::vector<std::pair<std::string, int>> asked;
    std::vector<std::unique_ptr<TFakeFont>> fonts;
};

class TFakeParameter : public TShaderParameter
{
public:
    void SetVector(const float* vector) override
    {
        std::memcpy(value, vector, sizeof(value));
        ++sets;
    }
    void SetVectorArray(int count, const float* vectors) override
    {
        // Each vector is four floats, so a count of 3 copies 12. The previous array is replaced
        // and sets doesn't change.
        array.assign(vectors, vectors + count * 4);
    }

    float value[4] = {};
    int sets = 0;
    std::vector<float> array;
};

class TFakeShader : public TShader
{
};

// "CanvasColor" while declared; the shaders of the names it was given.
class TFakeShaderManager : public TShaderManager
{
public:
    TShaderParameter* FindGlobalParameter(TName name) override
    {
        // Clearing declared lets a test run the canvas without the parameter.
        return declared && name == TName("CanvasColor") ? &canvasColor : nullptr;
    }
    TShader* FindShader(TName name) override
    {
        auto found = shaders.find(name.Value());
        return found == shaders.end() ? nullptr : found->second.get();
    }
    TFakeShader* Add(const char* name)
    {
        auto& shader = shaders[TName(name).Value()];
        // Adding a name again destroys its earlier shader, so pointers to that one become invalid.
        shader = std::make_unique<TFakeShader>();
        return shader.get();
    }

    bool declared = true;
    TFakeParameter canvasColor;
    std::map<uint32_t, std::unique_ptr<TFakeShader>> shaders;
};
