/*
 * Exercises how interface items get their position and size: from anchors against the parent, from
 * a style's padding, size or icon, and from the resolution a root derives from the screen. It also
 * covers the callbacks for moves and resizes and the search for items by name. The anchor tests
 * set up a parent of 800 x 600, change the anchors of its children and then run a layout pass,
 * after which the results are compared with values worked out by hand. Style and icon tables refer
 * to locals of the test, so they are detached before the test returns.
 */
#include "game/frontend/TUIItem.h"

#include "UIFixture.h"

#include <gtest/gtest.h>

namespace {

using TUIItemLayoutTest = UITest;

// A parent of 800 x 600 at the origin of a root with that virtual resolution.
TTestButton* LayoutParent(TUIManager* ui)
{
    // The cast holds only because the class name given to CreateItem is that of the type cast to.
    auto* parent = static_cast<TTestButton*>(ui->CreateItem("TTestButton", "parent", 800.0f, 600.0f));
    parent->SetVirtualResolution(800.0f, 600.0f, 1.0f, 0);
    return parent;
}

// An edge measured from the right leaves its gap beyond the item's own width, so farLeft starts at
// 800 - 10 - 100 = 690. A centre anchor of 0.5 puts the middle of the item on the middle of the
// parent: 400 - 50 = 350 across and 300 - 25 = 275 down. With both edges anchored the size follows
// from them: 800 - 30 - 20 = 750 across, and 105 - 5 = 100 down, where the bottom is measured from
// the top.
TEST_F(TUIItemLayoutTest, AnchorsPlaceAndSizeTheItemInItsParent)
{
    TTestButton* parent = LayoutParent(ui);
    TTestButton* farLeft = Child(parent, "farLeft", 0.0f, 0.0f, 100.0f, 50.0f);
    farLeft->anchors.SetLeftFromRight(10.0f);
    TTestButton* centred = Child(parent, "centred", 0.0f, 0.0f, 100.0f, 50.0f);
    centred->anchors.leftMode = TUIAnchors::ModeCentre;
    centred->anchors.left = 0.5f;
    centred->anchors.topMode = TUIAnchors::ModeCentre;
    centred->anchors.top = 0.5f;
    TTestButton* stretched = Child(parent, "stretched", 0.0f, 0.0f, 100.0f, 50.0f);
    stretched->anchors.SetLeft(20.0f);
    stretched->anchors.SetRightFromRight(30.0f);
    stretched->anchors.SetTop(5.0f);
    stretched->anchors.SetBottom(105.0f);
    parent->UpdateLayout();

    EXPECT_FLOAT_EQ(farLeft->position.x, 690.0f);
    EXPECT_FLOAT_EQ(farLeft->size.x, 100.0f);
    EXPECT_FLOAT_EQ(centred->position.x, 350.0f);
    EXPECT_FLOAT_EQ(centred->position.y, 275.0f);
    EXPECT_FLOAT_EQ(stretched->position.x, 20.0f);
    EXPECT_FLOAT_EQ(stretched->size.x, 750.0f);
    EXPECT_FLOAT_EQ(stretched->position.y, 5.0f);
    EXPECT_FLOAT_EQ(stretched->size.y, 100.0f);
}

// Each axis of an item at (30, 40) sized 100 x 50 in a parent of 800 x 600:
// an edge anchored alone moves the item and keeps its size; both edges
// anchored stretch it between them.
TEST_F(TUIItemLayoutTest, AnchorCasesPlaceAndSizeEachAxis)
{
    using A = TUIAnchors;
    // Near stands for left or top and far for right or bottom, so one struct serves both axes.
    // Start and length are the position and size expected along the axis under test.
    struct TCase
    {
        const char* what;
        int32_t nearMode;
        float nearValue;
        int32_t farMode;
        float farValue;
        float expectedStart, expectedLength;
    };
    // A far edge anchored alone is turned into a start by taking off the item's width: 500 - 100 =
    // 400, or 800 - 30 - 100 = 670. With both edges measured from the right, the start is still
    // found with the old width, 800 - 10 - 100 = 690, and only then does the right edge at 770 cut
    // the length to 80.
    const TCase horizontal[] = {
        {"free", A::ModeOff, 0.0f, A::ModeOff, 0.0f, 30.0f, 100.0f},
        {"left", A::ModeNear, 20.0f, A::ModeOff, 0.0f, 20.0f, 100.0f},
        {"left from the right", A::ModeFar, 10.0f, A::ModeOff, 0.0f, 690.0f, 100.0f},
        {"left centred", A::ModeCentre, 0.5f, A::ModeOff, 0.0f, 350.0f, 100.0f},
        {"right from the right alone", A::ModeOff, 0.0f, A::ModeFar, 30.0f, 670.0f, 100.0f},
        {"right alone", A::ModeOff, 0.0f, A::ModeNear, 500.0f, 400.0f, 100.0f},
        {"left and right", A::ModeNear, 20.0f, A::ModeFar, 30.0f, 20.0f, 750.0f},
        {"both from the right", A::ModeFar, 10.0f, A::ModeFar, 30.0f, 690.0f, 80.0f},
    };
    // The last case mixes modes: the centred top is found with the old height, 300 - 25 = 275, and
    // the bottom edge at 600 then stretches the item to 325. A bottom anchored alone moves the
    // item instead: 600 - 24 - 50 = 526.
    const TCase vertical[] = {
        {"free", A::ModeOff, 0.0f, A::ModeOff, 0.0f, 40.0f, 50.0f},
        {"top", A::ModeNear, 5.0f, A::ModeOff, 0.0f, 5.0f, 50.0f},
        {"top from the bottom", A::ModeFar, 10.0f, A::ModeOff, 0.0f, 540.0f, 50.0f},
        {"bottom from the bottom alone", A::ModeOff, 0.0f, A::ModeFar, 24.0f, 526.0f, 50.0f},
        {"bottom alone", A::ModeOff, 0.0f, A::ModeNear, 300.0f, 250.0f, 50.0f},
        {"top and bottom", A::ModeNear, 5.0f, A::ModeNear, 105.0f, 5.0f, 100.0f},
        {"top centred, bottom from the bottom", A::ModeCentre, 0.5f, A::ModeFar, 0.0f, 275.0f, 325.0f},
    };
    TTestButton* parent = LayoutParent(ui);
    for (const TCase& c : horizontal)
    {
        // A layout writes its result back into position and size, so each case needs a new item
        // that starts from the same rectangle.
        TTestButton* item = Child(parent, "item", 30.0f, 40.0f, 100.0f, 50.0f);
        item->anchors.leftMode = c.nearMode;
        item->anchors.left = c.nearValue;
        item->anchors.rightMode = c.farMode;
        item->anchors.right = c.farValue;
        // The pass is started on the item itself, which must still be measured against its
        // parent's size.
        item->UpdateLayout();
        EXPECT_FLOAT_EQ(item->position.x, c.expectedStart) << c.what;
        EXPECT_FLOAT_EQ(item->size.x, c.expectedLength) << c.what;
        // Anchors on one axis must leave the other axis as it was created.
        EXPECT_FLOAT_EQ(item->position.y, 40.0f) << c.what;
        EXPECT_FLOAT_EQ(item->size.y, 50.0f) << c.what;
    }
    for (const TCase& c : vertical)
    {
        TTestButton* item = Child(parent, "item", 30.0f, 40.0f, 100.0f, 50.0f);
        item->anchors.topMode = c.nearMode;
        item->anchors.top = c.nearValue;
        item->anchors.bottomMode = c.farMode;
        item->anchors.bottom = c.farValue;
        item->UpdateLayout();
        EXPECT_FLOAT_EQ(item->position.y, c.expectedStart) << c.what;
        EXPECT_FLOAT_EQ(item->size.y, c.expectedLength) << c.what;
        EXPECT_FLOAT_EQ(item->position.x, 30.0f) << c.what;
        EXPECT_FLOAT_EQ(item->size.x, 100.0f) << c.what;
    }
}

// A plank anchored at the left and bottom corner stays in that corner at its
// own size however often and at whatever size its parent is laid out.
TEST_F(TUIItemLayoutTest, ABottomAnchoredItemMovesWithTheBottomAtItsOwnSize)
{
    TTestButton* parent = LayoutParent(ui);
    TTestButton* back = Child(parent, "back", 0.0f, 0.0f, 200.0f, 60.0f);
    back->anchors.SetLeft(24.0f);
    back->anchors.SetBottomFromBottom(24.0f);
    // The second pass starts from the result of the first, so an offset that added up from pass to
    // pass would show here. The place stays 600 - 24 - 60 = 516.
    parent->UpdateLayout();
    parent->UpdateLayout();
    EXPECT_FLOAT_EQ(back->position.x, 24.0f);
    EXPECT_FLOAT_EQ(back->position.y, 516.0f);
    EXPECT_FLOAT_EQ(back->size.x, 200.0f);
    EXPECT_FLOAT_EQ(back->size.y, 60.0f);

    // Resizing the parent is enough to lay out its children, with no call to UpdateLayout: the
    // item moves to 900 - 24 - 60 = 816.
    parent->SetSize(TVector(800.0f, 900.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(back->position.y, 816.0f);
    EXPECT_FLOAT_EQ(back->size.y, 60.0f);
}

// Zero margins on all sides replace the child's own rectangle with the parent's whole area. Once
// the parent has the padded style, entries 0 and 2 of the padding come off the width, 800 - 10 -
// 30 = 760, and entries 1 and 3 off the height, 600 - 20 - 40 = 540.
TEST_F(TUIItemLayoutTest, MarginsFillTheParentsClientAreaWhichPaddingShrinks)
{
    TUIStyle padded;
    padded.name = TName("Padded");
    padded.flags = TUIStyle::FlagPadding;
    padded.aPadding[0] = 10.0f;
    padded.aPadding[1] = 20.0f;
    padded.aPadding[2] = 30.0f;
    padded.aPadding[3] = 40.0f;
    ui->SetArray(TUIStyle::TypeId, &padded, 1);

    TTestButton* parent = LayoutParent(ui);
    TTestButton* child = Child(parent, "child", 3.0f, 4.0f, 5.0f, 6.0f);
    child->anchors.SetMargins(0.0f);
    parent->UpdateLayout();
    EXPECT_FLOAT_EQ(child->position.x, 0.0f);
    EXPECT_FLOAT_EQ(child->position.y, 0.0f);
    EXPECT_FLOAT_EQ(child->size.x, 800.0f);
    EXPECT_FLOAT_EQ(child->size.y, 600.0f);

    parent->SetStyle("Padded");
    parent->UpdateLayout();
    EXPECT_FLOAT_EQ(child->size.x, 760.0f);
    EXPECT_FLOAT_EQ(child->size.y, 540.0f);
    // The table refers to the local style, so it has to be emptied before that local goes out of
    // scope.
    ui->SetArray(TUIStyle::TypeId, nullptr, 0);
}

// The virtual resolution has an aspect of 1.6. A screen of 1280 x 1024 has 1.25, which keeps the
// height and narrows the width to 1200 x 1.25 = 1500. A screen of 1280 x 800 has 1.6 as well and
// changes nothing. On the square screen the width is kept and the height grows to 1920.
TEST_F(TUIItemLayoutTest, EffectiveResolutionFollowsTheScreensAspect)
{
    struct TCase
    {
        int width, height;
        float expectedWidth, expectedHeight;
    };
    for (const TCase& c : {TCase{1280, 1024, 1500.0f, 1200.0f}, TCase{1280, 800, 1920.0f, 1200.0f},
                           TCase{1000, 1000, 1920.0f, 1920.0f}})
    {
        TTestButton* root = Root("root", 0.0f, 0.0f, 10.0f, 10.0f);
        root->SetVirtualResolution(1920.0f, 1200.0f, 1.0f, 1);
        // Until a screen size is applied, the effective width is the virtual one.
        EXPECT_FLOAT_EQ(root->effectiveResolution.x, 1920.0f);
        root->__UpdateVirtualResolution(c.width, c.height);
        EXPECT_FLOAT_EQ(root->effectiveResolution.x, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(root->effectiveResolution.y, c.expectedHeight) << c.width << "x" << c.height;
        ui->Clear();
    }
}

// Repeating a value must not notify again. The second position differs only in its fourth
// component, which does not count as a move. The four calls together lead to a single Update.
TEST_F(TUIItemLayoutTest, SizeAndPositionChangesOnlyWhenTheyDiffer)
{
    // The overrides only count and do not call the base versions, so the counters show the
    // setters' notifications and nothing else.
    struct TCountingItem : TUIItem
    {
        void OnMove() override { ++moves; }
        void OnResize() override { ++resizes; }
        void Update() override { ++layouts; }
        int moves = 0, resizes = 0, layouts = 0;
    } item;
    item.SetPosition(TVector(1.0f, 2.0f, 0.0f, 1.0f));
    item.SetPosition(TVector(1.0f, 2.0f, 0.0f, 5.0f));
    item.SetSize(TVector(3.0f, 4.0f, 0.0f, 1.0f));
    item.SetSize(TVector(3.0f, 4.0f, 0.0f, 1.0f));
    EXPECT_EQ(item.moves, 1);
    EXPECT_EQ(item.resizes, 1);
    EXPECT_EQ(item.layouts, 1);
}

// The grandchild sits under the first child and would be met first by a plain depth-first walk,
// yet the direct child wins. Deeper levels are still searched when no direct child matches, and an
// unknown name gives null. IndexOfChild looks at direct children only, hence -1 for the
// grandchild.
TEST_F(TUIItemLayoutTest, FindItemPrefersALaterDirectChildToAGrandchild)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 10.0f, 10.0f);
    TTestButton* first = Child(root, "first", 0.0f, 0.0f, 1.0f, 1.0f);
    TTestButton* grandchild = Child(first, "target", 0.0f, 0.0f, 1.0f, 1.0f);
    TTestButton* direct = Child(root, "target", 0.0f, 0.0f, 1.0f, 1.0f);
    Child(grandchild, "deep", 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(root->FindItem(TName("target")), direct);
    EXPECT_EQ(root->FindItem(TName("deep"))->pParent, grandchild);
    EXPECT_EQ(root->FindItem(TName("missing")), nullptr);
    EXPECT_EQ(root->IndexOfChild(direct), 1);
    EXPECT_EQ(root->IndexOfChild(grandchild), -1);
}

// The texture's height is shared by its four frames, 120 / 4 = 30, and the insets come off the
// frame: 40 - 2 - 4 = 34 wide and 30 - 3 - 5 = 22 high. The item also moves in by the left and top
// insets, to (2, 3). A style with FlagSize replaces the item's size with its own.
TEST_F(TUIItemLayoutTest, StyleSizesTheItemAfterItsIconOrItsOwnSize)
{
    TTexture texture;
    texture.width = 40;
    texture.height = 120;
    TUIIcon icon;
    icon.name = TName("Framed");
    icon.frameCount = 4;
    icon.aInset[0] = 2.0f;
    icon.aInset[1] = 3.0f;
    icon.aInset[2] = 4.0f;
    icon.aInset[3] = 5.0f;
    icon.pNormal = &texture;
    TUIStyle styles[2];
    styles[0].name = TName("WithIcon");
    styles[0].pIcon = &icon;
    styles[1].name = TName("Sized");
    styles[1].flags = TUIStyle::FlagSize;
    styles[1].size = TVector(70.0f, 80.0f, 0.0f, 1.0f);
    ui->SetArray(TUIIcon::TypeId, &icon, 1);
    ui->SetArray(TUIStyle::TypeId, styles, 2);

    TTestButton* fromIcon = Root("fromIcon", 0.0f, 0.0f, 0.0f, 0.0f);
    fromIcon->SetStyle("WithIcon");
    EXPECT_FLOAT_EQ(fromIcon->size.x, 34.0f);
    EXPECT_FLOAT_EQ(fromIcon->size.y, 22.0f);
    EXPECT_FLOAT_EQ(fromIcon->position.x, 2.0f);
    EXPECT_FLOAT_EQ(fromIcon->position.y, 3.0f);
    TTestButton* sized = Root("sized", 0.0f, 0.0f, 10.0f, 10.0f);
    sized->SetStyle("Sized");
    EXPECT_EQ(sized->pStyle, &styles[1]);
    EXPECT_FLOAT_EQ(sized->size.x, 70.0f);
    EXPECT_FLOAT_EQ(sized->size.y, 80.0f);
    // Items point into the style table, so they are deleted before the tables are detached.
    ui->Clear();
    ui->SetArray(TUIIcon::TypeId, nullptr, 0);
    ui->SetArray(TUIStyle::TypeId, nullptr, 0);
}

} // namespace
