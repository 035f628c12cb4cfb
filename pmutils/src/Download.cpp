// Downloads over WinINet. The blocking network calls run on a worker thread of
// their own; the calling thread takes the data, writes it, and can walk away at
// once when the caller stops the download (the worker then finds its handles
// closed and ends by itself).
#include <pmutils/Download.h>
#include <pmutils/SystemLibrary.h>
#include <pmutils/Texts.h>
#include <wininet.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

// Downloads an address to a file or into memory. DownloadFile and DownloadToMemory both go through
// Download, which starts a worker thread and then loops on the calling thread, passing received
// data to a sink and progress to the callback. The two threads share one Transfer, guarded by its
// critical section and signalled through its wake event. Shared ownership lets either side leave
// first: a caller that stops early marks the transfer abandoned and closes its handles, and the
// worker then ends without publishing a result.
CProxyInfo::CProxyInfo() : accessType(INTERNET_OPEN_TYPE_PRECONFIG), port(0), authentication(false) {}

CDownloadCallback::~CDownloadCallback() {}
// The defaults ignore the abort object and let the download go on, so a callback overrides only
// what it needs.
void CDownloadCallback::SetAbortObject(CDownloadAbort*) {}
bool CDownloadCallback::ContinueDownload(unsigned long long, unsigned long long)
{
    return true;
}

namespace {

// The internet library, loaded on the first download; null when it cannot be.
struct WinInet {
    decltype(&::HttpOpenRequestA) HttpOpenRequestA = nullptr;
    decltype(&::HttpQueryInfoA) HttpQueryInfoA = nullptr;
    decltype(&::HttpSendRequestA) HttpSendRequestA = nullptr;
    decltype(&::InternetCloseHandle) InternetCloseHandle = nullptr;
    decltype(&::InternetConnectA) InternetConnectA = nullptr;
    decltype(&::InternetCrackUrlA) InternetCrackUrlA = nullptr;
    decltype(&::InternetOpenA) InternetOpenA = nullptr;
    decltype(&::InternetOpenUrlA) InternetOpenUrlA = nullptr;
    decltype(&::InternetQueryDataAvailable) InternetQueryDataAvailable = nullptr;
    decltype(&::InternetReadFile) InternetReadFile = nullptr;
    decltype(&::InternetSetOptionA) InternetSetOptionA = nullptr;
};

const WinInet* Net()
{
    // The table is given out only when every function was found, so callers test the one pointer
    // and not the members. The outcome, null included, is kept for the life of the process.
    static const WinInet* api = []() -> const WinInet* {
        static WinInet n;
        HMODULE wininet = loadSystemLibrary("wininet.dll");
        const bool ok = bindFunction(wininet, n.HttpOpenRequestA, "HttpOpenRequestA") &&
                        bindFunction(wininet, n.HttpQueryInfoA, "HttpQueryInfoA") &&
                        bindFunction(wininet, n.HttpSendRequestA, "HttpSendRequestA") &&
                        bindFunction(wininet, n.InternetCloseHandle, "InternetCloseHandle") &&
                        bindFunction(wininet, n.InternetConnectA, "InternetConnectA") &&
                        bindFunction(wininet, n.InternetCrackUrlA, "InternetCrackUrlA") &&
                        bindFunction(wininet, n.InternetOpenA, "InternetOpenA") &&
                        bindFunction(wininet, n.InternetOpenUrlA, "InternetOpenUrlA") &&
                        bindFunction(wininet, n.InternetQueryDataAvailable, "InternetQueryDataAvailable") &&
                        bindFunction(wininet, n.InternetReadFile, "InternetReadFile") &&
                        bindFunction(wininet, n.InternetSetOptionA, "InternetSetOptionA");
        return ok ? &n : nullptr;
    }();
    return api;
}

// Longest pause between two looks at the transfer, so ContinueDownload is still called about 20
// times a second while no data comes.
const DWORD kPollMs = 50;
const DWORD kConnectTimeoutMs = 30000;
// Serves for sending as well as receiving.
const DWORD kReceiveTimeoutMs = 60000;

// Gives the system's text with the number after it, or just "error 5" when there is no text.
std::string ErrorText(DWORD code)
{
    char* buf = nullptr;
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
    HMODULE wininet = GetModuleHandleA("wininet.dll");
    // The messages for internet errors live in wininet.dll itself, so the module is searched only
    // for codes in that range, and only when it is loaded.
    if (code >= INTERNET_ERROR_BASE && code <= INTERNET_ERROR_LAST && wininet)
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    std::string text;
    if (FormatMessageA(flags, wininet, code, 0, reinterpret_cast<char*>(&buf), 0, nullptr) && buf) {
        text = Trim(buf);
        LocalFree(buf);
    }
    char num[32];
    snprintf(num, sizeof num, "error %lu", static_cast<unsigned long>(code));
    return text.empty() ? num : text + " (" + num + ")";
}

// The address as it may be shown: without a user name or password in it.
std::string ShownUrl(const std::string& url)
{
    size_t scheme = url.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    size_t end = url.find_first_of("/?#", start);
    size_t at = url.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at != std::string::npos && at >= start && (end == std::string::npos || at < end))
        return url.substr(0, start) + url.substr(at + 1);
    return url;
}

// What the worker and the calling thread share.
struct Transfer {
    // The event resets itself after each wait and starts unsignalled.
    Transfer() : wake(CreateEventA(nullptr, FALSE, FALSE, nullptr)) { InitializeCriticalSection(&cs); }
    ~Transfer()
    {
        CloseHandles();
        CloseHandle(wake);
        DeleteCriticalSection(&cs);
    }
    void CloseHandles()
    {
        // Goes from the innermost handle outwards, since the request was opened from the
        // connection and that from the session. Each slot is nulled once closed, so a second call,
        // such as the one from the destructor, does nothing.
        for (HINTERNET* h : {&request, &connection, &session})
            if (*h) {
                Net()->InternetCloseHandle(*h);
                *h = nullptr;
            }
    }

    // Inputs, fixed before the worker starts.
    std::string url;
    CProxyInfo proxy;
    bool useCache = false;

    // Guards the handles, flags, result and data below, except abortRequested, which is set by an
    // interlocked write.
    CRITICAL_SECTION cs;
    HANDLE wake;
    HINTERNET session = nullptr, connection = nullptr, request = nullptr;
    bool abandoned = false;       // the caller has left; handles closed by the caller
    volatile LONG abortRequested = 0;
    // Set by the worker together with status and error, which mean nothing before that.
    bool finished = false;
    int status = DOWNLOAD_OK;
    std::string error;
    std::string pending;          // received, not yet taken by the caller
    // received counts everything since the start, including data already taken out of pending.
    // total is 0 when the length is not known.
    unsigned long long received = 0, total = 0;
};

// Holds the critical section for the length of a scope, so early returns release it too.
class Lock {
public:
    explicit Lock(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
    ~Lock() { LeaveCriticalSection(&m_cs); }

private:
    CRITICAL_SECTION& m_cs;
};

// What the callback gets to stop a download from outside. It only raises a request; the loop in
// Download acts on it and does the closing.
class AbortObject : public CDownloadAbort {
public:
    explicit AbortObject(std::shared_ptr<Transfer> t) : m_t(std::move(t)) {}
    void Abort() override
    {
        // The flag goes up before the event, so the woken loop is sure to see it.
        InterlockedExchange(&m_t->abortRequested, 1);
        SetEvent(m_t->wake);
    }

private:
    std::shared_ptr<Transfer> m_t;
};

// The worker's side. Each step that yields a handle hands it over under the lock,
// so that an abandoning caller closes it exactly once.
class Worker {
public:
    explicit Worker(std::shared_ptr<Transfer> t) : t(std::move(t)) {}

    // Performs the transfer, then publishes the result in one locked step. For an abandoned
    // transfer it publishes nothing, as nobody is left to read it and the caller has closed the
    // handles.
    void Run()
    {
        int status = DOWNLOAD_FAILED;
        std::string error;
        bool ok = Perform(status, error);
        Lock lock(t->cs);
        if (t->abandoned)
            return;
        t->CloseHandles();
        t->status = ok ? DOWNLOAD_OK : status;
        t->error = ok ? std::string() : error;
        t->finished = true;
        SetEvent(t->wake);
    }

private:
    // Stores a new handle for both sides to see. If the caller left while the handle was being
    // opened, it is closed here, because the caller's CloseHandles could not know of it. False
    // covers both that case and a failed open.
    bool Keep(HINTERNET& slot, HINTERNET h)
    {
        Lock lock(t->cs);
        if (t->abandoned) {
            if (h)
                Net()->InternetCloseHandle(h);
            return false;
        }
        slot = h;
        return h != nullptr;
    }

    bool Fail(int& status, std::string& error, int code, const std::string& text)
    {
        status = code;
        error = text;
        return false;
    }

    // Opens the session, splits the address, sends the request and reads the answer. Each new
    // handle passes through Keep before it is used, and the first failure fills status and error
    // and ends the work.
    bool Perform(int& status, std::string& error)
    {
        const std::string shown = ShownUrl(t->url);
        const CProxyInfo& p = t->proxy;
        if (!Net())
            return Fail(status, error, DOWNLOAD_FAILED,
                        "Cannot download " + shown + ": the internet library wininet.dll cannot be loaded");
        std::string proxyName;
        // A proxy name is passed only for this access type: server "cache" with port 3128 gives
        // "cache:3128", and port 0 leaves the name alone.
        if (p.accessType == INTERNET_OPEN_TYPE_PROXY) {
            if (Trim(p.proxy).empty())
                return Fail(status, error, DOWNLOAD_FAILED, "No proxy server is set");
            proxyName = Trim(p.proxy);
            if (p.port > 0)
                proxyName += ":" + std::to_string(p.port);
        }
        HINTERNET h = Net()->InternetOpenA("Pelmora", p.accessType, proxyName.empty() ? nullptr : proxyName.c_str(),
                                    nullptr, 0);
        // Taken at once, because the locking and closing in Keep could change the last error. The
        // same holds for the later opens.
        DWORD err = GetLastError();
        if (!Keep(t->session, h))
            return Fail(status, error, DOWNLOAD_FAILED, "Cannot open the internet connection: " + ErrorText(err));
        DWORD timeout = kConnectTimeoutMs;
        Net()->InternetSetOptionA(h, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
        timeout = kReceiveTimeoutMs;
        Net()->InternetSetOptionA(h, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
        Net()->InternetSetOptionA(h, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
        if (p.authentication)
            SetProxyCredentials(h);

        char host[INTERNET_MAX_HOST_NAME_LENGTH] = "", user[256] = "", pass[256] = "";
        // A part of the address cannot be longer than the whole, so this has room for any path and
        // its terminator.
        std::string path(t->url.size() + 1, '\0');
        URL_COMPONENTSA uc = {};
        uc.dwStructSize = sizeof uc;
        uc.lpszHostName = host;
        uc.dwHostNameLength = sizeof host;
        uc.lpszUserName = user;
        uc.dwUserNameLength = sizeof user;
        uc.lpszPassword = pass;
        uc.dwPasswordLength = sizeof pass;
        uc.lpszUrlPath = &path[0];
        uc.dwUrlPathLength = DWORD(path.size());
        if (t->url.empty() || !Net()->InternetCrackUrlA(t->url.c_str(), 0, 0, &uc))
            return Fail(status, error, DOWNLOAD_FAILED, "Invalid address " + shown);
        // Cuts off the unused zero bytes, so that empty() below tells whether there is a path.
        path.resize(strlen(path.c_str()));

        DWORD flags = INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_KEEP_CONNECTION;
        // Without useCache the request neither reads from the cache nor leaves a copy in it.
        if (!t->useCache)
            flags |= INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;
        const bool http = uc.nScheme == INTERNET_SCHEME_HTTP || uc.nScheme == INTERNET_SCHEME_HTTPS;
        if (http) {
            if (uc.nScheme == INTERNET_SCHEME_HTTPS)
                flags |= INTERNET_FLAG_SECURE;
            // A user name and password written in the address are passed on here; empty ones go as
            // null.
            h = Net()->InternetConnectA(t->session, host, uc.nPort, user[0] ? user : nullptr, pass[0] ? pass : nullptr,
                                 INTERNET_SERVICE_HTTP, 0, 0);
            err = GetLastError();
            if (!Keep(t->connection, h))
                return Fail(status, error, DOWNLOAD_FAILED, "Cannot connect to " + shown + ": " + ErrorText(err));
            const char* accept[] = {"*/*", nullptr};
            h = Net()->HttpOpenRequestA(t->connection, "GET", path.empty() ? "/" : path.c_str(), nullptr, nullptr, accept,
                                 flags, 0);
            err = GetLastError();
            if (!Keep(t->request, h))
                return Fail(status, error, DOWNLOAD_FAILED, "Cannot request " + shown + ": " + ErrorText(err));
            if (p.authentication)
                SetProxyCredentials(h);
            if (!Send(h, status, error, shown))
                return false;
        } else {
            // Other schemes are opened in a single call. The handle goes into the request slot,
            // and the connection slot stays null.
            h = Net()->InternetOpenUrlA(t->session, t->url.c_str(), nullptr, 0, flags, 0);
            err = GetLastError();
            if (!Keep(t->request, h))
                return Fail(status, error, DOWNLOAD_FAILED, "Cannot open " + shown + ": " + ErrorText(err));
        }
        return Read(h, http, status, error, shown);
    }

    void SetProxyCredentials(HINTERNET h)
    {
        const CProxyInfo& p = t->proxy;
        Net()->InternetSetOptionA(h, INTERNET_OPTION_PROXY_USERNAME, const_cast<char*>(p.user.c_str()),
                           DWORD(p.user.size()));
        Net()->InternetSetOptionA(h, INTERNET_OPTION_PROXY_PASSWORD, const_cast<char*>(p.password.c_str()),
                           DWORD(p.password.size()));
    }

    // Gives 0 when the status cannot be read, which Send then treats as an HTTP error because it
    // lies outside 200 to 299.
    static DWORD StatusOf(HINTERNET h)
    {
        DWORD code = 0, size = sizeof code;
        if (!Net()->HttpQueryInfoA(h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr))
            return 0;
        return code;
    }

    // Sends the request until there is a final answer. Only a demand for proxy credentials is
    // repeated, at most twice; a third such answer is reported like any other status outside 200
    // to 299.
    bool Send(HINTERNET h, int& status, std::string& error, const std::string& shown)
    {
        // A proxy that asks for credentials gets them on a second try, when there are any.
        for (int attempt = 0;; ++attempt) {
            if (!Net()->HttpSendRequestA(h, nullptr, 0, nullptr, 0)) {
                DWORD err = GetLastError();
                return Fail(status, error, DOWNLOAD_FAILED, "Cannot download " + shown + ": " + ErrorText(err));
            }
            DWORD code = StatusOf(h);
            if (code == HTTP_STATUS_PROXY_AUTH_REQ && t->proxy.authentication && attempt < 2) {
                char drain[4096];
                DWORD n = 0;
                // The body of the refusal has to be read to its end before the same handle can
                // send again.
                while (Net()->InternetReadFile(h, drain, sizeof drain, &n) && n)
                    ;
                SetProxyCredentials(h);
                continue;
            }
            if (code < 200 || code >= 300) {
                char text[256] = "";
                DWORD size = sizeof text;
                Net()->HttpQueryInfoA(h, HTTP_QUERY_STATUS_TEXT, text, &size, nullptr);
                std::string msg = "HTTP status " + std::to_string(code);
                if (text[0])
                    msg += std::string(" (") + Trim(text) + ")";
                return Fail(status, error, DOWNLOAD_HTTP_ERROR, msg + " for " + shown);
            }
            return true;
        }
    }

    // Moves the body into pending piece by piece and wakes the caller after each one. Runs until a
    // read succeeds with no bytes, which marks the end.
    bool Read(HINTERNET h, bool http, int& status, std::string& error, const std::string& shown)
    {
        unsigned long long total = 0;
        // A length is asked for only over HTTP; without one, total stays 0 and the check for a
        // short transfer at the end is skipped.
        if (http) {
            char len[64] = "";
            DWORD size = sizeof len;
            if (Net()->HttpQueryInfoA(h, HTTP_QUERY_CONTENT_LENGTH, len, &size, nullptr))
                total = _strtoui64(len, nullptr, 10);
        }
        {
            Lock lock(t->cs);
            t->total = total;
        }
        std::string buffer(64 * 1024, '\0');
        unsigned long long received = 0;
        for (;;) {
            // Read what is there (at least one byte), so that a slow server still
            // delivers its data piece by piece.
            DWORD avail = 0;
            if (!Net()->InternetQueryDataAvailable(h, &avail, 0, 0))
                avail = 0;
            // Asking for no more than has arrived keeps the read from waiting for a full buffer.
            // With nothing reported, a one-byte read waits for more data, finds the end or brings
            // out the error.
            DWORD want = avail ? std::min<DWORD>(avail, DWORD(buffer.size())) : 1;
            DWORD got = 0;
            if (!Net()->InternetReadFile(h, &buffer[0], want, &got)) {
                DWORD err = GetLastError();
                return Fail(status, error, DOWNLOAD_FAILED, "Cannot download " + shown + ": " + ErrorText(err));
            }
            if (got == 0)
                break;
            received += got;
            // Held only while a piece is handed over, never during a network call, so the caller
            // can always get in to abandon the transfer.
            Lock lock(t->cs);
            if (t->abandoned)
                return false;
            t->pending.append(buffer.data(), got);
            t->received = received;
            SetEvent(t->wake);
        }
        // An early close can look like a normal end of data: 1000 bytes received of 4000 announced
        // is a failure, not a short success.
        if (total && received < total)
            return Fail(status, error, DOWNLOAD_FAILED,
                        "The connection closed after " + std::to_string(received) + " of " + std::to_string(total) +
                            " bytes of " + shown);
        return true;
    }

    std::shared_ptr<Transfer> t;
};

DWORD WINAPI WorkerThread(void* param)
{
    // The thread owns this heap copy of the pointer and deletes it as soon as the worker has its
    // own.
    auto* t = static_cast<std::shared_ptr<Transfer>*>(param);
    {
        // The inner block destroys the worker, and with it this thread's share of the Transfer,
        // before the thread exits below; that exit does not run destructors.
        Worker w(*t);
        delete t;
        w.Run();
    }
    // The thread held the library loaded while it ran.
    HMODULE self = nullptr;
    // Only looks up the module without adding a reference; the one to give back was taken in
    // Download.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&WorkerThread), &self);
    // Releases the module and ends the thread in one call. After a separate FreeLibrary the code
    // of this function might already be unloaded.
    FreeLibraryAndExitThread(self, 0);
    return 0;
}

// Runs one download; sink takes each piece of data and answers false when it cannot.
int Download(const std::string& url, const CProxyInfo& proxy, bool useCache, std::string& error,
             CDownloadCallback* callback, const std::function<bool(const std::string&)>& sink)
{
    auto t = std::make_shared<Transfer>();
    t->url = url;
    t->proxy = proxy;
    t->useCache = useCache;
    if (!t->wake) {
        error = "Cannot start the download: " + ErrorText(GetLastError());
        return DOWNLOAD_FAILED;
    }

    HMODULE self = nullptr;
    // Adds a reference to the module containing this code, so it stays loaded while the worker
    // runs, even after this function has returned.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&WorkerThread), &self);
    auto* param = new std::shared_ptr<Transfer>(t);
    HANDLE thread = CreateThread(nullptr, 0, WorkerThread, param, 0, nullptr);
    if (!thread) {
        DWORD err = GetLastError();
        // No thread took over the pointer or the module reference, so both are given back here.
        delete param;
        if (self)
            FreeLibrary(self);
        error = "Cannot start the download: " + ErrorText(err);
        return DOWNLOAD_FAILED;
    }
    // Closes only the handle; the thread runs on and is never waited for.
    CloseHandle(thread);

    // Lives on this stack, so the callback may use it only until SetAbortObject(nullptr) at the
    // end.
    AbortObject abort(t);
    if (callback)
        callback->SetAbortObject(&abort);
    int status = DOWNLOAD_OK;
    for (;;) {
        // Wakes for new data, the end or an abort request, and otherwise after the poll interval.
        WaitForSingleObject(t->wake, kPollMs);
        std::string chunk;
        bool finished;
        unsigned long long received, total;
        {
            Lock lock(t->cs);
            // Takes the data and the finished flag under one lock, so once finished is seen this
            // chunk is the last.
            chunk.swap(t->pending);
            finished = t->finished;
            received = t->received;
            total = t->total;
        }
        // Data is delivered before the end or a stop is looked at, so no received piece is lost on
        // success.
        if (!chunk.empty() && !sink(chunk)) {
            status = DOWNLOAD_FILE_ERROR;
            break;
        }
        // Comes before the abort check: a transfer that has already ended reports its own result,
        // even if a stop was requested.
        if (finished) {
            status = t->status;
            error = t->error;
            // The caller sees the final progress too, however short the transfer was.
            if (callback && status == DOWNLOAD_OK)
                callback->ContinueDownload(received, total);
            break;
        }
        if (t->abortRequested || (callback && !callback->ContinueDownload(received, total))) {
            status = DOWNLOAD_ABORTED;
            error = "The download of " + ShownUrl(url) + " was stopped";
            break;
        }
    }
    if (status == DOWNLOAD_ABORTED || status == DOWNLOAD_FILE_ERROR) {
        // Leave the worker behind: closing its handles ends any call it is blocked in.
        Lock lock(t->cs);
        // If the worker finished in the meantime, it has closed the handles itself.
        if (!t->finished) {
            t->abandoned = true;
            t->CloseHandles();
        }
    }
    if (callback)
        callback->SetAbortObject(nullptr);
    return status;
}

// Keeps the trailing slash, so a file in a drive's root gives "C:\" and not "C:". A bare file name
// gives the current folder.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

// The target is touched only after a complete download; until then, and on failure, an existing
// file stays as it was.
int DownloadFile(const std::string& target, const std::string& url, const CProxyInfo& proxy, bool useCache,
                 bool overwrite, std::string& error, CDownloadCallback* callback)
{
    error.clear();
    if (target.empty()) {
        error = "No target file for the download";
        return DOWNLOAD_FILE_ERROR;
    }
    if (!overwrite && GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        error = "The file " + target + " already exists";
        return DOWNLOAD_FILE_ERROR;
    }
    // The data goes to a file of its own beside the target, which replaces the
    // target only when everything has arrived.
    char part[MAX_PATH] = "";
    // With 0 as the number, the call picks an unused name and creates the file, which is why a
    // failed open below still deletes it. Lying in the target's folder, it can normally be renamed
    // into place without copying.
    if (!GetTempFileNameA(FolderOf(target).c_str(), "pmd", 0, part)) {
        error = "Cannot write into the folder of " + target + ": " + ErrorText(GetLastError());
        return DOWNLOAD_FILE_ERROR;
    }
    HANDLE file = CreateFileA(part, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "Cannot create " + std::string(part) + ": " + ErrorText(GetLastError());
        DeleteFileA(part);
        return DOWNLOAD_FILE_ERROR;
    }
    std::string writeError;
    int status = Download(url, proxy, useCache, error, callback, [&](const std::string& data) {
        DWORD written = 0;
        // A write that stores only part of the data counts as a failure too.
        if (WriteFile(file, data.data(), DWORD(data.size()), &written, nullptr) && written == data.size())
            return true;
        writeError = "Cannot write " + std::string(part) + ": " + ErrorText(GetLastError());
        return false;
    });
    // The file was opened without sharing, so it must be closed before it can be moved or deleted.
    CloseHandle(file);
    // Download sets no text when the sink fails, so the reason comes from the lambda.
    if (status == DOWNLOAD_FILE_ERROR && !writeError.empty())
        error = writeError;
    // Without the replace flag the move fails if a file of that name has appeared since the check
    // at the start.
    if (status == DOWNLOAD_OK &&
        !MoveFileExA(part, target.c_str(), (overwrite ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_COPY_ALLOWED)) {
        error = "Cannot write " + target + ": " + ErrorText(GetLastError());
        status = DOWNLOAD_FILE_ERROR;
    }
    // Also removes the partial file when only the final move failed.
    if (status != DOWNLOAD_OK)
        DeleteFileA(part);
    return status;
}

// Collects the pieces in body and hands them over only on success, so data is empty after any
// failure.
int DownloadToMemory(const std::string& url, const CProxyInfo& proxy, bool useCache, std::string& data,
                     std::string& error, CDownloadCallback* callback)
{
    error.clear();
    data.clear();
    std::string body;
    int status = Download(url, proxy, useCache, error, callback, [&](const std::string& piece) {
        body += piece;
        return true;
    });
    if (status == DOWNLOAD_OK)
        data.swap(body);
    return status;
}
