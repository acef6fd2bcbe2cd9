#pragma once
// The UX manager's own cluster records: the transition styles (class type
// 178), the instance records (176) and the key-bound controls block (memory
// key 176). All are memory images: a cluster handle is 32 bits, its cache one
// pointer-sized word that the manager clears whenever it takes the record.

#include "core/cluster/TClusterHandle.h"
#include "core/system/TName.h"
#include "ux/forms/TTransition.h"

#include <cstdint>
#include <type_traits>

class TClassDescription;
class TNodeObject;

namespace UX {

class TControl;
class TInstance;

// A control named by its handle, with the pointer it resolved to (null until
// resolved; registered with the cluster so that an unload clears it).
struct TControlReference
{
    TClusterHandle handle;
    TControl* cached;

    // The control, resolved and registered when the cache is empty; null
    // when the handle names no control.
    TControl* Resolve();
    // Unregisters and clears the cache.
    void Forget();
};

// The controls whose key bindings of scopes 1 to 3 the input pass examines.
struct TKeyBoundBlock
{
    static constexpr int Capacity = 128;

    int32_t count;
    TControlReference aControl[Capacity];
};

// A transition style: six looks and the sound played when a control whose
// Style names the style's id is clicked.
struct TTransitionStyle
{
    static constexpr uint16_t TypeId = 178;

    TName id;
    // 1 when built in code; read by nothing.
    int32_t builtInCode;
    TTransition aTransition[6];
    // A game sound (class type 111), or null.
    TNodeObject* pSoundOnClick;

    static TClassDescription& Description();
};

// One record per registered UX::TInstance, in the same order: the controls
// the instance drives; reference 0 is its form.
struct TInstanceObject
{
    static constexpr uint16_t TypeId = 176;
    static constexpr int MaxReferences = 512;

    // Written at every load: the instance registered at the same position.
    TInstance* pInstance;
    int32_t referenceCount;
    TControlReference aReference[MaxReferences];

    static TClassDescription& Description();
};

static_assert(std::is_standard_layout_v<TKeyBoundBlock> && std::is_trivially_copyable_v<TKeyBoundBlock>);
static_assert(std::is_standard_layout_v<TTransitionStyle> && std::is_trivially_copyable_v<TTransitionStyle>);
static_assert(std::is_standard_layout_v<TInstanceObject> && std::is_trivially_copyable_v<TInstanceObject>);

} // namespace UX
