// The binaries of the staged installation as Wine loads them: no debug
// sections (their debug information lies in build\debug, named by a debug
// link), and none of the DLLs that only a few features need among the static
// imports of what starts the bar.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "pmtest.h"

namespace {

// Checks the staged executables and DLLs by parsing their bytes, without loading them. ReadPe
// turns a file into a PeFile with its sections and imports, or sets its error text, which the
// tests require to be empty before they trust the rest. StagedBinaries collects the files of the
// installation, subfolders included. The first test runs the reader on this unstripped program, so
// that finding no debug sections elsewhere means they are absent and not overlooked.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(tolower(c)); });
    return s;
}

// A PE file's section table and import list, read from its bytes.
struct PeFile {
    struct Section {
        std::string name;
        DWORD rva, virtualSize, fileOffset, fileSize;
    };
    std::string error;  // empty once read
    std::vector<Section> sections;
    std::vector<std::string> imports;  // lower case
    std::string bytes;

    // The pointer leads into the sections vector and holds only while that is unchanged. It is
    // null if no section has exactly this name.
    const Section* Find(const std::string& name) const
    {
        for (const Section& s : sections)
            if (s.name == name)
                return &s;
        return nullptr;
    }

    bool HasDebugSections() const
    {
        // A result of 0 from rfind with start 0 means the name begins with the prefix.
        // ".debug_info" counts, ".gnu_debuglink" does not, so a stripped file may keep its link.
        for (const Section& s : sections)
            if (s.name.rfind(".debug", 0) == 0 || s.name.rfind(".zdebug", 0) == 0)
                return true;
        return false;
    }

    // The file a debug link names (the text up to its first zero byte).
    std::string DebugLink() const
    {
        const Section* s = Find(".gnu_debuglink");
        if (!s || s->fileOffset + s->fileSize > bytes.size())
            return std::string();
        return std::string(bytes.c_str() + s->fileOffset);
    }
};

template <typename T>
bool At(const std::string& bytes, size_t offset, T& out)
{
    // Subtracting only after the first test keeps a huge offset from wrapping around and seeming
    // to fit.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    // Structures in the file need not be aligned for their type, so the bytes are copied instead
    // of read through a cast pointer.
    memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

// On failure the result carries an error and whatever had been read up to then.
PeFile ReadPe(const std::string& path)
{
    PeFile pe;
    pe.bytes = pmtest::ReadText(path);
    const std::string& b = pe.bytes;
    IMAGE_DOS_HEADER dos;
    DWORD signature = 0;
    IMAGE_FILE_HEADER file;
    // The order matters: e_lfanew means something only once the DOS header has been read and its
    // magic matched.
    if (!At(b, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || !At(b, dos.e_lfanew, signature) ||
        signature != IMAGE_NT_SIGNATURE || !At(b, dos.e_lfanew + 4, file)) {
        pe.error = "not a PE file: " + path;
        return pe;
    }
    // The 4-byte signature and the 20-byte file header come first, so with e_lfanew at 128 the
    // optional header starts at 152.
    const size_t optional = dos.e_lfanew + 4 + sizeof(IMAGE_FILE_HEADER);
    IMAGE_OPTIONAL_HEADER32 opt;
    // A 64-bit image lays out its optional header differently, and its data directories would be
    // read from the wrong place.
    if (file.SizeOfOptionalHeader < sizeof(opt) || !At(b, optional, opt) ||
        opt.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        pe.error = "not a 32-bit image: " + path;
        return pe;
    }
    // Names longer than eight characters are "/offset" into the string table
    // behind the symbol table.
    const size_t strings = file.PointerToSymbolTable + size_t(file.NumberOfSymbols) * 18;
    for (WORD i = 0; i < file.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER h;
        // The section table starts after the optional header's stated size, which need not equal
        // the size of the structure.
        if (!At(b, optional + file.SizeOfOptionalHeader + i * sizeof(h), h)) {
            pe.error = "section table cut short: " + path;
            return pe;
        }
        // A name of exactly eight characters has no closing zero, so the length is capped at 8.
        std::string name(reinterpret_cast<const char*>(h.Name), strnlen(reinterpret_cast<const char*>(h.Name), 8));
        if (name.size() > 1 && name[0] == '/') {
            // The string table opens with its own 4-byte size, so "/4" is the first name in it.
            const size_t at = strings + strtoul(name.c_str() + 1, nullptr, 10);
            if (!file.PointerToSymbolTable || at >= b.size()) {
                pe.error = "section " + name + " has no name in the string table: " + path;
                return pe;
            }
            name = b.c_str() + at;
        }
        pe.sections.push_back({name, h.VirtualAddress, h.Misc.VirtualSize, h.PointerToRawData, h.SizeOfRawData});
    }
    // Only what lies in the file: a debug file keeps the section table without
    // the sections' contents.
    auto offsetOf = [&pe](DWORD rva, size_t& offset) {
        // For a section at address 0x1000 stored at file offset 0x400, address 0x1010 maps to
        // 0x410. The lower bound is tested first because the unsigned difference would wrap below
        // it.
        for (const PeFile::Section& s : pe.sections)
            if (s.fileSize && rva >= s.rva && rva - s.rva < s.fileSize) {
                offset = s.fileOffset + (rva - s.rva);
                return true;
            }
        return false;
    };
    const IMAGE_DATA_DIRECTORY& dir = opt.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    size_t offset = 0;
    // A file without an import directory, or with one whose bytes are not stored, ends up with no
    // imports and no error.
    if (dir.VirtualAddress && offsetOf(dir.VirtualAddress, offset)) {
        // A descriptor without a name closes the table; the end of the bytes stops the loop as
        // well.
        for (IMAGE_IMPORT_DESCRIPTOR d; At(b, offset, d) && d.Name; offset += sizeof(d)) {
            size_t name = 0;
            if (!offsetOf(d.Name, name) || name >= b.size()) {
                pe.error = "import without a name: " + path;
                return pe;
            }
            // DLL names are case-insensitive in Windows, while the tests compare against
            // lower-case literals.
            pe.imports.push_back(Lower(b.c_str() + name));
        }
    }
    return pe;
}

// A folder that cannot be listed gives an empty result, not an error, so callers have to check the
// count.
std::vector<std::string> StagedBinaries(const std::string& folder)
{
    std::vector<std::string> found;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return found;
    do {
        const std::string name = fd.cFileName;
        // Following these two entries would make the recursion endless.
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (const std::string& inner : StagedBinaries(path))
                found.push_back(inner);
        } else {
            // Names shorter than four characters are taken whole, which keeps the start position
            // from wrapping.
            const std::string ext = Lower(name.substr(name.size() >= 4 ? name.size() - 4 : 0));
            if (ext == ".exe" || ext == ".dll")
                found.push_back(path);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return found;
}

const char* const kStartBinaries[] = {"pelmora.exe", "pmutils.dll", "pmcontrols.dll"};
const char* const kShippedBinaries[] = {"pelmora.exe",     "pmutils.dll",         "pmcontrols.dll",
                                        "libstdc++-6.dll", "libgcc_s_dw2-1.dll", "libwinpthread-1.dll"};

TEST(StagedInstallation, TheReaderSeesTheDebugSectionsAndImportsOfAnUnstrippedBuild)
{
    // This test program is linked like the staged binaries but not stripped.
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    PeFile pe = ReadPe(self);
    ASSERT_EQ("", pe.error);
    EXPECT_TRUE(pe.HasDebugSections());
    EXPECT_TRUE(pe.Find(".debug_info"));
    EXPECT_TRUE(pe.Find(".text"));
    EXPECT_NE(pe.imports.end(), std::find(pe.imports.begin(), pe.imports.end(), "kernel32.dll"));
    EXPECT_NE(pe.imports.end(), std::find(pe.imports.begin(), pe.imports.end(), "libstdc++-6.dll"));
}

TEST(StagedInstallation, BinariesCarryNoDebugSections)
{
    std::vector<std::string> staged = StagedBinaries(pmtest::InstallDir());
    // The loop below would pass on an empty list, so at least the six shipped files must have been
    // found.
    ASSERT_GE(staged.size(), sizeof kShippedBinaries / sizeof *kShippedBinaries);
    for (const std::string& path : staged) {
        SCOPED_TRACE(path);
        PeFile pe = ReadPe(path);
        ASSERT_EQ("", pe.error);
        EXPECT_TRUE(pe.Find(".text"));
        EXPECT_FALSE(pe.HasDebugSections());
    }
}

TEST(StagedInstallation, DebugInformationStaysBesideTheBuild)
{
    for (const char* name : kShippedBinaries) {
        SCOPED_TRACE(name);
        PeFile staged = ReadPe(pmtest::InstallDir() + "\\" + name);
        ASSERT_EQ("", staged.error);
        // The link holds a bare file name, so for pmutils.dll it must be pmutils.dll.debug.
        EXPECT_EQ(std::string(name) + ".debug", staged.DebugLink());
        PeFile debug = ReadPe(pmtest::BuildDir() + "\\debug\\" + name + ".debug");
        ASSERT_EQ("", debug.error);
        EXPECT_TRUE(debug.Find(".debug_info"));
        EXPECT_TRUE(debug.Find(".debug_line"));
    }
}

TEST(StagedInstallation, RarelyUsedDllsAreLoadedOnFirstUseOnly)
{
    // The common dialogs, the print spooler, data protection, the internet and
    // mail libraries, the crash dump writer, help and version information.
    const char* const rare[] = {"comdlg32.dll", "winspool.drv", "crypt32.dll", "wininet.dll", "urlmon.dll",
                                "winhttp.dll",  "mapi32.dll",   "dbghelp.dll", "hhctrl.ocx",  "version.dll",
                                "psapi.dll",    "uxtheme.dll",  "oledlg.dll",  "secur32.dll"};
    for (const char* name : kStartBinaries) {
        SCOPED_TRACE(name);
        PeFile pe = ReadPe(pmtest::InstallDir() + "\\" + name);
        ASSERT_EQ("", pe.error);
        // Finding kernel32.dll proves that the import list was read; with an empty one the checks
        // below would all pass.
        EXPECT_NE(pe.imports.end(), std::find(pe.imports.begin(), pe.imports.end(), "kernel32.dll"));
        for (const char* dll : rare)
            EXPECT_EQ(pe.imports.end(), std::find(pe.imports.begin(), pe.imports.end(), dll)) << dll;
    }
}

}  // namespace
