#pragma once
// Fills a (usually translated) message: "%N" (N a decimal number from 1) takes
// argument N, "%%" gives "%". Arguments are appended with operator<<.
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace pm {

class CMsgFormatter {
public:
    explicit CMsgFormatter(const std::string& format) : m_format(format) {}
    explicit CMsgFormatter(const char* format) : m_format(format ? format : "") {}

    CMsgFormatter& operator<<(const std::string& arg) { m_args.push_back(arg); return *this; }
    CMsgFormatter& operator<<(const char* arg) { m_args.push_back(arg ? arg : ""); return *this; }
    CMsgFormatter& operator<<(char* arg) { return *this << static_cast<const char*>(arg); }
    template <typename T, typename = typename std::enable_if<std::is_arithmetic<T>::value>::type>
    CMsgFormatter& operator<<(T arg)
    {
        std::ostringstream s;
        s << arg;
        m_args.push_back(s.str());
        return *this;
    }

    // The filled text.
    std::string Str() const;
    operator std::string() const { return Str(); }

private:
    std::string m_format;
    std::vector<std::string> m_args;
};

}  // namespace pm
