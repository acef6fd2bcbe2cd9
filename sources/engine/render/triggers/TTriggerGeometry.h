#pragma once
// TTriggerGeometry: a trigger volume hanging on a scene node (class type 66),
// a sphere or an oriented box. Its bounds lie in the node's space: a sphere
// is centred on the node's position with half the bounds' diagonal as its
// radius; a box spans the bounds' corners under the node's world matrix. A
// shape other than sphere and box contains nothing.
//
// The inside mask holds bit i while the actor with index i is inside (the
// trigger manager keeps it). When the node moves, every actor is re-tested at
// its current position against every geometry (TTriggerManager). OnEnter and
// OnExit are told of each actor that enters or leaves; they do nothing here.
//
// TTriggerGeometryLink (class type 67) names one geometry; the trigger
// manager's link array is the order in which geometries are tested.

#include "core/math/TBox.h"
#include "core/math/TVector.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TClassDescription;
class TScript;
class TTriggerActor;

class TTriggerGeometry : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 66;

    // Shapes.
    static constexpr int32_t ShapeSphere = 0;
    static constexpr int32_t ShapeBox = 1;

    // Results of TestPath.
    enum : int
    {
        PathOutside = 0,
        PathEntered = 1,
        PathLeft = 2,
        PathCrossed = 3,
        PathInside = 4,
    };

    // Paths shorter than this never cross.
    static constexpr float MinPathLength = 1e-6f;
    // Distance between the points a box path is sampled at when the slab
    // test finds no crossing.
    static constexpr float PathSampleStep = 0.01f;

    TTriggerGeometry();

    void OnEnable(int flag) override { (void)flag; }
    // Re-tests every actor at its node's position.
    void OnTransform(TName cause) override;
    virtual void OnEnter(TTriggerActor* actor) { (void)actor; }
    virtual void OnExit(TTriggerActor* actor) { (void)actor; }

    // Whether the world point lies in the volume, limits included.
    bool Contains(const TVector& point) const;
    // How the path from the old to the new world position meets the volume:
    // one of the Path results.
    int TestPath(const TVector& newPosition, const TVector& oldPosition) const;

    // The sphere's radius: half the bounds' diagonal.
    float GetRadius() const;

    static TClassDescription& GetDescription();

    int32_t shape = ShapeSphere;
    uint32_t insideMask = 0;
    TBox bounds{};
    TScript* pScriptOnEnter = nullptr;
    TScript* pScriptOnExit = nullptr;

private:
    bool _InsideBounds(const TVector& local) const;
    int _TestSpherePath(const TVector& newPosition, const TVector& oldPosition) const;
    int _TestBoxPath(const TVector& newPosition, const TVector& oldPosition) const;
};

struct TTriggerGeometryLink
{
    static constexpr uint16_t TypeId = 67;

    TTriggerGeometry* pGeometry = nullptr;

    static TClassDescription& GetDescription();
};
