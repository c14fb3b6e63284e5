/*
 * Builds PNG files in memory and draws two kinds of placeholder picture. avatar and card pick a
 * colour from the seed, fill an RGBA buffer and pass it to encode, which packs the rows with zlib
 * and wraps them in PNG chunks. Nothing random goes in, so the same seed and size give the same
 * picture.
 */
#include "png.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace png {

namespace {

// PNG stores numbers with the highest byte first: 300 is written as 00 00 01 2C. Each cast keeps
// only the low eight bits.
void putU32(std::string &out, std::uint32_t v)
{
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// The length counts the data alone, while the checksum covers the four type letters and the data.
void chunk(std::string &out, const char *type, const std::string &data)
{
    putU32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    putU32(out, static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef *>(typed.data()), static_cast<uInt>(typed.size()))));
}

struct Rgb
{
    std::uint8_t r, g, b;
};

// Hashes the seed with wrapping 32-bit arithmetic and takes the remainder as palette index. Adding
// or reordering colours therefore changes the pictures of existing seeds.
Rgb colourFor(const std::string &seed)
{
    static const Rgb kPalette[] = {{0x00, 0xA0, 0xFF}, {0x34, 0xC7, 0x59}, {0xFF, 0x95, 0x00},
                                   {0xAF, 0x52, 0xDE}, {0xFF, 0x3B, 0x30}, {0x5A, 0xC8, 0xFA},
                                   {0xFF, 0xCC, 0x00}, {0x58, 0x56, 0xD6}};
    std::uint32_t h = 2166136261u;
    for (unsigned char c : seed)
        h = (h ^ c) * 16777619u;
    return kPalette[h % (sizeof kPalette / sizeof kPalette[0])];
}

// Coverage of a pixel by a disc, for soft edges.
double cover(double dx, double dy, double radius)
{
    // For radius 10 the result is 1 up to distance 9.5, 0.5 at 10 and 0 from 10.5 on.
    return std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
}

} // namespace

std::string encode(int width, int height, const std::vector<std::uint8_t> &rgba, int level)
{
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        throw std::invalid_argument("bad picture size");
    std::string raw;
    // Each row takes one filter byte plus four bytes per pixel.
    raw.reserve(static_cast<std::size_t>(height) * (width * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // filter: none
        raw.append(reinterpret_cast<const char *>(rgba.data()) + static_cast<std::size_t>(y) * width * 4,
                   static_cast<std::size_t>(width) * 4);
    }
    // compressBound gives the worst-case size; compress2 then replaces it with the real one, to
    // which the buffer is cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(raw.data()), static_cast<uLong>(raw.size()), level)
        != Z_OK) {
        throw std::runtime_error("zlib failed");
    }
    packed.resize(packedSize);

    std::string header;
    putU32(header, static_cast<std::uint32_t>(width));
    putU32(header, static_cast<std::uint32_t>(height));
    header += static_cast<char>(8); // bit depth
    header += static_cast<char>(6); // RGBA
    header += std::string(3, '\0'); // compression, filter, interlace

    std::string out("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", std::string());
    return out;
}

std::string avatar(const std::string &seed, int size)
{
    const Rgb base = colourFor(seed);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4, 0);
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double fx = x + 0.5, fy = y + 0.5;
            // The radius is half a pixel short of the edge, so the soft rim ends inside the
            // square: for size 100 it fades out at distance 50.
            const double disc = cover(fx - c, fy - c, c - 0.5);
            if (disc <= 0)
                continue;
            const double head = cover(fx - c, fy - size * 0.40, size * 0.17);
            // Scaling x by 0.8 widens the circle into shoulders. At size 100 they reach up to
            // about row 63, below the head, which ends at 57.
            const double body = fy > size * 0.62 ? cover((fx - c) * 0.8, fy - size * 0.95, size * 0.32) : 0.0;
            // The larger of the two is used, so overlap would not brighten twice; 0.85 keeps a
            // tint of the base colour.
            const double light = std::max(head, body) * 0.85;
            std::uint8_t *p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = static_cast<std::uint8_t>(base.r + (255 - base.r) * light);
            p[1] = static_cast<std::uint8_t>(base.g + (255 - base.g) * light);
            p[2] = static_cast<std::uint8_t>(base.b + (255 - base.b) * light);
            p[3] = static_cast<std::uint8_t>(255 * disc);
        }
    }
    return encode(size, size, px);
}

std::string card(const std::string &seed, int width, int height)
{
    const Rgb base = colourFor(seed);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Runs from 0 at the left to 0.6 at the right, so the colour never reaches white. The
            // max avoids dividing by zero for a width of 1.
            const double t = static_cast<double>(x) / std::max(1, width - 1) * 0.6;
            std::uint8_t *p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(base.r + (255 - base.r) * t);
            p[1] = static_cast<std::uint8_t>(base.g + (255 - base.g) * t);
            p[2] = static_cast<std::uint8_t>(base.b + (255 - base.b) * t);
            p[3] = 255;
        }
    }
    return encode(width, height, px);
}

} // namespace png
