#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A minimal PNG writer (8-bit RGBA, one zlib stream) and the pictures the
// service hands out where nobody uploaded one.
namespace png {

// `rgba` holds width * height * 4 bytes, rows top to bottom. `level` is
// zlib's compression level: large pictures made at start-up take 1.
[[nodiscard]] std::string encode(int width, int height, const std::vector<std::uint8_t> &rgba, int level = 9);

// A round avatar: a disc in a colour picked from `seed` with a light head
// and shoulders on it, on a transparent square of `size` pixels.
[[nodiscard]] std::string avatar(const std::string &seed, int size);
// A card background: a horizontal colour gradient picked from `seed`.
[[nodiscard]] std::string card(const std::string &seed, int width, int height);

} // namespace png
