#pragma once
// TProfilesScreen: the "Profiles" window: the player profiles in a grid,
// the selected row's name in an edit and its totals, and the new, delete,
// rename and select actions. Every action acts only on a valid row; without
// one its button stays disabled.

#include "game/frontend/TMenuScreen.h"

class TFernhollowPlayerProfile;
class TUIEdit;
class TUIGrid;
class TUIItem;
class TUILabel;
struct TUIGridCell;

class TProfilesScreen : public TMenuScreen
{
public:
    using TMenuScreen::TMenuScreen;

    void Create();
    void ResetItems() override;

    int OnProfileCell(TUIGridCell* cell);
    int OnProfileSelected(int row, int oldRow);
    int OnProfilesShown(TUIItem* item);
    int OnProfilesHidden(TUIItem* item);
    int OnNewProfile(TUIItem* item);
    int ShowProfilesDeleteConfirm(TUIItem* item);
    int OnDeleteProfileConfirmed(TUIItem* item);
    int OnSelectProfile(TUIItem* item);
    int OnRenameProfileClick(TUIItem* item);
    int OnRenameProfile(TUIItem* item);
    int OnRenameCancelled(TUIItem* item);

    // "New", "Delete", "Rename", "Select".
    TUIItem* aProfileButton[4] = {};
    TUIGrid* pProfilesGrid = nullptr;
    TUIEdit* pProfileEdit = nullptr;
    // Total time, total counts, games.
    TUILabel* aProfileInfo[3] = {};

private:
    // The profile of a row of the grid; null outside the list.
    TFernhollowPlayerProfile* _ProfileOfRow(int row);
    // The grid holds a row per profile and selects the row of the given
    // profile index.
    void _RefreshProfiles(int selectRow);
};
