#pragma once
// Our compiled-effect format, made by tools/effect-compiler and read by
// D3DXCreateEffectEx. Little-endian, written and read field by field:
//
//   u32 magic "QEFX", u32 version 1
//   u32 parameter count, then per parameter:
//     str name, u32 class, u32 type, u32 rows, u32 columns, u32 elements,
//     u32 flags, u32 annotation count, annotations, u32 value size, value
//   u32 technique count, then per technique:
//     str name, u32 pass count, then per pass:
//       str name, str vertex GLSL, str pixel GLSL,
//       u32 binding count, bindings (u32 parameter, set, register, count),
//       u32 state count, states (u32 kind, index, state, value)
//   annotation: str name, u32 kind, then i32, f32 or str by kind
//   str: u32 byte length, then the bytes (no terminator)
//
// A parameter's value is its default: rows x columns x max(elements, 1)
// 32-bit numbers (floats for float parameters, integers otherwise), empty for
// textures. A binding says which registers of one program a parameter fills.
// A state of kind TextureState puts the texture parameter whose index is its
// value on the sampler its index names. The reader checks every count, size,
// index and register against the bytes read and the limits below.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace D3DXEffectFormat {

constexpr uint32_t Magic = 0x58464551; // "QEFX"
constexpr uint32_t Version = 1;

// Parameter classes and types, numbered as D3DX numbers them.
enum ParameterClass : uint32_t
{
    ClassScalar = 0,
    ClassVector = 1,
    ClassMatrixRows = 2,
    ClassMatrixColumns = 3,
    ClassObject = 4,
};
enum ParameterType : uint32_t
{
    TypeBool = 1,
    TypeInt = 2,
    TypeFloat = 3,
    TypeTexture = 5,
    TypeTexture2D = 7,
    TypeTexture3D = 8,
    TypeTextureCube = 9,
};
constexpr uint32_t FlagShared = 1;

enum AnnotationKind : uint32_t
{
    AnnotationInt = 0,
    AnnotationFloat = 1,
    AnnotationString = 2,
};

// Constant register sets of the device's programs.
enum RegisterSet : uint32_t
{
    VertexFloat = 0,
    VertexInt = 1,
    VertexBool = 2,
    PixelFloat = 3,
    PixelInt = 4,
    PixelBool = 5,
    RegisterSetCount = 6,
};
// Registers of each set, in set order.
constexpr uint32_t RegisterLimit[RegisterSetCount] = {256, 16, 16, 224, 16, 16};

// Kinds of pass state, as the effect state filter numbers its descriptors.
enum StateKind : uint32_t
{
    RenderState = 0,
    SamplerState = 1,
    StageState = 2,
    TextureState = 3,
};

constexpr uint32_t MaxElements = 1024;
constexpr uint32_t MaxPasses = 64;

struct TAnnotation
{
    std::string name;
    AnnotationKind kind = AnnotationInt;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string text;
};

struct TParameter
{
    std::string name;
    ParameterClass parameterClass = ClassScalar;
    ParameterType type = TypeFloat;
    uint32_t rows = 1;
    uint32_t columns = 1;
    uint32_t elements = 0;
    uint32_t flags = 0;
    std::vector<TAnnotation> annotations;
    std::vector<uint8_t> value;
};

struct TBinding
{
    uint32_t parameter = 0;
    RegisterSet set = VertexFloat;
    uint32_t firstRegister = 0;
    uint32_t count = 0;
};

struct TState
{
    StateKind kind = RenderState;
    uint32_t index = 0; // sampler or stage; 0 for render states
    uint32_t state = 0;
    uint32_t value = 0;
};

struct TPass
{
    std::string name;
    std::string vertex;
    std::string pixel;
    std::vector<TBinding> bindings;
    std::vector<TState> states;
};

struct TTechnique
{
    std::string name;
    std::vector<TPass> passes;
};

struct TEffect
{
    std::vector<TParameter> parameters;
    std::vector<TTechnique> techniques;
};

bool IsTexture(ParameterType type);
// Bytes of a numeric parameter's value; 0 for textures.
size_t ValueSize(const TParameter& parameter);
// Registers one element of a numeric parameter fills (rows of a matrix).
uint32_t RegistersPerElement(const TParameter& parameter);

std::vector<uint8_t> Write(const TEffect& effect);
// False with the reason in error; effect is then unspecified.
bool Read(const void* data, size_t size, TEffect& effect, std::string& error);

} // namespace D3DXEffectFormat
