#pragma once
// One log for the whole process: the host and every plug-in write into the
// same file through this library.
//
//   CLog::get() << logentry << CSignature(__FILE__, __LINE__) << "text " << 42 << std::endl;
//   PMLOG << "text " << 42 << std::endl;          // the same, shorter
//
// A line is `logentry`, the source signature (".\main.cpp(127)"), the pieces,
// then `std::endl` (or `logend`). Lines of several threads never mix: each
// thread collects its line and the end of the line writes it in one piece.
// Each line starts with the local time and the process and thread ids:
//   2026-12-19 00:40:12.345 [0000012c:00000130] .\main.cpp(127) Main thread started 304
#include <pmutils/export.h>
#include <windows.h>
#include <ostream>
#include <string>

class PMUTILS_API CSignature {
public:
    // file: __FILE__ or a bare name; only its last path part is kept, written as
    // ".\name" (".cpp" added to a name without extension: "main" -> ".\main.cpp").
    CSignature(const char* file, int line);
    std::string text() const;  // ".\main.cpp(127)"
    const char* file;
    int line;
};

struct CLogEntryTag {};
struct CLogEndTag {};
// Starts a line.
extern PMUTILS_API const CLogEntryTag logentry;
// Ends a line (same as std::endl).
extern PMUTILS_API const CLogEndTag logend;

class PMUTILS_API CLog {
public:
    static CLog& get();
    // Closes the file; the next line opens it again. Called at the end of the process.
    static void reset();
    // The log file: the user's temporary folder + "pelmora.log".
    static std::string path();
    // Moves the log of this process to another file (tests).
    static void redirect(const std::string& file);

    CLog& operator<<(const CLogEntryTag&);
    CLog& operator<<(const CLogEndTag&);
    CLog& operator<<(const CSignature&);
    CLog& operator<<(const std::string&);
    CLog& operator<<(const char*);
    CLog& operator<<(const std::wstring&);  // converted to the ANSI code page
    CLog& operator<<(const wchar_t*);
    CLog& operator<<(char);
    CLog& operator<<(bool);
    CLog& operator<<(int);
    CLog& operator<<(unsigned int);
    CLog& operator<<(long);
    CLog& operator<<(unsigned long);
    CLog& operator<<(long long);
    CLog& operator<<(unsigned long long);
    CLog& operator<<(double);
    CLog& operator<<(const void*);
    // std::endl ends the line; other manipulators are ignored.
    CLog& operator<<(std::ostream& (*manip)(std::ostream&));

    // Writes one whole line (signature already in the text).
    void writeLine(const std::string& text);

private:
    CLog() {}
    CLog(const CLog&) = delete;
    void append(const std::string& piece);
};

// The log file path (see CLog::path).
PMUTILS_API std::string getLogPath();
// Logs the calling thread's name, id and priority.
PMUTILS_API void DumpThreadInfo(const std::string& threadName);

#define PMLOG (CLog::get() << logentry << CSignature(__FILE__, __LINE__))
