// The entry of the update program. The core starts first, in the first stage
// of static initialisation (init_priority, lower first); the program's
// static objects (text table, update client, dialogs, update thread,
// download buffer) follow among the unprioritised ones. Linux's main plays
// WinMain: the command-line text is the arguments after the program's path
// joined by the Windows rules.
#include "core/system/CoreStartup.h"
#include "core/system/MessageBox.h"
#include "core/system/TSystemLog.h"
#include "platform/dialog/DialogMessageBox.h"
#include "platform/dialog/DialogWindow.h"
#include "updater/CommandLine.h"
#include "updater/UpdaterEntry.h"

#include <string>
#include <vector>

namespace {

struct TMainFirstGroup
{
    int coreStarted;

    TMainFirstGroup() : coreStarted(CoreInitialize()) {}
};

TMainFirstGroup s_First __attribute__((init_priority(1010)));

} // namespace

// The arguments other than the command line are those of the original entry
// and are not read.
__attribute__((noinline)) int WinMain(void* instance, void* previousInstance, char* commandLine, int show)
{
    (void)instance;
    (void)previousInstance;
    (void)show;
    g_MessageBoxHook = __ShowDialogMessageBox;
    __InstallDialogWindows();
    const int result = __RunUpdater(commandLine);
    LOG_PRINT("WinMain(): ", "the end (%d)", result);
    return result;
}

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string commandLine = __JoinCommandLine(arguments);
    return WinMain(nullptr, nullptr, commandLine.data(), 0);
}
