/*
 * Lays out the visible children in two passes: the first measures them and sets the item's own
 * size, the second places them along a running offset. The second pass reads the size set by the
 * first, so their order matters. A flag shared by all stackers is held across both.
 */
#include "game/frontend/TUIStacker.h"

#include "game/frontend/UIItemPlugin.h"

#include <algorithm>

QUELLARY_UI_ITEM(TUIStacker);

namespace {

// Set while a stacker arranges its children.
bool s_StackerArranging = false;

} // namespace

void TUIStacker::Update()
{
    if (s_StackerArranging)
        return;
    // No return may come between this and the reset, or no stacker would arrange again.
    s_StackerArranging = true;
    const float margin = useMargin ? spacing : 0.0f;
    float sum = 0.0f, widest = 0.0f;
    for (int i = 0; i < children.Count(); ++i)
    {
        const TUIItem* child = children[i];
        if (!child->IsVisible())
            continue;
        sum += (vertical ? child->size.y : child->size.x) + spacing;
        widest = std::max(widest, vertical ? child->size.x : child->size.y);
    }
    SetSize(vertical ? TVector(2.0f * margin + widest, 2.0f * margin + sum, 0.0f, 1.0f)
                     : TVector(2.0f * margin + sum, 2.0f * margin + widest, 0.0f, 1.0f));
    // With a margin and spacing of 5, children 20 and 30 high start at 5 and 30.
    float along = margin;
    for (int i = 0; i < children.Count(); ++i)
    {
        TUIItem* child = children[i];
        if (!child->IsVisible())
            continue;
        if (vertical)
        {
            child->SetPosition(TVector(margin, along, 0.0f, 1.0f));
            along += child->size.y + spacing;
        }
        else
        {
            child->SetPosition(TVector(along, (size.y - child->size.y) / 2.0f + margin, 0.0f, 1.0f));
            along += child->size.x + spacing;
        }
    }
    s_StackerArranging = false;
}
