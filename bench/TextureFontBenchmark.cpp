// Glyph look-up of a 1,000-character text in a font of 96 glyphs: entries
// stored at code - 32 (the direct look-up) against the same entries stored
// in reverse order (every look-up searches) in the same run; the ratio is
// what the direct look-up saves.
#include "engine/render/text/TextureGlyphTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Table(bool direct)
{
    std::vector<TTextureGlyph> glyphs;
    for (int code = 32; code < 128; ++code)
        glyphs.push_back(TTextureGlyph{static_cast<uint16_t>(code), 0, 0, 0, 0, 0, 0.25f, 7.0f, 2.5f});
    if (!direct)
        std::reverse(glyphs.begin(), glyphs.end());
    return WriteTextureGlyphTable(glyphs);
}

std::u16string Text()
{
    std::u16string text;
    for (int i = 0; i < 1000; ++i)
        text.push_back(static_cast<char16_t>(32 + (i * 37) % 95));
    return text;
}

void LookUp(benchmark::State& state, bool direct)
{
    const std::vector<uint8_t> table = Table(direct);
    const std::u16string text = Text();
    for (auto _ : state)
    {
        float sum = 0.0f;
        TTextureGlyph glyph;
        for (char16_t c : text)
        {
            if (FindTextureGlyph(table.data(), 96, c, &glyph))
                sum += glyph.advance1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_GlyphLookUpDirect(benchmark::State& state)
{
    LookUp(state, true);
}

void BM_GlyphLookUpSearchedBaseline(benchmark::State& state)
{
    LookUp(state, false);
}

BENCHMARK(BM_GlyphLookUpDirect);
BENCHMARK(BM_GlyphLookUpSearchedBaseline);

} // namespace
