// The sub-emitter links of a loaded image: every spawn of a record spawns a
// system for each of its sub-emitters, and they for theirs. A link that
// leads back into its own chain, or that makes a chain longer than
// MaxChainDepth, is dropped before anything spawns, so that the spawns of
// one record stay few and shallow whatever the image says.
#include "core/system/TSystemLog.h"
#include "qfx/TQFXParticleManager.h"

#include <algorithm>
#include <vector>

namespace {

enum class TVisit : uint8_t
{
    New,
    OnPath,
    Done,
};

struct TPathStep
{
    int32_t record;
    int32_t slot;
};

} // namespace

void TQFXParticleManager::_CheckSubEmitterChains()
{
    const char* const prefix = "TQFXParticleManager::OnClusterLoad(): error: ";
    const int32_t count = emitterData.Count();
    TQParticleEmitterData* const first = count > 0 ? &emitterData[0] : nullptr;
    auto indexOf = [first, count](const TParticleEmitterData* data) -> int32_t {
        // A link outside the array leads to no record of this image.
        const auto* record = static_cast<const TQParticleEmitterData*>(data);
        if (!first || record < first || record >= first + count)
            return -1;
        return static_cast<int32_t>(record - first);
    };

    // Depth: the longest chain of sub-emitters below a record, once Done.
    std::vector<TVisit> visit(count, TVisit::New);
    std::vector<int32_t> depth(count, 0);
    std::vector<TPathStep> path;
    for (int32_t root = 0; root < count; ++root)
    {
        if (visit[root] != TVisit::New)
            continue;
        visit[root] = TVisit::OnPath;
        path.push_back({root, 0});
        while (!path.empty())
        {
            TPathStep& step = path.back();
            TQParticleEmitterData& record = emitterData[step.record];
            if (step.slot >= record.SubEmitters())
            {
                visit[step.record] = TVisit::Done;
                path.pop_back();
                continue;
            }
            const int32_t slot = step.slot++;
            TParticleEmitterData*& link = record.aSubEmitter[slot];
            const int32_t sub = indexOf(link);
            if (sub < 0)
                continue;
            if (visit[sub] == TVisit::New)
            {
                // Looked at again once the sub-emitter is done.
                --step.slot;
                visit[sub] = TVisit::OnPath;
                path.push_back({sub, 0});
                continue;
            }
            if (visit[sub] == TVisit::OnPath)
            {
                LOG_ERROR(prefix,
                          "emitter data '%s': sub-emitter %d ('%s') leads back into its own chain; the link is dropped",
                          record.name.asChar(), slot + 1, link->name.asChar());
                link = nullptr;
                continue;
            }
            if (depth[sub] + 1 > TQParticleEmitterData::MaxChainDepth)
            {
                LOG_ERROR(prefix,
                          "emitter data '%s': sub-emitter %d ('%s') makes a chain deeper than %d; the link is dropped",
                          record.name.asChar(), slot + 1, link->name.asChar(), TQParticleEmitterData::MaxChainDepth);
                link = nullptr;
                continue;
            }
            depth[step.record] = std::max(depth[step.record], depth[sub] + 1);
        }
    }
}
