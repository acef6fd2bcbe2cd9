// The particle console: qfx_list, qfx_restart, qfx_enable, qfx_lod; and the
// unit's registration.
#include "core/system/TSystemLog.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/variables/TVariable.h"
#include "engine/system/variables/TVariableValue.h"
#include "qfx/LinkAnchorParticles.h"
#include "qfx/TQFXParticleManager.h"

namespace {

class TCommandqfx_list : public TCommand
{
public:
    TCommandqfx_list() : TCommand("qfx_list", "list particle systems", "List all particle systems.", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        (void)instruction;
        if (resolve)
            return;
        if (!g_ParticleManager || !g_CommandManager)
        {
            LOG_PRINT("TCommandqfx_list::Execute(): ", "no particle manager");
            return;
        }
        const int32_t count = g_ParticleManager->GetSystemCount();
        for (int32_t i = 0; i < count; ++i)
            g_CommandManager->Print("%s", g_ParticleManager->GetSystem(i)->name.asChar());
    }
};

class TCommandqfx_restart : public TCommand
{
public:
    TCommandqfx_restart() : TCommand("qfx_restart", "list particle systems", "List all particle systems.", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        (void)instruction;
        if (resolve)
            return;
        if (!g_ParticleManager)
        {
            LOG_PRINT("TCommandqfx_restart::Execute(): ", "no particle manager");
            return;
        }
        const int32_t count = g_ParticleManager->GetSystemCount();
        for (int32_t i = 0; i < count; ++i)
        {
            TParticleSystem* system = g_ParticleManager->GetSystem(i);
            // Placed systems without emitter or data stand still.
            if (system->pEmitter && system->pEmitter->pEmitter)
                system->Restart();
        }
    }
};

class Tqfx_enableVariable : public TVariable
{
public:
    Tqfx_enableVariable() : TVariable("qfx_enable", "Enable qFX.", 0, TVariableValue::Int(1)) {}
    void OnValueChanged() override
    {
        if (g_ParticleManager)
            g_ParticleManager->SetEnabled(value.ToInt());
    }
};

class Tqfx_lodVariable : public TVariable
{
public:
    Tqfx_lodVariable() : TVariable("qfx_lod", "qFX LOD factor.", 0, TVariableValue::Float(1.0f)) {}
    void OnValueChanged() override
    {
        if (g_ParticleManager)
            g_ParticleManager->SetLOD(value.ToFloat());
    }
};

TCommandqfx_list s_List;
TCommandqfx_restart s_Restart;
Tqfx_enableVariable s_Enable;
Tqfx_lodVariable s_Lod;

// A command joins the command manager when it is constructed or when the
// manager is, later than the first stage of static initialisation where the
// anchor may run; either way its registration answers 0.
constexpr int CommandRegistered = 0;

[[maybe_unused]] const int s_Registered = __LinkAnchorParticles();

} // namespace

int __LinkAnchorParticles()
{
    // Made on first use, so that the program's entry can link the unit in
    // during the first stage of static initialisation.
    static TQFXParticleManager manager;
    static const int registered =
        g_ManagerManager->RegisterManager<TParticleManager>("Particle", "QFX", &g_ParticleManager, &manager);
    return registered + CommandRegistered + CommandRegistered;
}
