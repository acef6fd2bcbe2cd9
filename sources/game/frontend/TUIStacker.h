#pragma once
// TUIStacker: stacks its visible children down (vertical, the default) or
// across, `spacing` apart, and takes the size of the stack; with use-margin
// the spacing also surrounds the stack. One process-wide guard keeps a
// stacker from arranging while another one does, so a stacker inside a
// stacker is arranged by its own layout pass only.

#include "game/frontend/TUIItem.h"

#include <cstdint>

class TUIStacker : public TUIItem
{
public:
    void Update() override;

    int32_t vertical = 1;
    float spacing = 0.0f;
    int32_t useMargin = 0;
};
