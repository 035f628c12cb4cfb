// The process-wide log file.
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <cstdio>
#include <sstream>

namespace {

// Above this size the log is moved aside when the first line of a process is written.
const DWORD kMaxLogSize = 2u * 1024 * 1024;

// State shared by all threads; the fields after the lock are read and written only while it is
// held.
struct LogState {
    CRITICAL_SECTION lock;
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string path;
    // Set once the log has been sent to a chosen file, which is then never moved aside for its
    // size.
    bool redirected = false;
    // True until the first attempt to open the file, so the size check happens once per process
    // and not after each reset.
    bool firstOpen = true;
    LogState() { InitializeCriticalSection(&lock); }
};

LogState& State() {
    static LogState* state = new LogState;  // never destroyed: usable until the process ends
    return *state;
}

// The line a thread is collecting.
thread_local std::string t_line;
// Tells an empty line that has been started from no line at all, which t_line alone cannot.
thread_local bool t_open = false;

std::string DefaultPath() { return getTempDirectory() + "pelmora.log"; }

// The caller must hold the lock. Opening is put off until a line is written, so reset and redirect
// only need to close the handle.
void OpenLocked(LogState& s) {
    if (s.file != INVALID_HANDLE_VALUE) return;
    if (s.path.empty()) s.path = DefaultPath();
    if (s.firstOpen && !s.redirected) {
        WIN32_FILE_ATTRIBUTE_DATA fa;
        // The move has to come before this process opens the file. A log of 2097153 bytes, one
        // above the limit, turns pelmora.log into pelmora.old.log and replaces an older one of
        // that name.
        if (GetFileAttributesExA(s.path.c_str(), GetFileExInfoStandard, &fa) && fa.nFileSizeLow > kMaxLogSize) {
            std::string old = removeExt(s.path) + ".old.log";
            MoveFileExA(s.path.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
    }
    s.firstOpen = false;
    // Append access makes each write land at the current end, so several processes can log to one
    // file. Sharing deletion lets the file be renamed or deleted while open. If opening fails the
    // line is lost, and the next line tries again.
    s.file = CreateFileA(s.path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string Prefix() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    char buf[80];
    // The result is 44 characters with a four-digit year: 24 for date and time and 20 for the two
    // ids, well within the buffer.
    snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u [%08lx:%08lx] ", st.wYear, st.wMonth, st.wDay,
             st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, GetCurrentProcessId(), GetCurrentThreadId());
    return buf;
}

void Flush() {
    if (!t_open) return;
    // The thread's line is taken out and reset before writing, so the collector is already empty
    // when writeLine runs.
    std::string text = t_line;
    t_line.clear();
    t_open = false;
    CLog::get().writeLine(text);
}

}  // namespace

const CLogEntryTag logentry = {};
const CLogEndTag logend = {};

// Only the pointer is kept, so the text must outlive the signature, as __FILE__ and string
// literals do.
CSignature::CSignature(const char* f, int l) : file(f ? f : ""), line(l) {}

std::string CSignature::text() const {
    const char* base = file;
    for (const char* p = file; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    std::string name = base;
    if (name.find('.') == std::string::npos) name += ".cpp";  // CSignature("MainWnd", n)
    return ".\\" + name + "(" + std::to_string(line) + ")";
}

CLog& CLog::get() {
    static CLog* log = new CLog;
    return *log;
}

// Closes the file without forgetting its path; the next line opens it again.
void CLog::reset() {
    LogState& s = State();
    EnterCriticalSection(&s.lock);
    if (s.file != INVALID_HANDLE_VALUE) CloseHandle(s.file);
    s.file = INVALID_HANDLE_VALUE;
    LeaveCriticalSection(&s.lock);
}

std::string CLog::path() {
    LogState& s = State();
    EnterCriticalSection(&s.lock);
    // Before the first line is written no path is stored yet, so the one that would be used is
    // returned.
    std::string p = s.path.empty() ? DefaultPath() : s.path;
    LeaveCriticalSection(&s.lock);
    return p;
}

void CLog::redirect(const std::string& file) {
    LogState& s = State();
    EnterCriticalSection(&s.lock);
    if (s.file != INVALID_HANDLE_VALUE) CloseHandle(s.file);
    s.file = INVALID_HANDLE_VALUE;
    s.path = file;
    s.redirected = true;
    LeaveCriticalSection(&s.lock);
}

void CLog::writeLine(const std::string& text) {
    // The time is taken before the lock, so lines of different threads can stand slightly out of
    // time order in the file.
    std::string line = Prefix() + text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Line ends the caller put at the end are gone by now, so the entry ends in exactly one:
    // "done\n" is written as "done\r\n". Line ends inside the text stay.
    line += "\r\n";
    LogState& s = State();
    EnterCriticalSection(&s.lock);
    OpenLocked(s);
    if (s.file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(s.file, line.data(), (DWORD)line.size(), &written, nullptr);
    }
    LeaveCriticalSection(&s.lock);
}

void CLog::append(const std::string& piece) {
    // Any piece opens a line, so output that does not begin with logentry is collected too.
    t_open = true;
    t_line += piece;
}

CLog& CLog::operator<<(const CLogEntryTag&) {
    Flush();  // a line left without its end is written on its own
    t_open = true;
    t_line.clear();
    return *this;
}
CLog& CLog::operator<<(const CLogEndTag&) {
    // Makes a lone logend write an entry holding just the prefix, as Flush ignores a line that is
    // not open.
    t_open = true;
    Flush();
    return *this;
}
CLog& CLog::operator<<(const CSignature& sig) {
    append(sig.text() + " ");
    return *this;
}
CLog& CLog::operator<<(const std::string& s) { append(s); return *this; }
CLog& CLog::operator<<(const char* s) { append(s ? s : "(null)"); return *this; }
CLog& CLog::operator<<(const std::wstring& s) { append(cpp::w2std(s)); return *this; }
CLog& CLog::operator<<(const wchar_t* s) { append(s ? cpp::w2std(s) : std::string("(null)")); return *this; }
CLog& CLog::operator<<(char c) { append(std::string(1, c)); return *this; }
CLog& CLog::operator<<(bool b) { append(b ? "true" : "false"); return *this; }
CLog& CLog::operator<<(int v) { append(std::to_string(v)); return *this; }
CLog& CLog::operator<<(unsigned int v) { append(std::to_string(v)); return *this; }
CLog& CLog::operator<<(long v) { append(std::to_string(v)); return *this; }
CLog& CLog::operator<<(unsigned long v) { append(std::to_string(v)); return *this; }
CLog& CLog::operator<<(long long v) { append(std::to_string(v)); return *this; }
CLog& CLog::operator<<(unsigned long long v) { append(std::to_string(v)); return *this; }
CLog& CLog::operator<<(double v) {
    std::ostringstream o;
    // Default stream precision gives six significant digits: 3.14159265 is logged as 3.14159.
    o << v;
    append(o.str());
    return *this;
}
CLog& CLog::operator<<(const void* p) {
    char buf[32];
    snprintf(buf, sizeof buf, "%p", p);
    append(buf);
    return *this;
}
CLog& CLog::operator<<(std::ostream& (*manip)(std::ostream&)) {
    // Manipulators are told apart by what they write: std::endl writes a line end.
    // (Their addresses differ between modules, so they are not compared.)
    std::ostringstream probe;
    // Run on a scratch stream, so a manipulator that writes no line end has no effect on the log.
    manip(probe);
    if (probe.str().find('\n') != std::string::npos) {
        t_open = true;
        Flush();
    }
    return *this;
}

std::string getLogPath() { return CLog::path(); }

void DumpThreadInfo(const std::string& threadName) {
    // This is a pseudo handle that stands for the calling thread, so it must not be closed.
    HANDLE thread = GetCurrentThread();
    CLog::get() << logentry << CSignature(__FILE__, __LINE__) << "Thread \"" << threadName << "\" id "
                << (unsigned long)GetCurrentThreadId() << " priority " << GetThreadPriority(thread) << logend;
}
