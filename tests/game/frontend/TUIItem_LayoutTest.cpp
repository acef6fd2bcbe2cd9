#include "game/frontend/TUIItem.h"

#include "UIFixture.h"

#include <gtest/gtest.h>

namespace {

using TUIItemLayoutTest = UITest;

// A parent of 800 x 600 at the origin of a root with that virtual resolution.
TTestButton* LayoutParent(TUIManager* ui)
{
    auto* parent = static_cast<TTestButton*>(ui->CreateItem("TTestButton", "parent", 800.0f, 600.0f));
    parent->SetVirtualResolution(800.0f, 600.0f, 1.0f, 0);
    return parent;
}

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
    ui->SetArray(TUIStyle::TypeId, nullptr, 0);
}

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
        EXPECT_FLOAT_EQ(root->effectiveResolution.x, 1920.0f);
        root->__UpdateVirtualResolution(c.width, c.height);
        EXPECT_FLOAT_EQ(root->effectiveResolution.x, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(root->effectiveResolution.y, c.expectedHeight) << c.width << "x" << c.height;
        ui->Clear();
    }
}

TEST_F(TUIItemLayoutTest, SizeAndPositionChangesOnlyWhenTheyDiffer)
{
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
    ui->Clear();
    ui->SetArray(TUIIcon::TypeId, nullptr, 0);
    ui->SetArray(TUIStyle::TypeId, nullptr, 0);
}

} // namespace
