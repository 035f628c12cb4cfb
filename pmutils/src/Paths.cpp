// Folders, path parts and files.
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <shlobj.h>
#include <algorithm>

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

std::string AppDataDir() {
    char buf[MAX_PATH] = "";
    // When the application data folder cannot be had, the temporary folder takes its place, and
    // the drive root is the last resort.
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buf)) || !*buf) {
        DWORD n = GetTempPathA(MAX_PATH, buf);
        if (!n) return "C:\\";
    }
    return pathRemoveBackslash(buf);
}

}  // namespace

// A null module stands for the running executable. Returns an empty string on failure.
std::string getModulePath(HMODULE module) {
    std::vector<char> buf(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameA(module, buf.data(), (DWORD)buf.size());
        if (n == 0) return std::string();
        // A result as long as the buffer means the path was cut off, so the buffer is doubled
        // (260, 520 and so on) until it fits with its terminator.
        if (n < buf.size()) return std::string(buf.data(), n);
        buf.resize(buf.size() * 2);
    }
}

// The result keeps its trailing separator: C:\App\pm.exe gives C:\App\.
std::string getInstallDir() { return removeFileName(getModulePath(nullptr)); }

namespace {
std::string& CurrentSettings() {
    static std::string* folder = new std::string;
    return *folder;
}
}  // namespace

std::string getCurrentSettingsPath() {
    // The default applies until getSettingsPath has chosen a folder.
    if (CurrentSettings().empty()) return AppDataDir() + "\\Pelmora";
    return CurrentSettings();
}

// Works out the folder without creating or remembering it. A plain word is a product name below
// application data, while anything with a separator or drive, and "." or "..", is a path taken
// relative to the current directory. So "Foo" goes below application data and ".\Foo" below the
// current directory.
std::string resolveSettingsPath(const std::string& productOrFolder) {
    std::string v = cpp::removeQuotationMark(productOrFolder);
    std::string folder;
    if (v.empty()) {
        folder = AppDataDir() + "\\Pelmora";
    } else if (isAbsolutePath(v) || v.find_first_of("\\/") != std::string::npos || v == "." || v == "..") {
        char cur[MAX_PATH] = "";
        GetCurrentDirectoryA(MAX_PATH, cur);
        folder = isAbsolutePath(v) ? normalizePath(v) : getAbsolutePath(cur, v);
    } else {
        folder = AppDataDir() + "\\" + v;
    }
    return pathRemoveBackslash(folder);
}

// Besides returning the folder it creates it and makes it current for getCurrentSettingsPath. The
// path is returned even if the folder could not be created.
std::string getSettingsPath(const std::string& productOrFolder) {
    std::string folder = resolveSettingsPath(productOrFolder);
    createDirectories(folder);
    CurrentSettings() = folder;
    return folder;
}

std::string getSettingsFile(const std::string& folder) { return pathAddBackslash(folder) + "settings.xml"; }
std::string getSettingsBakFile(const std::string& folder) { return pathAddBackslash(folder) + "settings.bak.xml"; }
std::string getv103SettingsFile() { return AppDataDir() + "\\Pelmora\\1.03\\settings.xml"; }
std::string getv100SettingsFile() { return AppDataDir() + "\\Pelmora\\1.0\\settings.xml"; }

std::string getTempDirectory() {
    char buf[MAX_PATH + 1] = "";
    DWORD n = GetTempPathA(sizeof buf, buf);
    // A value above MAX_PATH is the size that would have been needed, not a length, and the buffer
    // then holds no path.
    if (!n || n > MAX_PATH) return "C:\\";
    return pathAddBackslash(buf);
}

std::string getTempFileName(const std::string& folder, const std::string& prefix) {
    std::string dir = folder.empty() ? getTempDirectory() : folder;
    char buf[MAX_PATH] = "";
    // Passing 0 as the number makes Windows pick a free name and create an empty file under it, so
    // the caller has a file to delete. Only the first three characters of the prefix are used.
    if (!GetTempFileNameA(pathRemoveBackslash(dir).c_str(), prefix.empty() ? "pm" : prefix.c_str(), 0, buf))
        return std::string();
    return buf;
}

std::string pathAddBackslash(const std::string& p) {
    // An empty path stays empty; adding a separator would turn "here" into the root of the drive.
    if (p.empty() || IsSep(p.back())) return p;
    return p + "\\";
}

std::string pathRemoveBackslash(const std::string& p) {
    std::string r = p;
    while (r.size() > 1 && IsSep(r.back()) && !(r.size() == 3 && r[1] == ':')) r.pop_back();
    return r;
}

// Index of the first character after the last separator or drive colon, so "C:file.txt" gives 2. A
// path ending in a separator gives its length, meaning an empty name.
static size_t NameStart(const std::string& p) {
    size_t i = p.find_last_of("\\/:");
    return i == std::string::npos ? 0 : i + 1;
}

std::string getFileName(const std::string& p) { return p.substr(NameStart(p)); }

std::string getExt(const std::string& p) {
    std::string name = getFileName(p);
    // The last dot counts: "a.tar.gz" gives "gz". The result has no dot and is empty if the name
    // has none.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string removeExt(const std::string& p) {
    size_t start = NameStart(p);
    size_t dot = p.rfind('.');
    // A dot before the name belongs to a folder: in C:\v1.2\readme the dot is at 5 and the name
    // starts at 8, so nothing is removed.
    return (dot == std::string::npos || dot < start) ? p : p.substr(0, dot);
}

std::string getFileTitle(const std::string& p) { return removeExt(getFileName(p)); }

std::string changeExt(const std::string& p, const std::string& ext) {
    return ext.empty() ? removeExt(p) : removeExt(p) + "." + ext;
}

// The separator stays on the result, so a file name can be appended directly; a bare name gives an
// empty string.
std::string removeFileName(const std::string& p) { return p.substr(0, NameStart(p)); }

bool isAbsolutePath(const std::string& p) {
    // Anything with a drive letter counts, including "C:foo", as does a path that starts with a
    // separator.
    if (p.size() >= 2 && p[1] == ':') return true;
    return !p.empty() && IsSep(p[0]);
}

// Works on the text alone and does not look at the disk. The root is split off first so that ".."
// cannot remove it.
std::string normalizePath(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    std::string prefix;
    size_t pos = 0;
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        prefix = "\\\\";
        pos = 2;
    } else if (p.size() >= 2 && p[1] == ':') {
        prefix = p.substr(0, 2);
        pos = 2;
        // "C:\foo" and "C:foo" mean different places, so the separator is part of the prefix only
        // if it was there.
        if (pos < p.size() && p[pos] == '\\') {
            prefix += '\\';
            ++pos;
        }
    } else if (!p.empty() && p[0] == '\\') {
        prefix = "\\";
        pos = 1;
    }
    std::vector<std::string> parts;
    for (const std::string& s : cpp::split(p.substr(pos), '\\')) {
        // Dropping empty parts collapses doubled separators.
        if (s.empty() || s == ".") continue;
        if (s == "..") {
            // ".." removes the part before it. With nothing left to remove it is dropped below a
            // root but kept in a relative path: C:\..\x becomes C:\x, and a\..\..\b becomes ..\b.
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (prefix.empty()) parts.push_back(s);
            continue;
        }
        parts.push_back(s);
    }
    std::string r = prefix + cpp::join(parts, "\\");
    // A trailing separator in the input is kept, since removeFileName and similar functions read
    // it as the end of a folder.
    if (!path.empty() && IsSep(path.back()) && !r.empty() && r.back() != '\\') r += '\\';
    return r;
}

std::string getAbsolutePath(const std::string& base, const std::string& path) {
    if (isAbsolutePath(path)) return normalizePath(path);
    return normalizePath(pathAddBackslash(base) + path);
}

bool fileExists(const std::string& p) {
    DWORD a = GetFileAttributesA(p.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool directoryExists(const std::string& p) {
    DWORD a = GetFileAttributesA(pathRemoveBackslash(p).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool createDirectories(const std::string& path) {
    std::string p = pathRemoveBackslash(normalizePath(path));
    if (p.empty()) return false;
    // Walk up to the first folder that exists, then create the missing ones
    // from the top down.
    std::vector<std::string> missing;
    for (std::string cur = p; !cur.empty() && !directoryExists(cur);) {
        missing.push_back(cur);
        std::string parent = pathRemoveBackslash(removeFileName(cur));
        // Stops at a drive root, which cannot be created. For C:\a\b with neither folder present,
        // missing holds C:\a\b and then C:\a.
        if (parent.empty() || parent == cur || (parent.size() <= 3 && parent.size() >= 2 && parent[1] == ':')) break;
        cur = parent;
    }
    // Goes from the back of the list, so C:\a is made before C:\a\b. A folder that someone else
    // created in the meantime is no error.
    for (size_t i = missing.size(); i-- > 0;)
        if (!CreateDirectoryA(missing[i].c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) break;
    // The folder's existence decides the result, not the outcome of the single calls.
    return directoryExists(p);
}

// Deletes the folder with everything in it. Entries that cannot be deleted do not stop the loop;
// they show in the result, because a folder that is not empty cannot be removed.
bool removeDirectory(const std::string& path) {
    std::string dir = pathAddBackslash(path);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            // Following these two entries would recurse into the folder itself and its parent.
            if (name == "." || name == "..") continue;
            std::string full = dir + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeDirectory(full);
            } else {
                // DeleteFileA refuses read-only files, so the attribute is cleared first.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    // A folder that was not there to begin with counts as removed.
    return RemoveDirectoryA(pathRemoveBackslash(path).c_str()) || !directoryExists(path);
}

// kind: 0 files, 1 folders, 2 both.
static std::vector<std::string> Find(const std::string& pattern, int kind) {
    std::vector<std::string> r;
    // The search returns bare names, so the folder part of the pattern, separator included, is put
    // before each one.
    std::string folder = removeFileName(pattern);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return r;
    do {
        std::string name = fd.cFileName;
        bool isDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (name == "." || name == "..") continue;
        if ((kind == 0 && isDir) || (kind == 1 && !isDir)) continue;
        r.push_back(folder + name);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // The order of a directory search depends on the file system; sorting makes the result
    // predictable.
    std::sort(r.begin(), r.end(), cpp::CompareNoCaseLess());
    return r;
}

std::vector<std::string> glob(const std::string& pattern) { return Find(pattern, 0); }
std::vector<std::string> globDirectories(const std::string& pattern) { return Find(pattern, 1); }
std::vector<std::string> globEntries(const std::string& pattern) { return Find(pattern, 2); }

namespace cpp {
// Reads one line without its line end, LF or CRLF. The result is false only when nothing at all
// was read, so an empty line gives true and a last line without a line end is still delivered.
bool fgets(FILE* file, std::string& line) {
    line.clear();
    if (!file) return false;
    // An int, so that the byte 0xFF is not mistaken for EOF.
    int c;
    bool any = false;
    while ((c = fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += (char)c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}
}  // namespace cpp

// Lines are added to what the vector already holds.
bool readLines(const std::string& path, std::vector<std::string>& lines) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string line;
    while (cpp::fgets(f, line)) lines.push_back(line);
    fclose(f);
    return true;
}

bool readFile(const std::string& path, std::string& content, size_t maxBytes) {
    // Sharing write access allows reading a file that another program has open for writing,
    // provided it shares reading.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size) || (unsigned long long)size.QuadPart > maxBytes) {
        CloseHandle(h);
        // Set after CloseHandle, so that closing cannot overwrite the code the caller will ask
        // for.
        SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    content.assign((size_t)size.QuadPart, '\0');
    DWORD got = 0;
    BOOL ok = content.empty() || ReadFile(h, &content[0], (DWORD)content.size(), &got, nullptr);
    CloseHandle(h);
    if (!ok) return false;
    // The file may have shrunk since its size was taken, so the content is cut to what was
    // actually read.
    content.resize(got);
    return true;
}

bool writeFile(const std::string& path, const std::string& content) {
    // An existing file is emptied at once, so after a failed write its old content is gone. No
    // sharing is allowed while writing.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = content.empty() || WriteFile(h, content.data(), (DWORD)content.size(), &written, nullptr);
    // A partial write, as on a full disk, counts as failure, and so does an error on closing.
    ok = ok && written == content.size();
    if (!CloseHandle(h)) ok = FALSE;
    return ok != FALSE;
}
