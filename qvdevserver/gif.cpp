/*
 * Draws a simple face as palette indices and turns it into an animated GIF or a still PNG. face()
 * renders a frame for one phase of the movement, paletteFor() supplies the colours, and encode()
 * writes the GIF header, palette and frame blocks. imageData() and its CodeWriter pack the pixels
 * of each frame, while stills skip that path and go to png::encode() as RGBA. Nothing mutable is
 * kept between calls, so a seed and size lead to the same picture each time.
 */
#include "gif.h"

#include "png.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gif {

namespace {

// GIF stores 16-bit numbers low byte first: 300 becomes 0x2C 0x01.
void putU16(std::string &out, int v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

// Codes of 9 bits, least significant bit first, cut into sub-blocks of 255.
class CodeWriter {
public:
    void put(int code)
    {
        // Fewer than 8 bits are left over from the previous call, so at most 7 + 9 = 16 bits are
        // held and the 32-bit buffer cannot overflow.
        m_bits |= std::uint32_t(code) << m_count;
        m_count += 9;
        while (m_count >= 8) {
            m_bytes += static_cast<char>(m_bits & 0xff);
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    std::string finish()
    {
        // The last partial byte goes out with its unused high bits zero.
        if (m_count > 0)
            m_bytes += static_cast<char>(m_bits & 0xff);
        std::string out;
        // A length byte precedes each sub-block, which is why 255 is the limit: 600 bytes are cut
        // into 255, 255 and 90.
        for (std::size_t at = 0; at < m_bytes.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, m_bytes.size() - at);
            out += static_cast<char>(n);
            out.append(m_bytes, at, n);
        }
        // A sub-block of length zero ends the image data.
        out += '\0';
        return out;
    }

private:
    std::uint32_t m_bits = 0;
    int m_count = 0;
    std::string m_bytes;
};

// The image data of one frame: minimum code size 8, every index sent as a
// literal, a clear code before the decoder's table would need 10-bit codes.
std::string imageData(const std::vector<std::uint8_t> &indices)
{
    // The first literal after a clear adds no entry to the decoder's table and each later one adds
    // one, so 254 literals fill entries 258 to 510. Filling 511 as well would switch the decoder
    // to 10-bit codes while CodeWriter still sends 9.
    constexpr int kClear = 256, kEnd = 257, kLiteralsPerClear = 254;
    CodeWriter codes;
    // Starting at the limit makes the stream open with a clear code.
    int sinceClear = kLiteralsPerClear;
    for (std::uint8_t index : indices) {
        if (sinceClear == kLiteralsPerClear) {
            codes.put(kClear);
            sinceClear = 0;
        }
        codes.put(index);
        ++sinceClear;
    }
    codes.put(kEnd);
    return std::string(1, '\x08') + codes.finish();
}

Rgb colourFor(const std::string &seed)
{
    static const Rgb kColours[] = {{0xFF, 0xCC, 0x00}, {0xFF, 0x95, 0x00}, {0x34, 0xC7, 0x59}, {0x5A, 0xC8, 0xFA},
                                   {0xAF, 0x52, 0xDE}, {0xFF, 0x3B, 0x30}, {0x00, 0xA0, 0xFF}, {0xFF, 0x2D, 0x55}};
    // FNV-1a over the seed's bytes; the remainder picks one of the eight colours. Changing the
    // table's length or order gives existing seeds other colours.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : seed)
        h = (h ^ c) * 16777619u;
    return kColours[h % (sizeof kColours / sizeof kColours[0])];
}

// Palette: 0 background, 1 face, 2 features.
std::vector<std::uint8_t> face(int size, int phase, int frames)
{
    std::vector<std::uint8_t> pixels(std::size_t(size) * size, 0);
    // One full turn over `frames` phases, so the last frame leads back into phase 0 without a
    // jump. With 8 frames, phase 2 has sin(t) = 1: at size 120 the face sits 7.5 pixels lower and
    // the mouth is widest open.
    const double t = 2 * M_PI * phase / frames;
    const double cx = size / 2.0, cy = size / 2.0 + std::sin(t) * size / 16.0;
    const double r = size * 0.4;
    const double mouth = 0.08 + 0.1 * (1 + std::sin(t)) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            std::uint8_t &p = pixels[std::size_t(y) * size + x];
            if (dx * dx + dy * dy > r * r)
                continue;
            p = 1;
            // Taking the absolute value of dx mirrors one eye to both sides.
            const double ex = std::abs(dx) - r * 0.35, ey = dy + r * 0.25;
            if (ex * ex + ey * ey < (r * 0.12) * (r * 0.12))
                p = 2;
            const double my = (dy - r * 0.3) / (r * mouth * 2.5), mx = dx / (r * 0.45);
            if (mx * mx + my * my < 1)
                p = 2;
        }
    }
    return pixels;
}

constexpr int kFrames = 8;

std::vector<Rgb> paletteFor(const std::string &seed)
{
    std::vector<Rgb> palette(256, Rgb{0, 0, 0});
    palette[0] = {0xFF, 0xFF, 0xFF};
    palette[1] = colourFor(seed);
    palette[2] = {0x33, 0x33, 0x33};
    return palette;
}

} // namespace

std::string encode(int width, int height, const std::vector<Rgb> &palette,
                   const std::vector<std::vector<std::uint8_t>> &frames, int delayCs)
{
    if (width <= 0 || height <= 0 || width > 0xffff || height > 0xffff || frames.empty() || palette.empty()
        || palette.size() > 256)
        throw std::invalid_argument("bad GIF");
    std::string out = "GIF89a";
    putU16(out, width);
    putU16(out, height);
    out += static_cast<char>(0xF7); // global palette of 256 entries, 8 bits per colour
    out += '\0';                    // background colour index
    out += '\0';                    // no aspect ratio
    // The header announces 256 entries, so a shorter palette is padded with black; otherwise a
    // decoder would read frame data as colours.
    for (std::size_t i = 0; i < 256; ++i) {
        const Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
        out += static_cast<char>(c.r);
        out += static_cast<char>(c.g);
        out += static_cast<char>(c.b);
    }
    if (frames.size() > 1) {
        // Appending a C string stops at a zero byte, so zeros are appended separately, here and in
        // the frame blocks.
        out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
        putU16(out, 0); // loop for ever
        out += '\0';
    }
    for (const auto &frame : frames) {
        if (frame.size() != std::size_t(width) * height)
            throw std::invalid_argument("bad GIF frame");
        out += "\x21\xF9\x04";
        out += '\x04'; // leave the frame in place
        putU16(out, delayCs);
        out += '\0';
        out += '\0';
        out += '\x2C';
        putU16(out, 0);
        putU16(out, 0);
        putU16(out, width);
        putU16(out, height);
        out += '\0';
        out += imageData(frame);
    }
    out += '\x3B';
    return out;
}

std::string expressionAnimation(const std::string &seed, int size)
{
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < kFrames; ++i)
        frames.push_back(face(size, i, kFrames));
    return encode(size, size, paletteFor(seed), frames, 10);
}

std::string expressionStill(const std::string &seed, int size)
{
    const std::vector<Rgb> palette = paletteFor(seed);
    const std::vector<std::uint8_t> frame = face(size, 0, kFrames);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(frame.size() * 4);
    for (std::uint8_t index : frame) {
        const Rgb c = palette[index];
        // Index 0 becomes transparent in the still, whereas the animation paints it white.
        rgba.insert(rgba.end(), {c.r, c.g, c.b, std::uint8_t(index == 0 ? 0 : 255)});
    }
    return png::encode(size, size, rgba);
}

} // namespace gif
