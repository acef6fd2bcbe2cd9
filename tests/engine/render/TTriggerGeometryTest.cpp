/*
 * Checks how a trigger volume judges a single point and a straight path, plus the state of a newly
 * built one. The table-driven tests place a geometry on a node through a small holder struct, ask
 * Contains or TestPath, and compare the answer with the row's. World matrices are written straight
 * into the node, so no manager or scene update takes part.
 */
#include "engine/render/triggers/TTriggerGeometry.h"

#include "core/cluster/ClassNames.h"
#include "engine/system/nodes/TNode.h"

#include <gtest/gtest.h>

namespace {

using Shape = int32_t;
// Shape is a plain integer so that the tables can also hold 2 and -1, which match neither constant
// and must not be hit.
constexpr Shape Sphere = TTriggerGeometry::ShapeSphere;
constexpr Shape Box = TTriggerGeometry::ShapeBox;

TMatrix Moved(float x, float y, float z)
{
    TMatrix m(1.0f);
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}

// A quarter turn about z (local x along world +y, local y along world -x),
// then moved to (5, 0, 0).
TMatrix TurnedAndMoved()
{
    // A local point (x, y, z) lands at (5 - y, x, z): local (0, -1.5, 0) becomes (6.5, 0, 0).
    TMatrix m(1.0f);
    m.SetRow(0, TVector(0.0f, 1.0f, 0.0f, 0.0f));
    m.SetRow(1, TVector(-1.0f, 0.0f, 0.0f, 0.0f));
    m.SetRow(3, TVector(5.0f, 0.0f, 0.0f, 1.0f));
    return m;
}

// The geometry points at the node beside it, so a copied holder would still refer to the old node;
// build it in place. The node is declared first and therefore outlives the geometry.
struct TGeometryOnNode
{
    TGeometryOnNode(Shape shape, const TMatrix& world, const TVector& minimum, const TVector& maximum)
    {
        node.worldMatrix = world;
        geometry.pNode = &node;
        geometry.shape = shape;
        geometry.bounds.minimum = minimum;
        geometry.bounds.maximum = maximum;
        geometry.bounds.Update();
    }
    TNode node;
    TTriggerGeometry geometry;
};

// Spheres of radius 2.5 (bounds with a diagonal of 5, not centred on the
// node); boxes of (-1, -2, -3) to (1, 2, 3).
const TVector SphereMinimum(0.0f, 0.0f, 0.0f);
// 9 + 16 = 25, so the radius is exact in floating point and points on the surface can be tested
// without a tolerance.
const TVector SphereMaximum(3.0f, 4.0f, 0.0f);
const TVector BoxMinimum(-1.0f, -2.0f, -3.0f);
const TVector BoxMaximum(1.0f, 2.0f, 3.0f);

TEST(TTriggerGeometryTest, ANewGeometryIsAnEmptySphereNamedByItsClass)
{
    const TTriggerGeometry geometry;
    EXPECT_EQ(geometry.typeName, ClassNames::TTriggerGeometry);
    EXPECT_EQ(geometry.shape, Sphere);
    EXPECT_EQ(geometry.insideMask, 0u);
    EXPECT_TRUE(geometry.bounds.IsEmpty());
    EXPECT_EQ(geometry.pScriptOnEnter, nullptr);
    EXPECT_EQ(geometry.pScriptOnExit, nullptr);
}

TEST(TTriggerGeometryTest, PointTest)
{
    struct TCase
    {
        const char* name;
        Shape shape;
        TMatrix world;
        TVector point;
        bool inside;
    };
    // Surfaces count as inside. The point (13, 4, 0) is 5 away from the node at (10, 0, 0) but
    // exactly 2.5 from the middle of the moved bounds, (11.5, 2, 0), so it tells the two centres
    // apart. For the turned box, (5, 1.5, 0) is local x = 1.5, beyond 1, while (6.5, 0, 0) is
    // local y = -1.5, within 2; without the turn both answers would flip.
    const TCase cases[] = {
        {"sphere: at the node", Sphere, Moved(10, 0, 0), TVector(10, 0, 0), true},
        {"sphere: inside", Sphere, Moved(10, 0, 0), TVector(11, 1, -1), true},
        {"sphere: on the radius", Sphere, Moved(10, 0, 0), TVector(12.5f, 0, 0), true},
        {"sphere: on the radius below", Sphere, Moved(10, 0, 0), TVector(10, 0, -2.5f), true},
        {"sphere: just outside", Sphere, Moved(10, 0, 0), TVector(12.51f, 0, 0), false},
        {"sphere: centred on the node, not on the bounds", Sphere, Moved(10, 0, 0), TVector(13, 4, 0), false},
        {"box: inside", Box, Moved(0, 0, 0), TVector(0.5f, -1.5f, 2.5f), true},
        {"box: on a face", Box, Moved(0, 0, 0), TVector(1, 0, 0), true},
        {"box: on a corner", Box, Moved(0, 0, 0), TVector(-1, 2, -3), true},
        {"box: outside", Box, Moved(0, 0, 0), TVector(1.01f, 0, 0), false},
        {"box under a moved node: inside", Box, Moved(10, 0, 0), TVector(10.5f, 1.5f, 0), true},
        {"box under a moved node: where it stood", Box, Moved(10, 0, 0), TVector(0, 0, 0), false},
        {"turned box: along its own x", Box, TurnedAndMoved(), TVector(5, 0.9f, 0), true},
        {"turned box: beyond its own x", Box, TurnedAndMoved(), TVector(5, 1.5f, 0), false},
        {"turned box: along its own y", Box, TurnedAndMoved(), TVector(6.5f, 0, 0), true},
        {"turned box: beyond its own y", Box, TurnedAndMoved(), TVector(7.5f, 0, 0), false},
        {"shape 2 at its node", 2, Moved(0, 0, 0), TVector(0, 0, 0), false},
        {"shape -1 at its node", -1, Moved(0, 0, 0), TVector(0, 0, 0), false},
    };
    for (const TCase& c : cases)
    {
        // Unknown shapes get the box's bounds, which contain the point tested, so a false answer
        // comes from the shape value and not from the distance.
        const bool sphere = c.shape == Sphere;
        const TGeometryOnNode g(c.shape, c.world, sphere ? SphereMinimum : BoxMinimum,
                                sphere ? SphereMaximum : BoxMaximum);
        EXPECT_EQ(g.geometry.Contains(c.point), c.inside) << c.name;
    }
}

// Two ends outside can still mean PathCrossed, so the slanted rows probe the box corner at local
// (1, 2). One runs from local (1.5, 0.5) to (0.5, 2.5) and has y = 1.5 when x reaches 1, so it
// cuts the box. The other keeps x + y = 3.5 where the corner has 3, and misses although its
// extents overlap the box.
TEST(TTriggerGeometryTest, PathTest)
{
    struct TCase
    {
        const char* name;
        Shape shape;
        TVector from;
        TVector to;
        int result;
    };
    // Spheres of radius 2.5 and boxes of (-1, -2, -3) to (1, 2, 3), both on
    // a node at (10, 0, 0).
    const TCase cases[] = {
        {"sphere: passes beside", Sphere, TVector(5, 3, 0), TVector(15, 3, 0), TTriggerGeometry::PathOutside},
        {"sphere: moves away", Sphere, TVector(13, 0, 0), TVector(14, 0, 0), TTriggerGeometry::PathOutside},
        {"sphere: stops short", Sphere, TVector(5, 0, 0), TVector(7, 0, 0), TTriggerGeometry::PathOutside},
        {"sphere: enters", Sphere, TVector(14, 0, 0), TVector(11, 0, 0), TTriggerGeometry::PathEntered},
        {"sphere: leaves", Sphere, TVector(11, 0, 0), TVector(14, 0, 0), TTriggerGeometry::PathLeft},
        {"sphere: crosses", Sphere, TVector(5, 0, 0), TVector(15, 0, 0), TTriggerGeometry::PathCrossed},
        {"sphere: grazes the radius", Sphere, TVector(10, -5, 2.5f), TVector(10, 5, 2.5f),
         TTriggerGeometry::PathCrossed},
        {"sphere: stays inside", Sphere, TVector(9, 0, 0), TVector(11, 1, 0), TTriggerGeometry::PathInside},
        {"box: passes beside", Box, TVector(5, 2.5f, 0), TVector(15, 2.5f, 0), TTriggerGeometry::PathOutside},
        {"box: enters", Box, TVector(10, 5, 0), TVector(10, 1, 0), TTriggerGeometry::PathEntered},
        {"box: leaves", Box, TVector(10, 1, 0), TVector(10, 5, 0), TTriggerGeometry::PathLeft},
        {"box: crosses", Box, TVector(10, -5, 0), TVector(10, 5, 0), TTriggerGeometry::PathCrossed},
        {"box: crosses a corner on a slant", Box, TVector(11.5f, 0.5f, 0), TVector(10.5f, 2.5f, 0),
         TTriggerGeometry::PathCrossed},
        {"box: passes a corner on a slant", Box, TVector(10.5f, 3, 0), TVector(13, 0.5f, 0),
         TTriggerGeometry::PathOutside},
        {"box: stays inside", Box, TVector(9.5f, -1, 2), TVector(10.5f, 1, -2), TTriggerGeometry::PathInside},
        {"shape 2: crosses its node", 2, TVector(5, 0, 0), TVector(15, 0, 0), TTriggerGeometry::PathOutside},
    };
    for (const TCase& c : cases)
    {
        const bool sphere = c.shape == Sphere;
        const TGeometryOnNode g(c.shape, Moved(10, 0, 0), sphere ? SphereMinimum : BoxMinimum,
                                sphere ? SphereMaximum : BoxMaximum);
        // The end of the path is passed first; swapping the arguments would exchange PathEntered
        // and PathLeft.
        EXPECT_EQ(g.geometry.TestPath(c.to, c.from), c.result) << c.name;
    }
}

// Across the box's corner at the origin: a segment through the corner
// crosses, the same segment shorter than 1e-6 does not.
TEST(TTriggerGeometryTest, APathShorterThanTheLeastLengthNeverCrosses)
{
    struct TCase
    {
        float half;
        int result;
    };
    const TCase cases[] = {
        {2e-3f, TTriggerGeometry::PathCrossed},
        {2e-7f, TTriggerGeometry::PathOutside},
    };
    for (const TCase& c : cases)
    {
        const TGeometryOnNode g(Box, Moved(0, 0, 0), TVector(-1, -1, -1), TVector(0, 0, 1));
        const TVector from(-c.half, c.half, 0);
        const TVector to(c.half, -c.half, 0);
        // Both ends must be outside, or the answer would depend on them and not on the length.
        // That length is 2 * sqrt(2) * half: about 5.7e-3 for the first row and 5.7e-7 for the
        // second.
        ASSERT_FALSE(g.geometry.Contains(from));
        ASSERT_FALSE(g.geometry.Contains(to));
        EXPECT_EQ(g.geometry.TestPath(to, from), c.result) << c.half;
    }
}

} // namespace
