#pragma once
// A vertex declaration: the elements as given, and for each its GL layout
// from one table indexed by D3DDECLTYPE.

#include "platform/d3d9/GLHeaders.h"
#include "platform/d3d9/TDeviceChild9.h"

#include <vector>

struct TDeclType9
{
    GLint size; // components, or GL_BGRA for D3DCOLOR
    GLenum type;
    GLboolean normalised;
    UINT bytes;
};

class TVertexDeclaration9 final : public TDeviceChild9<IDirect3DVertexDeclaration9>
{
public:
    // Null with the broken rule logged.
    static TVertexDeclaration9* Create(TDevice9* device, const D3DVERTEXELEMENT9* elements);

    HRESULT GetDevice(IDirect3DDevice9** result) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* result, UINT* count) override;

    // Without the end marker.
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements; }
    // Null for D3DDECLTYPE_UNUSED and unknown types.
    static const TDeclType9* Type(BYTE type);

protected:
    bool _Implements(REFIID riid) const override { return riid == IID_IDirect3DVertexDeclaration9; }

private:
    using TDeviceChild9::TDeviceChild9;
    std::vector<D3DVERTEXELEMENT9> elements;
};
