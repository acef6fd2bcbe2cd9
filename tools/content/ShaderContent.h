#pragma once
// Shader content: effect sources compiled by the effect compiler's code into
// what the shader manager keeps. A shader source is an effect source whose
// "//!" lines (comments to the effect compiler) declare its variants:
//
//     //! vertex canvas            one variant per named vertex format
//     //! textures 0 1            ... and per texture mask
//     //! define DName=1 DOther=2  ... and per define set (besides none)
//     //! if DName / else / endif  lines kept only for sets that hold DName
//     //! if Color0 / else / endif lines kept only for masks with that slot
//
// Without them a shader has one variant: the default vertex format, mask 0,
// no defines. Each (define set, mask) compiles the lines it keeps; variants
// whose kept lines are the same share one effect. The global
// effect's shared parameters make the global parameter table; one annotated
// "plugin" is fed by the plug-in of its name.

#include "directx/render/materials/TDxShaderManager.h"
#include "engine/render/meshes/TVertexFormat.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Where content is wrong: "FILE(LINE): error: TEXT" (line 0: the whole file).
struct TContentError
{
    std::string file;
    int line = 0;
    std::string text;

    std::string Format() const;
};

using TVertexFormats = std::map<std::string, TVertexFormat>;

// One compiled shader source.
struct TShaderSource
{
    std::string name;
    std::vector<uint8_t> effect;
    // The distinct effects, one after the other; the first variant of each
    // holds its offset and size, the others share it by that variant's
    // index.
    std::vector<TDxShaderProgramData> variants;
    uint32_t globalTextureMask = 0;
};

// The global effect and the table made of its shared parameters.
struct TGlobalEffect
{
    std::vector<uint8_t> effect;
    std::vector<TDxGlobalParameter> table;
    // Plug-in parameters whose plug-in this program does not have: written
    // as plain shared parameters.
    std::vector<std::string> missingPlugins;
};

// The whole file as text; false with the error when it cannot be read.
bool ReadContentFile(const std::string& path, std::string& text, TContentError& error);

// A content text line by line, each cut at the '#' that starts a comment;
// lines without words are passed over.
class TContentLines
{
public:
    explicit TContentLines(const std::string& text);

    // Moves to the next line with words; false past the last.
    bool Next();
    // Counted from 1.
    int Number() const { return number; }
    const std::string& Text() const { return line; }
    const std::vector<std::string>& Words() const { return words; }

private:
    std::istringstream stream;
    int number = 0;
    std::string line;
    std::vector<std::string> words;
};

// Sets the error and returns false, for a reader to return on the spot.
bool FailContent(TContentError& error, const std::string& file, int line, const std::string& text);

// "NAME [+TRANSFORM] ELEMENT, ELEMENT ..." lines, an element being "NAME
// USAGE TYPE USAGEINDEX" ("-" for an element without a name); '#' starts a
// comment. TRANSFORM is the format's first transform name. "default" is
// reserved: a shader's vertex directive names the engine's default format
// by it.
bool ReadVertexFormats(const std::string& path, TVertexFormats& formats, TContentError& error);

// The shader is named after the file (without ".fx").
bool CompileShaderSource(const std::string& path, const TVertexFormats& formats, TShaderSource& shader,
                         TContentError& error);

bool CompileGlobalEffect(const std::string& path, TGlobalEffect& global, TContentError& error);
