#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A tiny GIF writer (global palette of up to 256 colours, uncompressed LZW
// codes of a fixed width) and the expression pictures of the demo albums.
namespace gif {

struct Rgb {
    std::uint8_t r, g, b;
};

// Each frame holds width * height palette indices, rows top to bottom. More
// than one frame makes a looping animation with `delayCs` hundredths of a
// second per frame.
[[nodiscard]] std::string encode(int width, int height, const std::vector<Rgb> &palette,
                                 const std::vector<std::vector<std::uint8_t>> &frames, int delayCs);

// An expression of the demo albums: a face in a colour picked from `seed`
// whose mouth opens and closes while it bobs, as an animated GIF, and its
// first frame as a still PNG.
[[nodiscard]] std::string expressionAnimation(const std::string &seed, int size);
[[nodiscard]] std::string expressionStill(const std::string &seed, int size);

} // namespace gif
