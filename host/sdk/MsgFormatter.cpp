#include "MsgFormatter.h"

namespace pm {

std::string CMsgFormatter::Str() const
{
    std::string out;
    const size_t n = m_format.size();
    size_t i = 0;
    while (i < n) {
        char c = m_format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;  // the '%'
        if (i < n && m_format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // A digit run of any length: the number saturates just above the argument
        // count, so an endless run can neither overflow nor select anything.
        const size_t limit = m_args.size() + 1;
        size_t number = 0;
        bool digits = false;
        while (i < n && m_format[i] >= '0' && m_format[i] <= '9') {
            digits = true;
            if (number < limit) number = number * 10 + size_t(m_format[i] - '0');
            if (number > limit) number = limit;
            ++i;
        }
        if (digits && number >= 1 && number <= m_args.size()) out += m_args[number - 1];
        // A '%' without digits yields nothing; the next character is handled normally.
    }
    return out;
}

}  // namespace pm
