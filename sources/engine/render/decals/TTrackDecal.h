#pragma once
// TTrackDecal (class type 93): a node object that stamps track marks on the
// level's collision geometry along the path of its node (a vehicle's wheel).
//
// Each stamp is a segment: the stamp box placed by the node's world matrix,
// with its four ground corners and the planes of its sides. Between the last
// segment and a new one a quad is placed on the ground; the triangles of the
// collision meshes (group bit 32) under it are clipped to the quad and
// appended to the decal manager's dynamic pool of each surface node.

#include "core/math/TBox.h"
#include "core/math/TColor.h"
#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TClassDescription;
class TDecalPool;
struct TDecal;
class TTrackDecal;

// One stamp of a track and the vectors of the quad placed from it.
struct TDecalSegment
{
    TBox stampBox;
    TMatrix matrix;
    // Ground corners: c0 front left, c1 front right, c2 back right, c3 back
    // left (front is +z of the node, right is +x).
    TVector aCorner[4];
    // pz, px, pmz, pmx: each faces away from the stamp.
    TVector aPlane[4];
    float accumulatedLength;
    float segmentLength;
    float halfHeight;
    TBox queryBox;
    TVector planeA;
    TVector planeB;
    TVector aQuad[4];
    TVector up;
    int32_t side;
};

// A vertex of the gather and the clipper: twelve words interpolated alike.
struct TDecalWorkVertex
{
    TVector position;
    TVector normal;
    float across;
    uint32_t surface;
    float along;
    uint32_t spare;
};
static_assert(sizeof(TDecalWorkVertex) == 48, "a work vertex is twelve words");

// The triangles of one surface node under a placed quad.
struct TDecalBucket
{
    static constexpr int MaxVertices = 256;
    // The gather stops taking triangles of a node at this many vertices.
    static constexpr int GatherLimit = 254;
    // The clipper fans at most this many vertices back.
    static constexpr int ClipLimit = 128;

    TBox queryBox;
    TMatrix queryMatrix;
    TNode* pNode;
    uint32_t surface;
    int32_t count;
    TDecalWorkVertex aVertex[MaxVertices];
};

// Results of ClipPolygonToPlane.
enum : int
{
    ClipKept = 0,
    ClipTooFew = 1,
    ClipRemoved = 2,
};

// A growable polygon of work vertices.
struct TDecalPolygon
{
    TDecalWorkVertex* aVertex = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void Add(const TDecalWorkVertex& vertex);
    void Free();
};

// Clips the polygon to the positive side of the plane (a, b, c, d): 0 when
// something is left (the polygon replaced when it was cut), 1 when fewer than
// three vertices are left, 2 when no vertex lies in front of or on the plane.
// scratch receives the cut polygon and is swapped in.
int ClipPolygonToPlane(TDecalPolygon* polygon, TDecalPolygon* scratch, const TVector& plane);

class TTrackDecal : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 93;
    // Buckets of one placement.
    static constexpr int MaxBuckets = 4;
    // The collision group bit of the ground that takes tracks.
    static constexpr uint32_t GroundMask = 32;

    TTrackDecal();
    TTrackDecal(const TTrackDecal& other);
    TTrackDecal& operator=(const TTrackDecal& other);

    void OnEnable(int flag) override;
    void OnTransform(TName cause) override;

    // Forgets the run-time pointers an image holds.
    void __ResetRuntime();

    static TClassDescription& GetDescription();

    // Corners, planes and half height of a segment from its box and matrix.
    static void __UpdateSegment(TDecalSegment* segment);
    // Places the quads between last and next (either side that moved).
    void __PlaceQuad(TDecalSegment* last, TDecalSegment* next);
    // Gathers and builds one quad stored in last; 1 when anything was
    // gathered.
    int __PlaceArea(TDecalSegment* last);
    // Clips the bucket to the four planes (positive sides) and fans it back.
    static void __ClipTriangles(TDecalBucket* bucket, const TDecalSegment* last, const TVector* planes);
    void __BuildVertices(TDecalSegment* last, TDecalBucket* bucket, TDecalPool* pool);

    // The gather callback of the collision query; user is a TDecalGather.
    static int __GatherCallback(int32_t value, TNode* node, intptr_t kindOrPoints, const void* objectOrNormals,
                                uint32_t material, void* user);

    // Frees the work polygons kept between calls.
    static void __FreeWork();

    TDecal* pDecal = nullptr;
    TBox stampBox = {};
    float vScale = 1.0f;
    float turnThreshold = 5.0f;
    float stepDistance = 0.5f;
    TColor color = TColor(1.0f, 1.0f, 1.0f, 1.0f);
    TDecalSegment lastSegment = {};
    TTrackDecal* pOwner = nullptr;
    TDecalSegment* pNext = nullptr;
    TVector lastPosition = TVector(0.0f, 0.0f, 0.0f, 0.0f);
    TVector lastAngles = TVector(0.0f, 0.0f, 0.0f, 0.0f);

private:
    void _Restart();
};
