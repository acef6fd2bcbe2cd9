#pragma once
// A JPEG file decoded to RGB rows (top first), for tests that look at the
// screenshots a program wrote. A missing file decodes to an empty picture
// (width 0); a broken one ends the test program (libjpeg's own handling).
// libjpeg's header needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

struct TDecodedJpeg
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    // 0xRRGGBB.
    uint32_t Pixel(int x, int y) const
    {
        const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
};

// Each channel of the pixel within tolerance of the colour's (0xRRGGBB), as
// the picture's compression leaves flat areas.
inline bool NearColor(uint32_t pixel, uint32_t color, int tolerance = 8)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((color >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance)
            return false;
    }
    return true;
}

inline TDecodedJpeg DecodeJpeg(const std::string& path)
{
    TDecodedJpeg image;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return image;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = image.rgb.data() + static_cast<size_t>(info.output_scanline) * image.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    fclose(file);
    return image;
}
