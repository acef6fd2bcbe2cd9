/*
 * Draws or clears through Direct3D 9 and judges device state mainly by where colour lands. A test
 * sets state on the fixture's device, issues a Clear or a Draw, copies the target back with
 * ReadBack, then compares pixel counts and single pixels. The counts catch a wrong size, and the
 * corner pixels catch a shift. Quads starting at -0.5 follow Direct3D 9's rule that pixel centres
 * lie on whole coordinates, so an edge at -0.5 takes in all of pixel 0.
 */
#include "DrawFixture.h"

namespace {

using StateTest = DrawTest;

// Alpha is masked off the pixels but not off the colour passed in, so pass plain 0xRRGGBB; a
// colour with alpha bits set would match nothing.
int CountLit(const std::vector<uint32_t>& pixels, uint32_t colour)
{
    int lit = 0;
    for (uint32_t pixel : pixels)
        lit += (pixel & 0xFFFFFF) == colour;
    return lit;
}

TEST_F(StateTest, ClearStaysWithinTheViewportTheScissorAndItsRectangles)
{
    const D3DVIEWPORT9 viewport = {8, 4, 16, 20, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0xFF, 0, 0), 1.0f, 0), D3D_OK);
    std::vector<uint32_t> pixels = ReadBack();
    EXPECT_EQ(CountLit(pixels, 0xFF0000), 16 * 20);
    EXPECT_EQ(Rgb(pixels[4 * Width + 8]), 0xFF0000u);
    // Column 8 + 16 - 1 and row 4 + 20 - 1 are the last inside the viewport; row 24 is the first
    // outside.
    EXPECT_EQ(Rgb(pixels[23 * Width + 23]), 0xFF0000u);
    EXPECT_EQ(Rgb(pixels[24 * Width + 23]), 0u);

    const RECT scissor = {0, 0, 12, 10};
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    // The three limits intersect in x 8..11 and y 4..5, hence 4 * 2 pixels below. The second
    // rectangle overlaps the viewport but misses the scissor, so it adds nothing.
    const D3DRECT rects[] = {{0, 0, 64, 6}, {20, 20, 30, 30}};
    ASSERT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0xFF), 1.0f, 0), D3D_OK);
    pixels = ReadBack();
    // Viewport x 8..23, y 4..23; scissor x 0..11, y 0..9; first rectangle y 0..5.
    EXPECT_EQ(CountLit(pixels, 0x0000FF), 4 * 2);
    EXPECT_EQ(Rgb(pixels[4 * Width + 11]), 0x0000FFu);
    // Inside both viewport and scissor but just below the first rectangle, so the red of the first
    // clear must survive.
    EXPECT_EQ(Rgb(pixels[6 * Width + 11]), 0xFF0000u);
}

TEST_F(StateTest, DrawsLandInTheViewportWithItsOwnPixelCentres)
{
    const D3DVIEWPORT9 viewport = {16, 8, 32, 24, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    // Clip space is 2 units wide and high, so dividing by the viewport's size makes the quad's
    // coordinates count from the viewport's corner instead of the target's.
    const float scale[4] = {2.0f / 32, 2.0f / 24, 0, 0};
    device->SetVertexShaderConstantF(0, scale, 1);
    SetColour(1, 1, 1);
    // Half a pixel left of and above the viewport's first centre.
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 31.5f, 23.5f), 2), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
        {
            const bool inside = x >= 16 && x < 48 && y >= 8 && y < 32;
            ASSERT_EQ(Rgb(pixels[y * Width + x]), inside ? 0xFFFFFFu : 0u) << x << ", " << y;
        }
    // 40 + 32 = 72 runs past the right edge of the 64-pixel-wide target.
    const D3DVIEWPORT9 outside = {40, 8, 32, 24, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&outside), D3DERR_INVALIDCALL);
}

TEST_F(StateTest, TheScissorRectangleAndTheWriteMaskLimitDraws)
{
    // Right and bottom are exclusive, which leaves 25 - 5 = 20 columns and 16 - 6 = 10 rows.
    const RECT scissor = {5, 6, 25, 16};
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x1 | 0x4); // red and blue
    SetColour(1, 1, 1);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 63.5f, 47.5f), 2), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    EXPECT_EQ(CountLit(pixels, 0xFF00FF), 20 * 10);
    EXPECT_EQ(Rgb(pixels[6 * Width + 5]), 0xFF00FFu);
    EXPECT_EQ(Rgb(pixels[15 * Width + 24]), 0xFF00FFu);
    EXPECT_EQ(Rgb(pixels[16 * Width + 24]), 0u);
}

TEST_F(StateTest, TheStencilTestKeepsDrawingWhereAnEarlierDrawMarked)
{
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    // The first draw is there to write 1 into the stencil for columns 10..19 and rows 10..29, so
    // colour writes are off while it runs.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(9.5f, 9.5f, 19.5f, 29.5f), 2), D3D_OK);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    // The reference value is still 1, so the full-target quad passes only on the marked pixels;
    // KEEP leaves the marks unchanged.
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    SetColour(0, 1, 0);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 63.5f, 47.5f, 0.4f), 2), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    EXPECT_EQ(CountLit(pixels, 0x00FF00), 10 * 20);
    EXPECT_EQ(Rgb(pixels[10 * Width + 10]), 0x00FF00u);
}

TEST_F(StateTest, FourTargetsTakeTheFourOutputs)
{
    device->SetPixelShader(PixelProgram(R"(
out vec4 COLOR0;
out vec4 COLOR1;
out vec4 COLOR2;
out vec4 COLOR3;
void main()
{
    COLOR0 = vec4(1.0, 0.0, 0.0, 1.0);
    COLOR1 = vec4(0.0, 1.0, 0.0, 1.0);
    COLOR2 = vec4(0.0, 0.0, 1.0, 1.0);
    COLOR3 = vec4(1.0, 1.0, 1.0, 1.0);
}
)"));
    IDirect3DSurface9* targets[3];
    // targets[i] goes to slot i + 1 because slot 0 keeps the fixture's target. targets[0]
    // therefore receives COLOR1, the green output.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(device->CreateRenderTarget(Width, Height, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &targets[i],
                                             nullptr),
                  D3D_OK);
        Keep(targets[i]);
        ASSERT_EQ(device->SetRenderTarget(i + 1, targets[i]), D3D_OK);
    }
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 63.5f, 47.5f), 2), D3D_OK);
    EXPECT_EQ(Rgb(ReadBack()[100]), 0xFF0000u);
    EXPECT_EQ(Rgb(ReadBack(targets[0])[100]), 0x00FF00u);
    EXPECT_EQ(Rgb(ReadBack(targets[1])[100]), 0x0000FFu);
    EXPECT_EQ(Rgb(ReadBack(targets[2])[100]), 0xFFFFFFu);
    EXPECT_EQ(device->SetRenderTarget(4, targets[0]), D3DERR_INVALIDCALL);
    // Starts at 1 because Direct3D 9 does not accept a null target in slot 0.
    for (DWORD i = 1; i < 4; ++i)
        device->SetRenderTarget(i, nullptr);
}

TEST_F(StateTest, IntegerAndBooleanRegistersReachThePrograms)
{
    device->SetPixelShader(PixelProgram(R"(
uniform ivec4 pi[2];
uniform bool pb[3];
out vec4 COLOR0;
void main()
{
    COLOR0 = vec4(float(pi[1].y) / 255.0, pb[2] ? 1.0 : 0.0, pb[0] ? 1.0 : 0.0, 1.0);
}
)"));
    // Four integers make one register, so pi[1].y is the sixth value, 0x80. Divided by 255 it
    // comes back as red 0x80; pb[2] gives full green and pb[0] no blue.
    const int integers[8] = {0, 0, 0, 0, 7, 0x80, 9, 10};
    const BOOL booleans[3] = {FALSE, FALSE, TRUE};
    device->SetPixelShaderConstantI(0, integers, 2);
    device->SetPixelShaderConstantB(0, booleans, 3);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 63.5f, 47.5f), 2), D3D_OK);
    EXPECT_EQ(Rgb(ReadBack()[0]), 0x80FF00u);
    float registers[4];
    // Two registers from 255 would reach 256, one past the last.
    EXPECT_EQ(device->SetVertexShaderConstantF(255, registers, 2), D3DERR_INVALIDCALL);
}

TEST_F(StateTest, OcclusionQueriesCountThePixelsDrawnAndEventsComplete)
{
    IDirect3DQuery9* occlusion = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &occlusion), D3D_OK);
    Keep(occlusion);
    IDirect3DQuery9* event = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &event), D3D_OK);
    Keep(event);
    // A null output pointer only asks whether the query type is supported.
    EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_VCACHE, nullptr), D3DERR_NOTAVAILABLE);

    occlusion->Issue(D3DISSUE_BEGIN);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(9.5f, 9.5f, 19.5f, 19.5f), 2), D3D_OK);
    occlusion->Issue(D3DISSUE_END);
    event->Issue(D3DISSUE_END);
    // GetData returns S_FALSE until the result is ready. The flush flag pushes the queued commands
    // to the driver, without which the loop might wait for work that was not submitted.
    DWORD samples = 0;
    HRESULT hr;
    while ((hr = occlusion->GetData(&samples, sizeof(samples), D3DGETDATA_FLUSH)) == S_FALSE)
    {
    }
    EXPECT_EQ(hr, D3D_OK);
    EXPECT_EQ(samples, 100u);
    BOOL done = FALSE;
    while ((hr = event->GetData(&done, sizeof(done), D3DGETDATA_FLUSH)) == S_FALSE)
    {
    }
    EXPECT_EQ(done, TRUE);
}

} // namespace
