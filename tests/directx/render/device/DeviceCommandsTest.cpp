// The device's console commands: screenshot, device_info and the buffer
// profile's two.
#include "directx/render/DxDeviceFixture.h"
#include "directx/render/DxQuadPainter.h"

#include "DecodedJpeg.h"
#include "TemporaryFolder.h"
#include "directx/render/device/DxBufferProfile.h"

#include <cstdio>
#include <fstream>

namespace {

using namespace DeviceVariables;

// Runs the console commands through the fixture and checks the console lines, log entries and
// files they leave. Most tests start the device themselves, since a fixture without Start has
// none, and the buffer profile needs none. Run empties the console before it executes a line, so
// its result belongs to that line alone. Touch makes one-byte files that stand for earlier
// screenshots, which lets a file's size tell whether a picture was written over it.
void Touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

class DeviceCommandsTest : public DxDeviceTest
{
protected:
    void TearDown() override
    {
        // One test stores another name here. The variable is not part of the fixture, so it is set
        // back before the next test counts on quellary0000.jpg.
        Store(screenshotName, TVariableValue::Name(TName("quellary")));
        DxDeviceTest::TearDown();
    }
    // A frame: a green band over the top 24 rows, below it red on the left
    // half and blue on the right, drawn into the back buffer.
    void DrawFrame()
    {
        // Direct3D 9 puts pixel centres on whole coordinates, so pixels 0 to 23 are covered by a
        // quad from -0.5 to 23.5. The green band must come last, because it paints over the top of
        // both halves.
        TDxQuadPainter painter(g_Dx.device, Width, Height);
        painter.Fill(-0.5f, -0.5f, Width / 2 - 0.5f, Height - 0.5f, 0xFFFF0000);
        painter.Fill(Width / 2 - 0.5f, -0.5f, Width - 0.5f, Height - 0.5f, 0xFF0000FF);
        painter.Fill(-0.5f, -0.5f, Width - 0.5f, 23.5f, 0xFF00FF00);
    }
    std::vector<std::string> Run(const char* line)
    {
        console.lines.clear();
        commands->ExecuteString(line);
        return console.lines;
    }
};

TEST_F(DeviceCommandsTest, ScreenshotPicksTheNextFreeNumberOrTheGivenName)
{
    TemporaryFolder folder;
    Start();
    struct
    {
        // Two parameters do not count as a name, so "a b" falls back to numbering. A single one is
        // used exactly as given, with no extension added.
        const char* line;
        std::vector<std::string> present;
        std::string written;
    } const cases[] = {
        {"screenshot", {"quellary0000.jpg", "quellary0001.jpg", "quellary0002.jpg", "quellary0003.jpg",
                        "quellary0004.jpg"}, "quellary0005.jpg"},
        {"screenshot a b", {"quellary0000.jpg"}, "quellary0001.jpg"},
        {"screenshot picture", {}, "picture"},
    };
    for (const auto& c : cases)
    {
        for (const std::string& name : c.present)
            Touch(name);
        EXPECT_EQ(Run(c.line), std::vector<std::string>{}) << c.line;
        // A touched file holds one byte, so more than 100 bytes means the command wrote the
        // picture here.
        EXPECT_GT(std::filesystem::file_size(c.written), 100u) << c.line;
        // Emptying the folder frees the numbers for the next case. With the files of the first
        // case left, the second would find 0000 to 0005 taken instead of 0000 alone.
        for (const auto& entry : std::filesystem::directory_iterator("."))
            std::filesystem::remove(entry.path());
    }
}

TEST_F(DeviceCommandsTest, ScreenshotOverwritesTheLastNumberWhenAllExist)
{
    TemporaryFolder folder;
    Start();
    Store(screenshotName, TVariableValue::Name(TName("s")));
    char name[32];
    // Takes each number from s0000.jpg to s0999.jpg, so the search finds none free.
    for (int number = 0; number <= 999; ++number)
    {
        snprintf(name, sizeof(name), "s%04d.jpg", number);
        Touch(name);
    }
    Run("screenshot");
    EXPECT_GT(std::filesystem::file_size("s0999.jpg"), 100u);
    // Still the single byte from Touch: only the last number was overwritten.
    EXPECT_EQ(std::filesystem::file_size("s0998.jpg"), 1u);
}

TEST_F(DeviceCommandsTest, TheScreenshotHoldsTheBackBuffer)
{
    TemporaryFolder folder;
    Start();
    DrawFrame();
    Run("screenshot");
    const TDecodedJpeg image = DecodeJpeg("quellary0000.jpg");
    ASSERT_EQ(image.width, Width);
    ASSERT_EQ(image.height, Height);
    // Away from the edge between the halves JPEG keeps the colours closely.
    const int tolerance = 8;
    // Row 4 lies inside the 24-row band, which spans both halves, so even the middle column is
    // green.
    for (int x : {2, Width / 2, Width - 3})
    {
        // Rows follow each other without padding, three bytes a pixel with red first. Pixel (2, 4)
        // starts at byte (4 * Width + 2) * 3.
        const uint8_t* pixel = &image.rgb[(static_cast<size_t>(4) * Width + x) * 3];
        EXPECT_NEAR(pixel[0], 0, tolerance) << x;
        EXPECT_NEAR(pixel[1], 255, tolerance);
        EXPECT_NEAR(pixel[2], 0, tolerance);
    }
    for (int y : {40, Height / 2, Height - 3})
    {
        // JPEG compresses in blocks, which smears colour across an edge. The samples therefore
        // stay 8 columns from the middle and, from row 40 down, 16 rows below the band.
        for (int x : {2, Width / 4, Width / 2 - 8})
        {
            const uint8_t* pixel = &image.rgb[(static_cast<size_t>(y) * Width + x) * 3];
            EXPECT_NEAR(pixel[0], 255, tolerance) << x << "," << y;
            EXPECT_NEAR(pixel[1], 0, tolerance);
            EXPECT_NEAR(pixel[2], 0, tolerance);
        }
        for (int x : {Width / 2 + 8, 3 * Width / 4, Width - 3})
        {
            const uint8_t* pixel = &image.rgb[(static_cast<size_t>(y) * Width + x) * 3];
            EXPECT_NEAR(pixel[0], 0, tolerance) << x << "," << y;
            EXPECT_NEAR(pixel[1], 0, tolerance);
            EXPECT_NEAR(pixel[2], 255, tolerance);
        }
    }
    // Kept for looking at the picture by hand.
    if (const char* keep = getenv("QUELLARY_KEEP_SCREENSHOT"))
        std::filesystem::copy_file("quellary0000.jpg", keep, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(DeviceCommandsTest, AScreenshotThatCannotBeWrittenSaysSo)
{
    TemporaryFolder folder;
    Start();
    // Only "taken" exists. Its subfolder "missing" does not, so the file cannot be opened for
    // writing.
    std::filesystem::create_directory("taken");
    EXPECT_EQ(Run("screenshot taken/missing/shot"),
              std::vector<std::string>{"^Ierror: unable to write screen shot 'taken/missing/shot'"});
    EXPECT_EQ(LogLines("TCommandscreenshot::Execute(): error: unable to write screen shot 'taken/missing/shot'")
                  .size(),
              1u);
}

TEST_F(DeviceCommandsTest, DeviceInfoWaitsForTheDeviceAndListsTheAdapter)
{
    EXPECT_EQ(Run("device.info"), std::vector<std::string>{"^Ierror: device is not ready"});
    // Still without a device, yet the complaint is about the parameter: the count is checked
    // before the device's readiness.
    EXPECT_EQ(Run("device.info now"),
              std::vector<std::string>{"^Ierror: command does not take 1 parameter (0 expected)"});
    Start();
    const std::vector<std::string> lines = Run("device.info");
    D3DADAPTER_IDENTIFIER9 identifier{};
    g_Dx.direct3D->GetAdapterIdentifier(0, 0, &identifier);
    // Only the beginnings are fixed, because the values after them depend on the machine. Driver,
    // description and device name come from the same adapter 0 that is queried above.
    const std::vector<std::string> starts = {
        "Device settings", "   adapter|2000", "   device type|2001", "   format|2000", "   behaviout|20052",
        "   monitor|200", "Adapter Identifier", std::string("   driver|200") + identifier.Driver,
        std::string("   description|200") + identifier.Description,
        std::string("   device name|200") + identifier.DeviceName, "   driver version|200", "   vendor id|200",
        "   device id|200", "   subsys id|200", "   revision|200", "   device identifier|200"};
    ASSERT_EQ(lines.size(), starts.size());
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
    // A GUID printed without braces has 32 hex digits and 4 hyphens, 36 characters.
    EXPECT_EQ(lines.back().size(), std::string("   device identifier|200").size() + 36);
}

TEST_F(DeviceCommandsTest, TheBufferProfileExportsItsTablesAndResets)
{
    TemporaryFolder folder;
    DxBufferProfile::tables.calls[3] = 2;
    // Larger than 32 bits can hold, so a column cut to 32 bits would show 705032704 instead.
    DxBufferProfile::tables.dxCycles[3] = 5000000000;
    DxBufferProfile::tables.iCycles[3] = 7;
    Run("dxbufferprofile.export");
    std::ifstream file("dxbuffer.timing");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    // One heading and 146 functions. Rows start at index 1, so lines[i] is the row of function i
    // and entry 0 of the tables is not exported.
    ASSERT_EQ(lines.size(), 147u);
    EXPECT_EQ(lines[0], "Function index\tTotal calls\ttotal dx cycles\ttotal i cyles");
    EXPECT_EQ(lines[1], "1\t0\t0\t0");
    EXPECT_EQ(lines[3], "3\t2\t5000000000\t7");
    EXPECT_EQ(lines[146], "146\t0\t0\t0");

    Run("dxbufferprofile.reset");
    EXPECT_EQ(DxBufferProfile::tables.calls[3], 0);
    EXPECT_EQ(DxBufferProfile::tables.dxCycles[3], 0);
    EXPECT_EQ(DxBufferProfile::tables.iCycles[3], 0);
}

} // namespace
