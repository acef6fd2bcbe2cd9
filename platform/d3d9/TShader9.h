#pragma once
// Vertex and pixel programs: the blob's GLSL compiled into a GL shader with
// the device's epilogue added (Direct3D's clip space and pixel centres for
// vertex programs, the alpha test for pixel programs). A compile error fails
// the creating call and is logged with GL's own message. A pixel program
// with the alpha test has a second GL shader without it, made on first use,
// for draws without the test: a shader that may discard a pixel leaves the
// depth test until after it has run, so every hidden pixel would be shaded.

#include "platform/d3d9/D3D9ShaderBlob.h"
#include "platform/d3d9/GLHeaders.h"
#include "platform/d3d9/TDeviceChild9.h"

#include <string>
#include <vector>

class TShader9
{
public:
    TShader9(D3D9ShaderBlob::Stage stage, const DWORD* blob);
    virtual ~TShader9();

    // False with GL's message in the log (and in Log()).
    bool Compile(std::string& log);
    GLuint Name() const { return shader; }
    // The shader for draws with or without the alpha test; without it, the
    // one that never discards (made now if need be).
    GLuint Name(bool alphaTested);
    D3D9ShaderBlob::Stage Stage() const { return stage; }
    virtual TChild9& Child() = 0;

protected:
    HRESULT _Function(void* data, UINT* size) const;

    D3D9ShaderBlob::Stage stage;
    std::vector<DWORD> blob;
    std::string text;
    GLuint shader = 0;
    // Without the alpha test; 0 until made, or the same as shader when the
    // program has no alpha test.
    GLuint plainShader = 0;

private:
    GLuint _Compile(const char* epilogue, std::string& log) const;
};

template <class Interface>
class TShaderObject9 final : public TDeviceChild9<Interface>, public TShader9
{
public:
    TShaderObject9(TDevice9* device, D3D9ShaderBlob::Stage stage, const DWORD* blob)
        : TDeviceChild9<Interface>(device), TShader9(stage, blob)
    {
    }
    ~TShaderObject9() override;

    TChild9& Child() override { return *this; }
    HRESULT GetDevice(IDirect3DDevice9** result) override;
    HRESULT GetFunction(void* data, UINT* size) override { return _Function(data, size); }

protected:
    bool _Implements(REFIID riid) const override;
};

using TVertexShader9 = TShaderObject9<IDirect3DVertexShader9>;
using TPixelShader9 = TShaderObject9<IDirect3DPixelShader9>;
