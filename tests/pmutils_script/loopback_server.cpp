#include "loopback_server.h"
#include <ws2tcpip.h>
#include <cstring>

namespace {
struct WinsockUp {
    WinsockUp()
    {
        WSADATA d;
        WSAStartup(MAKEWORD(2, 2), &d);
    }
} winsockUp;

bool Readable(SOCKET s, DWORD ms)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv = {long(ms / 1000), long((ms % 1000) * 1000)};
    return select(0, &set, nullptr, nullptr, &tv) == 1;
}

SOCKET Listen(int& port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return s;
}
}  // namespace

std::string LoopbackServer::Request::Header(const std::string& name) const
{
    size_t pos = 0;
    while (pos < headers.size()) {
        size_t end = headers.find("\r\n", pos);
        if (end == std::string::npos)
            end = headers.size();
        std::string line = headers.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos && _stricmp(line.substr(0, colon).c_str(), name.c_str()) == 0) {
            size_t v = line.find_first_not_of(' ', colon + 1);
            return v == std::string::npos ? std::string() : line.substr(v);
        }
        pos = end + 2;
    }
    return std::string();
}

LoopbackServer::LoopbackServer(Handler handler) : m_handler(std::move(handler))
{
    m_listen = Listen(m_port);
    listen(m_listen, 8);
    m_thread = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer()
{
    m_stop = true;
    m_thread.join();
    closesocket(m_listen);
}

std::string LoopbackServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool LoopbackServer::SendAll(SOCKET s, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        int n = send(s, data.data() + sent, int(data.size() - sent), 0);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

std::string LoopbackServer::Response(int status, const std::string& reason, const std::string& body,
                                     const std::string& extraHeaders)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void LoopbackServer::WaitForClose(SOCKET s, DWORD ms)
{
    for (DWORD waited = 0; waited < ms && !m_stop; waited += 50) {
        if (Readable(s, 50)) {
            char buf[256];
            if (recv(s, buf, sizeof buf, 0) <= 0)
                return;
        }
    }
}

void LoopbackServer::Run()
{
    while (!m_stop) {
        if (!Readable(m_listen, 50))
            continue;
        SOCKET c = accept(m_listen, nullptr, nullptr);
        if (c == INVALID_SOCKET)
            continue;
        std::string raw;
        char buf[4096];
        while (raw.find("\r\n\r\n") == std::string::npos && raw.size() < 65536 && Readable(c, 5000)) {
            int n = recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            raw.append(buf, size_t(n));
        }
        size_t headEnd = raw.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            Request r;
            size_t lineEnd = raw.find("\r\n");
            std::string line = raw.substr(0, lineEnd);
            size_t sp1 = line.find(' '), sp2 = line.find(' ', sp1 + 1);
            r.method = line.substr(0, sp1);
            r.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
            r.headers = raw.substr(lineEnd + 2, headEnd - lineEnd - 2);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(r);
            }
            m_handler(*this, c, r);
        }
        shutdown(c, SD_SEND);
        closesocket(c);
    }
}

int UnusedPort()
{
    int port = 0;
    SOCKET s = Listen(port);
    closesocket(s);
    return port;
}
