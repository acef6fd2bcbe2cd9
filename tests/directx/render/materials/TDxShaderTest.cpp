/*
 * Tests the Direct3D shader and its manager from variant lookup to the drawn pixel. Most drawing
 * tests compile an effect from source, wrap it in a variant keyed by vertex format, defines and
 * texture mask, load it into a shader and compare the colour that Draw returns, while failures are
 * read from the log. Each loaded variant takes a program from the manager's pool, so the tests
 * compare the free count before and after loading, unloading, reloading and ending the manager.
 */
#include "directx/render/DxShaderDrawFixture.h"

#include "FatalMatcher.h"
#include "directx/render/materials/DxNativeTexture.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/render/materials/TTexture.h"
#include "core/system/TrackedMemory.h"
#include "engine/render/meshes/TVertexFormat.h"

namespace {

// Writes (0, 1, 0, 1) into the parameter of its name.
class TDxTestTint : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        ++calls;
        const float green[4] = {0, 1, 0, 1};
        parameter->SetVector(green);
    }
    // Shared by all instances, because the shader finds the plugin by name and the tests hold no
    // instance to ask. Set it to zero before counting.
    static inline int calls = 0;
};
// Registration is what lets an effect parameter called TDxTestTint find this class; Missing and
// Lost in the tests below have no such plugin.
QUELLARY_PLUGIN(TDxTestTint, TShaderParameterPlugin);

TEST_F(DxShaderTest, DefineKeyIsTheNameOfTheDefinesInSetOrder)
{
    TDxShader* shader = static_cast<TDxShader*>(manager->CreateShader(TName("defines", 1)));
    EXPECT_TRUE(shader->GetVariantKey().IsEmpty());
    shader->SetDefine(TName("a", 1), TName("b", 1));
    EXPECT_EQ(shader->GetVariantKey(), TName("a=b|"));
    shader->SetDefine(TName("c", 1), TName("d", 1));
    // The key follows the order of TName's own comparison, which need not be alphabetical, so the
    // expected string is chosen with that same comparison.
    const std::string both = TName("a") < TName("c") ? "a=b|c=d|" : "c=d|a=b|";
    EXPECT_EQ(shader->GetVariantKey(), TName(both.c_str()));
    shader->RemoveDefine(TName("c"));
    shader->RemoveDefine(TName("a"));
    EXPECT_TRUE(shader->GetVariantKey().IsEmpty());
    // Creating a shader under a name already in use returns the existing one, while FindShader
    // gives null for an unknown name and creates nothing.
    EXPECT_EQ(manager->CreateShader(TName("defines")), shader);
    EXPECT_EQ(manager->FindShader(TName("missing")), nullptr);
}

TEST_F(TDxShaderDrawTest, MissingVariantIsFatalWithItsKeyAndTheMasksSlotNames)
{
    // The sole variant has no define and mask 0, so the request built below, with a define and
    // three texture slots, matches nothing.
    std::vector<TDxShaderProgramData> variants = {
        Variant(format.key, TName(), 0, Compiled(QuadSource("", "vec4(1.0)")))};
    TDxShader* shader = Load("quad", variants);
    shader->SetDefine(TName("fog", 1), TName("on", 1));
    TTestTexture* texture = Texture(0xFFFFFFFF);
    shader->SetTexture(2, texture);
    TMaterial material;
    material.aTexture[0] = texture;
    material.aTexture[13] = texture;
    // The slots were written directly, so the mask has to be rebuilt from them: slots 0 and 13
    // give 1 + 8192 = 8193. Joined with the shader's slot 2, which is 4, that makes the 8197 of
    // the message.
    material.UpdateTextureMask();
    EXPECT_FATAL(shader->Begin(nullptr, &format, &material), "TDxShader::_Compile",
                 "unlinked shader 'quad' (mesh '' node ''): vertex 'xyzw' define 'fog=on|' texture 8197= color0 "
                 "normal0 user7 (shd 4= normal0, mat 8193= color0 user7)");
}

TEST_F(TDxShaderDrawTest, PluginBindingsWriteTheColourOfEachDraw)
{
    // The output is the sum of both parameters. The tint starts red, so a green pixel proves that
    // the plugin's value replaced the one in the effect. Missing asks for a plugin that is not
    // registered, and Stray is a texture with no sampler: both are logged, and the effect still
    // draws.
    const std::vector<uint8_t> effect = Compiled(QuadSource(R"(
parameter float4 TDxTestTint = 1, 0, 0, 1
{
    string plugin = "yes"
}
parameter float4 Missing = 0, 0, 0, 0
{
    string plugin = "yes"
}
parameter texture Stray
{
    string rid = "bark"
}
)",
                                                            "TDxTestTint + Missing"));
    std::vector<TDxShaderProgramData> variants = {Variant(format.key, TName(), 0, effect)};
    // Cleared before loading, so the count of 1 after the first Draw also shows that loading
    // itself calls no plugin.
    TDxTestTint::calls = 0;
    TDxShader* shader = Load("tinted", variants);
    EXPECT_EQ(LogLines("undeclared shader plugin").size(), 1u);
    EXPECT_NE(LogText().find("TDxShader::_Prepare(): error: 'Missing': undeclared shader plugin"), std::string::npos);
    EXPECT_EQ(LogLines("sampler not specified").size(), 1u);
    EXPECT_NE(LogText().find("shader 'tinted' texture 'Stray' sampler not specified"), std::string::npos);
    EXPECT_EQ(Draw(shader), 0x00FF00u);
    EXPECT_EQ(TDxTestTint::calls, 1);
    // A local parameter set once reaches the variant.
    ASSERT_EQ(shader->GetParameterCount(), 2);
    const float blue[4] = {0, 0, 1, 1};
    shader->FindParameter(TName("Missing"))->SetVector(blue);
    // The plugin writes green again and the local value adds blue, which makes cyan.
    EXPECT_EQ(Draw(shader), 0x00FFFFu);
}

TEST_F(TDxShaderDrawTest, VariantsSharingAnEffectReleaseItOnceAndDrawNothingWithoutOne)
{
    const int freePrograms = manager->GetFreeProgramCount();
    std::vector<TDxShaderProgramData> variants = {
        Variant(format.key, TName(), 0, Compiled(QuadSource("", "vec4(1.0, 0.0, 0.0, 1.0)"))),
        Variant(format.key, TName(), 1, {}), Variant(format.key, TName(), 2, {1, 2, 3})};
    variants[1].effect = 0; // shares variant 0's effect
    variants[2].effect = 1u << 20; // outside the shader's bytes
    TDxShader* shader = Load("shared", variants);
    // Each of the three variants takes a program, even the one whose effect cannot be read.
    EXPECT_EQ(manager->GetFreeProgramCount(), freePrograms - 3);
    ASSERT_EQ(shader->GetEffectCount(), 3);
    ID3DXEffect* effect = shader->GetEffect(0);
    ASSERT_NE(effect, nullptr);
    // Variants that name the same offset get the same effect object, and a bad offset leaves null
    // in its place, so effect indices still match variant indices.
    EXPECT_EQ(shader->GetEffect(1), effect);
    EXPECT_EQ(shader->GetEffect(2), nullptr);
    EXPECT_EQ(LogLines("lie outside").size(), 1u);

    TMaterial material;
    // The mask picks the variant: 1 selects the one that borrows variant 0's effect, and drawing
    // red shows that the borrowed effect works.
    material.textureMask = 1;
    EXPECT_EQ(Draw(shader, &material), 0xFF0000u);
    // The variant without an effect draws nothing and says so once.
    material.textureMask = 2;
    EXPECT_EQ(Draw(shader, &material), 0x000000u);
    EXPECT_EQ(Draw(shader, &material), 0x000000u);
    EXPECT_EQ(LogLines("has no effect").size(), 1u);

    // The extra reference keeps the effect alive past the unload so that Release can report what
    // is left. Zero means the shader gave up all its own references; one forgotten for the sharing
    // variant would show as 1.
    effect->AddRef();
    shader->OnResourceUnload();
    EXPECT_EQ(effect->Release(), 0u);
    EXPECT_EQ(manager->GetFreeProgramCount(), freePrograms);
}

TEST_F(TDxShaderDrawTest, ProgramErrorGivesPreparesLineWithTheDevicesLog)
{
    // The effect itself compiles, and the unknown identifier comes to light when the device builds
    // the pixel program during loading. The result is a null effect and one log line that joins
    // the failed call, its result code and the device's message.
    std::vector<TDxShaderProgramData> variants = {
        Variant(format.key, TName(), 0, Compiled(QuadSource("", "undeclared")))};
    TDxShader* shader = Load("broken", variants);
    EXPECT_EQ(shader->GetEffect(0), nullptr);
    const std::vector<std::string> lines = LogLines("D3DXCreateEffectEx");
    // Stops the test here on failure, because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("TDxShader::_Prepare(): error: D3DXCreateEffectEx( iDevice , data, size, 0, 0, 0, "
                             "D3DXFX_NOT_CLONEABLE , ((TDxShaderManager*)pShaderMng)->pGlobalEffectPool, &pCEffect, "
                             "&pError ) error: 0x80004005 info: technique 'defaultshader' pass 'p0' pixel program: "
                             "0:2(30): error: `undeclared' undeclared\""),
              std::string::npos)
        << lines[0];
}

TEST_F(TDxShaderDrawTest, GlobalsAndSlotTexturesComeThroughTheGlobalEffect)
{
    const std::string global = QuadSource(R"(
parameter shared float4 TDxTestTint
parameter shared float4 Lost
parameter shared texture Color0
)",
                                          "TDxTestTint + Lost + texture(Color0, vec2(0.5))");
    TDxGlobalParameter records[3] = {};
    records[0].key = TName("TDxTestTint", 1);
    // The flag asks for a plugin named like the key. Lost is flagged but has none, hence the
    // single log line; Color0 is unflagged and gets its texture from slot 0.
    records[0].parameter.flags = TDxShaderParameter::FlagPlugin;
    records[1].key = TName("Lost", 1);
    records[1].parameter.flags = TDxShaderParameter::FlagPlugin;
    records[2].key = TName("Color0", 1);
    manager->SetGlobalParameters(records, 3);
    const std::vector<uint8_t> globalBytes = Compiled(global);
    manager->SetGlobalEffect(globalBytes.data(), static_cast<uint32_t>(globalBytes.size()));
    EXPECT_EQ(LogLines("unable to find shader parameter plugin").size(), 1u);
    EXPECT_NE(LogText().find("unable to find shader parameter plugin 'Lost'"), std::string::npos);

    // The drawing effect reads the shared tint and the slot texture.
    std::vector<TDxShaderProgramData> variants = {Variant(
        format.key, TName(), 1,
        Compiled(QuadSource("parameter shared float4 TDxTestTint\nparameter shared texture Color0\n",
                            "TDxTestTint * 0.5 + texture(Color0, vec2(0.5))")))};
    auto* shader = static_cast<TDxShader*>(manager->CreateShader(TName("slots", 1)));
    // Set before the load, with bit 0 standing for slot 0, the slot that feeds the shared Color0.
    // The resource bytes must also be in place before OnResourceLoad, because the variant's effect
    // is read from them.
    shader->globalTextureMask = 1;
    shader->SetVariants(variants.data(), 1);
    shader->SetResourceBytes(data.data(), static_cast<uint32_t>(data.size()));
    shader->OnResourceLoad();
    shader->SetTexture(0, Texture(0xFF0000FF)); // blue
    TMaterial material;
    // The shared tint is still zero here, since drawing does not run the plugins of global
    // parameters, so just the blue texture shows.
    EXPECT_EQ(Draw(shader, &material), 0x0000FFu);
    TDxTestTint::calls = 0;
    // This is the step that runs the global plugins. One call is expected, because Lost found no
    // plugin.
    manager->UpdateGlobalParameters();
    EXPECT_EQ(TDxTestTint::calls, 1);
    // The material's slot 0 wins over the shader's.
    material.aTexture[0] = Texture(0xFFFF0000); // red
    material.UpdateTextureMask();
    // The tint is now green, and half of it gives 0x80. Added to the red texture that makes
    // 0xFF8000, with no trace of the shader's blue one.
    EXPECT_EQ(Draw(shader, &material), 0xFF8000u);

    // A lost device empties the slot parameters the programs bind.
    auto* slot = static_cast<TDxShaderParameter*>(manager->FindGlobalParameter(TName("Color0")));
    // Binds a texture by hand, so that the parameter surely holds something when the device is
    // lost.
    slot->effect->SetTexture(slot->handle, textures[0]->native);
    shader->OnDeviceLost();
    // Starts out non-null, so the null found afterwards must have been written by GetTexture.
    IDirect3DBaseTexture9* held = textures[0]->native;
    ASSERT_EQ(slot->effect->GetTexture(slot->handle, &held), D3D_OK);
    EXPECT_EQ(held, nullptr);
    // Pairs with the loss above, so the shader is not left in its lost state.
    shader->OnDeviceReset();
}

TEST_F(DxShaderTest, DroppingUnloadedTexturesKeepsSlotsTwelveAndThirteen)
{
    auto* shader = static_cast<TDxShader*>(manager->CreateShader(TName("slots", 1)));
    TTexture unloaded;
    TTexture loaded;
    loaded.state = TResource::StateLoaded;
    // Fills every slot, with a loaded texture in slot 5 alone. Slots 12 and 13 keep their bits
    // although their texture is unloaded, so the mask ends as 32 + 4096 + 8192 = 12320.
    for (int slot = 0; slot < TShader::MaxTextures; ++slot)
        shader->SetTexture(slot, slot == 5 ? &loaded : &unloaded);
    manager->DropUnloadedTextures();
    EXPECT_EQ(shader->textureMask, (1u << 5) | (1u << 12) | (1u << 13));
}

TEST_F(DxShaderTest, TechniqueOperationsAreUnimplemented)
{
    TShader* shader = manager->CreateShader(TName("techniques", 1));
    EXPECT_FATAL(shader->ValidateTechnique(), "TDxShader::ValidateTechnique", "unimplemented");
    EXPECT_FATAL(shader->SetTechnique(), "TDxShader::SetTechnique", "unimplemented");
    EXPECT_FATAL(shader->GetTechnique(), "TDxShader::GetTechnique", "unimplemented");
}

} // namespace

namespace {

TEST_F(DxShaderTest, TheProgramsShaderManagerIsTheDirect3DOne)
{
    // The cast yields null unless the object behind the global pointer really is a
    // TDxShaderManager, whatever type the pointer is declared with.
    EXPECT_NE(dynamic_cast<TDxShaderManager*>(g_ShaderManager), nullptr);
}

TEST_F(DxShaderTest, GlobalParameterBlockIsReadByNameAndFlagsAndRefusedWhenShort)
{
    TDxGlobalParameter records[2] = {};
    records[0].key = TName("Zeta", 1);
    records[1].key = TName("Alpha", 1);
    records[1].parameter.flags = TDxShaderParameter::FlagPlugin;
    // The block is a 4-byte record count followed directly by the records as raw bytes.
    std::vector<uint8_t> block(4 + sizeof(records));
    const int32_t count = 2;
    std::memcpy(block.data(), &count, 4);
    std::memcpy(block.data() + 4, static_cast<const void*>(records), sizeof(records));
    ASSERT_EQ(manager->SetBlock(0, block.data(), static_cast<int32_t>(block.size())), 0);
    ASSERT_EQ(manager->GetGlobalParameterCount(), 2);
    auto* alpha = static_cast<TDxShaderParameter*>(manager->FindGlobalParameter(TName("Alpha")));
    ASSERT_NE(alpha, nullptr);
    // Alpha is the second record, and its flag shows that the lookup by name returned that record
    // and not the first.
    EXPECT_EQ(alpha->flags, TDxShaderParameter::FlagPlugin);
    EXPECT_EQ(manager->FindGlobalParameter(TName("Beta")), nullptr);
    EXPECT_EQ(manager->GetDataSize(), static_cast<int>(4 + 2 * sizeof(TDxGlobalParameter)));
    const void* out = nullptr;
    int32_t outSize = 0;
    // A result of 1 means that no block is given out: reading one back needs block writing to be
    // switched on first, which this test does not do.
    EXPECT_EQ(manager->GetBlock(0, &out, &outSize), 1);

    // One byte less cannot hold the two records that the count promises. The block is refused as a
    // whole, and the table read earlier is emptied too, not kept.
    EXPECT_EQ(manager->SetBlock(0, block.data(), static_cast<int32_t>(block.size()) - 1), 1);
    EXPECT_EQ(manager->GetGlobalParameterCount(), 0);
    EXPECT_EQ(LogLines("global parameter table").size(), 1u);
}

} // namespace

namespace {

TEST_F(TDxShaderDrawTest, LoadingTakesFromThePoolsNotTheAllocator)
{
    const std::vector<uint8_t> effect = Compiled(QuadSource("", "vec4(1.0)"));
    // Counts the tracked blocks alive at this moment, so memory that is taken and returned during
    // a load cancels out.
    auto trackedBlocks = [] {
        const TTrackedMemoryCounters counters = GetTrackedMemoryCounters();
        return counters.allocations - counters.releases;
    };
    std::vector<TDxShaderProgramData> one = {Variant(format.key, TName(), 0, effect)};
    std::vector<TDxShaderProgramData> eight;
    for (uint32_t mask = 0; mask < 8; ++mask)
        eight.push_back(Variant(format.key, TName(), mask, effect));
    Load("one", one); // the first load may intern names
    // Both variant lists are built before this first reading, so they do not enter the
    // differences.
    const int32_t before = trackedBlocks();
    Load("one again", one);
    const int32_t afterOne = trackedBlocks();
    const int freePrograms = manager->GetFreeProgramCount();
    Load("eight", eight);
    // A shader with eight variants must cost as many blocks as one with a single variant. If each
    // variant took just one block of its own, this difference would be seven larger.
    EXPECT_EQ(trackedBlocks() - afterOne, afterOne - before);
    EXPECT_EQ(manager->GetFreeProgramCount(), freePrograms - 8);
}

} // namespace

namespace {

TEST_F(TDxShaderDrawTest, ReloadingShadersEmptiesTheirVariantsAndReturnsTheirPrograms)
{
    const int freePrograms = manager->GetFreeProgramCount();
    std::vector<TDxShaderProgramData> variants = {
        Variant(format.key, TName(), 0, Compiled(QuadSource("", "vec4(1.0)")))};
    TDxShader* shader = Load("reloaded", variants);
    ID3DXEffect* effect = shader->GetEffect(0);
    ASSERT_NE(effect, nullptr);
    effect->AddRef();
    manager->ReloadShaders();
    // The shader object survives the reload, so the pointer stays usable, but it has no variants
    // left and needs new ones before it can draw.
    EXPECT_EQ(shader->GetVariantCount(), 0);
    EXPECT_EQ(shader->GetEffectCount(), 0);
    EXPECT_EQ(manager->GetFreeProgramCount(), freePrograms);
    EXPECT_EQ(effect->Release(), 0u);
}

} // namespace

namespace {

TEST_F(TDxShaderDrawTest, EndingTheManagerReleasesLoadedShadersBeforeTheDeviceGoes)
{
    std::vector<TDxShaderProgramData> variants = {
        Variant(format.key, TName(), 0, Compiled(QuadSource("", "vec4(1.0)")))};
    const int freePrograms = manager->GetFreeProgramCount();
    TDxShader* shader = Load("ending", variants);
    ID3DXEffect* effect = shader->GetEffect(0);
    ASSERT_NE(effect, nullptr);
    effect->AddRef();
    // Ending the manager has to unload shaders that are still loaded, because their effects were
    // built on the device and must go before it does. The shader itself can still be asked about
    // its state afterwards.
    manager->EndManager();
    EXPECT_EQ(effect->Release(), 0u);
    EXPECT_EQ(shader->GetProgramCount(), 0);
    EXPECT_EQ(shader->state, TResource::StateUnloaded);
    EXPECT_EQ(manager->GetFreeProgramCount(), freePrograms);
}

// The manager outlives the program's start: a later start must not build its
// effects on the device that went with this one.
TEST_F(TDxShaderDrawTest, AnEndedManagerKeepsNoDeviceForTheNextStart)
{
    // Confirms that the manager held this device to begin with, so the null below is the work of
    // EndManager. The filter pointer has to be cleared along with it.
    ASSERT_EQ(manager->GetDevice(), device);
    manager->EndManager();
    EXPECT_EQ(manager->GetDevice(), nullptr);
    EXPECT_EQ(manager->GetFilter(), nullptr);
}

} // namespace
