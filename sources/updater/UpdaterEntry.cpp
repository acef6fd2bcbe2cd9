/*
 * Carries one run of the update program from its command line to its exit code. The run's state
 * lies in global objects, which are reset first, then filled from the command line, the stored
 * setting and the held keys, and afterwards read by the request and the dialogs. Most ends go
 * through the common exit path, which may start the project's program and ends its launcher. A
 * command line that cannot be parsed and a required self-update return directly and skip that
 * path.
 */
#include "updater/UpdaterEntry.h"

#include "core/system/MessageBox.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TSystemLog.h"
#include "platform/dialog/KeyState.h"
#include "updater/FileVersion.h"
#include "updater/Processes.h"
#include "updater/TLoginDialog.h"
#include "updater/TUpdateClient.h"
#include "updater/TUpdateDialog.h"
#include "updater/UpdateSettings.h"
#include "updater/UpdateTexts.h"

#include <cstdio>
#include <cstring>
#include <string>

TUpdaterRun g_UpdaterRun;

namespace {

const int EntryBoxStyle = MessageBoxIconInformation | MessageBoxSystemModal;

void ShowBox(const TString& caption, const char* text)
{
    __ShowMessageBox(caption.Text(), text, EntryBoxStyle);
}

// The dialogs and the client as a fresh process has them.
void ResetRun()
{
    // Assigning a fresh object empties both texts and sets the start-program flag back to 1.
    g_UpdaterRun = TUpdaterRun();
    g_UpdateDialog.Reset();
    // The client's project, display name, installed version and language are not cleared here,
    // because the run assigns them before it uses the client.
    g_UpdateClient.user = TName();
    g_UpdateClient.password = TName();
    g_UpdateClient.versions.Clear();
    g_UpdateClient.languages.Clear();
    g_UpdateClient.resultCode = 0;
    g_UpdateClient.accessLevel = 0;
}

} // namespace

bool __ParseCommandLine(const char* text)
{
    // Only the first blank separates: "Game -x 1" gives the name "Game" and the arguments "-x 1".
    // With a blank in front, as in " -x", the whole text is taken as the name.
    const char* blank = strchr(text, ' ');
    size_t nameLength = strlen(text);
    const char* arguments = "";
    if (blank && blank != text)
    {
        nameLength = static_cast<size_t>(blank - text);
        arguments = blank + 1;
    }
    // The limit leaves room for the terminator: 127 characters pass, 128 do not. Both lengths are
    // checked before anything is copied, so a failure leaves the run's texts as they were.
    if (nameLength >= ProjectNameSize)
    {
        LOG_ERROR("", "Project name of %zu characters is too long (at most %d)", nameLength, ProjectNameSize - 1);
        return false;
    }
    if (strlen(arguments) >= ArgumentsSize)
    {
        LOG_ERROR("", "Arguments of %zu characters are too long (at most %d)", strlen(arguments), ArgumentsSize - 1);
        return false;
    }
    memcpy(g_UpdaterRun.projectName, text, nameLength);
    g_UpdaterRun.projectName[nameLength] = '\0';
    snprintf(g_UpdaterRun.arguments, ArgumentsSize, "%s", arguments);
    return true;
}

const char* __CheckFileVersion()
{
    // The result lives here until the next call, which overwrites it; a longer version text is cut
    // to fit.
    static char version[FileVersionTextLength + 1];
    const std::string file = std::string(g_UpdaterRun.projectName) + ".dll";
    snprintf(version, sizeof(version), "%s", __ReadFileVersion(file.c_str()).c_str());
    return version;
}

int __ExitUpdater()
{
    // The project's program is started before the launcher is ended. A line that is too long only
    // skips the start, and the launcher is still ended.
    const std::string project = g_UpdaterRun.projectName;
    if (g_UpdaterRun.startProgram)
    {
        const std::string commandLine = project + ".dll " + g_UpdaterRun.arguments;
        if (commandLine.size() >= ExitCommandLineSize)
            LOG_ERROR("", "Command line of %zu characters is too long to start (at most %d)", commandLine.size(),
                      ExitCommandLineSize - 1);
        else
            __StartProcess(commandLine.c_str());
    }
    const std::string launcher = project + ".exe";
    // A process id of 0 means that no launcher is running, and then there is nothing to wait for.
    if (const int pid = __FindProcess(launcher.c_str()))
        __KillProcessAndWait(pid);
    return 0;
}

int __RunUpdater(const char* commandLine)
{
    ResetRun();
    // 1, 2: the English texts; files are named from the working folder.
    __InitializeEnglishTexts();
    g_FileSystemLock->Unlock(TName("."));
    // 3
    if (!__ParseCommandLine(commandLine ? commandLine : ""))
        return 0;
    // 4, 5
    const int enabled = __IsAutoUpdateEnabled();
    // Both keys must be held, left Shift and left Control; this choice stands only if neither
    // "once" flag below overrides it.
    int interactive = GetAsyncKeyState(VirtualKeyLeftShift) != 0 && GetAsyncKeyState(VirtualKeyLeftControl) != 0;
    // 6
    const char* arguments = g_UpdaterRun.arguments;
    const TUpdateTexts& texts = g_UpdateTexts;
    // The flags are searched anywhere in the arguments, and the first match in this order wins.
    // The stored setting is tested last, so both "once" flags run an update even while updating is
    // switched off.
    if (strstr(arguments, "__relayup_once"))
    {
        g_UpdaterRun.startProgram = 0;
        interactive = 1;
    }
    else if (strstr(arguments, "__relayup_nologin_once"))
    {
        g_UpdaterRun.startProgram = 0;
        interactive = 0;
    }
    else if (strstr(arguments, "__relayup_enable"))
    {
        __SetAutoUpdateEnabled(1);
        ShowBox(texts.updateCaption, texts.serviceEnabled.Text());
        g_UpdaterRun.startProgram = 0;
        // Switching the service on or off does no update and starts nothing, but the exit path
        // still ends a running launcher.
        return __ExitUpdater();
    }
    else if (strstr(arguments, "__relayup_disable"))
    {
        __SetAutoUpdateEnabled(0);
        ShowBox(texts.updateCaption, texts.serviceDisabled.Text());
        g_UpdaterRun.startProgram = 0;
        return __ExitUpdater();
    }
    else if (!enabled)
        return __ExitUpdater();

    // 7
    TUpdateClient* client = &g_UpdateClient;
    client->project = TName(g_UpdaterRun.projectName);
    client->displayName = client->project;
    client->installedVersion = TName(__CheckFileVersion());
    client->language = TName("en");
    LOG_PRINT("", "Updating %s version %s", g_UpdaterRun.projectName, client->installedVersion.asChar());

    // 8; 9 (raised rights) has no counterpart here.
    if (TUpdateClient::CheckSelfUpdate(client) == urUpdateRequired)
        return ExitCodeSelfUpdate;

    // 10
    if (interactive)
    {
        // A login dialog that ends with anything but 0 gives up the update, not the program: the
        // exit path still starts it unless a flag forbade that.
        if (g_LoginDialog.DoModal() != 0)
            return __ExitUpdater();
    }
    else
    {
        // Without a login the request goes out with empty credentials.
        client->user = TName();
        client->password = TName();
    }

    // 11, 12
    g_UpdateListener = &g_UpdateDialog;
    // The returned value is used below to detect a failed connection, while the client's own
    // result code tells whether there is anything to update.
    const int result = TUpdateClient::Request(client);

    // 13, 14
    if (result == urServerConnectionError || result == urServerConnectionTimeout || client->versions.Count() == 0)
    {
        if (interactive)
            ShowBox(texts.connectionErrorCaption, __ResultText(result));
        return __ExitUpdater();
    }

    // 15
    g_UpdateDialog.selectedVersion = client->versions.Count() - 1;
    // From access level 4 on the dialog opens even when the host reports no update or the latest
    // version; below that level those two results end the run.
    g_UpdateDialog.showAll = client->accessLevel >= 4;
    if (!g_UpdateDialog.showAll && (client->resultCode == urNoUpdate || client->resultCode == urLatestVersion))
    {
        // A run without a login ends silently here, so an unattended start is not held up by a
        // box.
        if (interactive)
            ShowBox(texts.connectionErrorCaption, __ResultText(client->resultCode));
        return __ExitUpdater();
    }
    g_UpdateDialog.DoModal();
    return __ExitUpdater();
}
