/*
 * Ties a font resource to the glyph entries in its repository's bytes and answers lookups from
 * them. Loading validates the declared count, then points glyphTable at the bytes; unloading drops
 * that pointer. A null glyphTable means no usable entries, so lookups before loading find nothing.
 * Layers are not stored separately but picked out of the dependency list on each request.
 */
#include "engine/render/text/TTextureFont.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/resources/TRepository.h"

TClassDescription& TTextureFont::GetDescription()
{
    // Declared before the description, which keeps its address: statics are destroyed in reverse
    // order, so the prototype outlives it.
    static const TTextureFont prototype;
    // A resource of images: a font holds its layers' textures.
    static TClassDescription description("TTextureFont", TypeId, sizeof(TTextureFont), &prototype, 1,
                                         {TResource::DependenciesField(), TResource::DependentsField()},
                                         TResource::ImageRules());
    return description;
}

namespace {

// Initialising this reference at startup builds the description before anyone asks for it.
[[maybe_unused]] TClassDescription& s_TextureFontDescription = TTextureFont::GetDescription();

} // namespace

// The glyph table pointer is copied, not its bytes, so both fonts view the same memory and neither
// owns it.
TTextureFont::TTextureFont(const TTextureFont& other)
    : TResource(other), reserved(other.reserved), lineHeight(other.lineHeight), baseline(other.baseline),
      extraSpacing(other.extraSpacing), cellWidth(other.cellWidth), cellHeight(other.cellHeight),
      glyphCount(other.glyphCount), glyphTable(other.glyphTable)
{
}

int TTextureFont::OnResourceLoad()
{
    // Cleared first so that no failing path below leaves a view from an earlier load.
    glyphTable = nullptr;
    // Logs a count the bytes cannot hold, once per load.
    const int32_t usable = UsableTextureGlyphCount(name.asChar(), glyphCount, size);
    // A usable count of 0 is not a failure: the font becomes loaded with no glyphs and 0 is
    // returned.
    if (usable > 0)
    {
        const uint8_t* bytes = ReadData(0, static_cast<int32_t>(usable * TextureGlyphSize));
        if (!bytes)
        {
            SetLoaded(TResource::NotLoaded, TResource::KeepPages);
            return 1;
        }
        // The table is used for as long as the font stays loaded: only a
        // repository's own bytes live that long, not a read's shared copy.
        if (!repository || !repository->Data())
        {
            LOG_ERROR("TTextureFont::OnResourceLoad(): error: ", "'%s': the repository's bytes are not in memory",
                      name.asChar());
            SetLoaded(TResource::NotLoaded, TResource::KeepPages);
            return 1;
        }
        glyphTable = bytes;
    }
    SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TTextureFont::OnResourceUnload()
{
    glyphTable = nullptr;
    return 0;
}

// The old pointers are overwritten without being followed or released, because they may hold
// addresses from another run.
void TTextureFont::__ResetRuntime()
{
    glyphTable = nullptr;
    repository = nullptr;
    state = StateUnloaded;
}

int32_t TTextureFont::_UsableCount() const
{
    if (!glyphTable || glyphCount <= 0)
        return 0;
    // Integer division drops a partial last entry. If the bytes hold 90 whole entries and 100 are
    // declared, the result is 90; if 80 are declared, it is 80.
    const int64_t whole = static_cast<int64_t>(size) / TextureGlyphSize;
    return glyphCount > whole ? static_cast<int32_t>(whole) : glyphCount;
}

int32_t TTextureFont::GetGlyphCount() const
{
    return _UsableCount();
}

bool TTextureFont::FindGlyph(uint32_t code, TTextureGlyph* glyph) const
{
    return FindTextureGlyph(glyphTable, _UsableCount(), code, glyph);
}

int TTextureFont::GetLayerCount() const
{
    int count = 0;
    for (int i = 0; i < dependencies.Count(); ++i)
    {
        if (dependencies[i].resource && dependencies[i].resource->IsTexture())
            ++count;
    }
    return count;
}

TTexture* TTextureFont::GetLayer(int index) const
{
    for (int i = 0; i < dependencies.Count(); ++i)
    {
        TResource* resource = dependencies[i].resource;
        // The index counts down on textures alone, as the earlier tests short-circuit. With
        // dependencies texture, other, texture, index 1 skips the first, ignores the second and
        // returns the third. A negative index never reaches 0 and gives null.
        if (resource && resource->IsTexture() && index-- == 0)
            return static_cast<TTexture*>(resource);
    }
    return nullptr;
}
