#pragma once
// UX::TLabel: a control showing a text.

#include "core/cluster/TClassDescription.h"
#include "ux/controls/TTextControl.h"

#include <cstdint>

namespace UX {

class TLabel : public TTextControl
{
public:
    static constexpr uint16_t TypeId = 184;

    TLabel();

    static TClassDescription& Description();
};

} // namespace UX
