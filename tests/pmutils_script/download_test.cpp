// Downloads from a loopback HTTP server started by the test: files and memory,
// HTTP errors as failures, broken transfers, a named proxy with credentials, and
// stopping a download that does not end.
#include "loopback_server.h"
#include <gtest/gtest.h>
#include <pmutils/Download.h>
#include <wininet.h>
#include <thread>
#include "pmtest.h"

namespace {

CProxyInfo Direct()
{
    CProxyInfo p;
    p.accessType = INTERNET_OPEN_TYPE_DIRECT;
    return p;
}

std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char('A' + (i * 7 + i / 251) % 26);
    return s;
}

struct Recorder : CDownloadCallback {
    bool ContinueDownload(unsigned long long received, unsigned long long total) override
    {
        lastReceived = received;
        lastTotal = total;
        return true;
    }
    unsigned long long lastReceived = 0, lastTotal = 0;
};

TEST(Download, FileAndMemoryReceiveTheWholeBody)
{
    const std::string body = Pattern(300 * 1024);
    LoopbackServer server([&](LoopbackServer&, SOCKET s, const LoopbackServer::Request& r) {
        if (r.target == "/latest.xml")
            LoopbackServer::SendAll(s, LoopbackServer::Response(200, "OK", body));
        else
            LoopbackServer::SendAll(s, LoopbackServer::Response(404, "Not Found", "none"));
    });
    const std::string dir = pmtest::ScratchDir("whole");
    const std::string target = dir + "\\latest.xml";
    ASSERT_TRUE(pmtest::WriteText(target, "old"));  // a temporary file made beforehand

    std::string error;
    Recorder progress;
    ASSERT_EQ(DownloadFile(target, server.Url("/latest.xml"), Direct(), false, true, error, &progress), DOWNLOAD_OK)
        << error;
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(pmtest::ReadText(target) == body);
    EXPECT_EQ(progress.lastTotal, body.size());

    std::string data;
    ASSERT_EQ(DownloadToMemory(server.Url("/latest.xml"), Direct(), false, data, error), DOWNLOAD_OK) << error;
    EXPECT_TRUE(data == body);

    // Nothing but the target is left in the folder.
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &fd);
    int files = 0;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++files;
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    EXPECT_EQ(files, 1);

    // Without the cache the request asks the server afresh.
    auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].Header("Pragma") + requests[0].Header("Cache-Control"), "");
}

TEST(Download, ErrorStatusesAndBrokenTransfersAreFailures)
{
    LoopbackServer server([](LoopbackServer&, SOCKET s, const LoopbackServer::Request& r) {
        if (r.target == "/404")
            LoopbackServer::SendAll(s, LoopbackServer::Response(404, "Not Found", "<html>missing</html>"));
        else if (r.target == "/500")
            LoopbackServer::SendAll(s, LoopbackServer::Response(500, "Internal Server Error", "oops"));
        else if (r.target == "/403")
            LoopbackServer::SendAll(s, LoopbackServer::Response(403, "Forbidden", ""));
        else if (r.target == "/short")  // promises 1000 bytes, sends 10 and closes
            LoopbackServer::SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n0123456789");
    });
    struct Case {
        std::string url;
        int status;
        const char* text;
    } cases[] = {
        {server.Url("/404"), DOWNLOAD_HTTP_ERROR, "404"},
        {server.Url("/500"), DOWNLOAD_HTTP_ERROR, "500"},
        {server.Url("/403"), DOWNLOAD_HTTP_ERROR, "403"},
        {server.Url("/short"), DOWNLOAD_FAILED, "10 of 1000"},
        {"http://127.0.0.1:" + std::to_string(UnusedPort()) + "/x", DOWNLOAD_FAILED, "127.0.0.1"},
        {"not an address", DOWNLOAD_FAILED, "Invalid address"},
    };
    const std::string target = pmtest::ScratchDir("errors") + "\\target.txt";
    for (const Case& c : cases) {
        ASSERT_TRUE(pmtest::WriteText(target, "previous content"));
        std::string error, data = "stale";
        DWORD start = GetTickCount();
        EXPECT_EQ(DownloadFile(target, c.url, Direct(), false, true, error), c.status) << c.url;
        EXPECT_NE(error.find(c.text), std::string::npos) << c.url << ": " << error;
        EXPECT_EQ(pmtest::ReadText(target), "previous content") << c.url;
        EXPECT_EQ(DownloadToMemory(c.url, Direct(), false, data, error), c.status) << c.url;
        EXPECT_TRUE(data.empty()) << c.url;
        EXPECT_LT(GetTickCount() - start, 20000u) << c.url;
    }
}

TEST(Download, ExistingTargetIsKeptWithoutOverwrite)
{
    LoopbackServer server([](LoopbackServer&, SOCKET s, const LoopbackServer::Request&) {
        LoopbackServer::SendAll(s, LoopbackServer::Response(200, "OK", "new"));
    });
    const std::string target = pmtest::ScratchDir("keep") + "\\file.txt";
    ASSERT_TRUE(pmtest::WriteText(target, "mine"));
    std::string error;
    EXPECT_EQ(DownloadFile(target, server.Url("/f"), Direct(), false, false, error), DOWNLOAD_FILE_ERROR);
    EXPECT_NE(error.find("exists"), std::string::npos) << error;
    EXPECT_EQ(pmtest::ReadText(target), "mine");
    EXPECT_TRUE(server.Requests().empty());
}

TEST(Download, NamedProxyGetsTheAbsoluteAddressAndCredentials)
{
    // The loopback server plays the proxy: it asks for credentials first.
    LoopbackServer proxy([](LoopbackServer&, SOCKET s, const LoopbackServer::Request& r) {
        // "updater:s3cret" in Basic form
        if (r.Header("Proxy-Authorization") == "Basic dXBkYXRlcjpzM2NyZXQ=")
            LoopbackServer::SendAll(s, LoopbackServer::Response(200, "OK", "<latest/>"));
        else
            LoopbackServer::SendAll(s, LoopbackServer::Response(407, "Proxy Authentication Required", "",
                                                                "Proxy-Authenticate: Basic realm=\"proxy\"\r\n"));
    });
    CProxyInfo p;
    p.accessType = INTERNET_OPEN_TYPE_PROXY;
    p.proxy = "127.0.0.1";
    p.port = proxy.Port();
    p.authentication = true;
    p.user = "updater";
    p.password = "s3cret";
    std::string data, error;
    ASSERT_EQ(DownloadToMemory("http://updates.pelmora.test/latest.xml", p, false, data, error), DOWNLOAD_OK)
        << error;
    EXPECT_EQ(data, "<latest/>");
    auto requests = proxy.Requests();
    ASSERT_FALSE(requests.empty());
    // The absolute address, with or without the default port.
    const std::string sent = requests.back().target;
    EXPECT_EQ(sent.rfind("http://updates.pelmora.test", 0), 0u) << sent;
    EXPECT_EQ(sent.substr(sent.size() - 11), "/latest.xml") << sent;

    // Wrong credentials: a failure whose text does not give the password away.
    p.password = "wrong-pass";
    EXPECT_EQ(DownloadToMemory("http://updates.pelmora.test/latest.xml", p, false, data, error),
              DOWNLOAD_HTTP_ERROR);
    EXPECT_NE(error.find("407"), std::string::npos) << error;
    EXPECT_EQ(error.find("wrong-pass"), std::string::npos) << error;

    // A proxy without a name cannot be used.
    p.proxy.clear();
    EXPECT_EQ(DownloadToMemory("http://updates.pelmora.test/latest.xml", p, false, data, error), DOWNLOAD_FAILED);
}

TEST(Download, CredentialsInTheAddressStayOutOfErrorTexts)
{
    LoopbackServer server([](LoopbackServer&, SOCKET s, const LoopbackServer::Request&) {
        LoopbackServer::SendAll(s, LoopbackServer::Response(404, "Not Found", ""));
    });
    std::string data, error;
    const std::string url = "http://someone:hidden-pw@127.0.0.1:" + std::to_string(server.Port()) + "/x";
    EXPECT_EQ(DownloadToMemory(url, Direct(), false, data, error), DOWNLOAD_HTTP_ERROR);
    EXPECT_EQ(error.find("hidden-pw"), std::string::npos) << error;
    EXPECT_NE(error.find("127.0.0.1"), std::string::npos) << error;
}

// Servers that never finish: one trickles a byte now and then, one goes silent
// after the headers. Both end by themselves after about 20 seconds.
void Trickle(LoopbackServer& server, SOCKET s, const LoopbackServer::Request&)
{
    if (!LoopbackServer::SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\nConnection: close\r\n\r\n"))
        return;
    for (int i = 0; i < 200 && !server.Stopping(); ++i) {
        if (!LoopbackServer::SendAll(s, "x"))
            return;
        Sleep(100);
    }
}

void Silent(LoopbackServer& server, SOCKET s, const LoopbackServer::Request&)
{
    if (LoopbackServer::SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n"))
        server.WaitForClose(s, 20000);
}

// Stops through the polled question once the time has come.
struct StopAfter : CDownloadCallback {
    explicit StopAfter(DWORD ms) : deadline(GetTickCount() + ms) {}
    bool ContinueDownload(unsigned long long received, unsigned long long) override
    {
        seen = received;
        return GetTickCount() < deadline;
    }
    DWORD deadline;
    unsigned long long seen = 0;
};

// Stops through the abort object, from another thread.
struct AbortFromThread : CDownloadCallback {
    void SetAbortObject(CDownloadAbort* a) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        abort = a;
    }
    void AbortLater(DWORD ms)
    {
        thread = std::thread([this, ms] {
            Sleep(ms);
            std::lock_guard<std::mutex> lock(mutex);
            if (abort)
                abort->Abort();
        });
    }
    ~AbortFromThread() override
    {
        if (thread.joinable())
            thread.join();
    }
    std::mutex mutex;
    CDownloadAbort* abort = nullptr;
    std::thread thread;
};

TEST(Download, StoppedDownloadsReturnPromptly)
{
    LoopbackServer trickle(Trickle), silent(Silent);
    const std::string dir = pmtest::ScratchDir("abort");
    for (LoopbackServer* server : {&trickle, &silent}) {
        for (int way = 0; way < 2; ++way) {
            const std::string target = dir + "\\never.bin";
            DeleteFileA(target.c_str());
            std::string error;
            StopAfter byQuestion(400);
            AbortFromThread byObject;
            CDownloadCallback* cb = way == 0 ? static_cast<CDownloadCallback*>(&byQuestion) : &byObject;
            if (way == 1)
                byObject.AbortLater(400);
            DWORD start = GetTickCount();
            EXPECT_EQ(DownloadFile(target, server->Url("/never"), Direct(), false, true, error, cb), DOWNLOAD_ABORTED)
                << error;
            DWORD took = GetTickCount() - start;
            EXPECT_GE(took, 350u);
            EXPECT_LT(took, 1500u);
            EXPECT_FALSE(pmtest::FileExists(target));
            EXPECT_EQ(byObject.abort, nullptr);  // handed back when the download ended
            if (server == &trickle && way == 0) {
                EXPECT_GT(byQuestion.seen, 0u);  // the bytes that came were seen on the way
            }
        }
    }
    // The folder holds no half-written file either.
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((dir + "\\*.tmp").c_str(), &fd);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

}  // namespace
