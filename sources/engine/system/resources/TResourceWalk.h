#pragma once
// TResourceWalk: one step of a walk along the resource graph (a request, a
// load report, a release, an unload), kept on a per-thread stack for as long
// as the step runs. A step is refused, with a log line naming the resource,
// when the same kind of walk already runs through that resource (the graph
// holds a cycle) or when the walks nest deeper than TResource::MaxWalkDepth,
// so that no walk recurses without bound whatever an image held.

class TResource;

class TResourceWalk
{
public:
    enum TKind
    {
        WalkRequest,
        WalkLoad,
        WalkRelease,
        WalkUnload,
        WalkKindCount,
    };

    TResourceWalk(TResource* resource, TKind kind);
    ~TResourceWalk();
    TResourceWalk(const TResourceWalk&) = delete;
    TResourceWalk& operator=(const TResourceWalk&) = delete;

    bool Entered() const { return entered; }

    // Whether a request walk reached this resource before, on another path
    // of the graph: it need not be walked again, so a graph of shared
    // dependencies is walked in time linear in its size. Only for a step
    // of WalkRequest that entered.
    bool Revisited() const { return revisited; }

    // Whether to can be reached from from along dependency links (from
    // itself included); a search deeper than the walk limit counts as
    // reached.
    static bool Reaches(const TResource* from, const TResource* to);

private:
    bool entered = false;
    bool revisited = false;
};
