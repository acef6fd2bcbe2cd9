#pragma once
// TLoginDialog: turns a user name and a password into the names the update
// client sends. OK and Anonymous end with 0, Cancel with 1.

#include "platform/dialog/DialogModel.h"

class TUpdateClient;

// Control ids of the login dialog.
enum TLoginControl
{
    LoginOk = 1,
    LoginCancel = 2,
    LoginAnonymous = 3,
    LoginUserName = 1010,
    LoginPassword = 1012,
};

class TLoginDialog : public TDialogModel
{
public:
    // The most characters read from each edit.
    static constexpr int EditReadLength = 127;

    TLoginDialog();

    // The client whose user and password the dialog sets.
    TUpdateClient* client;

    // 0 after OK or Anonymous, 1 after Cancel, -1 when no window can be made
    // (an error line is logged). The parent is not used.
    int DoModal(void* parent = nullptr);

    void OnOpen() override;
    void OnCommand(int id, int notification) override;
};

extern TLoginDialog g_LoginDialog;
