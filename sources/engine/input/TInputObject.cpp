#include "engine/input/TInputObject.h"

#include "engine/input/InputClassDescriptions.h"

#include <cstddef>

namespace {

constexpr int32_t ScriptTypeId = 60;

} // namespace

// Loaded objects take their virtual-table word from the prototype: the word
// an image carries belongs to the process that saved it.
TClassDescription& InputObjectDescription()
{
    using F = TFieldDescription;
    static const TInputObject prototype;
    static TClassDescription description(
        "TInputObject", TInputObject::TypeId, sizeof(TInputObject), &prototype, 1,
        {
            F(F::Pointer, "TInputObject::pScriptUpdate", offsetof(TInputObject, pScriptUpdate), ScriptTypeId),
            F(F::Pointer, "TInputObject::pScriptInput", offsetof(TInputObject, pScriptInput), ScriptTypeId),
            F(F::Pointer, "TInputObject::pScriptActivate", offsetof(TInputObject, pScriptActivate), ScriptTypeId),
            F(F::Pointer, "TInputObject::pScriptDeactivate", offsetof(TInputObject, pScriptDeactivate),
              ScriptTypeId),
        });
    return description;
}
