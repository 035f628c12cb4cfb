#pragma once
// Downloads over WinINet (http, https, ftp) into a file or into memory, through a
// direct connection, the system's proxy settings or a named proxy with credentials.
#include <windows.h>
#include <string>
#include <pmutils/export.h>

// How the connection is made. accessType is an INTERNET_OPEN_TYPE_* value:
// INTERNET_OPEN_TYPE_PRECONFIG (0, the system's settings; the default),
// INTERNET_OPEN_TYPE_DIRECT (1) or INTERNET_OPEN_TYPE_PROXY (3, the proxy below).
class PMUTILS_API CProxyInfo {
public:
    CProxyInfo();
    DWORD accessType;
    std::string proxy;      // proxy host name or address
    int port;               // proxy port; 0 or less: the proxy's default
    bool authentication;    // send user and password to the proxy
    std::string user;
    std::string password;   // never logged nor put into error texts
};

// Stops a running download from any thread.
class CDownloadAbort {
public:
    virtual void Abort() = 0;

protected:
    ~CDownloadAbort() {}
};

// Optional companion of a download.
class PMUTILS_API CDownloadCallback {
public:
    virtual ~CDownloadCallback();
    // The download hands over its abort object when it starts and null when it ends;
    // another thread may call Abort() on it in between.
    virtual void SetAbortObject(CDownloadAbort* abort);
    // Asked on the thread that called the download, about every 50 ms and whenever
    // data has arrived, also while the server is silent: false ends the download at
    // once (status DOWNLOAD_ABORTED).
    // total is 0 when the server did not say.
    virtual bool ContinueDownload(unsigned long long received, unsigned long long total);
};

enum DownloadStatus {
    DOWNLOAD_OK = 0,
    DOWNLOAD_FAILED = 1,      // address, connection or transfer
    DOWNLOAD_HTTP_ERROR = 2,  // the server answered with an error status (404, 500 ...)
    DOWNLOAD_ABORTED = 3,     // stopped by the callback or its abort object
    DOWNLOAD_FILE_ERROR = 4,  // the target file could not be written
};

// Downloads url into the file target; returns a DownloadStatus, 0 on success, with the
// reason in error otherwise. useCache false always fetches from the server. A target
// that exists is replaced only when overwrite is true. The target is written only
// when the whole download succeeded; a failed or aborted download leaves it as it was.
PMUTILS_API int DownloadFile(const std::string& target, const std::string& url, const CProxyInfo& proxy,
                             bool useCache, bool overwrite, std::string& error,
                             CDownloadCallback* callback = nullptr);

// The same into memory: data receives the whole body on success.
PMUTILS_API int DownloadToMemory(const std::string& url, const CProxyInfo& proxy, bool useCache, std::string& data,
                                 std::string& error, CDownloadCallback* callback = nullptr);
