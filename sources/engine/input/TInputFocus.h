#pragma once
// TInputFocus: an object that receives input each frame while it holds the
// focus. Focus objects stand on one of eight levels (0 first; 2 the console
// and debug overlays, 4 the user interface, 6 the game logic; 8 means on no
// level) in registration order, and belong to one of eight groups. Each frame
// the input manager walks the levels: an object that wants input is activated
// and gets OnInput, and once an exclusive object took input, the later
// objects of its group are deactivated for that frame.
//
// Objects move between levels only through TInputManager::RegisterInputFocus;
// the active and updated flags change only in the manager's walk. The
// destructor is not virtual: focus objects are mix-ins of managers and
// records of cluster arrays, never deleted through this interface.

#include <cstdint>

class TInputFocus
{
public:
    static constexpr int LevelCount = 8;
    static constexpr int NoLevel = 8;
    static constexpr int GroupCount = 8;

    // Nonzero when the object wants to be active this frame.
    virtual int OnUpdate() = 0;
    // Whether the object, once it took input, blocks its group for the
    // objects after it.
    virtual int IsExclusive() { return 1; }
    // Whether the object stays on its level when a cluster is unloaded.
    virtual int IsPersistent() { return 1; }
    // 0 when the object accepts the focus; otherwise it gets no input this
    // frame.
    virtual int OnActivate() { return 0; }
    virtual void OnDeactivate() {}
    // Input for this frame; dt is the frame time in seconds.
    virtual void OnInput(float dt) = 0;

    int32_t GetGroup() const { return group; }
    void SetGroup(int32_t value) { group = value; }
    int32_t GetLevel() const { return level; }
    bool IsActive() const { return active != 0; }
    bool WasUpdated() const { return updated != 0; }

protected:
    TInputFocus() = default;
    TInputFocus(const TInputFocus&) = default;
    TInputFocus& operator=(const TInputFocus&) = default;
    ~TInputFocus() = default;

    // 0 to 7.
    int32_t group = 0;
    int32_t active = 0;
    int32_t updated = 0;
    // 0 to 7, or NoLevel.
    int32_t level = NoLevel;

    friend class TInputManager;
};
