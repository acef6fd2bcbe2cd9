/*
 * Makes triangle lists for unit spheres by repeated splitting of an octahedron and hands out
 * pointers into a cache with one list per level. Triangles checks the cache and calls Build on a
 * miss; Build gets each new corner from Middle.
 */
#include "directx/render/text/DxCanvasSphere.h"

#include <cassert>
#include <vector>

namespace {

using TTriangle = DxCanvasSphere::TTriangle;

// The midpoint of a and b on the unit sphere; a midpoint too short to give a
// direction stays where it is.
TVector Middle(const TVector& a, const TVector& b)
{
    TVector middle((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
    return middle.Normalize();
}

std::vector<TTriangle> Build(int level)
{
    // The square root of one half, which gives the equator points unit length: 0.5 + 0.5 = 1.
    const float e = 0.70710677f;
    const TVector equator[4] = {TVector(e, e, 0.0f), TVector(-e, e, 0.0f), TVector(-e, -e, 0.0f),
                                TVector(e, -e, 0.0f)};
    const TVector top(0.0f, 0.0f, 1.0f);
    const TVector bottom(0.0f, 0.0f, -1.0f);
    std::vector<TTriangle> triangles;
    for (int i = 0; i < 4; ++i)
    {
        triangles.push_back({equator[i], equator[(i + 1) % 4], top});
        // The equator points are swapped here so that lower triangles wind the same way as upper
        // ones, seen from outside.
        triangles.push_back({equator[(i + 1) % 4], equator[i], bottom});
    }
    for (int step = 0; step < level; ++step)
    {
        std::vector<TTriangle> split;
        split.reserve(triangles.size() * 4);
        for (const TTriangle& t : triangles)
        {
            const TVector ab = Middle(t.a, t.b);
            const TVector bc = Middle(t.b, t.c);
            const TVector ca = Middle(t.c, t.a);
            // Three corner triangles and the middle one, each keeping the parent's winding. Two
            // steps make 8 into 32 and then 128.
            split.push_back({t.a, ab, ca});
            split.push_back({ab, t.b, bc});
            split.push_back({ca, bc, t.c});
            split.push_back({ab, bc, ca});
        }
        triangles.swap(split);
    }
    return triangles;
}

} // namespace

const TTriangle* DxCanvasSphere::Triangles(int level, int* count)
{
    assert(level >= 0 && level < LevelCount);
    // Built on first use, on the main thread, and never freed.
    static std::vector<TTriangle>* levels[LevelCount] = {};
    if (!levels[level])
        levels[level] = new std::vector<TTriangle>(Build(level));
    *count = static_cast<int>(levels[level]->size());
    // The pointer stays valid because a stored list is not changed again.
    return levels[level]->data();
}
