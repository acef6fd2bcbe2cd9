// The control's per-frame passes: layout into screen pixels, the update and
// drawing with the cross-fade between two states' images.
#include "ux/forms/TControl.h"

#include "ux/controls/ControlText.h"

#include <algorithm>
#include <cmath>

namespace UX {

namespace {

// 1 / 1920 and 1 / 1200: the reference space.
constexpr float ReferenceWidthScale = 0.00052083336f;
constexpr float ReferenceHeightScale = 0.00083333335f;
constexpr float HalfPi = 1.5707964f;

// Left and top insets move the origin and also reduce the size: x 10, width 100, left 5 and right
// 3 give x 15, width 92. An inset whose flag is off counts as 0. Insets aren't scaled, and the
// size isn't kept from going negative.
TRect Shrink(const TRect& rect, const TInset& inset)
{
    const float left = (inset.flags & TInset::FlagLeft) ? inset.left : 0.0f;
    const float top = (inset.flags & TInset::FlagTop) ? inset.top : 0.0f;
    const float right = (inset.flags & TInset::FlagRight) ? inset.right : 0.0f;
    const float bottom = (inset.flags & TInset::FlagBottom) ? inset.bottom : 0.0f;
    return TRect{rect.x + left, rect.y + top, rect.w - left - right, rect.h - top - bottom};
}

TColor Modulate(const TColor& color, const TColor& by)
{
    return TColor(color.r * by.r, color.g * by.g, color.b * by.b, color.a * by.a);
}

bool SameRect(const TRect& a, const TRect& b)
{
    // Exact comparison, so even a tiny difference in a recomputed rectangle counts as a change in
    // Update.
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// One axis of the anchors: the start and length of the control inside the
// parent's span (start, length), scale the control's on that axis.
void Anchor(int32_t anchors, int32_t centre, int32_t near, int32_t far, float marginNear, float marginFar,
            float parentStart, float parentLength, float scale, float& start, float& length)
{
    // Centring beats the side anchors, and here the near margin is a fraction of the parent's
    // length: 0.5 in a parent of 800 puts a length of 200 at 300.
    if (anchors & centre)
        start = parentStart + marginNear * parentLength - length * 0.5f;
    else if ((anchors & near) && (anchors & far))
    {
        // start comes first because the length is measured from it. Near 10 and far -10 at scale 1
        // in a parent of 800 give start 10, length 780.
        start = parentStart + marginNear * scale;
        length = parentStart + parentLength + marginFar * scale - start;
    }
    else if (anchors & far)
        start = parentStart + parentLength + marginFar * scale - length;
    else if (anchors & near)
        start = parentStart + marginNear * scale;
}

} // namespace

void TControl::Layout(int recursive)
{
    // A root takes Base unchanged, with no scale, anchors or state look, and returns before the
    // recursive part.
    if (!pParent)
    {
        Current = Base;
        Current.Image.SetTexture(Base.Image.pTexture);
        Rect = Shrink(Base.offsets, Current.margin);
        ContentRect = Shrink(Rect, Current.padding);
        return;
    }

    // A copy, so a handler's changes reach this control alone. The scale modes below still read
    // the parent's own Current.
    TUpdateSizeArgs args{pParent->ContentRect, pParent->Current.scaleX, pParent->Current.scaleY};
    OnUpdateSize.Fire(this, &args);
    // Runs after the event, so it picks up changes a handler made to Base. It also puts unscaled
    // values back into Current, which still holds the pixels of the last layout. A frame time of 0
    // doesn't advance a transition.
    Step(0.0f);

    float x = Current.offsets.x + args.parent.x;
    float y = Current.offsets.y + args.parent.y;
    float width = Current.offsets.w;
    float height = Current.offsets.h;
    float scaleX = Current.scaleX * args.scaleX;
    float scaleY = Current.scaleY * args.scaleY;

    // The scale modes keep the ratio of the two scales.
    const float ratio = scaleY != 0.0f ? scaleX / scaleY : 1.0f;
    // A fitted scale takes the place of the inherited one instead of multiplying it. With equal
    // scales, a parent 960 wide gives 0.5 on both axes in ScaleReferenceWidth.
    switch (ScaleMode)
    {
    case ScaleReferenceWidth:
        scaleY = pParent->Current.offsets.w * ReferenceWidthScale;
        scaleX = scaleY;
        scaleY *= ratio;
        break;
    case ScaleReferenceHeight:
        scaleY = pParent->Current.offsets.h * ReferenceHeightScale;
        scaleX = ratio != 0.0f ? scaleY / ratio : scaleY;
        break;
    case ScaleOwnWidth:
        // A control of no width has nothing to fit.
        if (width != 0.0f)
        {
            // width is still unscaled here: 400 in a parent of 800 gives 2, which makes the scaled
            // width match the parent's.
            scaleY = pParent->Current.offsets.w / width;
            scaleX = scaleY;
            scaleY *= ratio;
        }
        break;
    case ScaleOwnHeight:
        if (height != 0.0f)
        {
            scaleY = pParent->Current.offsets.h / height;
            scaleX = ratio != 0.0f ? scaleY / ratio : scaleY;
        }
        break;
    default:
        break;
    }
    // Stored because children multiply their scale by it and _StoreAnchorMargins divides by it.
    Current.scaleX = scaleX;
    Current.scaleY = scaleY;

    x *= scaleX, width *= scaleX;
    y *= scaleY, height *= scaleY;
    // Must follow the scaling above: Anchor expects the length in pixels and scales just the
    // margins.
    Anchor(Anchors, AnchorCentreHorizontal, AnchorLeft, AnchorRight, AnchorMargins.left, AnchorMargins.right,
           args.parent.x, args.parent.w, scaleX, x, width);
    Anchor(Anchors, AnchorCentreVertical, AnchorTop, AnchorBottom, AnchorMargins.top, AnchorMargins.bottom,
           args.parent.y, args.parent.h, scaleY, y, height);

    // From here offsets are pixels; the children's scale modes read their width and height. Rect
    // is the area drawn, ContentRect the space children are placed in.
    Current.offsets = TRect{x, y, width, height};
    Rect = Shrink(Current.offsets, Current.margin);
    ContentRect = Shrink(Rect, Current.padding);
    // A parent's fading carries to its children.
    Current.color = Modulate(Current.color, pParent->Current.color);
    // Step has just restored the state's own colours, so the parent's factor is applied once per
    // layout and doesn't build up.
    Current.textColor = Modulate(Current.textColor, pParent->Current.color);

    if (recursive)
    {
        // Children come last, as they read this control's ContentRect, scale and colour.
        for (int i = 0; i < GetChildCount(); ++i)
        {
            if (aChild[i])
                aChild[i]->Layout(1);
        }
    }
}

void TControl::Update(TMouse* mouse, float frameTime)
{
    // Fires for hidden controls too, so a handler can show the control before the visibility test.
    OnUpdate.Fire(this, nullptr);
    if (!IsVisible() && !(Flags & FlagAlwaysUpdate))
        return;
    // Kept to tell the _Update hook whether this pass moved or resized the control.
    const TRect rect = Rect;
    const TRect content = ContentRect;
    Step(frameTime);
    const int32_t setBits = FlagPositionSet | FlagSizeSet;
    // Not recursive: each child lays itself out in its own Update below, after its parent is
    // placed.
    if ((Flags & setBits) || (pParent && (pParent->Flags & setBits)))
        Layout(0);
    for (int i = 0; i < GetChildCount(); ++i)
    {
        if (aChild[i])
            aChild[i]->Update(mouse, frameTime);
    }
    const int changed = !SameRect(rect, Rect) || !SameRect(content, ContentRect) || (Flags & FlagChanged) ? 1 : 0;
    // Cleared before the hook runs, so a change flagged inside _Update is still there for the next
    // pass.
    Flags &= ~FlagChanged;
    _Update(mouse, frameTime, changed);
}

void TControl::DrawText(const TRect& rect, const TTransition& look, const TCellValue* text)
{
    DrawControlText(rect, look, text);
}

void TControl::Draw()
{
    // Returning here leaves out the whole subtree and fires none of the draw events.
    if (!IsVisible())
        return;
    OnBeginDraw.Fire(this, nullptr);
    if (BackgroundImage.pTexture)
        BackgroundImage.Draw(Rect.x, Rect.y, Rect.w, Rect.h, Current.color);

    const TTransition& settled = aTransition[State];
    if (TargetState == StateNone)
    {
        if (settled.flags & TTransition::FlagDrawImage)
            settled.Image.Draw(Rect.x, Rect.y, Rect.w, Rect.h, Current.color);
    }
    else
    {
        // A cross-fade: the settled image fades as the target's shows.
        const TTransition& target = aTransition[TargetState];
        // k falls from 1 to 0 as the transition runs. Sine and cosine of the same angle give
        // alphas 1 and 0 at the start, about 0.71 each halfway, and 0 and 1 at the end.
        const float k = TransitionTime != 0.0f ? std::clamp(TransitionLeft / TransitionTime, 0.0f, 1.0f) : 0.0f;
        TColor color = Current.color;
        if (settled.flags & TTransition::FlagDrawImage)
        {
            color.a = std::sin(k * HalfPi);
            settled.Image.Draw(Rect.x, Rect.y, Rect.w, Rect.h, color);
        }
        if (target.flags & TTransition::FlagDrawImage)
        {
            color.a = std::cos(k * HalfPi);
            target.Image.Draw(Rect.x, Rect.y, Rect.w, Rect.h, color);
        }
    }

    OnDraw.Fire(this, nullptr);
    _DrawContent();
    // Children are drawn after this control's own content and before OnEndDraw, so the begin and
    // end events enclose the whole subtree.
    for (int i = 0; i < GetChildCount(); ++i)
    {
        if (aChild[i])
            aChild[i]->Draw();
    }
    OnEndDraw.Fire(this, nullptr);
}

} // namespace UX
