#pragma once
// A machine's figure as the game shows it: nodes shown or hidden, and the
// exhaust particle systems on their nodes started or stopped. A missing
// node or system is skipped.
#include "engine/particle/TParticleNodeSystem.h"
#include "engine/system/nodes/TNode.h"

namespace FigureNodes {

inline void Show(TNode* node, bool shown)
{
    if (node)
        node->Enable(shown, TNode::Own);
}

// Shows or hides the node only when that changes it.
inline void ShowChanged(TNode* node, bool shown)
{
    if (node && node->IsEnabled() != shown)
        node->Enable(shown, TNode::Own);
}

inline void RunExhaust(TNode* node, bool running)
{
    if (!node)
        return;
    static const TName particleNodeSystem("TParticleNodeSystem");
    auto* system = static_cast<TParticleNodeSystem*>(node->FindObject(particleNodeSystem));
    if (!system)
        return;
    if (running)
        system->Start();
    else
        system->Stop(0);
}

} // namespace FigureNodes
