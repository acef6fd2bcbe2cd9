#pragma once
// The physical pose of a machine's body tree in saved games and in the
// machines' synchronisation: per body node, depth first from the root, the
// node's world matrix (64 bytes), then per wheel geometry of the body four
// floats: contact offset, axle rotation, axle speed and steering angle.
//
// A loaded pose is not put into the physics at once: each body becomes
// kinematic and moves from where it stands now to the stored pose over the
// blend time. Every operation answers 0, or 1 after logging its error.

#include <cstdint>

class TDynamicsBody;
class TGameSaveContext;
class TNode;

// The body attached to the node; null without one or without a node.
TDynamicsBody* NodeBody(const TNode* node);

int _SaveDynamics(TNode* root, TGameSaveContext& context);
// The same for the body of one node alone, without the nodes below it;
// nothing for a node without a body.
int _SaveBodyDynamics(TNode* node, TGameSaveContext& context);
int _LoadBodyDynamics(TNode* node, TGameSaveContext& context, float blendTime);
// A body whose record holds a value that is not finite is refused before
// any of the record is applied, with that field's error line; the bodies
// before it stay applied.
int _LoadDynamics(TNode* root, TGameSaveContext& context, float blendTime);
// Every body of the subtree simulated (flag 1) or kinematic (0), but the
// one on the node "MainArmBody".
void _SetBodiesDynamic(TNode* root, int flag);

// The body and each of its shapes into the collision group, the body into
// the same dominance group, and simulated (dynamic 1) or kinematic (0).
void SetBodyGroup(TDynamicsBody& body, uint16_t group, int dynamic);
