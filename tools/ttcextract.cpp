// Copies one face of an OpenType font collection (.ttc) into a font file of
// its own (.otf): ttcextract COLLECTION POSTSCRIPT_NAME OUTPUT
// The face is chosen by its PostScript name (name record 6), such as
// "NotoSansCJKsc-Bold". Table data is copied unchanged; only the table
// directory and the whole-file checksum in "head" are written anew.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// One record of a face's table directory, with its fields in file order. The offset counts from
// the start of the whole collection, not from the face, so faces can share table data.
struct Table {
    std::uint32_t tag = 0;
    std::uint32_t checksum = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// Reads a big-endian value and throws when it would run past the end, so callers can follow
// offsets taken from the file without a check of their own.
std::uint32_t u32(const Bytes &b, std::size_t at)
{
    if (at + 4 > b.size())
        throw std::runtime_error("truncated font");
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::uint16_t u16(const Bytes &b, std::size_t at)
{
    if (at + 2 > b.size())
        throw std::runtime_error("truncated font");
    return std::uint16_t(b[at] << 8 | b[at + 1]);
}

// Does no bounds check, unlike the readers: the caller must have sized the buffer beforehand.
void put32(Bytes &b, std::size_t at, std::uint32_t v)
{
    b[at] = v >> 24;
    b[at + 1] = (v >> 16) & 0xFF;
    b[at + 2] = (v >> 8) & 0xFF;
    b[at + 3] = v & 0xFF;
}

void put16(Bytes &b, std::size_t at, std::uint16_t v)
{
    b[at] = v >> 8;
    b[at + 1] = v & 0xFF;
}

// Packs four characters in the order u32 reads them, so "head" becomes 0x68656164 and compares
// directly with a tag from the file.
std::uint32_t tagOf(const char *t)
{
    return std::uint32_t(t[0]) << 24 | std::uint32_t(t[1]) << 16 | std::uint32_t(t[2]) << 8 | std::uint32_t(t[3]);
}

std::vector<Table> tablesAt(const Bytes &b, std::size_t faceOffset)
{
    const std::uint16_t count = u16(b, faceOffset + 4);
    std::vector<Table> tables;
    for (std::uint16_t i = 0; i < count; ++i) {
        // Records of 16 bytes follow the 12-byte face header, so record 2 starts at faceOffset +
        // 44.
        const std::size_t rec = faceOffset + 12 + 16 * std::size_t(i);
        Table t{u32(b, rec), u32(b, rec + 4), u32(b, rec + 8), u32(b, rec + 12)};
        // The sum is taken in size_t so that two large 32-bit values don't wrap where size_t is 64
        // bits. extract relies on this check when it copies table data.
        if (std::size_t(t.offset) + t.length > b.size())
            throw std::runtime_error("a table lies outside the file");
        tables.push_back(t);
    }
    return tables;
}

// The PostScript name of a face, from a Windows (UTF-16BE) or Macintosh record.
std::string postScriptName(const Bytes &b, const std::vector<Table> &tables)
{
    for (const Table &t : tables) {
        if (t.tag != tagOf("name"))
            continue;
        const std::uint16_t count = u16(b, t.offset + 2);
        // String offsets in the records count from this storage area, which is itself placed
        // relative to the name table.
        const std::size_t strings = t.offset + u16(b, t.offset + 4);
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::size_t rec = t.offset + 6 + 12 * std::size_t(i);
            const std::uint16_t platform = u16(b, rec);
            const std::uint16_t nameId = u16(b, rec + 6);
            const std::uint16_t length = u16(b, rec + 8);
            const std::size_t at = strings + u16(b, rec + 10);
            // A record whose string leaves the file is passed over rather than treated as an
            // error, so a later record can still supply the name.
            if (nameId != 6 || at + length > b.size())
                continue;
            std::string name;
            if (platform == 3) {
                // Keeps the low byte of each UTF-16BE unit, which suffices because PostScript
                // names are ASCII. An odd last byte is dropped.
                for (std::size_t k = 0; k + 1 < length; k += 2)
                    name += char(b[at + k + 1]);
            } else if (platform == 1) {
                name.assign(b.begin() + long(at), b.begin() + long(at + length));
            } else {
                continue;
            }
            return name;
        }
    }
    return {};
}

// Adds up big-endian 32-bit words modulo 2^32. A last partial word is filled with zeros: 5 bytes
// make two words, the second being the fifth byte shifted left by 24.
std::uint32_t checksum(const Bytes &b, std::size_t at, std::size_t length)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < length ? b[at + i + k] : 0);
        sum += word;
    }
    return sum;
}

Bytes extract(const Bytes &b, std::size_t faceOffset, const std::vector<Table> &tables)
{
    const std::uint16_t count = std::uint16_t(tables.size());
    const std::size_t header = 12 + 16 * std::size_t(count);
    std::size_t size = header;
    // Each table is padded to a multiple of four, so a length of 5 takes 8 bytes. The copy loop
    // must advance by the same rounding, or tables would overrun the buffer.
    for (const Table &t : tables)
        size += (std::size_t(t.length) + 3) & ~std::size_t(3);
    Bytes out(size, 0);
    put32(out, 0, u32(b, faceOffset)); // sfnt version
    put16(out, 4, count);
    // The three binary-search fields depend only on the number of tables, which stays the same, so
    // they can be copied.
    put16(out, 6, u16(b, faceOffset + 6));
    put16(out, 8, u16(b, faceOffset + 8));
    put16(out, 10, u16(b, faceOffset + 10));
    std::size_t at = header;
    std::size_t headAt = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        const Table &t = tables[i];
        const std::size_t rec = 12 + 16 * std::size_t(i);
        put32(out, rec, t.tag);
        // Still valid for "head" too, since the format computes that table's checksum with its
        // adjustment field taken as zero.
        put32(out, rec + 4, t.checksum);
        put32(out, rec + 8, std::uint32_t(at));
        put32(out, rec + 12, t.length);
        std::copy(b.begin() + long(t.offset), b.begin() + long(t.offset + t.length), out.begin() + long(at));
        if (t.tag == tagOf("head"))
            headAt = at;
        at += (std::size_t(t.length) + 3) & ~std::size_t(3);
    }
    // Zero can stand for "no head table" because table data never starts before the 12-byte header
    // ends.
    if (headAt) {
        // The adjustment field is part of the sum, so it must be zero first. The directory and all
        // tables must also be in place by now.
        put32(out, headAt + 8, 0);
        // Makes the words of the finished file add up to 0xB1B0AFBA.
        put32(out, headAt + 8, 0xB1B0AFBAu - checksum(out, 0, out.size()));
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: ttcextract COLLECTION POSTSCRIPT_NAME OUTPUT\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The size test comes first and also covers the face count at offset 8. An input that
        // can't be opened reads as empty and ends here.
        if (b.size() < 12 || u32(b, 0) != tagOf("ttcf"))
            throw std::runtime_error("not a font collection");
        const std::uint32_t faces = u32(b, 8);
        for (std::uint32_t i = 0; i < faces; ++i) {
            const std::size_t faceOffset = u32(b, 12 + 4 * std::size_t(i));
            const std::vector<Table> tables = tablesAt(b, faceOffset);
            if (postScriptName(b, tables) != argv[2])
                continue;
            const Bytes out = extract(b, faceOffset, tables);
            // Written under a temporary name and renamed only once complete, so a failed write
            // leaves no partial file under the requested name.
            const std::string tmp = std::string(argv[3]) + ".part";
            std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
            // Closing flushes the buffer, so a late write error shows up in the stream state
            // tested next.
            file.close();
            if (!file || std::rename(tmp.c_str(), argv[3]) != 0)
                throw std::runtime_error("cannot write the output");
            return 0;
        }
        std::cerr << "ttcextract: no face named " << argv[2] << "\n";
        return 1;
    } catch (const std::exception &e) {
        std::cerr << "ttcextract: " << e.what() << "\n";
        return 1;
    }
}
