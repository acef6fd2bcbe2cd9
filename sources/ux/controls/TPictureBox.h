#pragma once
// UX::TPictureBox: a control that shows its images and nothing else.

#include "core/cluster/TClassDescription.h"
#include "ux/forms/TControl.h"

#include <cstdint>

namespace UX {

class TPictureBox : public TControl
{
public:
    static constexpr uint16_t TypeId = 185;

    TPictureBox();

    static TClassDescription& Description();
};

} // namespace UX
