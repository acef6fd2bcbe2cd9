// The UX manager's drawing, its console variables and the command that
// rebuilds the language variants of the control images.
#include "ux/manager/TUXManager.h"

#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/variables/TVariable.h"
#include "ux/manager/LocalizedImage.h"
#include "ux/forms/TControl.h"
#include "ux/manager/TControlManager.h"
#include "ux/forms/TLayer.h"

namespace {

TVariable s_ux_show("ux_show", "show ui", 0, TVariableValue::Int(1));
// Read by nothing in the framework.
TVariable s_ux_showborder("ux_showborder", "show ui control borders", 0, TVariableValue::Int(0));

class TCommandux_update_localization : public TCommand
{
public:
    TCommandux_update_localization() : TCommand("ux_update_localization", "update ux loca",
                                                "Rebuild UX localization texture", 0)
    {
    }

    // Runs in the name-resolution pass too: rebuilding twice changes nothing.
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        (void)instruction, (void)resolve;
        if (g_UXManager)
            g_UXManager->UpdateLocalization();
    }
};

TCommandux_update_localization s_ux_update_localization;

} // namespace

// An integer, a float truncated, or a name (0 for the empty text) of 0 hides
// the layers; any other kind of value shows them.
bool TUXManager::IsShown()
{
    const TVariableValue& value = s_ux_show.GetValue();
    switch (value.type)
    {
    case TVariableValue::TypeInt:
    case TVariableValue::TypeHex:
    case TVariableValue::TypeFloat:
    case TVariableValue::TypeName:
        return value.ToInt() != 0;
    default:
        return true;
    }
}

void TUXManager::RenderManager()
{
    if (!IsShown())
        return;
    for (int i = 0; i < LayerCount; ++i)
    {
        UX::TLayer* layer = GetLayer(i);
        if (!layer)
            continue;
        for (int c = 0; c < layer->GetControlCount(); ++c)
        {
            if (UX::TControl* control = layer->GetControl(c))
                control->Draw();
        }
        for (int e = 0; e < layer->GetEffectCount(); ++e)
            layer->GetEffect(e)->Draw();
    }
    if (g_CanvasManager)
        g_CanvasManager->Flush();
}

void TUXManager::UpdateLocalization()
{
    for (int i = 0; i < controlManagerCount; ++i)
    {
        TControlManager* manager = aControlManager[i];
        for (int j = 0; j < manager->GetCount(); ++j)
        {
            UX::TControl* control = manager->GetControl(j);
            UX::LocalizeImage(control->BackgroundImage);
            for (UX::TTransition& look : control->aTransition)
                UX::LocalizeImage(look.Image);
        }
    }
}
