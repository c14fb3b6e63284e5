/*
 * Turns byte strings into Base64 and hexadecimal text and computes MD5 digests through OpenSSL's
 * EVP functions. The MD5 functions share one path: the raw digest goes through hexText, which
 * gives lower-case digits, and the upper-case forms convert that text afterwards. Nothing is kept
 * between calls.
 */
#include "digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace digest
{

namespace
{

std::string upper(std::string hex)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char may hold.
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return hex;
}

} // namespace

std::string base64(const std::string &bytes)
{
    // Each started group of three bytes becomes four characters: 4 bytes give 4 * ((4 + 2) / 3) =
    // 8.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                        reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> fromBase64(const std::string &text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    // The decoder counts the padding as bytes: take them off again.
    std::size_t length = static_cast<std::size_t>(n);
    // For "QQ==" the decoder reports 3 bytes; the two '=' bring the length down to 1. The test on
    // length stops it from wrapping below zero.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && length > 0; --i)
        --length;
    out.resize(length);
    return out;
}

std::string hexText(const unsigned char *bytes, std::size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        // High half first, so the byte 0xAF becomes "af".
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0f];
    }
    return out;
}

std::string md5Hex(const std::string &bytes)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 failed");
    return hexText(md, len);
}

std::string md5HexUpper(const std::string &bytes)
{
    return upper(md5Hex(bytes));
}

std::string fileMd5HexUpper(const std::string &path)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    while (in) {
        in.read(block.data(), std::streamsize(block.size()));
        if (in.gcount() > 0)
            EVP_DigestUpdate(ctx.get(), block.data(), std::size_t(in.gcount()));
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), md, &length);
    return upper(hexText(md, length));
}

} // namespace digest
