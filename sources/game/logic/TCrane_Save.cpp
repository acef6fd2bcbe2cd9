// A crane's "crane" chunk: its name, the bodies of its body tree, its
// controls and, when written in a multiplayer game, its joint modifiers'
// matrices. The reader takes the matrices exactly when the chunk holds
// them, so a file written in either mode loads in either mode.
#include "game/logic/TCrane.h"

#include "core/math/TMatrix.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/BodyDynamics.h"
#include "game/logic/GameSession.h"
#include "game/logic/SaveFields.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

using SaveFields::Finite;

constexpr const char* CraneSavePrefix = "TCrane::OnSaveGame(): error: ";
constexpr const char* CraneLoadPrefix = "TCrane::OnLoadGame(): error: ";
constexpr const char* BodySavePrefix = "_SaveDynamics(): error: ";
constexpr const char* BodyLoadPrefix = "_LoadDynamics(): error: ";
// Sixteen four-byte floats. OnLoadGame asks for this many bytes before it reads a joint matrix, so
// a chunk ending in part of a matrix is an error and not a short read.
constexpr int32_t MatrixBytes = 64;

// Asked by the writer only. The reader goes by the stored flag, so the name matters at save time
// and not at load time.
bool IsArmBody(const TNode* node)
{
    static const TName mainArm("MainArmBody");
    return node->name == mainArm;
}

// Depth first, a node before its children; the arm body's subtree is one
// flag.
int SaveBodies(TNode* node, TGameSaveContext& context)
{
    // A node without a body writes nothing, but its children are still visited. No names or counts
    // are stored, so the reader must walk a tree with the same bodies in the same child order.
    if (TDynamicsBody* body = NodeBody(node))
    {
        SaveFields::TWriter out(context, BodySavePrefix);
        if (IsArmBody(node))
        {
            // Returning here leaves out the children as well, so the arm's whole subtree costs a
            // single flag.
            out.Flag(true, "1");
            return out.Failed();
        }
        const bool dynamic = body->GetDynamic() != 0;
        out.Flag(false, "0");
        // The next byte goes straight to the context, past the writer, so an earlier failure has
        // to be caught before it.
        if (out.Failed())
            return 1;
        // A byte, logged as a plain field.
        if (context.WriteFlag(dynamic ? 1 : 0))
        {
            LOG_ERROR(BodySavePrefix, "save context write error (dyn)");
            return 1;
        }
        out.Matrix(node->worldMatrix, "m");
        // A body that is not dynamic has no velocities in its record: flag, byte and matrix are
        // all of it.
        if (dynamic)
        {
            out.Vector(body->GetLinearVelocity(), "body->GetLinearVelocity()");
            out.Vector(body->GetAngularVelocity(), "body->GetAngularVelocity()");
        }
        if (out.Failed())
            return 1;
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (SaveBodies(node->GetChild(i), context))
            return 1;
    return 0;
}

// The stream decides the record's shape: the flags as they were written.
int LoadBodies(TNode* node, TGameSaveContext& context)
{
    if (TDynamicsBody* body = NodeBody(node))
    {
        SaveFields::TReader in(context, BodyLoadPrefix);
        // A set flag ends this branch without visiting the children, just as the writer did.
        // Descending here would read the records of other nodes into the arm's bodies.
        if (in.Flag("isarmbody"))
            return 0;
        if (in.Failed())
            return 1;
        // This byte only says whether two velocity vectors follow the matrix; the body's own
        // dynamic state is not changed from it.
        int32_t dynamic = 0;
        if (context.ReadFlag(dynamic))
        {
            LOG_ERROR(BodyLoadPrefix, "load context read error (dyn)");
            return 1;
        }
        TMatrix matrix(1.0f);
        in.Matrix(matrix, "mtx");
        TVector linear{};
        TVector angular{};
        if (dynamic)
        {
            in.Vector(linear, "lin");
            in.Vector(angular, "ang");
        }
        // The node is moved only after its whole record has been read, so a record cut short never
        // places it from half-read values.
        if (in.Failed())
            return 1;
        node->SetWorldTransform(matrix, TName());
        if (dynamic)
        {
            body->SetLinearVelocity(linear);
            body->SetAngularVelocity(angular);
        }
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (LoadBodies(node->GetChild(i), context))
            return 1;
    return 0;
}

// The stored angles go into the skeleton and the joints: each finite, the
// boom and the hoist inside the ranges the keys reach.
TCraneControls Settled(TCraneControls controls)
{
    // Works on the by-value copy through pointers to its seven floats. This must come before the
    // clamping, because std::clamp hands a NaN back unchanged: a NaN extension first becomes 0 and
    // is then brought into its range.
    for (float* value : {&controls.rotation, &controls.rotationspeed, &controls.fork, &controls.forkspeed,
                         &controls.extension, &controls.extensionspeed, &controls.springval})
        if (!std::isfinite(*value))
            *value = 0.0f;
    // Only the extension and the hoist are held to a range; the rotation, the fork and the speeds
    // are merely made finite.
    controls.extension = std::clamp(controls.extension, TCrane::ExtensionLow, TCrane::ExtensionHigh);
    controls.springval = std::clamp(controls.springval, TCrane::HoistLow, TCrane::HoistHigh);
    return controls;
}

// Null without a skeleton, in which case the joint loops of both save and load run zero times.
TSkeletonPose* Pose(TSkeleton* skeleton)
{
    return skeleton ? skeleton->pSkeletonPose : nullptr;
}

// The record as 20 little-endian words.
constexpr int ControlWords = sizeof(TCraneControls) / sizeof(int32_t);

} // namespace

// Copying the struct as raw words keeps each float's exact bits. The words follow the memory order
// of TCraneControls, so reordering or resizing its fields changes the saved format. Nothing is
// logged here; the caller does that.
int TCrane::WriteControls(TGameSaveContext& context, const TCraneControls& controls)
{
    int32_t words[ControlWords];
    std::memcpy(words, &controls, sizeof(words));
    for (int32_t word : words)
        if (context.WriteInt(word))
            return 1;
    return 0;
}

// Fills a local array first, so controls stays untouched when a word cannot be read. The values
// are not checked here: OnLoadGame passes them through Settled.
int TCrane::ReadControls(TGameSaveContext& context, TCraneControls& controls)
{
    int32_t words[ControlWords];
    for (int32_t& word : words)
        if (context.ReadInt(word))
            return 1;
    std::memcpy(&controls, words, sizeof(words));
    return 0;
}

// Covers the same seven floats that Settled repairs, but only reports them. A new float in the
// record belongs in both lists.
bool TCrane::IsFinite(const TCraneControls& controls)
{
    for (float value : {controls.rotation, controls.rotationspeed, controls.fork, controls.forkspeed,
                        controls.extension, controls.extensionspeed, controls.springval})
        if (!std::isfinite(value))
            return false;
    return true;
}

// The parent of the arm body's node, so the walk also reaches the arm's siblings. When it is null,
// save and load both skip the bodies.
TNode* TCrane::GetBodyTreeRoot() const
{
    TNode* node = pArmBody ? pArmBody->pNode : nullptr;
    return node ? node->GetParent() : nullptr;
}

int TCrane::OnSaveGame(TGameSaveContext& context)
{
    if (context.WriteInt(static_cast<int32_t>(Name.Value())))
    {
        LOG_ERROR(CraneSavePrefix, "save context write error (Name)");
        return 1;
    }
    if (TNode* root = GetBodyTreeRoot(); root && SaveBodies(root, context))
        return 1;
    if (WriteControls(context, Controls))
    {
        LOG_ERROR(CraneSavePrefix, "save context write error (Controls)");
        return 1;
    }
    // The matrices come last in the chunk and carry no count or marker, which lets the reader
    // detect them by the bytes that remain. Anything written after them would be taken for a
    // matrix.
    if (!GameSession::InGame())
        return 0;
    TSkeletonPose* pose = Pose(pCraneSkeleton);
    for (int i = 0; pose && i < pose->GetJointCount(); ++i)
    {
        if (context.WriteMatrix(pose->joints[i].matrix))
        {
            LOG_ERROR(CraneSavePrefix, "save context write error (spose->GetModifier(i)->GetMatrix())");
            return 1;
        }
    }
    return 0;
}

int TCrane::OnLoadGame(TGameSaveContext& context)
{
    int32_t name = 0;
    if (context.ReadInt(name))
    {
        LOG_ERROR(CraneLoadPrefix, "load context read error (Name)");
        return 1;
    }
    Name = TName(static_cast<uint32_t>(name));
    if (TNode* root = GetBodyTreeRoot(); root && LoadBodies(root, context))
        return 1;
    TCraneControls read;
    if (ReadControls(context, read))
    {
        LOG_ERROR(CraneLoadPrefix, "load context read error (Controls)");
        return 1;
    }
    Controls = Settled(read);
    // The matrices follow when the writer was in a game: the chunk says.
    TSkeletonPose* pose = Pose(pCraneSkeleton);
    // Stops at the last joint or at the end of the chunk, whichever comes first. With no bytes
    // left it does not run at all, and the pose keeps its matrices.
    for (int i = 0; pose && i < pose->GetJointCount() && context.GetChunkRemaining() > 0; ++i)
    {
        TMatrix matrix(1.0f);
        // The order of the tests matters: size, then read, then the check of what was read. With
        // 100 bytes left, the first matrix takes 64 and the next joint fails on the remaining 36.
        if (context.GetChunkRemaining() < MatrixBytes || context.ReadMatrix(matrix) || !Finite(matrix))
        {
            LOG_ERROR(CraneLoadPrefix, "load context read error (mtx)");
            return 1;
        }
        pose->SetJointMatrix(i, matrix);
    }
    // Runs last, when Controls and the joint matrices already hold the loaded values; the error
    // returns above skip it.
    HoldRemote();
    return 0;
}
