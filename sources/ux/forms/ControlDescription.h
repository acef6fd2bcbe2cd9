#pragma once
// The class description parts every UX control class shares: the ten
// pointer fields of the UX::TControl record, and its run-time fields: the
// events (callbacks are assigned by code) and the texture pointers of the
// control's own and computed looks; an image's words never reach them.

#include "core/cluster/TClassDescription.h"
#include "ux/forms/TControl.h"

#include <cstddef>

namespace UX {

// The class type id of the engine's textures.
constexpr int32_t ControlTextureTypeId = 36;

#define UX_CONTROL_IMAGE_FIELD(Class, i)                                                                               \
    TFieldDescription(TFieldDescription::Pointer, "UX::TControl::aTransition[" #i "].Image.pTexture",                  \
                      offsetof(Class, aTransition) + (i) * sizeof(UX::TTransition) + offsetof(UX::TTransition, Image) + \
                          offsetof(UX::TImage, pTexture),                                                               \
                      UX::ControlTextureTypeId)

// The ten pointer fields of UX::TControl, at their offsets in Class.
#define UX_CONTROL_FIELDS(Class)                                                                                       \
    TFieldDescription(TFieldDescription::Pointer, "UX::TControl::pParent", offsetof(Class, pParent), 0),               \
        TFieldDescription(TFieldDescription::Pointer, "UX::TControl::aChild", offsetof(Class, aChild), 0,              \
                          UX::TControl::MaxChildren),                                                                  \
        TFieldDescription(TFieldDescription::Pointer, "UX::TControl::BackgroundImage.pTexture",                        \
                          offsetof(Class, BackgroundImage) + offsetof(UX::TImage, pTexture),                           \
                          UX::ControlTextureTypeId),                                                                   \
        TFieldDescription(TFieldDescription::Pointer, "UX::TControl::pUserObject", offsetof(Class, pUserObject), 0),   \
        UX_CONTROL_IMAGE_FIELD(Class, 0), UX_CONTROL_IMAGE_FIELD(Class, 1), UX_CONTROL_IMAGE_FIELD(Class, 2),          \
        UX_CONTROL_IMAGE_FIELD(Class, 3), UX_CONTROL_IMAGE_FIELD(Class, 4), UX_CONTROL_IMAGE_FIELD(Class, 5)

// One look's texture pointer as a run-time field of Class.
#define UX_CONTROL_LOOK_TEXTURE(Class, look)                                                                           \
    TRunTimeField                                                                                                      \
    {                                                                                                                  \
        "UX::TControl::" #look ".Image.pTexture",                                                                      \
            static_cast<int32_t>(offsetof(Class, look) + offsetof(UX::TTransition, Image) +                           \
                                 offsetof(UX::TImage, pTexture)),                                                     \
            static_cast<int32_t>(sizeof(void*))                                                                        \
    }

// The run-time fields of UX::TControl in Class: its events, and the texture
// pointers of its own look and of the look computed every step. Those two
// are no pointer fields (the writer keeps no texture there, drawing takes
// the states' images): an image's words never reach them, so they stay null
// until code sets them.
#define UX_CONTROL_RUN_TIME(Class)                                                                                     \
    TRunTimeField{"UX::TControl::events", static_cast<int32_t>(offsetof(Class, OnClick)),                              \
                  static_cast<int32_t>(UX::TControl::EventCount * sizeof(UX::TEvent))},                                \
        UX_CONTROL_LOOK_TEXTURE(Class, Base), UX_CONTROL_LOOK_TEXTURE(Class, Current)

// The check of every control class's image elements: every untyped pointer
// field but the user object (parent, children, a layer's controls, a
// composite's parts), where set, names a control (a record of a class with
// this check); 0, or 1 with the reason written.
int CheckControlPointers(const TClusterImage& image, uint32_t typeId, int32_t element, char* reason, size_t size);

// The description of UX::TControl itself, a template of no array.
TClassDescription& ControlDescription();

// A control class's own pointer field.
#define UX_POINTER_FIELD(Class, member, typeId)                                                                       \
    TFieldDescription(TFieldDescription::Pointer, "UX::" #Class "::" #member, offsetof(Class, member), (typeId))

// A control class's own event, run time only.
#define UX_EVENT_FIELD(Class, member)                                                                                  \
    TRunTimeField                                                                                                      \
    {                                                                                                                  \
        "UX::" #Class "::" #member, static_cast<int32_t>(offsetof(Class, member)), static_cast<int32_t>(sizeof(UX::TEvent))   \
    }

} // namespace UX
