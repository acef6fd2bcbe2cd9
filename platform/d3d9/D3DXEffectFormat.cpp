/*
 * Converts an effect between its in-memory tree and a flat stream of little-endian 32-bit words,
 * in which texts and values carry their byte length in front. Write walks the tree through a
 * TWriter and checks nothing. Read walks the same fields in the same order through a TReader,
 * checks them as they arrive and stops at the first failure with one message. Parameters come
 * before techniques because passes refer to them by index. A field added on one side has to go at
 * the same place on the other.
 */
#include "platform/d3d9/D3DXEffectFormat.h"

#include "platform/d3d9/D3DXEffectStates.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace D3DXEffectFormat {

namespace {

// Appends fields to a growing byte array, with no alignment padding between them.
class TWriter
{
public:
    void U32(uint32_t value)
    {
        // Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    void F32(float value)
    {
        // Copies the bit pattern, so the float comes back exactly, NaN payloads and negative zero
        // included.
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void Text(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    void Bytes(const std::vector<uint8_t>& data)
    {
        U32(static_cast<uint32_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
    }

    std::vector<uint8_t> bytes;
};

// Reads fields and fails, with the offset, at the first one that does not fit.
class TReader
{
public:
    // Neither the data nor the error string is copied; both must outlive the reader.
    TReader(const void* data, size_t size, std::string& error)
        : data(static_cast<const uint8_t*>(data)), size(size), error(error)
    {
    }

    // Returns false in every case, so a caller can report and leave in one statement. Only the
    // first message is kept, since later ones would merely follow from it.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (failed)
            return false;
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
        char where[64];
        // The offset is where reading stopped: the start of a word that did not fit, or just past
        // a field that was read but refused.
        std::snprintf(where, sizeof(where), " (byte %zu)", offset);
        error = std::string(text) + where;
        failed = true;
        return false;
    }

    bool U32(uint32_t& value)
    {
        // offset never passes size, so the subtraction cannot wrap. Comparing offset + 4 with size
        // could overflow instead.
        if (size - offset < 4)
            return Fail("the data ends inside a field");
        value = static_cast<uint32_t>(data[offset]) | static_cast<uint32_t>(data[offset + 1]) << 8 |
                static_cast<uint32_t>(data[offset + 2]) << 16 | static_cast<uint32_t>(data[offset + 3]) << 24;
        offset += 4;
        return true;
    }
    bool F32(float& value)
    {
        uint32_t bits = 0;
        if (!U32(bits))
            return false;
        std::memcpy(&value, &bits, 4);
        return true;
    }
    // A count of records that take at least minimum bytes each.
    bool Count(uint32_t& count, size_t minimum, const char* what)
    {
        if (!U32(count))
            return false;
        // Checked before the caller resizes a vector, so a damaged count cannot demand a huge
        // allocation. Dividing avoids the overflow count * minimum could have: with 100 bytes left
        // and a minimum of 36, a count of 2 passes and 3 fails.
        if (count > (size - offset) / minimum)
            return Fail("%u %s do not fit in the data", count, what);
        return true;
    }
    bool Text(std::string& text, bool allowEmpty = true)
    {
        uint32_t length = 0;
        if (!U32(length))
            return false;
        if (length > size - offset)
            return Fail("a text of %u bytes runs past the end", length);
        if (!allowEmpty && length == 0)
            return Fail("an empty text where one is needed");
        // Names are also used as C strings, which a zero byte inside would cut short.
        if (std::memchr(data + offset, 0, length))
            return Fail("a text holds a zero byte");
        text.assign(reinterpret_cast<const char*>(data + offset), length);
        offset += length;
        return true;
    }
    bool Bytes(std::vector<uint8_t>& bytes)
    {
        uint32_t length = 0;
        if (!U32(length))
            return false;
        if (length > size - offset)
            return Fail("a value of %u bytes runs past the end", length);
        bytes.assign(data + offset, data + offset + length);
        offset += length;
        return true;
    }
    bool AtEnd() const { return offset == size; }

private:
    const uint8_t* data;
    size_t size;
    size_t offset = 0;
    std::string& error;
    bool failed = false;
};

// Samplers 0 to 15 serve pixel programs and 257 to 260 vertex programs; the numbers between are
// refused.
bool ValidSampler(uint32_t sampler) { return sampler < 16 || (sampler >= 257 && sampler <= 260); }

bool ReadAnnotation(TReader& in, TAnnotation& annotation)
{
    uint32_t kind = 0;
    if (!in.Text(annotation.name, false) || !in.U32(kind))
        return false;
    annotation.kind = static_cast<AnnotationKind>(kind);
    // Switches on the raw number, so a kind outside the enumeration reaches the Fail below.
    switch (kind)
    {
    case AnnotationInt: {
        uint32_t value = 0;
        if (!in.U32(value))
            return false;
        annotation.intValue = static_cast<int32_t>(value);
        return true;
    }
    case AnnotationFloat:
        return in.F32(annotation.floatValue);
    case AnnotationString:
        return in.Text(annotation.text);
    }
    return in.Fail("annotation '%s' has kind %u", annotation.name.c_str(), kind);
}

bool ReadParameter(TReader& in, TParameter& parameter)
{
    uint32_t parameterClass = 0, type = 0, annotationCount = 0;
    if (!in.Text(parameter.name, false) || !in.U32(parameterClass) || !in.U32(type) || !in.U32(parameter.rows) ||
        !in.U32(parameter.columns) || !in.U32(parameter.elements) || !in.U32(parameter.flags))
        return false;
    parameter.parameterClass = static_cast<ParameterClass>(parameterClass);
    parameter.type = static_cast<ParameterType>(type);
    const char* name = parameter.name.c_str();
    const bool numeric = type == TypeBool || type == TypeInt || type == TypeFloat;
    if (!numeric && !IsTexture(parameter.type))
        return in.Fail("parameter '%s' has type %u", name, type);
    // Numeric types take the classes numbered up to ClassMatrixColumns, so this depends on the
    // order of the enumeration. Texture types take ClassObject alone.
    if (numeric ? parameterClass > ClassMatrixColumns : parameterClass != ClassObject)
        return in.Fail("parameter '%s' has class %u for type %u", name, parameterClass, type);
    if (numeric && (parameter.rows < 1 || parameter.rows > 4 || parameter.columns < 1 || parameter.columns > 4))
        return in.Fail("parameter '%s' has %u x %u components", name, parameter.rows, parameter.columns);
    // Zero elements means a plain parameter rather than an array; ValueSize then counts it as one.
    if (parameter.elements > MaxElements)
        return in.Fail("parameter '%s' has %u elements", name, parameter.elements);
    if (parameter.flags & ~FlagShared)
        return in.Fail("parameter '%s' has flags 0x%x", name, parameter.flags);
    // The least an annotation takes is 12 bytes: name length, kind, and a number or text length.
    if (!in.Count(annotationCount, 12, "annotations"))
        return false;
    parameter.annotations.resize(annotationCount);
    for (TAnnotation& annotation : parameter.annotations)
        if (!ReadAnnotation(in, annotation))
            return false;
    if (!in.Bytes(parameter.value))
        return false;
    // An empty value is accepted for every type. Otherwise the size must match exactly, and as
    // ValueSize is 0 for textures, a texture with value bytes is refused.
    if (!parameter.value.empty() && parameter.value.size() != ValueSize(parameter))
        return in.Fail("parameter '%s' has a value of %zu bytes, not %zu", name, parameter.value.size(),
                       ValueSize(parameter));
    return true;
}

// Needs effect.parameters complete, since bindings and texture states are checked against it by
// index.
bool ReadPass(TReader& in, const TEffect& effect, TPass& pass)
{
    uint32_t bindingCount = 0, stateCount = 0;
    if (!in.Text(pass.name, false) || !in.Text(pass.vertex, false) || !in.Text(pass.pixel, false) ||
        !in.Count(bindingCount, 16, "bindings"))
        return false;
    const char* name = pass.name.c_str();
    pass.bindings.resize(bindingCount);
    for (TBinding& binding : pass.bindings)
    {
        uint32_t set = 0;
        if (!in.U32(binding.parameter) || !in.U32(set) || !in.U32(binding.firstRegister) || !in.U32(binding.count))
            return false;
        binding.set = static_cast<RegisterSet>(set);
        // The index and the set are both checked before they are used to look anything up below.
        if (binding.parameter >= effect.parameters.size())
            return in.Fail("pass '%s' binds parameter %u of %zu", name, binding.parameter, effect.parameters.size());
        if (set >= RegisterSetCount)
            return in.Fail("pass '%s' binds register set %u", name, set);
        const TParameter& parameter = effect.parameters[binding.parameter];
        if (IsTexture(parameter.type))
            return in.Fail("pass '%s' binds texture '%s' to registers", name, parameter.name.c_str());
        // The first register is tested before it is subtracted, and the count is compared with
        // what remains, so no sum can wrap. With a limit of 16, first register 14 allows a count
        // of 2 but not 3.
        if (binding.count == 0 || binding.firstRegister >= RegisterLimit[set] ||
            binding.count > RegisterLimit[set] - binding.firstRegister)
            return in.Fail("pass '%s' binds registers %u to %u of set %u", name, binding.firstRegister,
                           binding.firstRegister + binding.count, set);
    }
    if (!in.Count(stateCount, 16, "states"))
        return false;
    pass.states.resize(stateCount);
    for (TState& state : pass.states)
    {
        uint32_t kind = 0;
        if (!in.U32(kind) || !in.U32(state.index) || !in.U32(state.state) || !in.U32(state.value))
            return false;
        state.kind = static_cast<StateKind>(kind);
        // Stays false for a kind without a case, so unknown kinds are refused along with bad
        // indices.
        bool valid = false;
        switch (kind)
        {
        case RenderState:
            valid = state.index == 0 && D3DXEffectStates::Find(RenderState, state.state);
            break;
        case SamplerState:
            valid = ValidSampler(state.index) && D3DXEffectStates::Find(SamplerState, state.state);
            break;
        case StageState:
            valid = state.index < 16 && D3DXEffectStates::Find(StageState, state.state);
            break;
        case TextureState:
            // Here value is the index of a texture parameter, not a state's value, and the unused
            // state field must be 0.
            valid = ValidSampler(state.index) && state.state == 0 && state.value < effect.parameters.size() &&
                    IsTexture(effect.parameters[state.value].type);
            break;
        }
        if (!valid)
            return in.Fail("pass '%s' has state kind %u index %u state %u value %u", name, kind, state.index,
                           state.state, state.value);
    }
    return true;
}

} // namespace

bool IsTexture(ParameterType type)
{
    return type == TypeTexture || type == TypeTexture2D || type == TypeTexture3D || type == TypeTextureCube;
}

size_t ValueSize(const TParameter& parameter)
{
    if (IsTexture(parameter.type))
        return 0;
    // Starting from size_t{4} makes the whole product size_t. A 4 x 4 matrix takes 64 bytes, an
    // array of three such matrices 192.
    return size_t{4} * parameter.rows * parameter.columns * (parameter.elements ? parameter.elements : 1);
}

uint32_t RegistersPerElement(const TParameter& parameter)
{
    // A matrix of 4 rows and 3 columns fills 3 registers when stored by columns and 4 when stored
    // by rows. Scalars and vectors go by their rows as well.
    return parameter.parameterClass == ClassMatrixColumns ? parameter.columns : parameter.rows;
}

std::vector<uint8_t> Write(const TEffect& effect)
{
    TWriter out;
    out.U32(Magic);
    out.U32(Version);
    out.U32(static_cast<uint32_t>(effect.parameters.size()));
    for (const TParameter& parameter : effect.parameters)
    {
        out.Text(parameter.name);
        out.U32(parameter.parameterClass);
        out.U32(parameter.type);
        out.U32(parameter.rows);
        out.U32(parameter.columns);
        out.U32(parameter.elements);
        out.U32(parameter.flags);
        out.U32(static_cast<uint32_t>(parameter.annotations.size()));
        for (const TAnnotation& annotation : parameter.annotations)
        {
            out.Text(annotation.name);
            out.U32(annotation.kind);
            if (annotation.kind == AnnotationInt)
                out.U32(static_cast<uint32_t>(annotation.intValue));
            else if (annotation.kind == AnnotationFloat)
                out.F32(annotation.floatValue);
            else
                out.Text(annotation.text);
        }
        out.Bytes(parameter.value);
    }
    out.U32(static_cast<uint32_t>(effect.techniques.size()));
    for (const TTechnique& technique : effect.techniques)
    {
        out.Text(technique.name);
        out.U32(static_cast<uint32_t>(technique.passes.size()));
        for (const TPass& pass : technique.passes)
        {
            out.Text(pass.name);
            out.Text(pass.vertex);
            out.Text(pass.pixel);
            out.U32(static_cast<uint32_t>(pass.bindings.size()));
            for (const TBinding& binding : pass.bindings)
            {
                out.U32(binding.parameter);
                out.U32(binding.set);
                out.U32(binding.firstRegister);
                out.U32(binding.count);
            }
            out.U32(static_cast<uint32_t>(pass.states.size()));
            for (const TState& state : pass.states)
            {
                out.U32(state.kind);
                out.U32(state.index);
                out.U32(state.state);
                out.U32(state.value);
            }
        }
    }
    // bytes is a member of out, so a plain return would copy it; the move hands over the buffer.
    return std::move(out.bytes);
}

// Clears effect first and fills it in place, so after a failure it may hold a partly read effect
// that must not be used. error is written only on failure.
bool Read(const void* data, size_t size, TEffect& effect, std::string& error)
{
    effect = TEffect{};
    if (!data)
    {
        error = "no data";
        return false;
    }
    TReader in(data, size, error);
    uint32_t magic = 0, version = 0, parameterCount = 0, techniqueCount = 0;
    if (!in.U32(magic))
        return false;
    if (magic != Magic)
        return in.Fail("not a compiled effect: the magic is 0x%08x", magic);
    if (!in.U32(version))
        return false;
    if (version != Version)
        return in.Fail("compiled effect version %u; this reader knows %u", version, Version);
    // A parameter takes at least nine words, 36 bytes: name length, six numbers, annotation count
    // and value length.
    if (!in.Count(parameterCount, 36, "parameters"))
        return false;
    effect.parameters.resize(parameterCount);
    for (TParameter& parameter : effect.parameters)
        if (!ReadParameter(in, parameter))
            return false;
    std::unordered_set<std::string> names;
    // insert reports false in second when the name is already there. A name must be unique for a
    // lookup by name to have one answer.
    for (const TParameter& parameter : effect.parameters)
        if (!names.insert(parameter.name).second)
            return in.Fail("parameter '%s' is declared twice", parameter.name.c_str());
    if (!in.Count(techniqueCount, 8, "techniques"))
        return false;
    if (techniqueCount == 0)
        return in.Fail("the effect has no technique");
    effect.techniques.resize(techniqueCount);
    for (TTechnique& technique : effect.techniques)
    {
        uint32_t passCount = 0;
        if (!in.Text(technique.name, false) || !in.Count(passCount, 28, "passes"))
            return false;
        if (passCount == 0 || passCount > MaxPasses)
            return in.Fail("technique '%s' has %u passes", technique.name.c_str(), passCount);
        technique.passes.resize(passCount);
        for (TPass& pass : technique.passes)
            if (!ReadPass(in, effect, pass))
                return false;
    }
    // Leftover bytes mean that the counts and the data disagree, so the effect is refused even
    // though each field could be read.
    if (!in.AtEnd())
        return in.Fail("bytes follow the last technique");
    return true;
}

} // namespace D3DXEffectFormat
