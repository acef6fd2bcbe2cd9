#pragma once
// Scene queries: rays, shape overlaps and batched queries, and the report
// interfaces through which the application receives their results.
//
// A shape takes part in a query when its actor's kind is among the shape
// types asked for (static actors are static shapes, dynamic and kinematic
// ones dynamic shapes), its collision group's bit is set in the active
// groups, the groups mask (when one is given) passes the scene's filter
// test against the shape's mask, and it has neither NX_SF_DISABLE_SCENE_QUERIES
// nor, for rays, NX_SF_DISABLE_RAYCASTING set.
//
// Queries read the scene under its lock taken shared, and call the
// application's reports only after they let it go, on the caller's thread.

#include "platform/physx/NxShapeDesc.h"

#include <cfloat>

class NxShape;

constexpr NxReal NX_MAX_F32 = FLT_MAX;

enum NxShapesType
{
    NX_STATIC_SHAPES = 1 << 0,
    NX_DYNAMIC_SHAPES = 1 << 1,
    NX_ALL_SHAPES = NX_STATIC_SHAPES | NX_DYNAMIC_SHAPES,
};

// Which fields of a raycast hit the caller wants; this SDK fills them all.
enum NxRaycastBit
{
    NX_RAYCAST_SHAPE = 1 << 0,
    NX_RAYCAST_IMPACT = 1 << 1,
    NX_RAYCAST_NORMAL = 1 << 2,
    NX_RAYCAST_FACE_INDEX = 1 << 3,
    NX_RAYCAST_DISTANCE = 1 << 4,
    NX_RAYCAST_UV = 1 << 5,
    NX_RAYCAST_FACE_NORMAL = 1 << 6,
    NX_RAYCAST_MATERIAL = 1 << 7,
};

// Flags of NxTriangleMeshShape::overlapAABBTriangles.
enum NxQueryFlags
{
    NX_QUERY_WORLD_SPACE = 1 << 0,  // the bounds are in world space, else in the shape's
    NX_QUERY_FIRST_CONTACT = 1 << 1,  // one triangle is enough
};

// A ray from `orig` along `dir` (a unit vector).
struct NxRay
{
    NxVec3 orig;
    NxVec3 dir;
};

struct NxSphere
{
    NxVec3 center;
    NxReal radius = 0;
};

struct NxSegment
{
    NxVec3 p0;
    NxVec3 p1;
};

// The points within `radius` of the segment p0-p1.
struct NxCapsule : NxSegment
{
    NxReal radius = 0;
};

// An oriented box: half extents along the columns of `rot`.
struct NxBox
{
    NxVec3 center;
    NxVec3 extents;
    NxMat33 rot;
};

struct NxBounds3
{
    NxVec3 min;
    NxVec3 max;
};

struct NxRaycastHit
{
    NxShape* shape = nullptr;
    NxVec3 worldImpact;
    NxVec3 worldNormal;
    NxU32 faceID = 0;  // the triangle of a mesh shape, else 0
    NxU32 internalFaceID = 0;
    NxReal distance = 0;
    // Barycentric coordinates of the impact on the triangle: impact =
    // (1 - u - v) * v0 + u * v1 + v * v2; 0 for other shapes.
    NxReal u = 0, v = 0;
    NxMaterialIndex materialIndex = 0;
    NxU32 flags = 0;  // the NxRaycastBit fields filled
};

// Receives the hits of raycastAllShapes nearest first; answering false
// ends the query.
class NxUserRaycastReport
{
public:
    virtual ~NxUserRaycastReport() = default;
    virtual bool onHit(const NxRaycastHit& hit) = 0;
};

// Receives found entities in batches; answering false ends the query.
template <class T>
class NxUserEntityReport
{
public:
    virtual ~NxUserEntityReport() = default;
    virtual bool onEvent(NxU32 nbEntities, T* entities) = 0;
};

enum NxQueryReportResult
{
    NX_SQR_CONTINUE = 0,
    NX_SQR_ABORT_QUERY = 1,
    NX_SQR_ABORT_ALL_QUERIES = 2,
};

struct NxSweepQueryHit
{
    NxReal t = 0;
    NxShape* hitShape = nullptr;
    NxShape* sweepShape = nullptr;
    void* userData = nullptr;
    NxU32 internalFaceID = 0;
    NxU32 faceID = 0;
    NxVec3 point;
    NxVec3 normal;
};

// The results of a scene-query object's queries, one call per query, with
// the user data the query was submitted with.
class NxSceneQueryReport
{
public:
    virtual ~NxSceneQueryReport() = default;
    virtual NxQueryReportResult onBooleanQuery(void* userData, bool result) = 0;
    virtual NxQueryReportResult onShapeQuery(void* userData, NxU32 nbHits, NxShape** hits) = 0;
    virtual NxQueryReportResult onRaycastQuery(void* userData, NxU32 nbHits, const NxRaycastHit* hits) = 0;
    virtual NxQueryReportResult onSweepQuery(void* userData, NxU32 nbHits, NxSweepQueryHit* hits) = 0;
};

enum NxSceneQueryExecuteMode
{
    // Each query is answered, and reported, when it is submitted.
    NX_SQE_SYNCHRONOUS = 0,
    // Queries wait for execute, which runs them on a worker; finish hands
    // the results to the report on the thread that calls it.
    NX_SQE_ASYNCHRONOUS = 1,
};

class NxSceneQueryDesc
{
public:
    NxSceneQueryReport* report = nullptr;
    NxSceneQueryExecuteMode executeMode = NX_SQE_SYNCHRONOUS;

    void setToDefault() { *this = NxSceneQueryDesc(); }
    bool isValid() const { return report != nullptr && (executeMode == 0 || executeMode == 1); }
};

class NxSceneQuery
{
public:
    virtual ~NxSceneQuery() = default;
    virtual NxSceneQueryReport& getQueryReport() = 0;
    virtual NxSceneQueryExecuteMode getExecuteMode() = 0;
    // Submits a closest-shape ray; false when it was refused (a query object
    // that is executing takes no new queries).
    virtual bool raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxU32 groups = 0xffffffff,
                                     NxReal maxDist = NX_MAX_F32, NxU32 hintFlags = 0xffffffff,
                                     const NxGroupsMask* groupsMask = nullptr, void* userData = nullptr) = 0;
    // Runs the queries submitted since the last execute.
    virtual void execute() = 0;
    // True when every executed query has been reported; with block, waits
    // for them. Reports are called from here.
    virtual bool finish(bool block = false) = 0;
};
