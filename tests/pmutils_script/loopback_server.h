#pragma once
// A small HTTP server on 127.0.0.1 for the download tests: one thread, one
// connection at a time, each answered by the test's handler.
#include <winsock2.h>
#include <windows.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    struct Request {
        std::string method, target, headers;  // headers: the raw header lines
        std::string Header(const std::string& name) const;
    };
    using Handler = std::function<void(LoopbackServer&, SOCKET, const Request&)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    std::vector<Request> Requests();
    bool Stopping() const { return m_stop; }

    static bool SendAll(SOCKET s, const std::string& data);
    static std::string Response(int status, const std::string& reason, const std::string& body,
                                const std::string& extraHeaders = std::string());
    // Waits (at most ms) until the peer closes the connection or the server stops.
    void WaitForClose(SOCKET s, DWORD ms);

private:
    void Run();
    Handler m_handler;
    SOCKET m_listen = INVALID_SOCKET;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens.
int UnusedPort();
