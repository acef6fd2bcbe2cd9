#pragma once
// TAtmosphereVertexPool (class type 128, a resource of kind 21): the vertices
// every sky sprite is built from, followed in the repository by the template
// table (8-byte TSkyElementTemplate entries up to the resource's end). Both
// are copied out at load and freed at unload.

#include "engine/system/resources/TResource.h"
#include "qgame/atmosphere/TSkyElement.h"

#include <cstdint>

class TClassDescription;

// One pool vertex, 28 bytes: position, a direction as four half floats (the
// fourth 0) and two words of texture coordinates.
struct TSkyVertex
{
    float position[3];
    uint16_t direction[4];
    uint32_t texCoord[2];
};

static_assert(sizeof(TSkyVertex) == 28, "a sky vertex is 28 bytes in the pool's data");

class TAtmosphereVertexPool : public TResource
{
public:
    static constexpr uint16_t TypeId = 128;

    TAtmosphereVertexPool() { kind = KindUser3; }
    TAtmosphereVertexPool(const TAtmosphereVertexPool& other);
    ~TAtmosphereVertexPool() override;

    // Copies the vertices and the template table; a vertex count that the
    // data does not hold leaves the pool unloaded (logged).
    int OnResourceLoad() override;
    int OnResourceUnload() override;

    // Forgets the copies an image's record names.
    void __ResetRuntime()
    {
        pVertices = nullptr;
        pTemplates = nullptr;
        templateCount = 0;
    }

    // The template at index, or null when the table has none there or its
    // vertices leave the pool or exceed maxVertices.
    const TSkyElementTemplate* GetTemplate(int index, int maxVertices) const;

    static TClassDescription& GetDescription();

    int32_t vertexCount = 0;
    int32_t reserved = 0;
    TSkyVertex* pVertices = nullptr;
    TSkyElementTemplate* pTemplates = nullptr;
    int32_t templateCount = 0;

private:
    void _Free();
};
