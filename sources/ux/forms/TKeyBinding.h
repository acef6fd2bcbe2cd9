#pragma once
// UX::TKeyBinding: a key combination of a control that dispatches a named
// message with the control as sender. The scope says when it listens: 0 while
// the control itself has the focus, 1 while the focus lies in the control or
// below it, 2 while the control's form is a layer's top control, 3 always.

#include "core/system/TName.h"
#include "engine/input/TInputBind.h"

#include <cstdint>
#include <type_traits>

namespace UX {

struct TKeyBinding
{
    static constexpr int32_t ScopeFocused = 0;
    static constexpr int32_t ScopeFocusInside = 1;
    static constexpr int32_t ScopeTopForm = 2;
    static constexpr int32_t ScopeAlways = 3;

    TName message;
    int32_t scope = ScopeFocused;
    TInputBind bind{0, 0, 0};
};

static_assert(std::is_standard_layout_v<TKeyBinding> && std::is_trivially_copyable_v<TKeyBinding>,
              "bindings lie in control records as they stand");

} // namespace UX
