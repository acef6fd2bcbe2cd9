#pragma once
// What the trees' and logs' sync payloads share: the saved-game context over
// the sync stream (the payload's fields are written and read as a saved
// game's are, little-endian, flags one byte), the timer's seconds, and a
// matrix whose rotation is made orthonormal before it is sent.
#include "core/math/TMatrix.h"
#include "network/sync/TSyncStream.h"
#include "qgame/savegame/TGameSaveContext.h"

class TDynamicsBody;
class TNode;

namespace SyncContext {

// Seconds after its release that an object nobody controls counts as idle.
constexpr float IdleDelay = 1.0f;

// The context over the sync stream's own stream, writing or reading as the
// sync stream does.
inline TGameSaveContext Over(TSyncStream& stream)
{
    return TGameSaveContext(*stream.stream, stream.writing, TGameSaveContext::SavedGamePatchLevel);
}

// The timer's seconds since the program started; 0 without a timer.
float Now();

// Seconds since the last write (0 on the first), and the last write now.
float SinceLastWrite(float& lastsynctime);

// The parent of the body's node (the node itself at a root): the bodies of
// an instance are synchronised and switched together from there. Null
// without a body or node.
TNode* BodyParent(const TDynamicsBody* body);

// The rotation rebuilt from its second and third rows, each of unit length
// and at right angles; a rotation without two usable rows stays as it is.
TMatrix Orthonormalised(const TMatrix& matrix);

} // namespace SyncContext
