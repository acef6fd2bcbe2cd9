/*
 * Writes and reads the poses of a node tree's bodies, and switches bodies between simulated and
 * kinematic. The tree functions visit a node's own body first, then its children in index order,
 * and leave the per-body work to SaveBody and LoadBody. Neither stores a name or a count, so a
 * load needs a tree with the same bodies and wheels in the same order as the save. Loading leaves
 * the bodies kinematic; _SetBodiesDynamic or SetBodyGroup can make them dynamic again.
 */
#include "game/logic/BodyDynamics.h"

#include "ageia/TNxDynamicsBody.h"
#include "core/cluster/ClassNames.h"
#include "core/math/TMatrix.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/SaveFields.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <vector>

namespace {

using SaveFields::Finite;

constexpr const char* PoseSavePrefix = "_SaveDynamics(): error: ";
constexpr const char* PoseLoadPrefix = "_LoadDynamics(): error: ";
constexpr float MaxAxleSpeed = 10999.0f;

bool IsWheel(TDynamicsGeometry* geometry)
{
    return geometry && geometry->GetKind() == TDynamicsGeometry::KindWheel;
}

// The four stored values of a wheel, in their order on the stream, with
// their texts on saving and on loading.
struct TWheelField
{
    TDynamicsGeometryParameter parameter;
    const char* saveText;
    const char* loadText;
};

// LoadBody reads these values back by position, wheel[0] to wheel[3], so a new order here must be
// matched there and changes the stream.
constexpr TWheelField WheelFields[] = {
    {dgpContactOffset, "geo->GetParameter( dgpContactOffset )", "offset"},
    {dgpAxelRotation, "geo->GetParameter( dgpAxelRotation )", "rotation"},
    {dgpAxleSpeed, "geo->GetParameter( dgpAxleSpeed )", "speed"},
    {dgpSteeringAngle, "geo->GetParameter( dgpSteeringAngle )", "steeringangle"},
};
// Must equal the number of rows above, since LoadBody steps by it from one wheel's values to the
// next.
constexpr int WheelFieldCount = 4;

int SaveBody(TNode* node, TDynamicsBody* body, TGameSaveContext& context)
{
    // The context's calls answer nonzero on failure.
    if (context.WriteMatrix(node->worldMatrix))
    {
        LOG_ERROR(PoseSavePrefix, "save context write error (m)");
        return 1;
    }
    for (int i = 0; i < body->GetGeometryCount(); ++i)
    {
        TDynamicsGeometry* geometry = body->GetGeometry(i);
        if (!IsWheel(geometry))
            continue;
        for (const TWheelField& field : WheelFields)
        {
            if (context.WriteFloat(geometry->GetParameter(field.parameter)))
            {
                LOG_ERROR(PoseSavePrefix, "save context write error (%s)", field.saveText);
                return 1;
            }
        }
    }
    return 0;
}

int PoseLoadError(const char* field)
{
    LOG_ERROR(PoseLoadPrefix, "load context read error (%s)", field);
    return 1;
}

// Reads the body's whole record before applying any of it, so that a value
// that is not finite never reaches the physics.
int LoadBody(TNode* node, TDynamicsBody* body, TGameSaveContext& context, float blendTime)
{
    TMatrix matrix;
    if (context.ReadMatrix(matrix) || !Finite(matrix))
        return PoseLoadError("mtx");
    // One flat list for all wheels, four values each: the second wheel's begin at index 4.
    std::vector<float> values;
    for (int i = 0; i < body->GetGeometryCount(); ++i)
    {
        if (!IsWheel(body->GetGeometry(i)))
            continue;
        for (const TWheelField& field : WheelFields)
        {
            float value = 0.0f;
            if (context.ReadFloat(value) || !std::isfinite(value))
                return PoseLoadError(field.loadText);
            values.push_back(value);
        }
    }

    if (body->GetDynamic())
        body->SetDynamic(0);
    // The interpolation is a member of TNxDynamicsBody; another kind of body turns kinematic and
    // gets its wheel values, but not the stored matrix.
    if (auto* nxBody = dynamic_cast<TNxDynamicsBody*>(body))
    {
        // Without a timer the blend runs from 0 to blendTime.
        const float now = g_Timer ? g_Timer->GetGameTime() : 0.0f;
        nxBody->interpolation.Set(node->worldMatrix, now, matrix, now + blendTime);
    }
    size_t next = 0;
    for (int i = 0; i < body->GetGeometryCount(); ++i)
    {
        TDynamicsGeometry* geometry = body->GetGeometry(i);
        // This pass must skip the same geometries as the reading pass, or wheels would take each
        // other's values.
        if (!IsWheel(geometry))
            continue;
        const float* wheel = &values[next];
        next += WheelFieldCount;
        geometry->SetParameter(dgpContactOffset, wheel[0], -1, -1, -1, -1);
        // Keeps the angle within one turn, with its sign: 725 becomes 5 and -370 becomes -10.
        geometry->SetParameter(dgpAxelRotation, std::fmod(wheel[1], 360.0f), -1, -1, -1, -1);
        // A stored speed of 20000 is applied as 10999.
        geometry->SetParameter(dgpAxleSpeed, std::clamp(wheel[2], -MaxAxleSpeed, MaxAxleSpeed), -1, -1, -1, -1);
        geometry->SetParameter(dgpSteeringAngle, wheel[3], -1, -1, -1, -1);
    }
    return 0;
}

} // namespace

TDynamicsBody* NodeBody(const TNode* node)
{
    // The cast relies on FindObject answering an object of the class asked for.
    return node ? static_cast<TDynamicsBody*>(node->FindObject(ClassNames::TDynamicsBody)) : nullptr;
}

// A failure below the root fails the whole tree: the stream then holds a
// partial record that no reader could place.
int _SaveDynamics(TNode* root, TGameSaveContext& context)
{
    if (TDynamicsBody* body = NodeBody(root))
        if (SaveBody(root, body, context))
            return 1;
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (_SaveDynamics(root->GetChild(i), context))
            return 1;
    return 0;
}

int _LoadDynamics(TNode* root, TGameSaveContext& context, float blendTime)
{
    // A body's record is consumed before its children's, matching _SaveDynamics; the first failure
    // ends the walk.
    if (TDynamicsBody* body = NodeBody(root))
        if (LoadBody(root, body, context, blendTime))
            return 1;
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (_LoadDynamics(root->GetChild(i), context, blendTime))
            return 1;
    return 0;
}

int _SaveBodyDynamics(TNode* node, TGameSaveContext& context)
{
    TDynamicsBody* body = NodeBody(node);
    return body ? SaveBody(node, body, context) : 0;
}

int _LoadBodyDynamics(TNode* node, TGameSaveContext& context, float blendTime)
{
    TDynamicsBody* body = NodeBody(node);
    return body ? LoadBody(node, body, context, blendTime) : 0;
}

void _SetBodiesDynamic(TNode* root, int flag)
{
    static const TName mainArm("MainArmBody");
    // The excluded node's children are still visited, so bodies below it do change.
    if (TDynamicsBody* body = NodeBody(root))
        if (!(root->name == mainArm))
            body->SetDynamic(flag);
    for (int i = 0; i < root->GetChildCount(); ++i)
        _SetBodiesDynamic(root->GetChild(i), flag);
}

void SetBodyGroup(TDynamicsBody& body, uint16_t group, int dynamic)
{
    body.SetGroup(group);
    body.SetDominanceGroup(group);
    for (int i = 0; i < body.GetGeometryCount(); ++i)
        if (TDynamicsGeometry* geometry = body.GetGeometry(i))
            geometry->SetGroup(group);
    body.SetDynamic(dynamic);
}
