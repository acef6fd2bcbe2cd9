// How shaders lie in cluster images: the record's pointer fields, its
// variant array (records of the type-34 array), the virtual tables of its
// local parameters, and the fields that only mean something while the
// program runs, which every load starts empty.
#include "core/cluster/TClassDescription.h"
#include "directx/render/materials/TDxShader.h"

#include <array>
#include <cstddef>
#include <vector>

// Groups the static helpers that build the shader's cluster description. RunTimeFields and Arrays
// each copy the resource base's rules and append the shader's own entries; Describe combines both
// with the field list, once, on its first call.
struct TDxShaderLayout
{
    // Byte offset of local parameter i from the start of the shader. Adding
    // offsetof(TDxShaderLocalParameter, member) to it reaches one member of that parameter, as the
    // loop in RunTimeFields does.
    static constexpr size_t Local(int i)
    {
        return offsetof(TDxShader, aLocal) + i * sizeof(TDxShaderLocalParameter);
    }

    static std::vector<TRunTimeField> RunTimeFields()
    {
        // The base's entries are copied first because the rules built here are used in place of
        // the base's; without the copy its own run-time fields would be lost for shaders.
        const TImageRules* resource = TResource::ImageRules();
        std::vector<TRunTimeField> fields(resource->runTime.begin(), resource->runTime.end());
// Name, offset and size all come from the one member given, so an entry cannot drift from the
// declaration. A new member that only has meaning while the program runs needs its own line below.
#define QUELLARY_RUN_TIME(member)                                                                                  \
    fields.push_back({"TDxShader::" #member, offsetof(TDxShader, member), sizeof(TDxShader::member)})
        // OnResourceLoad takes a non-null aProgram as a sign of an earlier load and gives it back,
        // so a stale pointer from an image must not survive here.
        QUELLARY_RUN_TIME(aProgram);
        QUELLARY_RUN_TIME(programCount);
        QUELLARY_RUN_TIME(activeProgram);
        QUELLARY_RUN_TIME(currentMask);
        QUELLARY_RUN_TIME(aEffect);
        QUELLARY_RUN_TIME(effectCount);
        // A null resourceBytes makes OnResourceLoad read the data itself, so this field has to
        // start empty as well.
        QUELLARY_RUN_TIME(resourceBytes);
        QUELLARY_RUN_TIME(resourceSize);
#undef QUELLARY_RUN_TIME
        for (int i = 0; i < TDxShader::MaxLocalParameters; ++i)
        {
            // _Prepare appends at handleCount and takes a new handle table only while aHandle is
            // null. Both must therefore start at zero in each of the local parameters, or handles
            // would be written through a stale pointer.
            fields.push_back({"TDxShaderLocalParameter::handleCount",
                              static_cast<int32_t>(Local(i) + offsetof(TDxShaderLocalParameter, handleCount)),
                              sizeof(int32_t)});
            fields.push_back({"TDxShaderLocalParameter::aHandle",
                              static_cast<int32_t>(Local(i) + offsetof(TDxShaderLocalParameter, aHandle)),
                              sizeof(void*)});
        }
        return fields;
    }

    static std::vector<TEmbeddedArray> Arrays()
    {
        const TImageRules* resource = TResource::ImageRules();
        std::vector<TEmbeddedArray> arrays(resource->arrays.begin(), resource->arrays.end());
        // Gives the offset of the whole array object, counts included, whereas the Embedded field
        // in Describe points at the pointer inside it.
        arrays.push_back({"TDxShader::variants", offsetof(TDxShader, variants), TDxShaderProgramData::TypeId});
        return arrays;
    }

    static TClassDescription& Describe()
    {
        static const TDxShader prototype;
        // These are static because the description keeps the address of rules, which is built from
        // them. They are declared before rules since function statics are initialised in the order
        // they are reached.
        static const std::vector<TRunTimeField> runTime = RunTimeFields();
        static const std::vector<TEmbeddedArray> arrays = Arrays();
        static const TImageRules rules{runTime, arrays, TResource::ImageRules()->check};
        using F = TFieldDescription;
        // The virtual-table fields name this type id, the same one LocalParameterDescription is
        // made with; the two have to agree.
        const int32_t local = TShaderParameter::TypeId;
        static TClassDescription description(
            "TShader", TShader::TypeId, sizeof(TDxShader), &prototype, 1,
            {
                TResource::DependenciesField(),
                TResource::DependentsField(),
                F(F::Pointer, "TShader::aTexture", offsetof(TDxShader, aTexture), 36, TShader::MaxTextures),
                F(F::Embedded, "TDxShader::variants",
                  offsetof(TDxShader, variants) + TClassDescription::EmbeddedArrayPointer,
                  TDxShaderProgramData::TypeId),
                F(F::VirtualTable, "TDxShader::aLocal[0]", Local(0), local),
                F(F::VirtualTable, "TDxShader::aLocal[1]", Local(1), local),
                F(F::VirtualTable, "TDxShader::aLocal[2]", Local(2), local),
                F(F::VirtualTable, "TDxShader::aLocal[3]", Local(3), local),
                F(F::VirtualTable, "TDxShader::aLocal[4]", Local(4), local),
                F(F::VirtualTable, "TDxShader::aLocal[5]", Local(5), local),
                F(F::VirtualTable, "TDxShader::aLocal[6]", Local(6), local),
                F(F::VirtualTable, "TDxShader::aLocal[7]", Local(7), local),
                F(F::VirtualTable, "TDxShader::aLocal[8]", Local(8), local),
                F(F::VirtualTable, "TDxShader::aLocal[9]", Local(9), local),
                F(F::VirtualTable, "TDxShader::aLocal[10]", Local(10), local),
                F(F::VirtualTable, "TDxShader::aLocal[11]", Local(11), local),
                F(F::VirtualTable, "TDxShader::aLocal[12]", Local(12), local),
                F(F::VirtualTable, "TDxShader::aLocal[13]", Local(13), local),
                F(F::VirtualTable, "TDxShader::aLocal[14]", Local(14), local),
                F(F::VirtualTable, "TDxShader::aLocal[15]", Local(15), local),
            },
            &rules);
        return description;
    }
};

// Describe writes its virtual-table fields out by hand, while RunTimeFields loops up to the
// constant. Raising the constant alone would leave the added parameters without a virtual-table
// field.
static_assert(TDxShader::MaxLocalParameters == 16, "one virtual-table field per local parameter");
static_assert(sizeof(DArray<TDxShaderProgramData, 0>) == TClassDescription::EmbeddedArraySize,
              "the variant array is two counts and a pointer");

TClassDescription& TDxShader::GetDescription() { return TDxShaderLayout::Describe(); }

namespace {

// Local parameters travel inside shaders; their virtual table is this one.
TClassDescription& LocalParameterDescription()
{
    static const TDxShaderLocalParameter prototype;
    static TClassDescription description =
        TClassDescription::Init("TShaderParameter", TShaderParameter::TypeId, sizeof(TDxShaderLocalParameter),
                                &prototype, 1);
    return description;
}

TClassDescription& VariantDescription()
{
    // The variant record declares no virtual functions, and its description is given no prototype
    // object, unlike the other two.
    static TClassDescription description = TClassDescription::Init(
        "TDxShaderProgramData", TDxShaderProgramData::TypeId, sizeof(TDxShaderProgramData), nullptr, 0);
    return description;
}

// Nothing reads these references. Their initialisers matter: they construct the three descriptions
// during static initialisation, without waiting for a caller.
[[maybe_unused]] TClassDescription& s_Shader = TDxShader::GetDescription();
[[maybe_unused]] TClassDescription& s_LocalParameter = LocalParameterDescription();
[[maybe_unused]] TClassDescription& s_Variant = VariantDescription();

} // namespace

TClassDescription& TDxShaderProgramData::GetDescription() { return VariantDescription(); }
