/*
 * Draws text as textured rectangles, one for each visible glyph. _Draw splits the text with _Lines
 * and asks _Place for each glyph; _Place renders a glyph on first use into space that _Reserve
 * finds on a texture page, and remembers it in placed. The rectangles go to the caller's sprite or
 * to one the font keeps, and the preload methods merely run _Place ahead of time. Placed glyphs
 * name their page by its index, so pages may be added but not removed or reordered before the
 * destructor.
 */
#include "platform/d3d9/TFont9.h"

#include "platform/d3d9/D3D9Control.h"
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TSprite9.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int PageSize = 256;
// Glyphs keep a clear texel to their right and below, so no glyph samples
// its neighbour.
constexpr int Padding = 1;

// Doubles from 256 until both sides fit: 300 x 40 gets a 512 page, and exactly 256 stays at 256.
int PageSizeFor(int width, int height)
{
    int size = PageSize;
    while (size < width || size < height)
        size *= 2;
    return size;
}

} // namespace

HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName,
                        ID3DXFont** font)
{
    if (!device || !font)
    {
        D3D9_ERROR("a device and a place for the font are required");
        return D3DERR_INVALIDCALL;
    }
    *font = nullptr;
    const char* name = faceName ? faceName : "";
    if (D3D9Control::TakeFontCreationFailure())
    {
        D3D9_ERROR("no room for the font '%s'", name);
        return E_OUTOFMEMORY;
    }
    std::shared_ptr<TFontFace> face = TFontFace::Open(name, height);
    if (!face)
    {
        D3D9_ERROR("no face for '%s' at height %d", name, height);
        return E_FAIL;
    }
    D3DXFONT_DESCA desc{};
    desc.Height = height;
    desc.Width = width;
    desc.Weight = weight;
    desc.MipLevels = mipLevels;
    desc.Italic = italic;
    desc.CharSet = static_cast<BYTE>(charSet);
    desc.OutputPrecision = static_cast<BYTE>(outputPrecision);
    desc.Quality = static_cast<BYTE>(quality);
    desc.PitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // desc starts zeroed and the copy stops one short of the array, so a long name is cut and
    // still ends in a zero.
    strncpy(desc.FaceName, name, sizeof(desc.FaceName) - 1);
    *font = new TFont9(device, std::move(face), desc);
    return D3D_OK;
}

TFont9::TFont9(IDirect3DDevice9* device, std::shared_ptr<TFontFace> face, const D3DXFONT_DESCA& desc)
    : device(device), face(std::move(face)), desc(desc)
{
    // Pages and the font's own sprite are created from the device later, so the font must keep it
    // alive.
    device->AddRef();
}

TFont9::~TFont9()
{
    if (ownSprite)
        ownSprite->Release();
    for (TPage& page : pages)
        page.texture->Release();
    device->Release();
}

HRESULT TFont9::QueryInterface(REFIID riid, void** object)
{
    return _Answer(riid, object, {IID_IDirect3DUnknown9, IID_ID3DXFont});
}

HRESULT TFont9::GetDevice(IDirect3DDevice9** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    *result = device;
    return D3D_OK;
}

HRESULT TFont9::GetDescA(D3DXFONT_DESCA* result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    *result = desc;
    return D3D_OK;
}

bool TFont9::_Reserve(int width, int height, int* page, int* x, int* y)
{
    if (!pages.empty())
    {
        TPage& last = pages.back();
        // Glyphs stand in rows, and only the last page is filled. At x 250 a width of 12 passes
        // 256, so a new row starts below the tallest glyph of this one.
        if (last.x + width > last.size)
        {
            last.x = 0;
            last.y += last.rowHeight;
            last.rowHeight = 0;
        }
        // The width is tested again because a glyph wider than the page does not fit in a fresh
        // row either; it then gets a new page large enough for it.
        if (last.x + width <= last.size && last.y + height <= last.size)
        {
            *page = static_cast<int>(pages.size() - 1);
            *x = last.x;
            *y = last.y;
            last.x += width;
            last.rowHeight = std::max(last.rowHeight, height);
            return true;
        }
    }
    TPage made;
    made.size = PageSizeFor(width, height);
    // An Ex device has no managed pool; its default pool outlives resets.
    IDirect3DDevice9Ex* ex = nullptr;
    // Only the answer matters, so the reference QueryInterface added is given back at once.
    const bool isEx = SUCCEEDED(device->QueryInterface(IID_IDirect3DDevice9Ex, reinterpret_cast<void**>(&ex)));
    if (ex)
        ex->Release();
    // A default-pool texture can be locked only when it is dynamic, and both this method and
    // _Place write through LockRect.
    if (FAILED(device->CreateTexture(made.size, made.size, 1, isEx ? D3DUSAGE_DYNAMIC : 0, D3DFMT_A8R8G8B8,
                                     isEx ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &made.texture, nullptr)))
    {
        D3D9_ERROR("no texture of %d x %d for the glyphs of '%s'", made.size, made.size, desc.FaceName);
        return false;
    }
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(made.texture->LockRect(0, &locked, nullptr, 0)))
    {
        // _Place writes glyph pixels but not the padding, which must therefore start transparent.
        // Rows are cleared one by one because Pitch may be larger than size * 4.
        for (int row = 0; row < made.size; ++row)
            memset(static_cast<BYTE*>(locked.pBits) + static_cast<ptrdiff_t>(row) * locked.Pitch, 0, made.size * 4);
        made.texture->UnlockRect(0);
    }
    made.x = width;
    made.rowHeight = height;
    pages.push_back(made);
    *page = static_cast<int>(pages.size() - 1);
    *x = 0;
    *y = 0;
    return true;
}

const TFont9::TPlaced* TFont9::_Place(unsigned glyph)
{
    // The result is stored whatever happens below, so a glyph without pixels is rendered once and
    // still carries its advance.
    auto found = placed.find(glyph);
    if (found != placed.end())
        return &found->second;
    const TFontFace::TGlyph& rendered = face->GlyphAt(glyph);
    TPlaced where;
    where.left = rendered.left;
    where.top = rendered.top;
    where.advance = rendered.advance;
    int x = 0;
    int y = 0;
    // The padding is reserved but kept out of source: a 10 x 12 glyph takes 11 x 13 texels and
    // draws 10 x 12.
    if (rendered.width > 0 && rendered.height > 0 &&
        _Reserve(rendered.width + Padding, rendered.height + Padding, &where.page, &x, &y))
    {
        where.source = {x, y, x + rendered.width, y + rendered.height};
        IDirect3DTexture9* texture = pages[where.page].texture;
        D3DLOCKED_RECT locked{};
        // With only the glyph's rectangle locked, pBits is its top-left texel, so rows and columns
        // count from 0.
        if (SUCCEEDED(texture->LockRect(0, &locked, &where.source, 0)))
        {
            for (int row = 0; row < rendered.height; ++row)
            {
                uint32_t* texels =
                    reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + static_cast<ptrdiff_t>(row) * locked.Pitch);
                const uint8_t* coverage = &rendered.coverage[static_cast<size_t>(row) * rendered.width];
                // Coverage becomes alpha over white, for example 0x80 gives 0x80FFFFFF, so the
                // colour passed to Draw decides the text's colour.
                for (int column = 0; column < rendered.width; ++column)
                    texels[column] = (static_cast<uint32_t>(coverage[column]) << 24) | 0x00FFFFFFu;
            }
            texture->UnlockRect(0);
        }
        else
            where.page = -1;
    }
    return &placed.emplace(glyph, where).first->second;
}

HRESULT TFont9::PreloadCharacters(UINT first, UINT last)
{
    // The cap also ends the loop when last is the largest UINT, where character <= last could
    // never fail.
    for (UINT character = first; character <= last && character <= 0xFFFF; ++character)
        _Place(face->GlyphIndex(character));
    return D3D_OK;
}

HRESULT TFont9::PreloadGlyphs(UINT first, UINT last)
{
    const UINT count = face->GlyphCount();
    for (UINT glyph = first; glyph <= last && glyph < count; ++glyph)
        _Place(glyph);
    return D3D_OK;
}

// Lines are half-open ranges of text with their widths. Text that ends in a newline yields an
// empty last line; DT_SINGLELINE turns off both newlines and wrapping.
std::vector<TFont9::TLine> TFont9::_Lines(const std::u16string& text, DWORD format, int width)
{
    std::vector<TLine> lines;
    const bool single = (format & DT_SINGLELINE) != 0;
    const bool wordBreak = (format & DT_WORDBREAK) != 0 && !single;
    size_t start = 0;
    while (true)
    {
        const size_t newline = single ? std::u16string::npos : text.find(u'\n', start);
        size_t end = newline == std::u16string::npos ? text.size() : newline;
        // Drops the carriage return of a CR LF pair, so it is neither measured nor drawn.
        if (!single && end > start && text[end - 1] == u'\r')
            --end;
        if (!wordBreak)
            lines.push_back({start, end, face->Width(text.data() + start, static_cast<int>(end - start))});
        else
        {
            // Greedy: words (with the blanks before them) while they fit; a
            // line takes its first word even when it does not fit. Blanks at
            // a break belong to neither line.
            size_t position = start;
            // With 10 units per character and width 50, "aaa bbb cc" gives three lines: after aaa
            // at 30, a blank and bbb would make 70, and after bbb a blank and cc would make 60.
            while (true)
            {
                const size_t lineStart = position;
                size_t lineEnd = position;
                int lineWidth = 0;
                bool any = false;
                while (position < end)
                {
                    size_t word = position;
                    int blanks = 0;
                    while (word < end && text[word] == u' ')
                        blanks += face->Advance(text[word++]);
                    size_t after = word;
                    int letters = 0;
                    while (after < end && text[after] != u' ')
                        letters += face->Advance(text[after++]);
                    // any is false for the first word, so each line moves position forward and the
                    // loop ends even when width is 0.
                    if (any && lineWidth + blanks + letters > width)
                        break;
                    lineWidth += blanks + letters;
                    lineEnd = after;
                    position = after;
                    any = true;
                }
                lines.push_back({lineStart, lineEnd, lineWidth});
                while (position < end && text[position] == u' ')
                    ++position;
                if (position >= end)
                    break;
            }
        }
        if (newline == std::u16string::npos)
            break;
        start = newline + 1;
    }
    return lines;
}

INT TFont9::_Draw(ID3DXSprite* sprite, const std::u16string& text, RECT* rect, DWORD format, D3DCOLOR color)
{
    if (!rect)
    {
        D3D9_ERROR("a rectangle is required");
        return 0;
    }
    if (text.empty())
        return 0;
    // The rectangle's width on entry is the wrapping width, also when DT_CALCRECT is about to
    // change it.
    const std::vector<TLine> lines = _Lines(text, format, rect->right - rect->left);
    const int lineHeight = face->LineHeight();
    const int height = static_cast<int>(lines.size()) * lineHeight;
    if (format & DT_CALCRECT)
    {
        int widest = 0;
        for (const TLine& line : lines)
            widest = std::max(widest, line.width);
        // Measuring moves the right and bottom edges only and draws nothing: three lines of 16 put
        // bottom at top + 48.
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int top = rect->top;
    // Vertical alignment applies to single lines only; centred, a line of 20 between 0 and 100
    // starts at 40.
    if (format & DT_SINGLELINE)
    {
        if (format & DT_VCENTER)
            top = (rect->top + rect->bottom - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }

    // The caller's sprite when it is begun; else one begun here.
    ID3DXSprite* drawing = sprite;
    // A caller's sprite of another class leaves this null and is taken as begun, since only a
    // TSprite9 can be asked.
    TSprite9* ours = dynamic_cast<TSprite9*>(sprite);
    bool beganHere = false;
    if (!drawing)
    {
        if (!ownSprite && FAILED(D3DXCreateSprite(device, &ownSprite)))
            return 0;
        drawing = ownSprite;
        ours = static_cast<TSprite9*>(ownSprite);
    }
    if (ours && !ours->Begun())
    {
        // Blending is needed because the glyph shape is in alpha. beganHere makes sure End is
        // called below only for a batch started here.
        if (FAILED(drawing->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE)))
            return 0;
        beganHere = true;
    }

    const bool clip = (format & DT_NOCLIP) == 0;
    for (size_t index = 0; index < lines.size(); ++index)
    {
        const TLine& line = lines[index];
        int x = rect->left;
        if (format & DT_CENTER)
            x = (rect->left + rect->right - line.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - line.width;
        // With top 10, line height 16 and ascent 12, the line with index 1 has its baseline at 10
        // + 16 + 12 = 38.
        const int baseline = top + static_cast<int>(index) * lineHeight + face->Ascent();
        for (size_t i = line.start; i < line.end; ++i)
        {
            const TPlaced* glyph = _Place(face->GlyphIndex(text[i]));
            // A glyph without a place on a page is not drawn but still advances x.
            if (glyph->page >= 0)
            {
                RECT source = glyph->source;
                int left = x + glyph->left;
                int glyphTop = baseline - glyph->top;
                bool visible = true;
                if (clip)
                {
                    // Trims source and moves the corner by the same amount, one texel per pixel: a
                    // glyph 10 wide at 97 with the rectangle's left at 100 loses 3 columns and is
                    // drawn at 100, 7 wide.
                    const int cutLeft = std::max(0, static_cast<int>(rect->left - left));
                    const int cutTop = std::max(0, static_cast<int>(rect->top - glyphTop));
                    const int cutRight =
                        std::max(0, static_cast<int>(left + (source.right - source.left) - rect->right));
                    const int cutBottom =
                        std::max(0, static_cast<int>(glyphTop + (source.bottom - source.top) - rect->bottom));
                    source.left += cutLeft;
                    source.top += cutTop;
                    source.right -= cutRight;
                    source.bottom -= cutBottom;
                    left += cutLeft;
                    glyphTop += cutTop;
                    // A glyph wholly outside ends with an empty or inverted rectangle.
                    visible = source.right > source.left && source.bottom > source.top;
                }
                if (visible)
                {
                    const D3DXVECTOR3 position = {static_cast<float>(left), static_cast<float>(glyphTop), 0.0f};
                    drawing->Draw(pages[glyph->page].texture, &source, nullptr, &position, color);
                }
            }
            x += glyph->advance;
        }
    }
    if (beganHere)
        drawing->End();
    return height;
}

INT TFont9::DrawTextA(ID3DXSprite* sprite, LPCSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color)
{
    if (!text)
        return 0;
    return _Draw(sprite, __FontText(text, count), rect, format, color);
}

INT TFont9::DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color)
{
    if (!text)
        return 0;
    size_t length = 0;
    // A negative count means zero-terminated text; otherwise count units are taken without looking
    // for a terminator.
    if (count < 0)
        while (text[length])
            ++length;
    else
        length = static_cast<size_t>(count);
    return _Draw(sprite, std::u16string(text, length), rect, format, color);
}

HRESULT TFont9::OnLostDevice()
{
    // The pages need nothing here, since _Reserve puts them in a pool that a reset leaves alone; a
    // font that has not needed its own sprite has nothing to pass on.
    if (ownSprite)
        ownSprite->OnLostDevice();
    return D3D_OK;
}

HRESULT TFont9::OnResetDevice()
{
    if (ownSprite)
        ownSprite->OnResetDevice();
    return D3D_OK;
}
