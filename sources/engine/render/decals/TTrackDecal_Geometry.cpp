// The geometry of a track stamp: the quad's triangles gathered from the
// collision service, clipped to the quad and turned into decal vertices.
#include "engine/render/decals/TTrackDecal.h"

#include "core/math/HalfFloat.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/dynamics/TCollisionMesh.h"
#include "engine/render/decals/TDecal.h"
#include "engine/render/decals/TDecalManager.h"
#include "engine/render/decals/TDecalPool.h"
#include "engine/system/nodes/TNode.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float Tolerance = 0.001f;
// Tracks lie this far above the ground they decorate.
constexpr float Lift = 0.005f;
// A triangle whose normal is closer than this to the stamp's ground plane is
// not decorated (the node's y axis tilted more than 60 degrees).
constexpr float MinimumUpness = 0.5f;
// The tag kind of a collision mesh.
constexpr intptr_t CollisionMeshKind = 3;

// The buckets of one placement; the gather runs on the main thread only.
struct TDecalGather
{
    TDecalBucket aBucket[TTrackDecal::MaxBuckets];
    int32_t count;
    TBox queryBox;
    TMatrix queryMatrix;
};

TDecalGather s_Gather;
// The two work polygons, kept between calls.
TDecalPolygon s_Polygon;
TDecalPolygon s_Scratch;

// Signed distance, positive on the side the normal points to; a true length only for a unit
// normal.
float Distance(const TVector& plane, const TVector& point)
{
    return TVector::Dot(plane, point) + plane.w;
}

TVector Negated(const TVector& plane)
{
    return TVector(-plane.x, -plane.y, -plane.z, -plane.w);
}

float Length3(const TVector& a, const TVector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The plane through the edge a-b and the up vector, turned so that inside
// lies on its positive side.
TVector EdgePlane(const TVector& a, const TVector& b, const TVector& up, const TVector& inside)
{
    TVector edge(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f);
    TVector normal = TVector::Cross(edge, up);
    const float length = std::sqrt(TVector::Dot(normal, normal));
    // If a and b coincide, or the edge runs along up, the normal stays zero. Every point then has
    // distance 0 and counts as on the plane, so clipping against it removes nothing.
    if (length > 0.0f)
        normal = TVector(normal.x / length, normal.y / length, normal.z / length, 0.0f);
    TVector plane(normal.x, normal.y, normal.z, -TVector::Dot(normal, a));
    // The order of a and b does not matter to the caller, because the sign is settled here by the
    // inside point.
    if (Distance(plane, inside) < 0.0f)
        plane = Negated(plane);
    return plane;
}

uint16_t Half(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return __FloatToHalf(bits);
}

void PackHalves(uint16_t* destination, float x, float y, float z, float w)
{
    destination[0] = Half(x);
    destination[1] = Half(y);
    destination[2] = Half(z);
    destination[3] = Half(w);
}

// t = 0 gives a and t = 1 gives b. The fields not blended below, such as the surface, come from a.
TDecalWorkVertex Interpolate(const TDecalWorkVertex& a, const TDecalWorkVertex& b, float t)
{
    auto lerp = [t](float x, float y) { return x + (y - x) * t; };
    TDecalWorkVertex result = a;
    result.position = TVector(lerp(a.position.x, b.position.x), lerp(a.position.y, b.position.y),
                              lerp(a.position.z, b.position.z), lerp(a.position.w, b.position.w));
    result.normal = TVector(lerp(a.normal.x, b.normal.x), lerp(a.normal.y, b.normal.y),
                            lerp(a.normal.z, b.normal.z), lerp(a.normal.w, b.normal.w));
    result.across = lerp(a.across, b.across);
    result.along = lerp(a.along, b.along);
    // The surface value is a name: both ends of an edge share it.
    return result;
}

} // namespace

// Grows to 8 vertices, then doubles. The vertex must not lie in this polygon's own array, since
// the old block is freed before the vertex is copied.
void TDecalPolygon::Add(const TDecalWorkVertex& vertex)
{
    if (count == capacity)
    {
        const int32_t grown = capacity < 8 ? 8 : capacity * 2;
        auto* block = static_cast<TDecalWorkVertex*>(TrackedMalloc(sizeof(TDecalWorkVertex) * grown));
        if (count > 0)
            memcpy(block, aVertex, sizeof(TDecalWorkVertex) * count);
        if (aVertex)
            TrackedFree(aVertex);
        aVertex = block;
        capacity = grown;
    }
    aVertex[count++] = vertex;
}

void TDecalPolygon::Free()
{
    if (aVertex)
        TrackedFree(aVertex);
    aVertex = nullptr;
    count = capacity = 0;
}

// Resets the capacity as well, so the next clip simply allocates again.
void TTrackDecal::__FreeWork()
{
    s_Polygon.Free();
    s_Scratch.Free();
}

// Walks the edges, keeping the vertices in front of or on the plane and adding a point where an
// edge crosses it. A triangle with distances 1, 1 and -1 keeps its first two vertices and gains
// two points at t = 0.5, which makes four. An empty polygon counts as removed.
int ClipPolygonToPlane(TDecalPolygon* polygon, TDecalPolygon* scratch, const TVector& plane)
{
    const int n = polygon->count;
    int front = 0;
    int behind = 0;
    int on = 0;
    for (int i = 0; i < n; ++i)
    {
        const float d = Distance(plane, polygon->aVertex[i].position);
        front += d > Tolerance;
        behind += d < -Tolerance;
        on += d >= -Tolerance && d <= Tolerance;
    }
    if (front == 0 && on == 0)
        return ClipRemoved;
    if (behind == 0)
        return ClipKept;
    scratch->count = 0;
    for (int i = 0; i < n; ++i)
    {
        const TDecalWorkVertex& vertex = polygon->aVertex[i];
        const TDecalWorkVertex& next = polygon->aVertex[(i + 1) % n];
        const float d = Distance(plane, vertex.position);
        const int side = d > Tolerance ? 1 : d < -Tolerance ? -1 : 0;
        if (side >= 0)
            scratch->Add(vertex);
        // A vertex on the plane is itself the crossing point; interpolating here would add it
        // twice.
        if (side == 0)
            continue;
        const float dNext = Distance(plane, next.position);
        const int sideNext = dNext > Tolerance ? 1 : dNext < -Tolerance ? -1 : 0;
        // Both distances are beyond the tolerance and have opposite signs, so the divisor is
        // larger than 0.002 in size and t lies between 0 and 1.
        if (sideNext != 0 && sideNext != side)
            scratch->Add(Interpolate(vertex, next, d / (d - dNext)));
    }
    // Returns before the swap, so the polygon still holds its uncut vertices; the caller has to
    // drop it on this result.
    if (scratch->count < 3)
        return ClipTooFew;
    // Exchanges the arrays with their counts and capacities, so no vertices are copied and both
    // blocks stay in use for the next plane.
    std::swap(*polygon, *scratch);
    return ClipKept;
}

// Relies on the order of calls: a shape's first call opens a bucket, and the triangle calls after
// it add to the newest bucket. Returns 0 when the call was taken and 1 when there was no room or
// no open bucket.
int TTrackDecal::__GatherCallback(int32_t value, TNode* node, intptr_t kindOrPoints, const void* objectOrNormals,
                                  uint32_t material, void* user)
{
    (void)material;
    auto* gather = static_cast<TDecalGather*>(user);
    // A shape's first call carries its tag kind (0 to 3); a triangle's call
    // carries the address of its corners.
    const bool shapeStart = node != nullptr || (kindOrPoints >= 0 && kindOrPoints <= 0xFFFF);
    if (shapeStart)
    {
        (void)value;
        if (gather->count >= MaxBuckets)
            return 1;
        TDecalBucket& bucket = gather->aBucket[gather->count++];
        bucket.queryBox = gather->queryBox;
        bucket.queryMatrix = gather->queryMatrix;
        bucket.pNode = node;
        bucket.count = 0;
        bucket.surface = 0;
        // The surface of a collision mesh is its game material name.
        if (kindOrPoints == CollisionMeshKind && objectOrNormals)
            bucket.surface = static_cast<const TCollisionMesh*>(objectOrNormals)->materialName.Value();
        return 0;
    }
    if (gather->count == 0)
        return 1;
    TDecalBucket& bucket = gather->aBucket[gather->count - 1];
    // Counts grow in threes, so at 252 one more triangle is taken and fills the bucket to 255 of
    // its 256 vertices; at 255 it is refused. A bucket thus holds at most 85 triangles.
    if (bucket.count >= TDecalBucket::GatherLimit)
        return 1;
    const auto* points = reinterpret_cast<const TVector*>(kindOrPoints);
    // Triangle corners are in the space of the surface node; without a node they are used as they
    // come.
    const TMatrix world = bucket.pNode ? bucket.pNode->worldMatrix : TMatrix(1.0f);
    for (int corner = 0; corner < 3; ++corner)
    {
        TDecalWorkVertex& vertex = bucket.aVertex[bucket.count++];
        vertex = TDecalWorkVertex{};
        vertex.position = world.TransformPoint(points[corner]);
        // Holds the world's up direction, not the normal of the triangle. The tilt test in
        // __ClipTriangles therefore compares the stamp's y axis with the vertical and gives the
        // same answer for every triangle of a stamp.
        vertex.normal = TVector(0.0f, 1.0f, 0.0f, 1.0f);
        vertex.surface = bucket.surface;
    }
    return 0;
}

int TTrackDecal::__PlaceArea(TDecalSegment* last)
{
    // A track decal without decal, data or a type of its data stamps nothing.
    if (!pDecal || !pDecal->pDecalData || !pDecal->pDecalData->GetType(pDecal->typeIndex))
        return 0;
    TBox box = {};
    for (const TVector& corner : last->aQuad)
        box.AddPoint(corner);
    // The quad's corners lie at the height of the stamp box centre, so a flat quad would give a
    // box without height. Half the stamp height on either side lets it reach ground above and
    // below.
    box.minimum.y -= last->halfHeight;
    box.maximum.y += last->halfHeight;
    box.Update();
    last->queryBox = box;
    // A stamp box or node matrix that is not finite marks nothing.
    for (float f : {box.minimum.x, box.minimum.y, box.minimum.z, box.maximum.x, box.maximum.y, box.maximum.z})
        if (!std::isfinite(f))
            return 0;
    if (!g_CollisionManager)
    {
        LOG_ERROR("TTrackDecal::__PlaceArea(): error: ", "no collision manager");
        return 0;
    }
    // Resetting the count is enough, since a bucket's fields are set again when the callback opens
    // it.
    s_Gather.count = 0;
    s_Gather.queryBox = box;
    // The box is already in world space, so its matrix is the identity.
    s_Gather.queryMatrix = TMatrix(1.0f);
    g_CollisionManager->OverlapBox(&s_Gather.queryMatrix, box, GroundMask, &TTrackDecal::__GatherCallback, &s_Gather);
    int gathered = 0;
    for (int i = 0; i < s_Gather.count; ++i)
    {
        TDecalBucket& bucket = s_Gather.aBucket[i];
        // A shape can open a bucket without adding a triangle; skipping it here avoids using up a
        // pool for its node.
        if (bucket.count == 0)
            continue;
        gathered = 1;
        // Without a pool the stamp is dropped for this surface, but the return value still says
        // that triangles were gathered.
        TDecalPool* pool = g_DecalManager ? g_DecalManager->FindPool(bucket.pNode, pDecal) : nullptr;
        if (pool)
            __BuildVertices(last, &bucket, pool);
    }
    return gathered;
}

void TTrackDecal::__ClipTriangles(TDecalBucket* bucket, const TDecalSegment* last, const TVector* planes)
{
    // The results are written back into the bucket while the input is still being read, and one
    // triangle can become several, so the input is copied first. The static copy and the shared
    // work polygons allow one call at a time.
    static TDecalWorkVertex copy[TDecalBucket::MaxVertices];
    const int n = bucket->count < TDecalBucket::MaxVertices ? bucket->count : TDecalBucket::MaxVertices;
    memcpy(copy, bucket->aVertex, sizeof(TDecalWorkVertex) * static_cast<size_t>(n));
    bucket->count = 0;
    const TVector up = last->matrix.GetRow(1);
    for (int first = 0; first + 2 < n; first += 3)
    {
        if (std::fabs(TVector::Dot(copy[first].normal, up)) < MinimumUpness)
            continue;
        s_Polygon.count = 0;
        for (int corner = 0; corner < 3; ++corner)
            s_Polygon.Add(copy[first + corner]);
        bool removed = false;
        // Each plane cuts what the planes before it left over. The triangle is dropped at the
        // first plane that leaves less than a polygon.
        for (int plane = 0; plane < 4 && !removed; ++plane)
            removed = ClipPolygonToPlane(&s_Polygon, &s_Scratch, planes[plane]) != ClipKept;
        if (removed)
            continue;
        // Fans the convex rest around its first vertex: five vertices give (0, 1, 2), (0, 2, 3)
        // and (0, 3, 4), nine vertices in the bucket.
        for (int j = 2; j < s_Polygon.count; ++j)
        {
            // At 126 vertices another triangle would make 129, so a bucket ends with at most 42
            // triangles and the rest of the surface goes unmarked.
            if (bucket->count + 3 > TDecalBucket::ClipLimit)
                return;
            bucket->aVertex[bucket->count++] = s_Polygon.aVertex[0];
            bucket->aVertex[bucket->count++] = s_Polygon.aVertex[j - 1];
            bucket->aVertex[bucket->count++] = s_Polygon.aVertex[j];
        }
    }
}

void TTrackDecal::__BuildVertices(TDecalSegment* last, TDecalBucket* bucket, TDecalPool* pool)
{
    const TVector* q = last->aQuad;
    // The centre of the quad serves as the inside point that turns the edge planes.
    const TVector middle((q[0].x + q[1].x + q[2].x + q[3].x) / 4.0f, (q[0].y + q[1].y + q[2].y + q[3].y) / 4.0f,
                         (q[0].z + q[1].z + q[2].z + q[3].z) / 4.0f, 1.0f);
    const TVector e1 = EdgePlane(q[0], q[1], last->up, middle);
    const TVector e2 = EdgePlane(q[1], q[2], last->up, middle);
    const TVector e3 = EdgePlane(q[3], q[0], last->up, middle);
    // Stamp planes face away from their stamp. The plane of the new edge is taken as it is and the
    // one of the old edge is negated, which leaves the strip between the two edges; e2 and e3
    // close its sides. e1 does not clip, but measures the distance along the track.
    const TVector planes[4] = {last->planeB, Negated(last->planeA), e2, e3};
    __ClipTriangles(bucket, last, planes);
    if (bucket->count == 0)
        return;

    const TDecalType& type = *pDecal->pDecalData->GetType(pDecal->typeIndex);
    const float uStart = type.UStart();
    const float uWidth = type.UEnd() - uStart;
    const float width = stampBox.size.x;
    const float len0 = Length3(q[0], q[3]);
    const float len1 = Length3(q[1], q[2]);
    const TVector row0 = last->matrix.GetRow(0);
    const TVector row1 = last->matrix.GetRow(1);
    const TVector row2 = last->matrix.GetRow(2);
    const uint32_t colour = color.ToARGB();

    // The size relies on __ClipTriangles keeping the bucket within ClipLimit.
    TDecalVertex vertices[TDecalBucket::ClipLimit];
    const int n = bucket->count;
    for (int i = 0; i < n; ++i)
    {
        TDecalWorkVertex& work = bucket->aVertex[i];
        float lateral = width != 0.0f ? std::fabs(Distance(e2, work.position)) / width : 0.0f;
        // The position across the track as a share of the stamp width: 0.1 from the edge of a 0.4
        // wide stamp gives 0.25. Where the strip is wider than the stamp, the value stops at 1.
        lateral = lateral < -1.0f ? -1.0f : lateral > 1.0f ? 1.0f : lateral;
        float column = uStart;
        // The texture holds one column for each listed surface, and a zero name ends the list.
        // With a start of 0 and a width of 0.25, a match at index 2 begins at 0.5, and a lateral
        // of 0.5 gives 0.625. A surface that is not listed uses the first column.
        if (type.aSurface[0].Value() != 0)
        {
            for (int s = 0; s < TDecalType::MaxSurfaces && type.aSurface[s].Value() != 0; ++s)
            {
                if (work.surface == type.aSurface[s].Value())
                {
                    column += uWidth * static_cast<float>(s);
                    break;
                }
            }
        }
        work.across = column + uWidth * lateral;
        const float length = len0 + lateral * (len1 - len0);
        const float run = length != 0.0f ? std::fabs(Distance(e1, work.position)) / length : 0.0f;
        // Halfway along a segment of 0.6 that starts at 3.0, with a vScale of 1, this gives 3.3.
        // Adding the accumulated length makes the texture run on from segment to segment instead
        // of starting anew.
        work.along = (run * last->segmentLength + last->accumulatedLength) * vScale;
        work.surface = 0;
        work.position.y += Lift;

        TDecalVertex& vertex = vertices[i];
        vertex.position[0] = work.position.x;
        vertex.position[1] = work.position.y;
        vertex.position[2] = work.position.z;
        // The frame comes from the stamp's matrix, not from the ground, so all vertices of a stamp
        // share it.
        PackHalves(vertex.frame0, row1.x, row1.y, row1.z, 0.0f);
        PackHalves(vertex.frame1, -row0.x, -row0.y, -row0.z, 0.0f);
        PackHalves(vertex.frame2, row2.x, row2.y, row2.z, 0.0f);
        // The first texture coordinate runs along the track and the second across it.
        vertex.texture0[0] = work.along;
        vertex.texture0[1] = work.across;
        vertex.texture1[0] = 0.0f;
        vertex.texture1[1] = 0.0f;
        vertex.texture2[0] = 1.0f;
        vertex.texture2[1] = 1.0f;
        vertex.color = colour;
    }
    // One call for the whole bucket keeps its triangles together in the ring, as Write moves to
    // the start rather than splitting a stamp.
    pool->Write(vertices, n);
}
