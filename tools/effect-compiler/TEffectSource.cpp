/*
 * Builds an effect in memory from its text, stopping at the first error. CompileEffectSource runs
 * a TParser, which splits the text into lines and walks them by one shared position; the top level
 * hands each heading line to a parameter or technique parser, which consumes the lines of its own
 * block. An error in the text is thrown from wherever it is found and becomes a false result at
 * the entry. Each pass gets its registers as soon as it is closed, from the parameters read so
 * far, so a parameter must stand above the techniques that use it.
 */
#include "tools/effect-compiler/TEffectSource.h"

#include "tools/effect-compiler/TEffectSourceParts.h"

#include "platform/d3d9/D3DXEffectStates.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

using namespace D3DXEffectFormat;

namespace {

[[noreturn]] void Fail(int line, const std::string& text) { EffectSourceFail(line, text); }

bool IsIdentifier(const std::string& word)
{
    // The casts to unsigned char are needed because the character functions are undefined for the
    // negative values that bytes above 127 have where char is signed.
    if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_'))
        return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Words of a line outside programs: identifiers, numbers, quoted texts and
// the punctuation = , [ ] { }.
std::vector<std::string> Words(const std::string& text, int line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c)))
            ++i;
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
            break;
        else if (c == '"')
        {
            const size_t end = text.find('"', i + 1);
            if (end == std::string::npos)
                Fail(line, "a text has no closing quote");
            // The quotes stay on, so that a text can later be told from a bare word;
            // ParseAnnotations takes them off. There are no escapes: the next quote ends the text.
            words.push_back(text.substr(i, end + 1 - i));
            i = end + 1;
        }
        else if (std::strchr("=,[]{}", c))
        {
            words.emplace_back(1, c);
            ++i;
        }
        else
        {
            // The word runs up to white space, punctuation or a quote, so name[4] gives the four
            // words name, [, 4 and ].
            size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
                   !std::strchr("=,[]{}\"", text[end]))
                ++end;
            words.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

long long Integer(const std::string& word, int line)
{
    char* end = nullptr;
    // strtoll sets errno when a value does not fit but does not clear it, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    // Base 0 lets the prefix choose: 0x10 is 16, 010 is 8 and 10 is 10. The end pointer must reach
    // the end of the word, which refuses 12abc.
    const long long value = std::strtoll(word.c_str(), &end, 0);
    if (word.empty() || *end || errno)
        Fail(line, "'" + word + "' is not an integer");
    return value;
}

float Float(const std::string& word, int line)
{
    char* end = nullptr;
    errno = 0;
    // A suffix is refused by the same end test as in Integer, so 1.0f fails and 1.0 passes.
    const float value = std::strtof(word.c_str(), &end);
    if (word.empty() || *end || errno)
        Fail(line, "'" + word + "' is not a number");
    return value;
}

// A 32-bit state value: an integer, a number with a point (stored as the
// float's bits), true or false.
uint32_t StateValue(const std::string& word, int line)
{
    if (word == "true")
        return 1;
    if (word == "false")
        return 0;
    if (word.find('.') != std::string::npos)
    {
        // The point alone decides how a number is stored: 1.0 gives the bits 0x3F800000, while 1
        // gives the integer 1.
        const float value = Float(word, line);
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
    const long long value = Integer(word, line);
    // The range joins signed and unsigned 32-bit numbers, so -1 and 0xFFFFFFFF are both accepted
    // and give the same bits.
    if (value < -2147483648LL || value > 0xFFFFFFFFLL)
        Fail(line, "'" + word + "' does not fit in 32 bits");
    return static_cast<uint32_t>(value);
}

// Sets type and shape from one word, or returns false for an unknown one. What the word does not
// say keeps the defaults of TParameter, so the caller passes a fresh one. The type may already be
// changed when false comes back.
bool ParseType(const std::string& word, TParameter& parameter)
{
    static const std::map<std::string, ParameterType> textures = {
        {"texture", TypeTexture}, {"texture2D", TypeTexture2D}, {"texture3D", TypeTexture3D},
        {"textureCUBE", TypeTextureCube}};
    if (auto found = textures.find(word); found != textures.end())
    {
        parameter.type = found->second;
        parameter.parameterClass = ClassObject;
        return true;
    }
    if (word == "bool" || word == "int")
    {
        parameter.type = word == "bool" ? TypeBool : TypeInt;
        return true;
    }
    // rfind from position 0 tests for a prefix; what follows the five letters is the shape.
    if (word.rfind("float", 0) != 0)
        return false;
    parameter.type = TypeFloat;
    const std::string shape = word.substr(5);
    if (shape.empty())
        return true;
    if (shape.size() == 1 && shape[0] >= '1' && shape[0] <= '4')
    {
        parameter.parameterClass = ClassVector;
        parameter.columns = shape[0] - '0';
        return true;
    }
    // float4x3 gives 4 rows and 3 columns.
    if (shape.size() == 3 && shape[1] == 'x' && shape[0] >= '1' && shape[0] <= '4' && shape[2] >= '1' &&
        shape[2] <= '4')
    {
        parameter.parameterClass = ClassMatrixRows;
        parameter.rows = shape[0] - '0';
        parameter.columns = shape[2] - '0';
        return true;
    }
    return false;
}

// Appends the low byte first, whatever the machine's own order: 0x3F800000, the float 1, goes in
// as 00 00 80 3F.
void PutNumber(std::vector<uint8_t>& bytes, uint32_t bits)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

// Walks the lines by recursive descent. Next loads a line into words; a block's method starts with
// its heading line loaded and returns with its closing line as the last one read. References into
// words hold only until Next is called again.
class TParser
{
public:
    explicit TParser(const std::string& source)
    {
        std::istringstream in(source);
        std::string line;
        while (std::getline(in, line))
        {
            // Program lines are copied as they are, so without this a text with CR LF line ends
            // would carry the CR into the programs.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
    }

    void Parse(TEffect& effect)
    {
        while (Next())
        {
            if (words[0] == "parameter")
                ParseParameter(effect);
            else if (words[0] == "technique")
                ParseTechnique(effect);
            else
                Fail(lineNumber, "expected 'parameter' or 'technique', found '" + words[0] + "'");
        }
        if (effect.techniques.empty())
            Fail(0, "the effect has no technique");
    }

private:
    // The next line with words; false at the end.
    bool Next()
    {
        while (index < lines.size())
        {
            // After the step index is the line's number counted from 1, as messages show it, and
            // the line itself is at index - 1. Lines without words are passed over but still
            // counted.
            lineNumber = static_cast<int>(++index);
            words = Words(lines[index - 1], lineNumber);
            if (!words.empty())
                return true;
        }
        return false;
    }

    // The line must hold this word alone, though a // comment may follow, since Words drops it. At
    // the end of the text the error names the last line.
    void Expect(const char* word)
    {
        if (!Next())
            Fail(static_cast<int>(lines.size()), std::string("the text ends where '") + word + "' is expected");
        if (words.size() != 1 || words[0] != word)
            Fail(lineNumber, std::string("expected '") + word + "'");
    }

    // parameter [shared] TYPE NAME[[N]] [= v, ...], then an optional
    // annotation block.
    void ParseParameter(TEffect& effect)
    {
        TParameter parameter;
        // Word 0 is the keyword itself. at moves along the line, and the size is checked before
        // each word is read, as the line may end anywhere.
        size_t at = 1;
        if (at < words.size() && words[at] == "shared")
        {
            parameter.flags |= FlagShared;
            ++at;
        }
        if (at >= words.size() || !ParseType(words[at], parameter))
            Fail(lineNumber, "expected a parameter type");
        if (++at >= words.size() || !IsIdentifier(words[at]))
            Fail(lineNumber, "expected a parameter name");
        parameter.name = words[at++];
        // Programs reach parameters by name and the prologue defines each name they use, so a name
        // can stand for one parameter only.
        for (const TParameter& other : effect.parameters)
            if (other.name == parameter.name)
                Fail(lineNumber, "parameter '" + parameter.name + "' is declared twice");
        if (at < words.size() && words[at] == "[")
        {
            // at is on the opening bracket, so the count is at + 1 and the closing bracket at + 2.
            if (at + 2 >= words.size() || words[at + 2] != "]")
                Fail(lineNumber, "expected '[count]'");
            const long long count = Integer(words[at + 1], lineNumber);
            if (count < 1 || count > MaxElements)
                Fail(lineNumber, "an array has 1 to " + std::to_string(MaxElements) + " elements");
            if (IsTexture(parameter.type))
                Fail(lineNumber, "textures cannot be arrays");
            // An array of one differs from no array: AssignRegisters makes a plain name when
            // elements is 0 and a function of the index otherwise.
            parameter.elements = static_cast<uint32_t>(count);
            at += 3;
        }
        if ((parameter.type == TypeInt || parameter.type == TypeBool) && parameter.rows * parameter.columns != 1)
            Fail(lineNumber, "integer and boolean parameters are scalars");
        if (at < words.size())
            ParseDefault(parameter, at);
        // Stored before its annotations are read, which ParseAnnotations then adds in place;
        // nothing else is appended meanwhile, so the reference to the last parameter holds.
        effect.parameters.push_back(std::move(parameter));
        // Looks ahead without consuming: index is the next unread line, counted from 0. Blank
        // lines are not passed over here, so the brace must be on the very next line.
        if (index < lines.size() && Trim(lines[index]).rfind("{", 0) == 0)
            ParseAnnotations(effect.parameters.back());
    }

    void ParseDefault(TParameter& parameter, size_t at)
    {
        if (words[at] != "=")
            Fail(lineNumber, "expected '=' or the end of the line after the name");
        if (IsTexture(parameter.type))
            Fail(lineNumber, "textures have no default value");
        // Each number takes four bytes, so this is how many must be written; both fewer and more
        // are refused.
        const size_t wanted = ValueSize(parameter) / 4;
        size_t given = 0;
        for (++at; at < words.size(); ++at)
        {
            // From the second value on a comma comes first, and at then steps from it to the
            // value. In "= 1, 0" the loop stops at 1 and at the comma.
            if (given > 0)
            {
                if (words[at] != ",")
                    Fail(lineNumber, "expected ',' between values");
                if (++at >= words.size())
                    Fail(lineNumber, "a value is missing after ','");
            }
            // Each value becomes 32 bits: a float its own bits, a boolean 0 or 1, so that a
            // boolean written as 2 is stored as 1.
            uint32_t bits;
            if (parameter.type == TypeFloat)
            {
                const float value = Float(words[at], lineNumber);
                std::memcpy(&bits, &value, 4);
            }
            else if (parameter.type == TypeBool)
                bits = words[at] == "true" ? 1 : words[at] == "false" ? 0 : StateValue(words[at], lineNumber) != 0;
            else
                bits = static_cast<uint32_t>(Integer(words[at], lineNumber));
            PutNumber(parameter.value, bits);
            ++given;
        }
        if (given != wanted)
            Fail(lineNumber, "parameter '" + parameter.name + "' needs " + std::to_string(wanted) + " values, not " +
                                 std::to_string(given));
    }

    // { then lines "int|float|string NAME = VALUE" and }.
    void ParseAnnotations(TParameter& parameter)
    {
        Expect("{");
        while (true)
        {
            if (!Next())
                Fail(static_cast<int>(lines.size()), "the annotations of '" + parameter.name + "' have no '}'");
            if (words.size() == 1 && words[0] == "}")
                return;
            // A quoted text is one word, spaces included, so a string annotation has four words
            // like the others.
            if (words.size() != 4 || !IsIdentifier(words[1]) || words[2] != "=")
                Fail(lineNumber, "expected 'int|float|string NAME = VALUE'");
            TAnnotation annotation;
            annotation.name = words[1];
            const std::string& value = words[3];
            if (words[0] == "int")
            {
                const long long number = Integer(value, lineNumber);
                if (number < INT32_MIN || number > INT32_MAX)
                    Fail(lineNumber, "'" + value + "' does not fit in 32 bits");
                annotation.intValue = static_cast<int32_t>(number);
            }
            else if (words[0] == "float")
            {
                annotation.kind = AnnotationFloat;
                annotation.floatValue = Float(value, lineNumber);
            }
            else if (words[0] == "string")
            {
                if (value.size() < 2 || value.front() != '"')
                    Fail(lineNumber, "a string annotation takes a quoted text");
                annotation.kind = AnnotationString;
                // Takes off the quotes that Words left on; two quotes alone give an empty string.
                annotation.text = value.substr(1, value.size() - 2);
            }
            else
                Fail(lineNumber, "annotations are int, float or string, not '" + words[0] + "'");
            parameter.annotations.push_back(std::move(annotation));
        }
    }

    void ParseTechnique(TEffect& effect)
    {
        if (words.size() != 2 || !IsIdentifier(words[1]))
            Fail(lineNumber, "expected 'technique NAME'");
        TTechnique technique;
        technique.name = words[1];
        for (const TTechnique& other : effect.techniques)
            if (other.name == technique.name)
                Fail(lineNumber, "technique '" + technique.name + "' is declared twice");
        // lineNumber moves on with the lines read, and a technique without passes is reported at
        // its heading.
        const int techniqueLine = lineNumber;
        Expect("{");
        while (true)
        {
            if (!Next())
                Fail(static_cast<int>(lines.size()), "technique '" + technique.name + "' has no '}'");
            if (words.size() == 1 && words[0] == "}")
                break;
            if (words[0] != "pass" || words.size() != 2 || !IsIdentifier(words[1]))
                Fail(lineNumber, "expected 'pass NAME' or '}'");
            TPassSource pass;
            pass.pass.name = words[1];
            pass.line = lineNumber;
            ParsePass(effect, pass);
            if (technique.passes.size() == MaxPasses)
                Fail(pass.line, "a technique has at most " + std::to_string(MaxPasses) + " passes");
            // Waits for the closing brace because 'texture' lines may come after the programs, and
            // their samplers must be known before free ones are given out.
            AssignRegisters(effect, pass);
            technique.passes.push_back(std::move(pass.pass));
        }
        if (technique.passes.empty())
            Fail(techniqueLine, "technique '" + technique.name + "' has no pass");
        effect.techniques.push_back(std::move(technique));
    }

    void ParsePass(const TEffect& effect, TPassSource& source)
    {
        Expect("{");
        TPass& pass = source.pass;
        while (true)
        {
            if (!Next())
                Fail(static_cast<int>(lines.size()), "pass '" + pass.name + "' has no '}'");
            // Refers into words. ReadProgram takes raw lines without calling Next, so the
            // reference stays valid while it serves there as the stage's name.
            const std::string& what = words[0];
            if (words.size() == 1 && what == "}")
                break;
            if ((what == "vertex" || what == "pixel") && words.size() == 2 && words[1] == "<<<")
                ReadProgram(what == "vertex" ? source.vertex : source.pixel, pass.name, what);
            else if (what == "state" && words.size() == 4 && words[2] == "=")
                AddState(pass, RenderState, 0, words[1], words[3]);
            else if ((what == "sampler" || what == "stage") && words.size() == 5 && words[3] == "=")
            {
                const long long number = Integer(words[1], lineNumber);
                const bool sampler = what == "sampler";
                // Pixel programs read samplers 0 to 15 and vertex programs 257 to 260;
                // AssignRegisters relies on this split to tell which stage a named texture belongs
                // to.
                if (sampler ? !(number >= 0 && number < 16) && !(number >= 257 && number <= 260)
                            : !(number >= 0 && number < 16))
                    Fail(lineNumber, sampler ? "samplers are 0 to 15 and 257 to 260" : "stages are 0 to 15");
                AddState(pass, sampler ? SamplerState : StageState, static_cast<uint32_t>(number), words[2],
                         words[4]);
            }
            else if (what == "texture" && words.size() == 4 && words[2] == "=")
            {
                const long long number = Integer(words[1], lineNumber);
                if (!(number >= 0 && number < 16) && !(number >= 257 && number <= 260))
                    Fail(lineNumber, "samplers are 0 to 15 and 257 to 260");
                const int parameter = FindParameter(effect, words[3]);
                if (parameter < 0 || !IsTexture(effect.parameters[parameter].type))
                    Fail(lineNumber, "'" + words[3] + "' is not a texture parameter");
                // Only noted here; AssignRegisters makes the texture state, once it knows which
                // program reads the parameter.
                source.textureSamplers[words[3]] = static_cast<uint32_t>(number);
            }
            else
                Fail(lineNumber, "expected 'vertex <<<', 'pixel <<<', 'state', 'sampler', 'stage', 'texture' or '}'");
        }
        // An empty text means the program was not given, since ReadProgram refuses blank ones.
        if (source.vertex.text.empty() || source.pixel.text.empty())
            Fail(source.line, "pass '" + pass.name + "' needs a vertex and a pixel program");
    }

    // Copies raw lines up to one that holds only >>>. Words is not used, because it would drop
    // comments and fail on a lone quote, and the text belongs to the shader language.
    void ReadProgram(TProgramSource& program, const std::string& pass, const std::string& stage)
    {
        if (!program.text.empty())
            Fail(lineNumber, "pass '" + pass + "' has two " + stage + " programs");
        // The first line after <<<, where AssignRegisters reports its errors.
        program.line = lineNumber + 1;
        while (true)
        {
            if (index >= lines.size())
                Fail(static_cast<int>(lines.size()), "the " + stage + " program has no '>>>'");
            lineNumber = static_cast<int>(++index);
            if (Trim(lines[index - 1]) == ">>>")
                break;
            // Blank lines are copied too, so line n of the program is line n after the <<< in the
            // source.
            program.text += lines[index - 1] + "\n";
        }
        if (Trim(program.text).empty())
            Fail(lineNumber, "the " + stage + " program is empty");
        if (program.text.find('\0') != std::string::npos)
            Fail(lineNumber, "the " + stage + " program holds a zero byte");
    }

    // index is the sampler or stage number here (0 for render states) and hides the member that
    // counts lines.
    void AddState(TPass& pass, StateKind kind, uint32_t index, const std::string& name, const std::string& value)
    {
        const TEffectStateInfo* info = D3DXEffectStates::Find(kind, std::string_view(name));
        if (!info)
            Fail(lineNumber, "unknown " + std::string(kind == RenderState    ? "render"
                                                      : kind == SamplerState ? "sampler"
                                                                             : "stage") +
                                 " state '" + name + "'");
        // States keep the order of the source; AssignRegisters appends the texture states after
        // them.
        pass.states.push_back({kind, index, info->state, StateValue(value, lineNumber)});
    }



    std::vector<std::string> lines;
    // The next unread line counted from 0, which is also the number of lines already read.
    size_t index = 0;
    // The line last read, counted from 1, for error messages.
    int lineNumber = 0;
    // The current line's words, replaced by each call of Next.
    std::vector<std::string> words;
};

} // namespace

[[noreturn]] void EffectSourceFail(int line, const std::string& text) { throw TEffectSourceFailure{line, text}; }

std::string Trim(const std::string& text)
{
    // The two ends close in on the text; one of white space only leaves them equal and gives an
    // empty string.
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

int FindParameter(const TEffect& effect, const std::string& name)
{
    // ParseParameter refuses a second parameter of the same name, so the first match is the only
    // one. Parameters are only appended, so an index kept in a pass stays right.
    for (size_t i = 0; i < effect.parameters.size(); ++i)
        if (effect.parameters[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool CompileEffectSource(const std::string& source, TEffect& effect, TEffectSourceError& error)
{
    // Drops whatever the caller's effect held. After a failure it keeps the parts read before the
    // error, so it is complete only when the result is true.
    effect = TEffect{};
    try
    {
        TParser parser(source);
        parser.Parse(effect);
        return true;
    }
    catch (const TEffectSourceFailure& failure)
    {
        error.line = failure.line;
        error.text = failure.text;
        return false;
    }
}
