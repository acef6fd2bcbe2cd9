// The fuzz environment of the update program's readers: the update
// program's core (every name kept), an unlocked file system and the log in a
// fresh working folder, a listener that drops what it is told, and a fatal
// error that ends the process through abort(). The engine's managers are not
// part of it: the update program links its own core build.
#include "FuzzEnvironment.h"
#include "FuzzFolder.h"

#include "core/system/CoreStartup.h"
#include "updater/TUpdateListener.h"

namespace {

struct TCoreStart
{
    int started = CoreInitialize();
};
TCoreStart s_CoreStart __attribute__((init_priority(1010)));

class TSilentListener : public TUpdateListener
{
public:
    void OnFile(const char*) override {}
    void OnStatus(int, const char*) override {}
    void OnProgress(int, float) override {}
};
TSilentListener s_Listener;

} // namespace

void FuzzStart()
{
    if (!FuzzStartFolder())
        return;
    g_UpdateListener = &s_Listener;
    // Every name the update program makes is kept, so each run starts from
    // the store as the start left it.
    FuzzKeepNames();
}
