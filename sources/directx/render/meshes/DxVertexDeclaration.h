#pragma once
// The Direct3D vertex declaration of an engine vertex format: every element
// in stream 0 with the default method, offsets from 0 in element order, each
// advancing by its type's size, then the end marker. A type outside 1..16
// leaves the element's type 0 and advances nothing.

#include "engine/render/meshes/TVertexFormat.h"
#include "platform/d3d9/D3D9.h"

#include <cstddef>

namespace DxVertexDeclaration
{

// Fills elements (room for MaxElements + 1 entries); the entries written,
// end marker included.
int Build(const TVertexFormat& format, D3DVERTEXELEMENT9* elements);

// Why a format's record cannot be drawn from (an element count outside
// 0..16, or elements that need more bytes than the stride), or null.
const char* Check(const TVertexFormat& format, char* reason, size_t room);

} // namespace DxVertexDeclaration
