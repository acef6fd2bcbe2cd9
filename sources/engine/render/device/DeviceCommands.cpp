// The device manager's console command device_run, which enters the main
// loop; the script that runs it goes on when the loop ends.
#include "core/system/TSystemLog.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/commands/TCommand.h"

namespace {

constexpr int Hidden = 1;

class TCommanddevice_run : public TCommand
{
public:
    TCommanddevice_run() : TCommand("device_run", "", "", Hidden) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        (void)instruction;
        if (resolve)
            return;
        if (!g_DeviceManager)
        {
            LOG_ERROR("TCommanddevice_run::Execute(): error: ", "no device manager");
            return;
        }
        g_DeviceManager->__Run();
    }
};

TCommanddevice_run s_DeviceRunCommand;

} // namespace

int __DeviceCommandsLinkAnchor()
{
    // The command registers itself; nothing can fail.
    return 0;
}
