/*
 * Keeps a per-thread stack of the steps that graph walks are in, so that a walk can stop at a
 * cycle or a depth limit. The constructor searches the stack and pushes its step unless it refuses
 * it; the destructor pops it, so steps must end in reverse order on the thread that began them.
 * Request steps also share a set of resources already reached. The Reaches search uses neither.
 */
#include "engine/system/resources/TResourceWalk.h"

#include "core/system/TSystemLog.h"
#include "engine/system/resources/TResource.h"

#include <unordered_set>

namespace {

struct TStep
{
    const TResource* resource;
    TResourceWalk::TKind kind;
};

// Loader threads report finished reads on their own thread.
thread_local TStep t_Steps[TResource::MaxWalkDepth];
thread_local int t_Depth = 0;
// The resources the running request walk has reached; emptied when an
// outermost request starts.
thread_local std::unordered_set<const TResource*> t_Requested;

// Indexed by TKind, so the order must follow the enum.
const char* const Prefixes[TResourceWalk::WalkKindCount] = {
    "TResource::Request(): error: ",
    "TResource::SetLoaded(): error: ",
    "TResource::Release(): error: ",
    "TResource::DependencyUnloaded(): error: ",
};

// Depth-first; running into the depth limit answers true, so a cycle cannot make it recurse
// forever.
bool Reaches(const TResource* from, const TResource* to, int depth)
{
    if (from == to || depth >= TResource::MaxWalkDepth)
        return true;
    for (int i = 0; i < from->dependencies.Count(); ++i)
    {
        if (Reaches(from->dependencies[i].resource, to, depth + 1))
            return true;
    }
    return false;
}

} // namespace

TResourceWalk::TResourceWalk(TResource* resource, TKind kind)
{
    for (int i = 0; i < t_Depth; ++i)
    {
        // Both must match: a release may pass through a resource that is being requested.
        if (t_Steps[i].resource == resource && t_Steps[i].kind == kind)
        {
            LOG_ERROR(Prefixes[kind], "'%s' depends on itself through a cycle of dependencies",
                      resource->name.asChar());
            return;
        }
    }
    if (t_Depth >= TResource::MaxWalkDepth)
    {
        LOG_ERROR(Prefixes[kind], "'%s': dependencies nest deeper than %d", resource->name.asChar(),
                  TResource::MaxWalkDepth);
        return;
    }
    if (kind == WalkRequest)
    {
        // A request started inside a release still counts as outermost, because only request steps
        // are looked for.
        bool outermost = true;
        for (int i = 0; i < t_Depth && outermost; ++i)
            outermost = t_Steps[i].kind != WalkRequest;
        if (outermost)
            t_Requested.clear();
        // insert reports false for a resource already in the set.
        revisited = !t_Requested.insert(resource).second;
    }
    t_Steps[t_Depth++] = TStep{resource, kind};
    entered = true;
}

TResourceWalk::~TResourceWalk()
{
    // A refused step pushed nothing, so it must not pop another's.
    if (entered)
        --t_Depth;
}

bool TResourceWalk::Reaches(const TResource* from, const TResource* to)
{
    return ::Reaches(from, to, 0);
}
