/*
 * Lays out the login dialog and carries its answers into the update client. Opening fills in the
 * client's current user name; OK stores both edits as names, Anonymous stores two empty names, and
 * Cancel leaves the client as it was.
 */
#include "updater/TLoginDialog.h"

#include "core/system/TSystemLog.h"
#include "updater/TUpdateClient.h"

TLoginDialog g_LoginDialog;

namespace {

// A missing edit gives the same empty name as an edit without text.
TName EditName(TDialogControl* edit)
{
    const std::string text = edit ? edit->text.substr(0, TLoginDialog::EditReadLength) : std::string();
    return TName(text.c_str());
}

} // namespace

// Only the address of the global client is taken here, so it does not matter which of the two
// globals is constructed first.
TLoginDialog::TLoginDialog() : client(&g_UpdateClient)
{
    caption = "Brenmarsh login";
    width = DialogUnitsToPixelsX(301);
    height = DialogUnitsToPixelsY(158);
    // Controls with id 0 have no case in OnCommand; the others are found again by their id.
    controls = {
        DialogUnitControl(0, ControlPicture, "", 0, 0, 317, 37),
        DialogUnitControl(0, ControlStatic, "Please enter user credentials for Brenmarsh auto update service.", 7, 49,
                          263, 18),
        DialogUnitControl(0, ControlStatic, "User name:", 7, 80, 51, 8),
        DialogUnitControl(LoginUserName, ControlEdit, "", 65, 78, 171, 14),
        DialogUnitControl(0, ControlStatic, "Password:", 7, 99, 53, 8),
        DialogUnitControl(LoginPassword, ControlPasswordEdit, "", 65, 97, 171, 14),
        DialogUnitControl(LoginOk, ControlButton, "OK", 65, 137, 67, 14),
        DialogUnitControl(LoginCancel, ControlButton, "Cancel", 134, 137, 67, 14),
        DialogUnitControl(LoginAnonymous, ControlButton, "Anonymous", 227, 137, 67, 14),
    };
    initialFocus = LoginUserName;
    defaultButton = LoginOk;
}

int TLoginDialog::DoModal(void*)
{
    const int result = __RunDialog(this);
    if (result < 0)
        LOG_ERROR("", "Login dialog: no window could be made");
    return result;
}

void TLoginDialog::OnOpen()
{
    Control(LoginUserName)->text = client->user.asChar();
    // The dialog object outlives a single run, so a password typed earlier would otherwise still
    // be in the edit.
    Control(LoginPassword)->text.clear();
}

void TLoginDialog::OnCommand(int id, int notification)
{
    switch (id)
    {
    case LoginOk:
        client->user = EditName(Control(LoginUserName));
        client->password = EditName(Control(LoginPassword));
        End(0);
        break;
    case LoginCancel:
        End(1);
        break;
    case LoginAnonymous:
        // Other notifications from this button must not wipe the client's names or end the dialog.
        if (notification != NotifyClicked)
            break;
        client->user = TName();
        client->password = TName();
        End(0);
        break;
    default:
        break;
    }
}
