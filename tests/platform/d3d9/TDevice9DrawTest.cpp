/*
 * Draws small shapes through the device and compares the pixels read back with the picture
 * Direct3D 9 should give. A test sets render states and a colour, sends vertices through Draw,
 * which fills a new stream and opens its own scene, and then indexes the ReadBack result as y *
 * Width + x. The last three tests call BeginScene and DrawPrimitive themselves, because the scene,
 * the draw's range or the upload count is what they check. Render states and depth persist between
 * the draws of one test, so loops over cases set what they vary and clear the colour before each
 * draw. Rectangles mostly have edges on half pixels: -0.5 to 31.5 covers columns 0 to 31 with no
 * centre on an outer edge.
 */
#include "DrawFixture.h"

#include <algorithm>
#include <functional>

namespace {

// Clockwise on the screen: top left, top right, bottom left, with every edge
// at least 0.2 pixels from any pixel centre.
const std::vector<TVertex> triangle = {{10.3f, 5.2f, 0.5f, 1}, {50.3f, 5.2f, 0.5f, 1}, {10.3f, 45.2f, 0.5f, 1}};

bool InsideTriangle(int x, int y)
{
    // The slanted edge runs from (50.3, 5.2) to (10.3, 45.2), and both ends sum to 55.5. Whole
    // pixel coordinates never sum to that, so no centre lies on the edge and no fill rule has to
    // decide. The first pixel inside is (11, 6).
    return x > 10.3 && y > 5.2 && x + y < 55.5;
}

TEST_F(DrawTest, ATriangleCoversExactlyThePixelsWhoseCentresItHoldsTopLeftStayingTopLeft)
{
    SetColour(1, 0, 0);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, triangle, 1), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    // The triangle is symmetric neither top to bottom nor left to right, so a picture that comes
    // out mirrored or shifted by a pixel fails too. The assertion stops at the first wrong pixel
    // instead of reporting thousands.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
        {
            ASSERT_EQ(Rgb(pixels[y * Width + x]), InsideTriangle(x, y) ? 0xFF0000u : 0u) << x << ", " << y;
        }
}

TEST_F(DrawTest, CullingRemovesTrianglesByTheirWindingOnTheScreen)
{
    // Swapping the last two corners reverses the winding but covers the same pixels, so one probe
    // serves both orders.
    const std::vector<TVertex> counterClockwise = {triangle[0], triangle[2], triangle[1]};
    struct
    {
        DWORD cull;
        const std::vector<TVertex>* vertices;
        bool drawn;
    } cases[] = {
        {D3DCULL_CCW, &triangle, true},         {D3DCULL_CCW, &counterClockwise, false},
        {D3DCULL_CW, &triangle, false},         {D3DCULL_CW, &counterClockwise, true},
        {D3DCULL_NONE, &counterClockwise, true},
    };
    SetColour(1, 1, 1);
    for (const auto& c : cases)
    {
        // Only the colour is cleared. Depth 0.5 from an earlier case stays, and the next triangle
        // at 0.5 still passes because Direct3D's default depth comparison is less-or-equal.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, *c.vertices, 1), D3D_OK);
        // Pixel (20, 20) is well inside the triangle: 20 + 20 = 40, below 55.5.
        EXPECT_EQ(Rgb(ReadBack()[20 * Width + 20]), c.drawn ? 0xFFFFFFu : 0u) << "cull mode " << c.cull;
    }
}

TEST_F(DrawTest, DepthRunsFromZeroToOneAndTheTestKeepsTheNearest)
{
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetColour(1, 0, 0);
    // Red fills the left half at depth 0.5. The next quad covers the top half at 0.7, so it loses
    // to red on the left but beats the cleared 1.0 on the right. The third covers the bottom half
    // at 0.2 and wins on both sides.
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 31.5f, 47.5f, 0.5f), 2), D3D_OK);
    SetColour(0, 0, 1); // farther: hidden
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 63.5f, 23.5f, 0.7f), 2), D3D_OK);
    SetColour(0, 1, 0); // nearer: drawn
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, 23.5f, 63.5f, 47.5f, 0.2f), 2), D3D_OK);
    SetColour(1, 1, 0); // in front of the near plane: clipped
    // Depth -0.1 would win against everything drawn so far, so only clipping at zero keeps yellow
    // out. It would lie inside OpenGL's usual clip range of -1 to 1, which makes this the check
    // that the range starts at 0.
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 63.5f, 47.5f, -0.1f), 2), D3D_OK);

    const std::vector<uint32_t> pixels = ReadBack();
    EXPECT_EQ(Rgb(pixels[10 * Width + 10]), 0xFF0000u);
    EXPECT_EQ(Rgb(pixels[10 * Width + 50]), 0x0000FFu);
    EXPECT_EQ(Rgb(pixels[30 * Width + 10]), 0x00FF00u);
    EXPECT_EQ(Rgb(pixels[30 * Width + 50]), 0x00FF00u);
}

// Targets come and go between frames: a target made after another was
// deleted may be given the deleted one's GL name, and is drawn into all the
// same; switching back and forth between targets keeps each one's picture.
TEST_F(DrawTest, EachRenderTargetIsDrawnIntoEvenWhenMadeAfterAnotherWasDeleted)
{
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    Keep(backBuffer);
    auto makeTarget = [&](IDirect3DTexture9** texture, IDirect3DSurface9** surface) {
        ASSERT_EQ(device->CreateTexture(Width, Height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                        texture, nullptr),
                  D3D_OK);
        ASSERT_EQ((*texture)->GetSurfaceLevel(0, surface), D3D_OK);
    };
    // The quads of this test share depth 0.5, and the later ones pass over the earlier ones
    // through the less-or-equal comparison.
    const std::vector<TVertex> whole = Quad(-0.5f, -0.5f, Width - 0.5f, Height - 0.5f);
    const std::vector<TVertex> left = Quad(-0.5f, -0.5f, Width / 2 - 0.5f, Height - 0.5f);

    IDirect3DTexture9* first = nullptr;
    IDirect3DSurface9* firstSurface = nullptr;
    makeTarget(&first, &firstSurface);
    ASSERT_EQ(device->SetRenderTarget(0, firstSurface), D3D_OK);
    SetColour(1, 0, 0);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, whole, 2), D3D_OK);
    EXPECT_EQ(Rgb(ReadBack(firstSurface)[10 * Width + 10]), 0xFF0000u);
    // The target is unbound before its last references go, so that the device no longer uses it.
    // Release returns the count that remains, and the 0 expected below shows that the first
    // texture is gone before the second is made.
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    firstSurface->Release();
    EXPECT_EQ(first->Release(), 0u);

    IDirect3DTexture9* second = nullptr;
    IDirect3DSurface9* secondSurface = nullptr;
    makeTarget(&second, &secondSurface);
    Keep(second);
    Keep(secondSurface);
    ASSERT_EQ(device->SetRenderTarget(0, secondSurface), D3D_OK);
    SetColour(0, 1, 0);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, whole, 2), D3D_OK);
    // From here the draws alternate: green over the whole second target, blue on the left of the
    // back buffer, then yellow on the left of the second target. The right halves show whether a
    // draw went to the wrong place: green must remain in the target and black on the screen.
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    SetColour(0, 0, 1);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, left, 2), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, secondSurface), D3D_OK);
    SetColour(1, 1, 0);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, left, 2), D3D_OK);

    const std::vector<uint32_t> target = ReadBack(secondSurface);
    EXPECT_EQ(Rgb(target[10 * Width + 10]), 0xFFFF00u);
    EXPECT_EQ(Rgb(target[10 * Width + Width - 10]), 0x00FF00u);
    const std::vector<uint32_t> screen = ReadBack(backBuffer);
    EXPECT_EQ(Rgb(screen[10 * Width + 10]), 0x0000FFu);
    EXPECT_EQ(Rgb(screen[10 * Width + Width - 10]), 0x000000u);
}

// A clear of the depth-stencil buffer leaves the values it asks for, however
// the buffer came by its values before: drawn, cleared in part, or cleared
// whole to the same or another value.
TEST_F(DrawTest, ADepthOrStencilClearLeavesItsValuesWhateverCameBefore)
{
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Whether a red quad over the whole target at depth z shows at (5, 5)
    // under the depth and stencil states set.
    auto showsAt = [&](float z) {
        // Clears the colour alone, so the result depends on the depth and stencil left by earlier
        // steps. With depth testing on, a quad that passes also writes its own z, which the first
        // case uses to leave 0.2 behind.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        SetColour(1, 0, 0);
        EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 63.5f, 47.5f, z), 2), D3D_OK);
        return Rgb(ReadBack()[5 * Width + 5]) == 0xFF0000u;
    };
    // The rectangle covers pixels 0 to 15 both ways, so it contains the probe at (5, 5).
    const D3DRECT corner = {0, 0, 16, 16};
    // Each case tries to make the final clear look redundant or leaves other values behind. In the
    // first, the last clear was already to 1.0, but a draw has since written 0.2; if the second
    // clear to 1.0 were skipped, the quad at 0.5 would stay hidden.
    struct
    {
        const char* name;
        std::function<void()> before;
        float clearTo;
        bool shown;
    } cases[] = {
        {"drawn nearer", [&] { showsAt(0.2f); }, 1.0f, true},
        {"cleared whole alike", [&] { device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0); }, 1.0f, true},
        {"cleared whole otherwise", [&] { device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0); }, 0.3f, false},
        {"cleared in part", [&] { device->Clear(1, &corner, D3DCLEAR_ZBUFFER, 0, 0.0f, 0); }, 1.0f, true},
        {"cleared in part by the viewport",
         [&] {
             // The last clear of the whole buffer is to 0.0, the value the case clears to at the
             // end. The clear between them is limited by the viewport and puts 1.0 at (5, 5).
             // Taking the final clear for a repeat would leave that 1.0 and wrongly show the quad.
             device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
             const D3DVIEWPORT9 half = {0, 0, 32, 24, 0.0f, 1.0f};
             device->SetViewport(&half);
             device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
             const D3DVIEWPORT9 whole = {0, 0, Width, Height, 0.0f, 1.0f};
             device->SetViewport(&whole);
         },
         0.0f, false},
    };
    for (const auto& c : cases)
    {
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        c.before();
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, c.clearTo, 0);
        // The quad at 0.5 shows when the final clear left at least 0.5: yes for 1.0, no for 0.3
        // and 0.0.
        EXPECT_EQ(showsAt(0.5f), c.shown) << c.name;
    }

    // The stencil written by a draw without the depth test is cleared again.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    // With the depth test off the draw writes no depth, so the stencil is the only part of the
    // buffer it changes.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    // Draws for its side effect: the stencil becomes 1 wherever the quad lands.
    showsAt(0.5f);
    device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
    // The quad now passes only where the stencil is 0, so it shows only if the clear really
    // replaced the 1. KEEP stops this draw from changing the stencil itself.
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILREF, 0);
    EXPECT_TRUE(showsAt(0.5f));
}

TEST_F(DrawTest, BlendingMixesSourceAndTargetByTheSourceAlpha)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0xFF), 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetColour(1, 0, 0, 0.5f);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 63.5f, 47.5f), 2), D3D_OK);
    const uint32_t pixel = ReadBack()[24 * Width + 32];
    // Half of 255 is 127.5, which may round to 0x7F or 0x80, hence the tolerance of 1 for red and
    // blue. Green is zero in both colours and must stay exactly zero.
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0x80, 1);
    EXPECT_EQ((pixel >> 8) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x7F, 1);
}

TEST_F(DrawTest, TheAlphaTestComparesTheOutputAlphaWithTheReference)
{
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    SetColour(1, 1, 1, 0.25f); // alpha 64
    // 64 is not greater than 0x80 (128), so the left half is discarded; against 0x20 (32) the
    // right half passes. The quads meet at 31.5 without overlapping, so each probe sees one draw.
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 31.5f, 47.5f), 2), D3D_OK);
    device->SetRenderState(D3DRS_ALPHAREF, 0x20);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(31.5f, -0.5f, 63.5f, 47.5f), 2), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    EXPECT_EQ(Rgb(pixels[24 * Width + 10]), 0u);
    EXPECT_EQ(Rgb(pixels[24 * Width + 50]), 0xFFFFFFu);
}

// Draws without the test use a program that never discards; the same
// programs switch back and forth with the state.
TEST_F(DrawTest, TheAlphaTestFollowsItsStateFromDrawToDraw)
{
    // With alpha 64 against reference 128, GREATER fails and LESS passes. While the test is off
    // the function must not matter, so even NEVER draws. The order moves between on and off and
    // between functions, so a choice kept from the previous draw shows up as a wrong case.
    struct
    {
        DWORD enabled;
        DWORD func;
        bool drawn;
    } cases[] = {
        {TRUE, D3DCMP_GREATER, false}, {FALSE, D3DCMP_GREATER, true}, {TRUE, D3DCMP_ALWAYS, true},
        {TRUE, D3DCMP_GREATER, false}, {TRUE, D3DCMP_LESS, true},     {FALSE, D3DCMP_NEVER, true},
        {TRUE, D3DCMP_NEVER, false},
    };
    SetColour(1, 1, 1, 0.25f); // alpha 64
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    for (const auto& c : cases)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, c.enabled);
        device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 63.5f, 47.5f), 2), D3D_OK);
        EXPECT_EQ(Rgb(ReadBack()[24 * Width + 32]), c.drawn ? 0xFFFFFFu : 0u)
            << "enabled " << c.enabled << ", function " << c.func;
    }
}

TEST_F(DrawTest, EachPrimitiveTypeDrawsItsShape)
{
    // The subject is which pixels a shape covers, so winding is taken out of play.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const std::vector<TVertex> strip = {{9.5f, 9.5f, 0.5f, 1}, {19.5f, 9.5f, 0.5f, 1}, {9.5f, 19.5f, 0.5f, 1},
                                        {19.5f, 19.5f, 0.5f, 1}};
    const std::vector<TVertex> fan = {{9.5f, 9.5f, 0.5f, 1}, {19.5f, 9.5f, 0.5f, 1}, {19.5f, 19.5f, 0.5f, 1},
                                      {9.5f, 19.5f, 0.5f, 1}};
    const std::vector<TVertex> point = {{30, 12, 0.5f, 1}};
    const std::vector<TVertex> line = {{30, 30, 0.5f, 1}, {50, 30, 0.5f, 1}, {50, 40, 0.5f, 1}};
    // Each probe lies on a part that its type alone must reach: (50, 35) is on the line strip's
    // second segment, (18, 18) in the strip's second triangle and (12, 18) in the fan's second.
    // The triangle list reads just the first three strip vertices, so it is probed near their
    // corner at (12, 12).
    struct
    {
        D3DPRIMITIVETYPE type;
        const std::vector<TVertex>* vertices;
        UINT primitives;
        int x, y;
    } cases[] = {
        {D3DPT_POINTLIST, &point, 1, 30, 12},    {D3DPT_LINELIST, &line, 1, 40, 30},
        {D3DPT_LINESTRIP, &line, 2, 50, 35},     {D3DPT_TRIANGLELIST, &strip, 1, 12, 12},
        {D3DPT_TRIANGLESTRIP, &strip, 2, 18, 18}, {D3DPT_TRIANGLEFAN, &fan, 2, 12, 18},
    };
    SetColour(1, 1, 1);
    for (const auto& c : cases)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        ASSERT_EQ(Draw(c.type, *c.vertices, c.primitives), D3D_OK) << c.type;
        const std::vector<uint32_t> pixels = ReadBack();
        EXPECT_EQ(Rgb(pixels[c.y * Width + c.x]), 0xFFFFFFu) << "type " << c.type;
        EXPECT_EQ(Rgb(pixels[45 * Width + 5]), 0u) << "type " << c.type;
    }
    // The strip and the fan fill their square exactly.
    for (D3DPRIMITIVETYPE type : {D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN})
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        ASSERT_EQ(Draw(type, type == D3DPT_TRIANGLESTRIP ? strip : fan, 2), D3D_OK);
        const std::vector<uint32_t> pixels = ReadBack();
        int lit = 0;
        for (uint32_t pixel : pixels)
            lit += Rgb(pixel) != 0;
        // Edges at 9.5 and 19.5 hold the centres 10 to 19 both ways, so 10 * 10 = 100 pixels. A
        // gap along the shared diagonal or a spill past the outer edges changes the count.
        EXPECT_EQ(lit, 100) << "type " << type;
        EXPECT_EQ(Rgb(pixels[10 * Width + 10]), 0xFFFFFFu);
        EXPECT_EQ(Rgb(pixels[19 * Width + 19]), 0xFFFFFFu);
    }
}

TEST_F(DrawTest, ADrawPastTheEndOfItsBuffersFailsAndDrawsNothing)
{
    SetColour(1, 1, 1);
    // Emptied first, so that entry 0 below is the message of the first failing draw.
    D3D9Log::ClearRecent();
    Stream(triangle);
    device->BeginScene();
    // Starting at vertex 1, the triangle reads vertices 1 to 3. The stream has three vertices of
    // 16 bytes, 48 in all, while vertex 3 would end at byte 64.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);

    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    Keep(indices);
    WORD* data = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, reinterpret_cast<void**>(&data), 0), D3D_OK);
    data[0] = 0, data[1] = 1, data[2] = 3; // vertex 3 does not exist
    indices->Unlock();
    device->SetIndices(indices);
    // Three separate ways to leave the buffers: index 3 names a missing vertex; starting at index
    // 1 needs a fourth index; and a base of -1 turns index 0 into vertex -1, while index 3 becomes
    // the valid vertex 2.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 1, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    data = nullptr;
    indices->Lock(0, 0, reinterpret_cast<void**>(&data), 0);
    // The same draw that failed first must now succeed, so an index range remembered from the old
    // contents must not outlive this lock.
    data[2] = 2;
    indices->Unlock();
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3D_OK);
    device->EndScene();

    const std::vector<std::string> log = D3D9Log::Recent();
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0], "DrawPrimitive(): vertex 3 reads past the end of stream 0 (64 of 48 bytes)");
    int lit = 0;
    for (uint32_t pixel : ReadBack())
        lit += Rgb(pixel) != 0;
    // Counts the pixels one triangle covers: rows of 39, 38 and so on down to 1, which makes 780.
    int expected = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            expected += InsideTriangle(x, y);
    EXPECT_EQ(lit, expected) << "only the valid draw reached the target";
}

TEST_F(DrawTest, DrawsNeedASceneAndBothPrograms)
{
    Stream(triangle);
    // Cleared after the stream is made, because the whole log is compared below and must hold
    // exactly the two refusals.
    D3D9Log::ClearRecent();
    // Both programs are still bound from SetUp, so the scene is all this draw lacks. The next draw
    // has a scene but no pixel program, which gives each refusal a single cause.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    device->BeginScene();
    device->SetPixelShader(nullptr);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    device->EndScene();
    EXPECT_EQ(D3D9Log::Recent(), (std::vector<std::string>{
                                     "DrawPrimitive(): draws happen between BeginScene and EndScene",
                                     "DrawPrimitive(): a draw needs a vertex program and a pixel program"}));
    for (uint32_t pixel : ReadBack())
        ASSERT_EQ(Rgb(pixel), 0u);
}

TEST_F(DrawTest, ADynamicBufferLockedWholeUploadsOnlyTheVerticesEachDrawReads)
{
    constexpr UINT Vertices = 60;
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(Vertices * sizeof(TVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                         D3DPOOL_DEFAULT, &buffer, nullptr),
              D3D_OK);
    Keep(buffer);
    device->SetStreamSource(0, buffer, 0, sizeof(TVertex));
    // Locked whole and filled from the start, as a batch of quads is.
    auto fill = [&](const std::vector<std::vector<TVertex>>& quads) {
        TVertex* data = nullptr;
        // Locking with offset and size 0 takes the whole buffer, 60 * 16 = 960 bytes, so the lock
        // does not tell how much of it the caller fills.
        ASSERT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&data), D3DLOCK_DISCARD), D3D_OK);
        for (const std::vector<TVertex>& quad : quads)
            data = std::copy(quad.begin(), quad.end(), data);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    };
    auto lit = [&](int x) { return Rgb(ReadBack()[4 * Width + x]) != 0; };
    SetColour(1, 1, 1);
    fill({Quad(0, 0, 8, 8)});
    device->BeginScene();
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK); // makes the GL buffer
    device->EndScene();
    ASSERT_TRUE(lit(4));

    // Measured only after the first draw, so what making the GL buffer uploads does not count.
    const uint64_t before = D3D9Control::UploadedBytes(device);
    fill({Quad(16, 0, 24, 8), Quad(32, 0, 40, 8)});
    EXPECT_EQ(D3D9Control::UploadedBytes(device), before) << "an unlock uploads nothing";
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    // Two triangles read six vertices of 16 bytes, 96 in all; uploading the whole locked range
    // would give 960.
    EXPECT_EQ(D3D9Control::UploadedBytes(device) - before, 6 * sizeof(TVertex)) << "the first quad alone";
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 2), D3D_OK);
    EXPECT_EQ(D3D9Control::UploadedBytes(device) - before, 12 * sizeof(TVertex)) << "then the second";
    // Reads vertices 0 to 11, which the two draws before it have already uploaded, so the total
    // stays at 192 bytes.
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 4), D3D_OK);
    EXPECT_EQ(D3D9Control::UploadedBytes(device) - before, 12 * sizeof(TVertex)) << "both are up to date";
    device->EndScene();
    // The colour was cleared after the refill, so light at x = 4 could only come from stale
    // vertices 0 to 5. The probes at 20 and 36 fall inside the new quads, and 48 lies to the right
    // of both.
    EXPECT_FALSE(lit(4)) << "the old quad is not drawn again";
    EXPECT_TRUE(lit(20));
    EXPECT_TRUE(lit(36));
    EXPECT_FALSE(lit(48));
}

} // namespace
