/*
 * Describes the truck autopilot's record to the class registry and carries its state through a
 * saved game. Saving writes the path progress, both body poses, the active path and the headlights
 * as one fixed sequence, which loading must read back in the same order. The active path is stored
 * as a flag instead of a pointer, and the delivery arrow isn't stored at all but placed anew from
 * the second path's curve. That curve is found in the path node's user data, which the delivery
 * point relies on too.
 */
#include "game/logic/TTruckAutopilot.h"

#include "core/cluster/TClassDescription.h"
#include "core/math/TCurve.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/SaveFields.h"
#include "qgame/savegame/SavedBodyPose.h"
#include "qgame/vehicles/TVehicle.h"

#include <cstddef>

// Built once, on the first call, and returned by reference afterwards. The description is given
// the address of the rules, so these are static as well and are set up before it.
TClassDescription& TTruckAutopilot::GetDescription()
{
    using F = TFieldDescription;
    using T = TTruckAutopilot;
    static const TRunTimeField runTime[] = {
        {"TTruckAutopilot::controls", offsetof(T, controls), sizeof(TMachineControls)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TTruckAutopilot", TypeId, sizeof(T), nullptr, 0,
        {
            F(F::Pointer, "TTruckAutopilot::curve1", offsetof(T, curve1), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::curve2", offsetof(T, curve2), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::activecurve", offsetof(T, activecurve), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::pPlayer", offsetof(T, pPlayer), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::pExhaustParticle1", offsetof(T, pExhaustParticle1), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::pExhaustParticle2", offsetof(T, pExhaustParticle2), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::pArrow", offsetof(T, pArrow), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::pBody", offsetof(T, pBody), TDynamicsBody::TypeId),
            F(F::Pointer, "TTruckAutopilot::pTrailerBody", offsetof(T, pTrailerBody), TDynamicsBody::TypeId),
            F(F::Pointer, "TTruckAutopilot::pVehicle", offsetof(T, pVehicle), TVehicle::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_TruckDescription = TTruckAutopilot::GetDescription();

} // namespace

namespace {

constexpr const char* TruckSavePrefix = "TTruckAutopilot::OnSaveGame(): error: ";
constexpr const char* TruckLoadPrefix = "TTruckAutopilot::OnLoadGame(): error: ";

TMatrix BodyWorld(const TDynamicsBody* body)
{
    // A missing body still yields a matrix, so the saved payload has the same layout with or
    // without a trailer.
    return body && body->pNode ? body->pNode->worldMatrix : TMatrix(1.0f);
}

} // namespace

const TCurve* TTruckAutopilot::PathCurve(const TNode* path)
{
    // The node's user-data records hold a whole curve record, points and
    // all; anything shorter, or a curve without points, is no path.
    if (!path || !path->userDataWord)
        return nullptr;
    const DArray<TUserData, 0>& records = path->userData;
    // The count is tested for being positive before the cast, as a negative one would turn into a
    // huge size. The size is compared in bytes: with records of 16 bytes and a curve of 100, say,
    // six records (96) are refused and seven (112) pass.
    if (!records.Data() || records.Count() <= 0 ||
        static_cast<size_t>(records.Count()) * sizeof(TUserData) < sizeof(TCurve))
        return nullptr;
    // The result points into the node's own records, so it is valid only as long as they are, and
    // the caller must not free it.
    const auto* curve = reinterpret_cast<const TCurve*>(records.Data());
    return curve->count > 0 ? curve : nullptr;
}

int TTruckAutopilot::OnSaveGame(TGameSaveContext& context)
{
    SaveFields::TWriter out(context, TruckSavePrefix);
    out.Int(initialized, "initialized");
    out.Float(distance, "distance");
    out.Float(rotation, "rotation");
    out.Float(curveposition, "curveposition");
    out.Matrix(BodyWorld(pBody), "pBody->GetNode()->GetWorld()");
    out.Matrix(BodyWorld(pTrailerBody), "pTrailerBody->GetNode()->GetWorld()");
    // Whatever isn't curve1 is written as 0 and comes back as curve2.
    if (activecurve == curve1)
        out.Flag(true, "1");
    else
        out.Flag(false, "0");
    out.Int(working, "working");
    out.Int(stopping, "stopping");
    out.Flag(pVehicle && (pVehicle->attribute & TVehicle::FrontLights),
             "pVehicle->Attribute.is( vdaLights) ? 1 : 0");
    return out.Failed();
}

int TTruckAutopilot::OnLoadGame(TGameSaveContext& context)
{
    SaveFields::TReader in(context, TruckLoadPrefix);
    in.Int(initialized, "initialized");
    in.Float(distance, "distance");
    in.Float(rotation, "rotation");
    in.Float(curveposition, "curveposition");
    // Poses, path choice and lights are read into locals and applied only once the whole payload
    // has been read without failure; the plain numbers go straight into the record.
    TMatrix body = BodyWorld(pBody);
    TMatrix trailer = BodyWorld(pTrailerBody);
    in.Matrix(body, "m");
    in.Matrix(trailer, "m");
    const int32_t onFirst = in.Flag("curve");
    in.Int(working, "working");
    in.Int(stopping, "stopping");
    const int32_t lights = in.Flag("lights");
    if (in.Failed())
        return 1;
    PlaceSavedBody(pBody, body);
    PlaceSavedBody(pTrailerBody, trailer);
    activecurve = onFirst ? curve1 : curve2;
    if (pVehicle)
    {
        if (lights)
            pVehicle->attribute |= TVehicle::FrontLights;
        else
            pVehicle->attribute &= ~TVehicle::FrontLights;
    }
    // Needs only curve2 and the arrow node, so it works whichever path is active. An end point at
    // height 12 puts the arrow at 17; whether it shows is left to Update.
    _PlaceArrow();
    return 0;
}
