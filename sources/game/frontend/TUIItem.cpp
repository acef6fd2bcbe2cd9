// TUIItem: construction, the tree and the geometry.
#include "game/frontend/TUIItem.h"

#include "core/system/TPluginRegistry.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/materials/TTexture.h"
#include "game/frontend/TUIManager.h"

TUIItem::TUIItem()
{
    // An item made before the manager exists keeps the font name and size of the field
    // initialisers.
    if (g_UIManager)
    {
        fontName = g_UIManager->defaultFontName;
        fontSize = g_UIManager->defaultFontSize;
    }
}

// Each child's destructor deletes its own children, so the whole subtree goes. The item does not
// take itself out of its parent's list, so a child is meant to go together with its parent.
TUIItem::~TUIItem()
{
    for (int i = 0; i < children.Count(); ++i)
        TrackedDelete(children[i]);
    TrackedDelete(pGotFocusHandler);
    TrackedDelete(pLostFocusHandler);
}

TUIItem* TUIItem::CreateChild(const char* itemName, const char* className)
{
    TUIItem* item = g_PluginRegistry
                        ? static_cast<TUIItem*>(g_PluginRegistry->Get(TName("TUIItem"), TName(className)))
                        : nullptr;
    if (!item)
        return nullptr;
    // AddChild only appends, so the parent link is set here. Layout and visibility changes follow
    // it.
    item->pParent = this;
    item->name = TName(itemName);
    AddChild(item);
    return item;
}

void TUIItem::AddChild(TUIItem* item)
{
    children.Add(item);
}

// The item itself is not tested. With duplicate names the nearest direct child wins; below that,
// the first child's complete subtree is searched before the second child's, so a deep match there
// beats a shallower one further on.
TUIItem* TUIItem::FindItem(TName itemName)
{
    for (int i = 0; i < children.Count(); ++i)
    {
        if (children[i]->name == itemName)
            return children[i];
    }
    for (int i = 0; i < children.Count(); ++i)
    {
        if (TUIItem* found = children[i]->FindItem(itemName))
            return found;
    }
    return nullptr;
}

int TUIItem::IndexOfChild(const TUIItem* item) const
{
    for (int i = 0; i < children.Count(); ++i)
    {
        if (children[i] == item)
            return i;
    }
    return -1;
}

void TUIItem::SetPosition(const TVector& newPosition)
{
    // An unchanged position returns early, so OnMove fires for real changes only. The w component
    // is not compared.
    if (newPosition.x == position.x && newPosition.y == position.y && newPosition.z == position.z)
        return;
    position = newPosition;
    OnMove();
}

// UpdateLayout uses this variant because SetSize would start another layout from inside the
// running one.
void TUIItem::_SetSize(const TVector& newSize)
{
    if (newSize.x == size.x && newSize.y == size.y && newSize.z == size.z)
        return;
    size = newSize;
    OnResize();
}

void TUIItem::SetSize(const TVector& newSize)
{
    if (newSize.x == size.x && newSize.y == size.y && newSize.z == size.z)
        return;
    size = newSize;
    OnResize();
    UpdateLayout();
}

void TUIItem::UpdateLayout()
{
    // The anchors work against the parent's client area; a root uses its virtual resolution if it
    // has one, else the canvas aperture.
    TVector reference{0.0f, 0.0f, 0.0f, 1.0f};
    if (pParent)
        reference = pParent->GetClientSize();
    else if (flags & FlagVirtualResolution)
        reference = effectiveResolution;
    else if (g_CanvasManager)
        reference = TVector(g_CanvasManager->GetApertureWidth(), g_CanvasManager->GetApertureHeight(), 0.0f, 1.0f);

    // The order matters: the far corner is computed from the position just set, and the size is
    // then the distance between the two corners.
    SetPosition(anchors.GetPosition(position, size, reference));
    const TVector farCorner = anchors.GetFarCorner(
        TVector(position.x + size.x, position.y + size.y, position.z + size.z, 1.0f), reference);
    _SetSize(TVector(farCorner.x - position.x, farCorner.y - position.y, farCorner.z - position.z, 1.0f));

    // Children come after the item's own size is final, because their reference is its client
    // size. Update then finds the whole subtree laid out.
    for (int i = 0; i < children.Count(); ++i)
        children[i]->UpdateLayout();
    Update();

    // Hiding can lay the tree out again. SetVisible sets FlagHidden before it does so, and the
    // visibility test then ends the recursion.
    if (g_UIState.deviceReset && (flags & FlagHideOnDeviceReset) && IsVisible())
        Hide(Faded);
}

TVector TUIItem::GetClientSize() const
{
    if (pStyle && (pStyle->flags & TUIStyle::FlagPadding))
    {
        // Padding is left, top, right, bottom: a size of 200 by 100 with padding 10, 5, 10, 5
        // leaves 180 by 90.
        const float* padding = pStyle->aPadding;
        return TVector(size.x - padding[0] - padding[2], size.y - padding[1] - padding[3], 0.0f, 1.0f);
    }
    return size;
}

void TUIItem::SetVirtualResolution(float width, float height, float aspect, int flag)
{
    flags |= FlagVirtualResolution;
    if (flag)
        flags |= FlagVirtualResolutionArgument;
    else
        flags &= ~FlagVirtualResolutionArgument;
    designResolution = TVector(width, height, aspect, 1.0f);
    // The z of 0 differs from any nonzero aspect, which __UpdateVirtualResolution stores there, so
    // its first run lays the item out even if width and height stay the same.
    effectiveResolution = TVector(width, height, 0.0f, 1.0f);
}

void TUIItem::__UpdateVirtualResolution(int deviceWidth, int deviceHeight)
{
    // A zero height would divide by zero below, so an unusable device size leaves the last
    // resolution in place.
    if (!(flags & FlagVirtualResolution) || deviceWidth <= 0 || deviceHeight <= 0)
        return;
    const float aspect = static_cast<float>(deviceWidth) / static_cast<float>(deviceHeight);
    const float width = designResolution.x, height = designResolution.y, design = designResolution.z;
    TVector resolution = aspect > design ? TVector(height * aspect / design, height, design, 1.0f)
                                         : TVector(width, width * design / aspect, design, 1.0f);
    if (resolution.x == effectiveResolution.x && resolution.y == effectiveResolution.y &&
        resolution.z == effectiveResolution.z)
        return;
    effectiveResolution = resolution;
    UpdateLayout();
}

TVector TUIItem::GetCursorPosition() const
{
    const TVector cursor = g_UIManager ? g_UIManager->cursorPosition : TVector(0.0f, 0.0f, 0.0f, 1.0f);
    // The absolute position is the one the last Render stored, so a move since then does not show
    // here until the item is drawn again.
    return TVector(cursor.x * g_UIState.rootScaleX - absolutePosition.x,
                   cursor.y * g_UIState.rootScaleY - absolutePosition.y, 0.0f, 1.0f);
}

void TUIItem::SetSizeFromIcon(const TUIIcon* icon)
{
    if (!icon || !icon->pNormal)
        return;
    const TTexture* texture = icon->pNormal;
    float frameHeight = static_cast<float>(texture->height);
    if (icon->frameCount > 1)
        frameHeight /= static_cast<float>(icon->frameCount);
    const float* inset = icon->aInset;
    // The insets lie outside the item, so they come off the picture: 64 by 128 texels in 4 frames
    // with insets of 2 give a size of 60 by 28.
    SetSize(TVector(static_cast<float>(texture->width) - inset[0] - inset[2], frameHeight - inset[1] - inset[3], 0.0f,
                    1.0f));
    // Set after the size, because SetSize runs a layout whose anchors may move the item. The
    // offset makes room for the left and top insets.
    SetPosition(TVector(inset[0], inset[1], position.z, position.w));
}
