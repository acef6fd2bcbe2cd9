/*
 * Turns a shader blob into GL shader objects and serves them as Direct3D vertex and pixel shaders.
 * The constructor unpacks the GLSL text and keeps a copy of the blob; Compile must then succeed
 * before the names are of use. _Compile joins the text to an epilogue holding the real main, which
 * calls the program's own main under another name. Name picks between the shader with the alpha
 * test and the plain one, and _Function hands the stored blob back.
 */
#include "platform/d3d9/TShader9.h"

#include "platform/d3d9/TDevice9.h"

#include <cstring>

namespace {

// Direct3D's clip space has depth 0 to w and pixel centres on whole
// coordinates; the device stores rows top first. One uniform set with the
// viewport carries the half-pixel offset (x: 1/width, y: 1/height).
const char* const vertexEpilogue = R"(
#undef main
uniform vec4 qd3d_PixelOffset;
void main()
{
    qd3d_main();
    gl_Position = vec4(gl_Position.x + qd3d_PixelOffset.x * gl_Position.w,
                       -gl_Position.y + qd3d_PixelOffset.y * gl_Position.w,
                       2.0 * gl_Position.z - gl_Position.w, gl_Position.w);
}
)";

// The alpha test of target 0: x the comparison (D3DCMPFUNC), y the
// reference 0 to 255, against the alpha as an 8-bit value.
const char* const pixelEpilogue = R"(
#undef main
uniform ivec2 qd3d_AlphaTest;
void main()
{
    qd3d_main();
    int alpha = int(clamp(COLOR0.a, 0.0, 1.0) * 255.0 + 0.5);
    int reference = qd3d_AlphaTest.y;
    bool pass = true;
    switch (qd3d_AlphaTest.x)
    {
    case 1: pass = false; break;
    case 2: pass = alpha < reference; break;
    case 3: pass = alpha == reference; break;
    case 4: pass = alpha <= reference; break;
    case 5: pass = alpha > reference; break;
    case 6: pass = alpha != reference; break;
    case 7: pass = alpha >= reference; break;
    default: break;
    }
    if (!pass)
        discard;
}
)";

// For pixel programs without a COLOR0 to test, and for the second shader that Name makes on
// demand.
const char* const plainEpilogue = R"(
#undef main
void main()
{
    qd3d_main();
}
)";

} // namespace

TShader9::TShader9(D3D9ShaderBlob::Stage stage, const DWORD* source) : stage(stage)
{
    D3D9ShaderBlob::Read(source, stage, text);
    // Size is in bytes and the vector holds DWORDs, hence the division by 4.
    blob.assign(source, source + D3D9ShaderBlob::Size(source) / 4);
}

TShader9::~TShader9()
{
    // The two names may be equal, and then the shader must be deleted once only.
    if (plainShader && plainShader != shader)
        glDeleteShader(plainShader);
    if (shader)
        glDeleteShader(shader);
}

bool TShader9::Compile(std::string& log)
{
    const bool alphaTested = stage == D3D9ShaderBlob::Pixel && text.find("COLOR0") != std::string::npos;
    // The vertex epilogue maps depth with 2z - w, so 0 becomes -w and w stays w, and it negates y.
    // The pixel epilogue rounds alpha to 8 bits: 0.5 becomes int(127.5 + 0.5) = 128 before it is
    // compared.
    const char* epilogue = stage == D3D9ShaderBlob::Vertex ? vertexEpilogue
                           : alphaTested                    ? pixelEpilogue
                                                            : plainEpilogue;
    shader = _Compile(epilogue, log);
    // With no test to leave out, both kinds of draw share one shader and Name never compiles
    // again.
    if (!alphaTested)
        plainShader = shader;
    return shader != 0;
}

GLuint TShader9::Name(bool alphaTested)
{
    if (alphaTested)
        return shader;
    if (!plainShader)
    {
        // The same text compiled once already: only the epilogue differs.
        std::string log;
        plainShader = _Compile(plainEpilogue, log);
        // Falling back to the tested shader also stops later draws from retrying the compile.
        if (!plainShader)
            plainShader = shader;
    }
    return plainShader;
}

GLuint TShader9::_Compile(const char* epilogue, std::string& log) const
{
    std::string version = "#version 330 core\n";
    std::string body = text;
    int firstLine = 1;
    if (body.compare(0, 8, "#version") == 0)
    {
        const size_t end = body.find('\n');
        version = body.substr(0, end == std::string::npos ? body.size() : end + 1);
        body = end == std::string::npos ? "" : body.substr(end + 1);
        firstLine = 2;
    }
    const std::string source = version + "#define main qd3d_main\n#line " + std::to_string(firstLine) + "\n" + body +
                               "\n" + epilogue;

    const GLuint name = glCreateShader(stage == D3D9ShaderBlob::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* sources[] = {source.c_str()};
    glShaderSource(name, 1, sources, nullptr);
    glCompileShader(name);
    GLint status = GL_FALSE;
    glGetShaderiv(name, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return name;
    GLint length = 0;
    glGetShaderiv(name, GL_INFO_LOG_LENGTH, &length);
    // At least one character is allocated even when GL reports no log, so the string has room for
    // the terminator; the resize then cuts at the terminator.
    log.assign(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(name, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    while (!log.empty() && (log.back() == '\n' || log.back() == ' '))
        log.pop_back();
    glDeleteShader(name);
    return 0;
}

// Callers may pass null data to learn the size first, then call again with a buffer. A buffer that
// is too small gets nothing written, and *size stays as it was.
HRESULT TShader9::_Function(void* data, UINT* size) const
{
    if (!size)
        return D3DERR_INVALIDCALL;
    const UINT bytes = static_cast<UINT>(blob.size() * 4);
    if (data)
    {
        if (*size < bytes)
            return D3DERR_INVALIDCALL;
        std::memcpy(data, blob.data(), bytes);
    }
    *size = bytes;
    return D3D_OK;
}

template <class Interface>
TShaderObject9<Interface>::~TShaderObject9()
{
    // This body runs before the TShader9 base destructor, so the context is already current when
    // the GL shaders are deleted there.
    this->device->MakeCurrent();
    this->device->Forget(this);
}

template <class Interface>
HRESULT TShaderObject9<Interface>::GetDevice(IDirect3DDevice9** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    this->device->AddRef();
    *result = this->device;
    return D3D_OK;
}

// Specialised per interface, and declared ahead of the instantiations below, which would otherwise
// need a general definition.
template <>
bool TShaderObject9<IDirect3DVertexShader9>::_Implements(REFIID riid) const
{
    return riid == IID_IDirect3DVertexShader9;
}

template <>
bool TShaderObject9<IDirect3DPixelShader9>::_Implements(REFIID riid) const
{
    return riid == IID_IDirect3DPixelShader9;
}

// The template's members are defined in this source file, so both versions are instantiated here
// for other files to link against.
template class TShaderObject9<IDirect3DVertexShader9>;
template class TShaderObject9<IDirect3DPixelShader9>;
