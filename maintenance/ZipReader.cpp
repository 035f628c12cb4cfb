/*
 * Reads a zip archive held wholly in memory and writes its entries below a folder. ExtractAll
 * loads the file, lets ReadDirectory turn the central directory into a list of entries, unpacks
 * and checks the files with Unpack, and only then creates folders and files. Offsets and lengths
 * come from the archive itself, so they are compared with the size of the data before the bytes
 * they point to are used. SafeEntryPath decides which names are accepted, and one refused name
 * ends the whole run.
 */
#include "ZipReader.h"
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <windows.h>
#include <zlib.h>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zip {

const char kInvalidFormat[] = "Invalid file format";

namespace {

const size_t kMaxArchive = size_t(1) << 30;  // 1 GB
// Largest announced size of one entry, 2^30 bytes, which keeps size + 1 and the casts to uInt and
// DWORD within 32 bits.
const uint32_t kMaxEntry = 1u << 30;

uint16_t U16(const std::string& d, size_t at)
{
    // Zip numbers are little-endian: bytes 34 12 give 0x1234. The uint8_t casts stop bytes above
    // 7F from being sign-extended. The caller makes sure that at + 1 lies inside the data.
    return static_cast<uint16_t>(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8));
}

uint32_t U32(const std::string& d, size_t at)
{
    return uint32_t(U16(d, at)) | (uint32_t(U16(d, at + 2)) << 16);
}

struct Entry {
    std::string name;  // as a path below the folder
    bool folder = false;
    uint16_t method = 0;
    uint16_t flags = 0;
    uint32_t crc = 0;
    uint32_t packed = 0;
    uint32_t size = 0;
    uint32_t localHeader = 0;
};

// The name in the code page of this program: UTF-8 when the entry says so,
// else the OEM code page zip tools use.
std::string EntryName(const std::string& raw, bool utf8)
{
    const UINT codePage = utf8 ? CP_UTF8 : CP_OEMCP;
    // The first call measures and the second fills. An empty name or a failed conversion gives the
    // raw bytes back.
    int n = MultiByteToWideChar(codePage, 0, raw.data(), int(raw.size()), nullptr, 0);
    if (n <= 0)
        return raw;
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(codePage, 0, raw.data(), int(raw.size()), &wide[0], n);
    return w2std(wide);
}

bool ReadDirectory(const std::string& d, std::vector<Entry>& entries, std::string& error)
{
    // The end record: the last signature within the comment's reach.
    if (d.size() < 22) {
        error = kInvalidFormat;
        return false;
    }
    size_t end = std::string::npos;
    // The end record has 22 fixed bytes and a comment of up to 65535, so the search goes back at
    // most that far. A 100-byte file is tried from offset 78 down to 0.
    const size_t lowest = d.size() > 22 + 65535 ? d.size() - 22 - 65535 : 0;
    for (size_t at = d.size() - 22 + 1; at-- > lowest;) {
        if (U32(d, at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos) {
        error = kInvalidFormat;
        return false;
    }
    const uint16_t count = U16(d, end + 10);
    const uint32_t directorySize = U32(d, end + 12);
    const uint32_t directoryStart = U32(d, end + 16);
    // Added in 64 bits, since the sum of two 32-bit values could wrap round and pass the test. The
    // directory must not reach into the end record.
    if (uint64_t(directoryStart) + directorySize > end) {
        error = kInvalidFormat;
        return false;
    }
    size_t at = directoryStart;
    for (uint16_t i = 0; i < count; ++i) {
        // The fixed part of a directory record is 46 bytes; name, extra field and comment follow
        // it.
        if (at + 46 > end || U32(d, at) != 0x02014b50) {
            error = kInvalidFormat;
            return false;
        }
        Entry e;
        e.flags = U16(d, at + 8);
        e.method = U16(d, at + 10);
        e.crc = U32(d, at + 16);
        e.packed = U32(d, at + 20);
        e.size = U32(d, at + 24);
        const uint16_t nameLength = U16(d, at + 28);
        const uint16_t extraLength = U16(d, at + 30);
        const uint16_t commentLength = U16(d, at + 32);
        e.localHeader = U32(d, at + 42);
        if (at + 46 + nameLength > end) {
            error = kInvalidFormat;
            return false;
        }
        // The converted name is what gets checked, not the raw bytes, because the target path is
        // made from that text.
        const std::string raw = EntryName(d.substr(at + 46, nameLength), (e.flags & 0x0800) != 0);
        if (!SafeEntryPath(raw, e.name)) {
            error = "The package holds an entry that would be written outside its folder: " + raw;
            return false;
        }
        // SafeEntryPath drops a trailing separator ("a/b/" becomes a\b), so the folder mark is
        // taken from the name as it was before.
        e.folder = !raw.empty() && (raw.back() == '/' || raw.back() == '\\');
        // Encrypted entries, other methods and entries of 4 GB or more are not read.
        if ((e.flags & 1) || (e.method != 0 && e.method != 8) || e.size == 0xFFFFFFFF || e.packed == 0xFFFFFFFF ||
            e.size > kMaxEntry) {
            error = kInvalidFormat;
            return false;
        }
        entries.push_back(e);
        at += 46 + size_t(nameLength) + extraLength + commentLength;
    }
    return true;
}

bool Unpack(const std::string& d, const Entry& e, std::string& out)
{
    const size_t header = e.localHeader;
    if (header + 30 > d.size() || U32(d, header) != 0x04034b50)
        return false;
    // The local header has name and extra field lengths of its own, so the start of the data is
    // worked out from these: lengths 5 and 0 put it 35 bytes after the start of the header.
    const size_t start = header + 30 + U16(d, header + 26) + U16(d, header + 28);
    if (start > d.size() || uint64_t(start) + e.packed > d.size())
        return false;
    out.assign(e.size, '\0');
    if (e.method == 0) {
        if (e.packed != e.size)
            return false;
        if (e.size)
            memcpy(&out[0], d.data() + start, e.size);
    } else {
        z_stream zs = {};
        // Negative window bits select raw deflate data, as zip entries carry no zlib header.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            return false;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(d.data() + start));
        zs.avail_in = e.packed;
        // One byte more than announced, to notice an entry that is longer.
        std::vector<char> buffer(size_t(e.size) + 1);
        zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
        zs.avail_out = uInt(buffer.size());
        const int rc = inflate(&zs, Z_FINISH);
        const uLong produced = zs.total_out;
        inflateEnd(&zs);
        // The single Z_FINISH call must reach the end of the stream with exactly the announced
        // size: an entry announced as 10 bytes that unpacks to 11 is refused.
        if (rc != Z_STREAM_END || produced != e.size)
            return false;
        if (e.size)
            memcpy(&out[0], buffer.data(), e.size);
    }
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size()));
    return crc == e.crc;
}

bool WriteAll(const std::string& path, const std::string& content, std::string& error)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "Cannot create " + path + "\n" + GetLastErrorMsg();
        return false;
    }
    DWORD written = 0;
    // An empty entry needs no write; CREATE_ALWAYS has already made the file.
    const bool ok = content.empty() ||
                    (WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) && written == content.size());
    if (!ok)
        error = "Cannot write " + path + "\n" + GetLastErrorMsg();
    CloseHandle(file);
    return ok;
}

}  // namespace

bool SafeEntryPath(const std::string& name, std::string& relative)
{
    relative.clear();
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    std::string path;
    // Both kinds of separator split the name, and empty and "." steps vanish, so "a//./b" gives
    // a\b.
    for (const std::string& step : split(name, "/\\")) {
        if (step.empty() || step == ".")
            continue;
        if (step == "..")
            return false;
        if (!path.empty())
            path += '\\';
        path += step;
    }
    if (path.empty())
        return false;
    relative = path;
    return true;
}

bool ExtractAll(const std::string& archive, const std::string& folder, std::string& error)
{
    std::string data;
    if (!readFile(archive, data, kMaxArchive)) {
        error = fileExists(archive) ? kInvalidFormat : "Cannot open " + archive + "\n" + GetLastErrorMsg();
        return false;
    }
    std::vector<Entry> entries;
    if (!ReadDirectory(data, entries, error))
        return false;
    // Every entry is unpacked before the first file is written, so a damaged
    // archive leaves nothing half-written behind.
    std::vector<std::string> contents(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].folder && !Unpack(data, entries[i], contents[i])) {
            error = kInvalidFormat;
            return false;
        }
    }
    const std::string base = pathAddBackslash(folder);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string target = base + entries[i].name;
        // An archive need not list its folders, so the parent of a file is made here as well.
        const std::string parent = entries[i].folder ? target : removeFileName(target);
        if (!createDirectories(parent)) {
            error = "Cannot create directory " + parent;
            return false;
        }
        if (!entries[i].folder && !WriteAll(target, contents[i], error))
            return false;
    }
    return true;
}

}  // namespace zip
