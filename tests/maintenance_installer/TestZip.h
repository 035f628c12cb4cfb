/*
 * Builds zip archives in memory from a list of entries and writes the bytes to disk. Build
 * collects the local headers with their data in one string and the central directory in another,
 * then joins them and adds the end record. Sizes, checksums and offsets are worked out from the
 * entries, but names and method numbers go in unchecked, so a test can make an archive with an
 * escaping path or a method that does not fit its data.
 */
#pragma once
// Zip archives made by the tests: stored or deflated entries, and ways to spoil them.
#include <windows.h>
#include <zlib.h>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testzip {

struct Entry {
    std::string name;
    std::string data;
    bool deflate = true;
    // 0xFFFF means unset, and deflate then picks 8 or 0. Data is compressed only for method 8, so
    // 12 labels plain bytes as method 12 in both headers.
    uint16_t method = 0xFFFF;  // another method number, written as it is
};

inline void Put16(std::string& s, uint16_t v)
{
    s += char(v & 0xFF);
    s += char(v >> 8);
}

// Low half first, as zip wants little-endian: 0x04034b50 becomes the bytes 50 4B 03 04.
inline void Put32(std::string& s, uint32_t v)
{
    Put16(s, uint16_t(v & 0xFFFF));
    Put16(s, uint16_t(v >> 16));
}

inline std::string Deflate(const std::string& data)
{
    z_stream zs = {};
    // Negative window bits give a raw deflate stream; zip entries carry no zlib header or trailer.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Sized from deflateBound so that the single Z_FINISH call below can complete.
    std::string out(deflateBound(&zs, uLong(data.size())) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The bytes of an archive with the entries, in order.
inline std::string Build(const std::vector<Entry>& entries)
{
    std::string body, directory;
    for (const Entry& e : entries) {
        const uint16_t method = e.method != 0xFFFF ? e.method : (e.deflate ? 8 : 0);
        const std::string packed = method == 8 ? Deflate(e.data) : e.data;
        const uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
        // Must be taken before the local header is appended, since the directory points to where
        // that header starts.
        const uint32_t offset = uint32_t(body.size());
        Put32(body, 0x04034b50);
        Put16(body, 20);
        Put16(body, 0);
        Put16(body, method);
        Put32(body, 0);
        Put32(body, crc);
        Put32(body, uint32_t(packed.size()));
        Put32(body, uint32_t(e.data.size()));
        Put16(body, uint16_t(e.name.size()));
        Put16(body, 0);
        body += e.name + packed;

        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, method);
        Put32(directory, 0);
        Put32(directory, crc);
        Put32(directory, uint32_t(packed.size()));
        Put32(directory, uint32_t(e.data.size()));
        Put16(directory, uint16_t(e.name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += e.name;
    }
    std::string out = body + directory;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint16_t(entries.size()));
    Put16(out, uint16_t(entries.size()));
    Put32(out, uint32_t(directory.size()));
    // The directory follows the body directly, so the body's size is also the directory's offset.
    Put32(out, uint32_t(body.size()));
    Put16(out, 0);
    return out;
}

inline bool Write(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
    return bool(f);
}

}  // namespace testzip
