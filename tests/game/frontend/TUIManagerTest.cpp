/*
 * Exercises the interface manager: its registration, the icon and style tables attached to it, the
 * creation and deletion of roots, and its ties to the cluster, the device and the input manager.
 * Tables and bound actions belong to others and the manager only points at them, so the tests
 * check that those pointers are dropped on detaching or unloading. Failed look-ups are checked
 * through both the return value and the log.
 */
#include "game/frontend/TUIManager.h"

#include "FatalMatcher.h"
#include "UIFixture.h"

#include "core/cluster/TClassDescription.h"
#include "engine/input/TInputState.h"
#include "engine/system/managers/TManagerManager.h"
#include "network/multiplayer/TKeyInfo.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using TUIManagerTest = UITest;

// The program finds the manager by name, so the registered name and the tier that has it updated
// every frame are both fixed here.
TEST_F(TUIManagerTest, TheProgramsManagerIsRegisteredAsUI)
{
    TManager* registered = ProgramManagerSystem()->FindManager(TName("UI"));
    ASSERT_NE(registered, nullptr);
    EXPECT_STREQ(registered->implementationName.asChar(), "UI");
    EXPECT_EQ(ui->tier, TManager::TierEveryFrame);
}

// The table is attached and not copied: GetArray hands back the caller's own address, and look-ups
// return pointers into it. The description lists the pointer fields by offset, five for an icon
// from pNormal to pGlow and one for a style, which points to an icon.
TEST_F(TUIManagerTest, RecordTablesAreAttachedAndDescribedWithTheirPointers)
{
    TUIIcon icons[2];
    icons[0].name = TName("Arrow");
    icons[1].name = TName("Frame");
    EXPECT_EQ(ui->SetArray(TUIIcon::TypeId, icons, 2), 0);
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    ASSERT_EQ(ui->GetArray(TUIIcon::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, icons);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(ui->icons.IsAttached());
    EXPECT_EQ(description->GetFieldCount(), 5);
    EXPECT_EQ(description->GetField(0).offset, static_cast<int32_t>(offsetof(TUIIcon, pNormal)));
    EXPECT_EQ(description->GetField(4).offset, static_cast<int32_t>(offsetof(TUIIcon, pGlow)));
    EXPECT_EQ(ui->__FindIcon("Frame"), &icons[1]);

    ASSERT_EQ(ui->GetArray(TUIStyle::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(description->GetFieldCount(), 1);
    EXPECT_EQ(description->GetField(0).typeId, static_cast<int32_t>(TUIIcon::TypeId));
    // A type id the manager keeps no table for is answered with 1.
    EXPECT_EQ(ui->GetArray(36, &base, &count, &description), 1);
    // The icons are locals, so the table is detached before they go out of scope.
    EXPECT_EQ(ui->SetArray(TUIIcon::TypeId, nullptr, 0), 0);
    EXPECT_EQ(ui->icons.Count(), 0);
}

// An empty name is looked up and logged like any other.
TEST_F(TUIManagerTest, AMissingIconOrStyleIsLoggedOncePerLookUp)
{
    EXPECT_EQ(ui->__FindIcon("Nothing"), nullptr);
    EXPECT_EQ(ui->__FindIcon(""), nullptr);
    EXPECT_EQ(ui->__FindStyle("Plain"), nullptr);
    EXPECT_EQ(LogLinesAt(90, "TUIManager::__FindIcon(): error: Nothing: undefined icon").size(), 1u);
    EXPECT_EQ(LogLinesAt(90, "TUIManager::__FindIcon(): error: : undefined icon").size(), 1u);
    TTestButton* root = Root("root", 0.0f, 0.0f, 10.0f, 10.0f);
    root->SetStyle("Plain");
    EXPECT_EQ(root->pStyle, nullptr);
    // The count is two because SetStyle does its own look-up after the direct one above, and then
    // adds a line of its own.
    EXPECT_EQ(LogLinesAt(90, "TUIManager::__FindStyle(): error: Plain: undefined style").size(), 2u);
    EXPECT_EQ(LogLinesAt(90, "TUIItem::SetStyle(): error: 'Plain': undefined style").size(), 1u);
}

// An unknown class gives null and leaves no half-made root behind, so the count stays at 1.
TEST_F(TUIManagerTest, CreateItemMakesSizedRootsAndNothingForAnUnknownClass)
{
    TUIItem* item = ui->CreateItem("TTestButton", "first", 30.0f, 40.0f);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, TName("first"));
    EXPECT_FLOAT_EQ(item->size.x, 30.0f);
    EXPECT_FLOAT_EQ(item->size.y, 40.0f);
    EXPECT_FLOAT_EQ(item->fontSize, 20.0f);
    EXPECT_EQ(ui->CreateItem("TNoSuchItem", "second", 1.0f, 1.0f), nullptr);
    ASSERT_EQ(ui->GetRootCount(), 1);
    EXPECT_EQ(ui->GetRoot(0), item);
}

// Unlike CreateItem, which returns null, CreateChild ends the process with code 1 for an unknown
// class. EXPECT_EXIT runs the statement in a process of its own, so the test run survives it.
TEST_F(TUIManagerTest, CreateChildOfAnUnknownClassIsTheRegistrysFatalError)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_EXIT(root->CreateChild("child", "TNoSuchItem"), ::testing::ExitedWithCode(1),
                EscapeRegex("plugin 'TNoSuchItem'::'TUIItem' not found"));
}

// Capture and focus point at items, so both must be null once the roots are deleted; the focused
// item here is a child, which goes with its root.
TEST_F(TUIManagerTest, ClearDeletesTheRootsAndForgetsCaptureAndFocus)
{
    TTestButton* dialog = Root("dialog", 0.0f, 0.0f, 10.0f, 10.0f);
    Child(dialog, "child", 0.0f, 0.0f, 1.0f, 1.0f)->SetFocus();
    dialog->flags |= TUIItem::FlagModal;
    // Hiding first makes the Show a real change, which is what gives a modal item the capture.
    dialog->Hide(TUIItem::Faded);
    dialog->Show(TUIItem::Faded);
    ASSERT_NE(ui->GetCaptureItem(), nullptr);
    ASSERT_NE(ui->pFocus, nullptr);
    ui->OnClusterUnload();
    EXPECT_EQ(ui->GetRootCount(), 0);
    EXPECT_EQ(ui->GetCaptureItem(), nullptr);
    EXPECT_EQ(ui->pFocus, nullptr);
    // The next focus change meets no deleted item.
    Root("next", 0.0f, 0.0f, 10.0f, 10.0f)->SetFocus();
    EXPECT_EQ(ui->pFocus, ui->GetRoot(0));
}

TEST_F(TUIManagerTest, AClusterLoadBindsTheActionsAndTheMouseCursor)
{
    EXPECT_EQ(g_UIState.pSelectAction, &actions[0]);
    EXPECT_EQ(ui->pMenuSelect, &actions[0]);
    EXPECT_EQ(ui->pMenuUp, &actions[2]);
    // Actions that are not bound stay null while the others are set, so one bound action says
    // nothing about the rest.
    EXPECT_EQ(ui->pMenuDown, nullptr);
    EXPECT_EQ(ui->pHelpToggle, nullptr);
    EXPECT_EQ(ui->pMouseCursor, &cursors[0]);
    EXPECT_EQ(manager->GetCursor(), &cursors[0]);
    // The cursor and the actions are the cluster's: an unload forgets them.
    g_Cluster->__ClearPointers();
    EXPECT_EQ(ui->pMouseCursor, nullptr);
    EXPECT_EQ(ui->pMenuSelect, nullptr);
}

// The manager listens to the device and places one focus object at its own level. That object's
// OnUpdate returns 1 while a text input item is set and 0 otherwise, and key actions are held back
// for the same time.
TEST_F(TUIManagerTest, BeginManagerRegistersTheListenersAndTheFocusObject)
{
    TUITestDevice* counting = &device;
    ui->BeginManager();
    EXPECT_EQ(counting->GetMethodCount(), 1);
    // The cast gives the address of the base part, which is what the device stores and which may
    // differ from the manager's own address.
    EXPECT_EQ(counting->GetMethod(0), static_cast<TDeviceMethods*>(ui));
    ASSERT_EQ(manager->GetFocusCount(TUIManager::FocusLevel), 1);
    TInputFocus* focus = manager->GetFocus(TUIManager::FocusLevel, 0);
    EXPECT_EQ(focus->OnUpdate(), 0);
    TTestButton edit;
    g_UIState.pTextInputItem = &edit;
    EXPECT_EQ(focus->OnUpdate(), 1);
    // The machines' key states stand still while an edit holds the input.
    TInputState state{};
    TKeyInfo keys(&state);
    TInputAction* select = &actions[0];
    // The key goes down while the edit holds the input, so no action is reported. Once the edit
    // lets go, the same key, still down, is reported by the next update.
    Space()->Set(1.0f);
    EXPECT_EQ(keys.UpdateActions(1, &select, nullptr), 0);
    g_UIState.pTextInputItem = nullptr;
    EXPECT_EQ(keys.UpdateActions(1, &select, nullptr), 1);
    // Both registrations are undone, so neither the device nor the input manager keeps a pointer
    // from this test.
    device.RemoveMethod(ui);
    manager->RegisterInputFocus(focus, TInputFocus::NoLevel);
}

} // namespace
