/*
 * Takes effect source text through the whole chain: CompileEffectSource parses it,
 * D3DXEffectFormat::Write turns it into bytes, and D3DXCreateEffectEx builds an effect from those
 * on the fixture's device. The tests then read parameters back, draw and look at the colour, or
 * record the device calls a pass makes. TEffect9Test owns the effects it creates and the optional
 * pool, and releases them before the device goes. The last test damages the bytes or the program
 * and expects a reason in the error buffer.
 */
#include "DrawFixture.h"

#include "platform/d3d9/D3DX9Effect.h"
#include "tools/effect-compiler/TEffectSource.h"

#include <string>
#include <vector>

namespace {

// Pixels to clip space through Scale; the colour comes from Tint.
const char* const quadEffect = R"(
parameter float4 Scale = 0.03125, 0.041666668, 0, 0
parameter shared float4 Tint = 0, 0, 1, 1
parameter float4 Colour = 1, 0, 0, 1
{
    string rid = "bark"
    int texturesampler = 2
}
parameter texture Color0
parameter float Unread
technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 0
        sampler 0 MinFilter = 1
        vertex <<<
        in vec4 POSITION0;
        void main()
        {
            gl_Position = vec4(POSITION0.x * Scale.x - 1.0, 1.0 - POSITION0.y * Scale.y, POSITION0.z, 1.0);
        }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = COLOUR_SOURCE + texture(Color0, vec2(0.5)) * 0.0; }
        >>>
    }
}
technique second
{
    pass only
    {
        vertex <<<
        void main() { gl_Position = vec4(0.0); }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = vec4(Unread); }
        >>>
    }
}
)";

// Puts an expression in place of the marker in the pixel program, which decides what parameter the
// quad's colour comes from: "Colour" leaves Tint unread, and "Tint" leaves Colour unread. The 13
// is the marker's length. A marker missing from the text would make replace throw.
std::string Source(const char* colourSource)
{
    std::string source = quadEffect;
    source.replace(source.find("COLOUR_SOURCE"), 13, colourSource);
    return source;
}

// Uses EXPECT because a GoogleTest ASSERT cannot return from a function that has a result. After a
// failed compile it therefore still writes out whatever the effect holds.
std::vector<uint8_t> Compiled(const std::string& source)
{
    D3DXEffectFormat::TEffect effect;
    TEffectSourceError error;
    EXPECT_TRUE(CompileEffectSource(source, effect, error)) << error.line << ": " << error.text;
    return D3DXEffectFormat::Write(effect);
}

// Relies on the buffer's text ending in a zero byte. A null buffer gives a placeholder, so it can
// be streamed into a failure message.
std::string Text(ID3DXBuffer* buffer)
{
    return buffer ? std::string(static_cast<const char*>(buffer->GetBufferPointer())) : std::string("(none)");
}

// Writes down every call an effect makes and forwards none of them.
class TRecordingManager final : public ID3DXEffectStateManager
{
public:
    // In the order the calls arrived. Tests compare the whole list, so an added, missing or
    // reordered call fails.
    std::vector<std::string> calls;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    // Only counts and never deletes, because the manager lives on the test's stack.
    ULONG Release() override { return --references; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return Note("SetTransform"); }
    HRESULT SetMaterial(const void*) override { return Note("SetMaterial"); }
    HRESULT SetLight(DWORD, const void*) override { return Note("SetLight"); }
    HRESULT LightEnable(DWORD, BOOL) override { return Note("LightEnable"); }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        // States appear by number, so the expected lists show 22 for D3DRS_CULLMODE and 7 for
        // D3DRS_ZENABLE.
        return Note("SetRenderState " + std::to_string(state) + " " + std::to_string(value));
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override
    {
        // Addresses differ between runs, so the text says only whether a texture was given.
        return Note("SetTexture " + std::to_string(stage) + (texture ? " texture" : " null"));
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        return Note("SetTextureStageState " + std::to_string(stage) + " " + std::to_string(type) + " " +
                    std::to_string(value));
    }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        return Note("SetSamplerState " + std::to_string(sampler) + " " + std::to_string(type) + " " +
                    std::to_string(value));
    }
    HRESULT SetNPatchMode(float) override { return Note("SetNPatchMode"); }
    HRESULT SetFVF(DWORD) override { return Note("SetFVF"); }
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override
    {
        return Note(shader ? "SetVertexShader program" : "SetVertexShader null");
    }
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override
    {
        // Only the first float is written down, with the six decimals of std::to_string: 0.03125
        // becomes "0.031250". A change in the other components goes unseen.
        return Note("SetVertexShaderConstantF " + std::to_string(start) + " " + std::to_string(count) + " " +
                    std::to_string(data[0]));
    }
    HRESULT SetVertexShaderConstantI(UINT, const int*, UINT) override { return Note("SetVertexShaderConstantI"); }
    HRESULT SetVertexShaderConstantB(UINT, const BOOL*, UINT) override { return Note("SetVertexShaderConstantB"); }
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override
    {
        return Note(shader ? "SetPixelShader program" : "SetPixelShader null");
    }
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override
    {
        return Note("SetPixelShaderConstantF " + std::to_string(start) + " " + std::to_string(count) + " " +
                    std::to_string(data[0]));
    }
    HRESULT SetPixelShaderConstantI(UINT, const int*, UINT) override { return Note("SetPixelShaderConstantI"); }
    HRESULT SetPixelShaderConstantB(UINT, const BOOL*, UINT) override { return Note("SetPixelShaderConstantB"); }

    // The 1 stands for the test's own hold. It is public so that a test can check that the effect
    // gave its reference back.
    ULONG references = 1;

private:
    // Reports success so that the effect carries on with the pass, though the device was not
    // touched.
    HRESULT Note(const std::string& call)
    {
        calls.push_back(call);
        return D3D_OK;
    }
};

class TEffect9Test : public DrawTest
{
protected:
    // Order matters: effects first, then the pool they may share, then the device in the base
    // class. A count other than 0 means that a test or the effect code kept a reference.
    void TearDown() override
    {
        for (ID3DXEffect* effect : effects)
        {
            EXPECT_EQ(effect->Release(), 0u);
        }
        if (pool)
        {
            EXPECT_EQ(pool->Release(), 0u);
        }
        DrawTest::TearDown();
    }

    // Returns null on failure after reporting the error text, so callers check the result before
    // use. Tests must not release the effect themselves, as TearDown does so.
    ID3DXEffect* Create(const std::vector<uint8_t>& bytes, ID3DXEffectPool* effectPool = nullptr)
    {
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCreateEffectEx(device, bytes.data(), static_cast<UINT>(bytes.size()), nullptr,
                                              nullptr, nullptr, D3DXFX_NOT_CLONEABLE, effectPool, &effect, &errors);
        EXPECT_EQ(hr, D3D_OK) << Text(errors);
        if (errors)
            errors->Release();
        if (effect)
            effects.push_back(effect);
        return effect;
    }

    // A full-target quad drawn with pass 0 of the effect; the centre pixel.
    uint32_t DrawWith(ID3DXEffect* effect)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        UINT passes = 0;
        // No technique is chosen, so the effect's default one runs; the tests' colours come from
        // "defaultshader". With DONOTSAVESTATE, End does not restore the device, and the pass's
        // states stay set after the draw.
        EXPECT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
        EXPECT_EQ(passes, 1u);
        EXPECT_EQ(effect->BeginPass(0), D3D_OK);
        EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(0, 0, Width, Height), 2), D3D_OK);
        effect->EndPass();
        effect->End();
        return Rgb(ReadBack()[(Height / 2) * Width + Width / 2]);
    }

    std::vector<ID3DXEffect*> effects;
    ID3DXEffectPool* pool = nullptr;
};

TEST_F(TEffect9Test, ParametersWalkInEffectOrderWithTheirAnnotations)
{
    ID3DXEffect* effect = Create(Compiled(Source("Colour")));
    ASSERT_NE(effect, nullptr);
    D3DXEFFECT_DESC effectDesc{};
    ASSERT_EQ(effect->GetDesc(&effectDesc), D3D_OK);
    EXPECT_EQ(effectDesc.Parameters, 5u);
    EXPECT_EQ(effectDesc.Techniques, 2u);
    struct Expected
    {
        const char* name;
        D3DXPARAMETER_CLASS parameterClass;
        D3DXPARAMETER_TYPE type;
        UINT annotations;
        DWORD flags;
    };
    // In the order of declaration in the source. Annotations count under their parameter and not
    // as parameters, so Colour's two do not raise the total of 5.
    const Expected expected[] = {
        {"Scale", D3DXPC_VECTOR, D3DXPT_FLOAT, 0, 0},
        {"Tint", D3DXPC_VECTOR, D3DXPT_FLOAT, 0, D3DX_PARAMETER_SHARED},
        {"Colour", D3DXPC_VECTOR, D3DXPT_FLOAT, 2, 0},
        {"Color0", D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0},
        {"Unread", D3DXPC_SCALAR, D3DXPT_FLOAT, 0, 0},
    };
    const D3DXHANDLE technique = effect->GetTechniqueByName("defaultshader");
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(effect->GetTechniqueByName("missing"), nullptr);
    // Matches the list above for "defaultshader". Tint is FALSE because the inserted expression is
    // Colour, and Unread is FALSE because only the second technique reads it.
    const BOOL used[] = {TRUE, FALSE, TRUE, TRUE, FALSE};
    for (UINT i = 0; i < 5; ++i)
    {
        const D3DXHANDLE parameter = effect->GetParameter(nullptr, i);
        D3DXPARAMETER_DESC desc{};
        ASSERT_EQ(effect->GetParameterDesc(parameter, &desc), D3D_OK);
        EXPECT_STREQ(desc.Name, expected[i].name);
        EXPECT_EQ(desc.Class, expected[i].parameterClass) << i;
        EXPECT_EQ(desc.Type, expected[i].type) << i;
        EXPECT_EQ(desc.Annotations, expected[i].annotations) << i;
        EXPECT_EQ(desc.Flags, expected[i].flags) << i;
        // Looking up by name and by index must give the same handle.
        EXPECT_EQ(effect->GetParameterByName(nullptr, expected[i].name), parameter);
        EXPECT_EQ(effect->IsParameterUsed(parameter, technique), used[i]) << i;
    }
    EXPECT_EQ(effect->GetParameter(nullptr, 5), nullptr);
    // Here the technique is given by its name instead of a handle.
    EXPECT_TRUE(effect->IsParameterUsed(effect->GetParameterByName(nullptr, "Unread"), "second"));

    const D3DXHANDLE colour = effect->GetParameterByName(nullptr, "Colour");
    LPCSTR rid = nullptr;
    ASSERT_EQ(effect->GetString(effect->GetAnnotationByName(colour, "rid"), &rid), D3D_OK);
    EXPECT_STREQ(rid, "bark");
    INT sampler = 0;
    ASSERT_EQ(effect->GetInt(effect->GetAnnotationByName(colour, "texturesampler"), &sampler), D3D_OK);
    EXPECT_EQ(sampler, 2);
    EXPECT_EQ(effect->GetAnnotationByName(colour, "plugin"), nullptr);
    // Annotation 1 is the integer texturesampler; reading it as a string must fail rather than
    // convert.
    EXPECT_EQ(effect->GetString(effect->GetAnnotation(colour, 1), &rid), D3DERR_INVALIDCALL);
}

TEST_F(TEffect9Test, QuadTakesItsColourFromTheVectorSet)
{
    ID3DXEffect* effect = Create(Compiled(Source("Colour")));
    ASSERT_NE(effect, nullptr);
    // Nothing has been set yet, so this is the red default from the source.
    EXPECT_EQ(DrawWith(effect), 0xFF0000u);
    const D3DXVECTOR4 green{0, 1, 0, 1};
    ASSERT_EQ(effect->SetVector("Colour", &green), D3D_OK);
    EXPECT_EQ(DrawWith(effect), 0x00FF00u);
    D3DXVECTOR4 read{};
    ASSERT_EQ(effect->GetVector(effect->GetParameterByName(nullptr, "Colour"), &read), D3D_OK);
    EXPECT_EQ(read.y, 1.0f);

    // A value set inside a pass reaches the draw after CommitChanges.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    effect->Begin(nullptr, D3DXFX_DONOTSAVESTATE);
    effect->BeginPass(0);
    const D3DXVECTOR4 white{1, 1, 1, 1};
    // BeginPass has already sent the green value to the device, so without a commit the draw would
    // still come out green.
    effect->SetVector("Colour", &white);
    EXPECT_EQ(effect->CommitChanges(), D3D_OK);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, Width, Height), 2);
    effect->EndPass();
    effect->End();
    EXPECT_EQ(Rgb(ReadBack()[Width + 1]), 0xFFFFFFu);
}

TEST_F(TEffect9Test, SharedParameterSetThroughOneEffectReachesAnother)
{
    ASSERT_EQ(D3DXCreateEffectPool(&pool), D3D_OK);
    // Draws nothing useful. It exists to declare a shared Tint of the same name and type as the
    // quad effect's.
    const char* const global = R"(
parameter shared float4 Tint = 0, 0, 1, 1
technique defaultshader
{
    pass p0
    {
        vertex <<<
        void main() { gl_Position = vec4(0.0); }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = vec4(0.0); }
        >>>
    }
}
)";
    ID3DXEffect* globalEffect = Create(Compiled(global), pool);
    ID3DXEffect* drawing = Create(Compiled(Source("Tint")), pool);
    ASSERT_TRUE(globalEffect && drawing);
    // Draws the default blue first, so the yellow below must come from the value set through the
    // other effect.
    EXPECT_EQ(DrawWith(drawing), 0x0000FFu);
    const D3DXVECTOR4 yellow{1, 1, 0, 1};
    ASSERT_EQ(globalEffect->SetVector(globalEffect->GetParameterByName(nullptr, "Tint"), &yellow), D3D_OK);
    EXPECT_EQ(DrawWith(drawing), 0xFFFF00u);

    // Without the pool the parameter is the effect's own.
    ID3DXEffect* alone = Create(Compiled(Source("Tint")));
    ASSERT_NE(alone, nullptr);
    // Tint in the pool is yellow by now, and an effect made without the pool must still show its
    // own default blue.
    EXPECT_EQ(DrawWith(alone), 0x0000FFu);
}

TEST_F(TEffect9Test, EveryDeviceCallOfAPassGoesThroughTheStateManager)
{
    ID3DXEffect* effect = Create(Compiled(Source("Colour")));
    ASSERT_NE(effect, nullptr);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    Keep(texture);
    effect->SetTexture("Color0", texture);
    TRecordingManager manager;
    ASSERT_EQ(effect->SetStateManager(&manager), D3D_OK);
    // Set on the device directly, before Begin, to give it a known value to save. It differs from
    // the 1 the pass asks for, so the restore can be told apart.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // Zero flags, unlike in DrawWith, make Begin save the state that End puts back.
    ASSERT_EQ(effect->Begin(nullptr, 0), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    ASSERT_EQ(effect->CommitChanges(), D3D_OK);
    effect->EndPass();
    // The first eight calls come from BeginPass: programs, then states, then constants and the
    // texture. The last three come from CommitChanges, which sends constants and texture again
    // although nothing changed. 0.031250 is Scale's first component and 1.000000 is Colour's.
    // EndPass adds no call.
    const std::vector<std::string> pass = {
        "SetVertexShader program",
        "SetPixelShader program",
        "SetRenderState 22 1",
        "SetRenderState 7 0",
        "SetSamplerState 0 6 1",
        "SetVertexShaderConstantF 0 1 0.031250",
        "SetPixelShaderConstantF 0 1 1.000000",
        "SetTexture 0 texture",
        "SetVertexShaderConstantF 0 1 0.031250",
        "SetPixelShaderConstantF 0 1 1.000000",
        "SetTexture 0 texture",
    };
    EXPECT_EQ(manager.calls, pass);
    // End puts back, through the manager, what Begin saved from the device.
    manager.calls.clear();
    ASSERT_EQ(effect->End(), D3D_OK);
    // The texture, sampler and render states come back in the reverse of the order the pass set
    // them, followed by the two programs. Cull mode returns to 3, the D3DCULL_CCW set above.
    const std::vector<std::string> restored = {
        "SetTexture 0 null",           "SetSamplerState 0 6 1",  "SetRenderState 7 1", "SetRenderState 22 3",
        "SetVertexShader program",     "SetPixelShader program",
    };
    EXPECT_EQ(manager.calls, restored);
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    // The manager forwards nothing, so the device kept this value throughout. A 1 here would mean
    // that the pass had bypassed the manager.
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    effect->SetTexture("Color0", nullptr);
    // Must happen before the manager goes out of scope, or the effect would be left with a pointer
    // to a dead object. The count returning to 1 confirms the release.
    effect->SetStateManager(nullptr);
    EXPECT_EQ(manager.references, 1u);
}

TEST_F(TEffect9Test, BadDataAndProgramErrorsFailWithTheReason)
{
    const std::vector<uint8_t> good = Compiled(Source("Colour"));
    std::vector<uint8_t> magic = good;
    // 'X' is 0x58, the leading byte of the magic in the expected message.
    magic[0] = 'X';
    std::vector<uint8_t> counts = good;
    // The parameter count starts at byte 8, low byte first. Its small true value leaves the upper
    // bytes 0, so two bytes of 0xFF make 65535.
    counts[8] = 0xFF;
    counts[9] = 0xFF;
    // The error is compared as a prefix, so text that follows it is not checked.
    struct Case
    {
        std::vector<uint8_t> bytes;
        HRESULT result;
        std::string error;
    };
    // Damaged data gives D3DXERR_INVALIDDATA, whereas the last case is well-formed data whose
    // program GL rejects, hence E_FAIL. The effect compiler lets the undeclared name through, so
    // it comes to light only when the effect is created; the message then names technique, pass
    // and program, with the line counted inside that program's block.
    const Case cases[] = {
        {std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), D3DXERR_INVALIDDATA, ""},
        {magic, D3DXERR_INVALIDDATA, "not a compiled effect: the magic is 0x58464558 (byte 4)"},
        {counts, D3DXERR_INVALIDDATA, "65535 parameters do not fit in the data (byte 12)"},
        {Compiled(Source("Colour + undeclared")), E_FAIL,
         "technique 'defaultshader' pass 'p0' pixel program: 0:2(38): error: `undeclared' undeclared"},
    };
    for (const Case& test : cases)
    {
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* errors = nullptr;
        EXPECT_EQ(D3DXCreateEffectEx(device, test.bytes.data(), static_cast<UINT>(test.bytes.size()), nullptr,
                                     nullptr, nullptr, D3DXFX_NOT_CLONEABLE, nullptr, &effect, &errors),
                  test.result);
        EXPECT_EQ(effect, nullptr);
        // An ASSERT, because the code below uses the buffer and releases it.
        ASSERT_NE(errors, nullptr);
        const std::string text = Text(errors);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.substr(0, test.error.size()), test.error);
        errors->Release();
    }
}

} // namespace
