// TProfilesScreen: the profiles window: the list of player profiles, the
// selected row's name in an edit and its totals, and the new, delete,
// rename and select actions.
#include "game/frontend/TProfilesScreen.h"

#include "core/system/SystemServices.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/text/TTextureFontManager.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/SavedGameCell.h"
#include "game/frontend/ScreenPlanks.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/TUIWindow.h"
#include "game/frontend/UIText.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameParameters.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace {

using MenuParts::Enable;
using MenuParts::ScrollBarRoom;
using MenuParts::AlignLeft;
using MenuParts::AlignRight;

// Builds a list of profiles beside a name edit, three totals and four buttons, and turns clicks
// into calls to the profile manager. The grid's selected row is the state they share: the actions
// read it, and _ProfileOfRow turns it into a profile or null. After a change the handlers select a
// row again, and the selection callback, OnProfileSelected, sets the buttons, the edit and the
// totals. Adding, deleting and selecting go through _RefreshProfiles, which also brings the row
// count up to date.
constexpr float ProfileGridLeft = 80.0f;
constexpr float ProfileGridTop = 92.0f;
constexpr float ProfileGridBottom = 80.0f;
// The grid ends and the edit begins this far either side of the frame's
// middle.
constexpr float MiddleGap = 8.0f;
constexpr float InfoRight = 96.0f;
constexpr float EditHeight = 48.0f;
constexpr float InfoHeight = 32.0f;
constexpr float ProfileRowHeight = 34.0f;
constexpr float NameInset = 6.0f;

using TProfilesItemCallback = TScreenItemCallback<TProfilesScreen>;

// The order fixes the indices in aProfileButton: 0 New, 1 Delete, 2 Rename, 3 Select.
// OnProfileSelected enables them by these numbers, so a plank moved here has to be moved there
// too.
constexpr TScreenPlank<TProfilesScreen> ProfileButtons[] = {
    {"New", &TProfilesScreen::OnNewProfile},
    {"Delete", &TProfilesScreen::ShowProfilesDeleteConfirm},
    {"Rename", &TProfilesScreen::OnRenameProfileClick},
    {"Select", &TProfilesScreen::OnSelectProfile},
};

// In the order of aProfileInfo, whose entries 0 to 2 OnProfileSelected fills with the play time,
// the two log totals and the number of games.
constexpr const char* InfoLabels[] = {"ProfileInfoTotalTime", "ProfileInfoTotalLogCount", "ProfileInfoTotalGameCount"};

void SetValue(TUILabel* label, const std::string& value)
{
    if (label)
        label->valueText.Set(value.c_str());
}

} // namespace

void TProfilesScreen::Create()
{
    TUIButton* window = manager.CreateMenuWindow("Profiles", TMenuWindowFrame::Normal, "Profiles");
    if (!window)
        return;
    window->showList.Add(TrackedNew<TProfilesItemCallback>(this, &TProfilesScreen::OnProfilesShown));
    window->hideList.Add(TrackedNew<TProfilesItemCallback>(this, &TProfilesScreen::OnProfilesHidden));
    auto* frame = static_cast<TUIWindow*>(window->FindItem(TName("Window")));
    const TTexture* frameTexture = frame ? frame->pFrameTexture : nullptr;
    // The middle of the frame, from which both columns are placed. A texture 1000 wide gives 500:
    // the grid ends at 492 and the edit begins at 508.
    const float half = frameTexture ? static_cast<float>(frameTexture->width) / 2.0f : 0.0f;
    // Without a frame the items hang directly on the window.
    TUIItem* parent = frame ? static_cast<TUIItem*>(frame) : window;

    TUIMenu* menu = CreatePlankMenu(window, 2);
    manager.aMenu[TGameMenuManager::ProfilesMenu] = menu;
    AddPlanks(manager, this, menu, ProfileButtons, "Dila", &aProfileButton);
    // Only "New" is open until a profile is selected.
    for (size_t i = 1; i < std::size(aProfileButton); ++i)
        Enable(aProfileButton[i], false);
    TGameMenuManager::PlaceBelowFrame(menu, frame);

    auto* grid = static_cast<TUIGrid*>(parent->CreateChild("Grid", "TUIGrid"));
    grid->SetColumnCount(1);
    // The space between the grid's two edges, less the room for the scroll bar. With the middle at
    // 500 that is 492 - 80 = 412 before the bar is taken off.
    grid->SetColumnWidth(0, half - MiddleGap - ProfileGridLeft - ScrollBarRoom);
    grid->rowHeight = ProfileRowHeight;
    grid->anchors.SetLeft(ProfileGridLeft);
    grid->anchors.SetTop(ProfileGridTop);
    grid->anchors.SetRight(half - MiddleGap);
    grid->anchors.SetBottomFromBottom(ProfileGridBottom);
    // The grid stores no names: OnProfileCell looks up the profile by the cell's row and prints
    // it.
    grid->cellList.Add(TrackedNew<TScreenCellCallback<TProfilesScreen>>(this, &TProfilesScreen::OnProfileCell));
    grid->selectionList.Add(TrackedNew<TScreenRowCallback<TProfilesScreen>>(this, &TProfilesScreen::OnProfileSelected));
    TUISlider* bar = TUISlider::Create(grid, "ScrollBar", 20.0f, 0.0f, "Arrow Up", "Arrow Down", "Bar Vertical",
                                       "Bar Vertical Overlay", 5.0f, 1.0f, nullptr, 20.0f, 0.0f, TUISlider::Vertical);
    grid->SetScrollBar(bar, 0.0f, 0.0f);
    pProfilesGrid = grid;

    auto* edit = static_cast<TUIEdit*>(parent->CreateChild("Edit", "TUIEdit"));
    edit->fontName = TName("Fontin Bold Shadow 30");
    edit->fontSize = 30.0f;
    // No longer than a profile's name can be.
    edit->maxLength = TGameMenuManager::ProfileNameLength;
    edit->keepTextOnCancel = 1;
    edit->quiet = 1;
    edit->textMargins.x += 8.0f;
    edit->textMargins.y = 9.0f;
    edit->anchors.SetLeft(half + MiddleGap);
    edit->anchors.SetTop(ProfileGridTop);
    edit->anchors.SetRightFromRight(InfoRight);
    // Changes just the height and passes the width on as it is; the anchors hold the left and
    // right edges.
    edit->SetSize(TVector(edit->size.x, EditHeight, 0.0f, 1.0f));
    edit->editList.Add(TrackedNew<TProfilesItemCallback>(this, &TProfilesScreen::OnRenameProfile));
    edit->cancelList.Add(TrackedNew<TProfilesItemCallback>(this, &TProfilesScreen::OnRenameCancelled));
    // Stays hidden until OnProfileSelected gets a row with a profile.
    edit->Hide(TUIItem::AtOnce);
    pProfileEdit = edit;

    for (size_t i = 0; i < std::size(InfoLabels); ++i)
    {
        TUILabel* label = TUILabel::Create(parent, InfoLabels[i], 0.0f, InfoHeight, 4.0f, nullptr, "", AlignLeft,
                                           AlignRight, 18.0f);
        label->textMode = TUILabel::TextModeKey;
        label->fontName = TName("Fontin 18");
        label->valueColor = GameMenuStyle::TextGrey;
        label->anchors.SetLeft(half + MiddleGap);
        label->anchors.SetRightFromRight(InfoRight);
        // The edit ends at 92 + 48 = 140 and the lines start at 172, 204 and 236, which leaves one
        // line's height free below the edit.
        label->anchors.SetTop(ProfileGridTop + EditHeight + InfoHeight * static_cast<float>(i + 1));
        label->Hide(TUIItem::AtOnce);
        aProfileInfo[i] = label;
    }
}

// Once these are null, the handlers behave as if no row were selected: they take row -1 or return
// early.
void TProfilesScreen::ResetItems()
{
    for (TUIItem*& button : aProfileButton)
        button = nullptr;
    for (TUILabel*& label : aProfileInfo)
        label = nullptr;
    pProfilesGrid = nullptr;
    pProfileEdit = nullptr;
}

// Gives null without a manager and for a profile of another class. A result other than null
// therefore also proves that the manager exists, and callers use it after this test without
// another. Rows are passed on as they are, -1 included, so GetProfile has to cope with rows
// outside its list.
TFernhollowPlayerProfile* TProfilesScreen::_ProfileOfRow(int row)
{
    if (!g_PlayerProfileManager)
        return nullptr;
    return dynamic_cast<TFernhollowPlayerProfile*>(g_PlayerProfileManager->GetProfile(row));
}

void TProfilesScreen::_RefreshProfiles(int selectRow)
{
    TUIGrid* grid = pProfilesGrid;
    if (!grid)
        return;
    // The count is set before a row is selected, so that a profile just added already has its row.
    grid->rowCount = g_PlayerProfileManager ? g_PlayerProfileManager->GetProfileCount() : 0;
    grid->UpdateLayout();
    // After a deletion the old selection may lie past the end, so it is first pulled back to the
    // last row. With three profiles and row 2 deleted, the count is 2 and row 1 is selected before
    // selectRow; an empty list gives -1.
    if (grid->selectedRow >= grid->rowCount)
        grid->SetSelectedRow(grid->rowCount - 1);
    grid->SetSelectedRow(selectRow);
}

int TProfilesScreen::OnProfileCell(TUIGridCell* cell)
{
    TTextureFontManager* fonts = g_TextureFontManager;
    const TFernhollowPlayerProfile* profile = cell ? _ProfileOfRow(cell->row) : nullptr;
    if (!fonts || !profile)
        return 0;
    // Drawn before the text, which would otherwise be covered by the fill.
    if (cell->selected)
        FillGridCell(*cell, GameMenuStyle::TextGrey);
    // Print draws with the font set here, so without it the cell stays without a name.
    if (!__SetUIFont(TName("Fontin Shadow 20"), 20.0f, 0.0f))
        return 0;
    // The game's profile is grey, the others white; on the grey fill of a
    // selected row the game's profile turns black, or it could not be read.
    const bool current = profile == TGameMenuManager::SelectedProfile();
    const TColor& colour = !current ? GameMenuStyle::White : cell->selected ? GameMenuStyle::Black : GameMenuStyle::TextGrey;
    fonts->Print(cell->x + NameInset, cell->y + NameInset, colour, profile->name.Text(), AlignLeft, -1.0f);
    return 0;
}

int TProfilesScreen::OnProfileSelected(int row, int oldRow)
{
    (void)oldRow;
    const TFernhollowPlayerProfile* profile = _ProfileOfRow(row);
    const int count = g_PlayerProfileManager ? g_PlayerProfileManager->GetProfileCount() : 0;
    // Deleting needs a second profile, so that one is left; OnDeleteProfileConfirmed keeps to the
    // same rule.
    Enable(aProfileButton[1], profile && count > 1);
    Enable(aProfileButton[2], profile);
    // There is nothing to select when the row already holds the game's profile.
    Enable(aProfileButton[3], profile && profile != TGameMenuManager::SelectedProfile());
    const int shown = profile ? 1 : 0;
    if (pProfileEdit)
    {
        pProfileEdit->SetVisible(shown, TUIItem::AtOnce);
        if (profile)
            pProfileEdit->SetText(profile->name.Text());
    }
    for (TUILabel* label : aProfileInfo)
        if (label)
            label->SetVisible(shown, TUIItem::AtOnce);
    // The labels have just been hidden, so their old values can stay.
    if (!profile)
        return 0;
    char line[64];
    SetValue(aProfileInfo[0], FormatGameTime(profile->playTime));
    // Both totals go into one value: 12 and 3 show as "12 + 3".
    std::snprintf(line, sizeof(line), "%d + %d", profile->firstTotal, profile->secondTotal);
    SetValue(aProfileInfo[1], line);
    std::snprintf(line, sizeof(line), "%d", profile->gamesStarted);
    SetValue(aProfileInfo[2], line);
    return 0;
}

int TProfilesScreen::OnProfilesShown(TUIItem* item)
{
    (void)item;
    if (!pProfilesGrid)
        return 0;
    pProfilesGrid->rowCount = g_PlayerProfileManager ? g_PlayerProfileManager->GetProfileCount() : 0;
    const int row = pProfilesGrid->selectedRow;
    // The profiles may have changed while the window was closed. Dropping the selection and
    // setting the same row again brings the buttons, the edit and the totals up to date.
    pProfilesGrid->SetSelectedRow(-1);
    pProfilesGrid->SetSelectedRow(row);
    return 0;
}

int TProfilesScreen::OnProfilesHidden(TUIItem* item)
{
    (void)item;
    TUIEdit* edit = pProfileEdit;
    if (!edit)
        return 0;
    const TFernhollowPlayerProfile* profile = pProfilesGrid ? _ProfileOfRow(pProfilesGrid->selectedRow) : nullptr;
    // The stored name goes in before the input ends as accepted, so a half-typed name is not what
    // gets accepted when the window closes.
    edit->SetText(profile ? profile->name.Text() : u"");
    edit->KillInputFocus(TUIEdit::TInputEnd::Accepted);
    return 0;
}

int TProfilesScreen::OnNewProfile(TUIItem* item)
{
    (void)item;
    TPlayerProfileManager* profileManager = g_PlayerProfileManager;
    if (!profileManager)
        return 0;
    char16_t name[TPlayerProfileManager::NameBufferUnits] = {};
    const char16_t* login = manager.userNameSource ? manager.userNameSource() : __GetUserName();
    // Stops one unit before the end of the buffer, which began as zeros, so the name stays
    // terminated however long the login is. A null login leaves it empty.
    for (int i = 0; login && login[i] && i < TPlayerProfileManager::NameBufferUnits - 1; ++i)
        name[i] = login[i];
    // The name and any number it takes fit in what a profile name holds.
    profileManager->MakeUniqueName(name, TGameMenuManager::ProfileNameLength);
    auto* profile = new TFernhollowPlayerProfile(name);
    // When adding fails the profile still belongs to this method, which deletes it; after success
    // it is left to the manager.
    if (profileManager->AddProfile(profile) != 0)
    {
        delete profile;
        manager.ShowDialog(TName("ProfilesNewFail"));
        return 0;
    }
    // Selects the last row, where the new profile is expected: with four profiles that is row 3.
    _RefreshProfiles(profileManager->GetProfileCount() - 1);
    return 0;
}

int TProfilesScreen::ShowProfilesDeleteConfirm(TUIItem* item)
{
    (void)item;
    // The order of the tests matters: a profile found for the row shows that the manager exists
    // before its count is read.
    if (pProfilesGrid && _ProfileOfRow(pProfilesGrid->selectedRow) && g_PlayerProfileManager->GetProfileCount() > 1)
        manager.ShowDialog(TName("ProfilesDeleteConfirm"));
    return 0;
}

int TProfilesScreen::OnDeleteProfileConfirmed(TUIItem* item)
{
    (void)item;
    TPlayerProfileManager* profileManager = g_PlayerProfileManager;
    const int row = pProfilesGrid ? pProfilesGrid->selectedRow : -1;
    // Tested again because the answer comes later than the question, and the selection or the list
    // may have changed in between.
    if (!_ProfileOfRow(row) || profileManager->GetProfileCount() < 2)
        return 0;
    if (profileManager->DeleteProfile(row) != 0)
        manager.ShowDialog(TName("ProfilesDeleteFail"));
    // Runs after a failure as well, so the list shows what the manager really holds, with the row
    // of its selected profile chosen.
    _RefreshProfiles(profileManager->GetSelectedIndex());
    return 0;
}

int TProfilesScreen::OnSelectProfile(TUIItem* item)
{
    (void)item;
    TPlayerProfileManager* profileManager = g_PlayerProfileManager;
    const int row = pProfilesGrid ? pProfilesGrid->selectedRow : -1;
    if (!_ProfileOfRow(row))
        return 0;
    if (profileManager->SelectProfile(row) != 0)
        manager.ShowDialog(TName("ProfilesSelectFail"));
    // The row comes from the manager, not from the click, so after a failed selection the
    // highlight goes to the profile the manager still has.
    _RefreshProfiles(profileManager->GetSelectedIndex());
    return 0;
}

int TProfilesScreen::OnRenameProfileClick(TUIItem* item)
{
    (void)item;
    if (!pProfilesGrid || !pProfileEdit || !_ProfileOfRow(pProfilesGrid->selectedRow))
        return 0;
    // Selected again before the edit takes the input, so that what the selection sets is in place
    // when typing starts.
    pProfilesGrid->SetSelectedRow(pProfilesGrid->selectedRow);
    pProfileEdit->SetInputFocus();
    return 0;
}

int TProfilesScreen::OnRenameProfile(TUIItem* item)
{
    (void)item;
    TUIEdit* edit = pProfileEdit;
    const int row = pProfilesGrid ? pProfilesGrid->selectedRow : -1;
    if (!edit || !_ProfileOfRow(row))
        return 0;
    // One unit more than the longest name. The buffer starts as zeros and the loop never writes
    // the last unit, so the name is always terminated.
    char16_t name[TGameMenuManager::ProfileNameLength + 1] = {};
    for (int i = 0; i < TGameMenuManager::ProfileNameLength && i < edit->GetLength(); ++i)
        name[i] = edit->editText[i];
    const int result = g_PlayerProfileManager->RenameProfile(row, name);
    // 0 means renamed and 1 that the name is taken; other results are reported as a disk failure.
    if (result == 1)
        manager.ShowDialog(TName("ProfilesRenameFailDuplicate"));
    else if (result != 0)
        manager.ShowDialog(TName("ProfilesRenameFailDisk"));
    // The edit shows the name the profile has now.
    pProfilesGrid->SetSelectedRow(row);
    return 0;
}

int TProfilesScreen::OnRenameCancelled(TUIItem* item)
{
    (void)item;
    const TFernhollowPlayerProfile* profile = pProfilesGrid ? _ProfileOfRow(pProfilesGrid->selectedRow) : nullptr;
    // Undoes what was typed. The profile itself was not touched, as only OnRenameProfile passes
    // the text to the manager.
    if (pProfileEdit && profile)
        pProfileEdit->SetText(profile->name.Text());
    return 0;
}
