// Time stamps and dates for people.
#include <pmutils/Time.h>
#include <cstdio>
#include <cstring>

namespace {

// Turns SYSTEMTIME values into stored stamps, day differences and text for display. Day arithmetic
// goes through FILETIME, which counts units of 100 nanoseconds, so month ends and leap years need
// no code here. timestamp2string and string2timestamp form a pair for a fixed layout, while
// date2humanstring follows the user's locale or hands a caller's format to Picture. No time zone
// conversion takes place.
long long ToTicks(const SYSTEMTIME& t) {
    FILETIME ft;
    if (!SystemTimeToFileTime(&t, &ft)) return 0;
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    return (long long)u.QuadPart;
}

SYSTEMTIME AddDays(const SYSTEMTIME& t, int days) {
    FILETIME ft;
    SYSTEMTIME r = t;
    if (!SystemTimeToFileTime(&t, &ft)) return r;
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    // A day is 24 * 3600 * 10,000,000 = 864,000,000,000 units. A negative day count also works,
    // because the unsigned sum wraps round to the right value.
    u.QuadPart += (long long)days * 864000000000LL;
    ft.dwLowDateTime = u.LowPart;
    ft.dwHighDateTime = u.HighPart;
    FileTimeToSystemTime(&ft, &r);
    return r;
}

bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

std::string LocaleText(LCTYPE type) {
    char buf[128] = "";
    // buf starts out empty, so a failed query gives an empty string.
    GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf);
    return buf;
}

std::string Num(int v, int width) {
    char buf[16];
    // The width is a minimum: Num(7, 2) gives "07", while Num(123, 2) gives "123".
    snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// Writes the time by a date-and-time picture.
std::string Picture(const SYSTEMTIME& t, const char* f) {
    std::string out;
    size_t n = strlen(f);
    for (size_t i = 0; i < n;) {
        char c = f[i];
        if (c == '\'') {
            // Quoted text is copied as it stands; without a closing quote it runs to the end of
            // the format.
            size_t end = i + 1;
            while (end < n && f[end] != '\'') ++end;
            if (end == i + 1 && end < n) out += '\'';  // '' is a quote
            else out.append(f + i + 1, end - i - 1);
            i = end < n ? end + 1 : n;
            continue;
        }
        // Equal letters are taken as one group, whose length picks the form: "d" gives 5, "dd" 05,
        // "ddd" the short day name and "dddd" the full one.
        size_t run = 1;
        while (i + run < n && f[i + run] == c) ++run;
        // wDayOfWeek counts from Sunday = 0, so Sunday becomes 6 and Monday 0.
        int dow = (t.wDayOfWeek + 6) % 7;  // LOCALE_SDAYNAME1 is Monday
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
        switch (c) {
        case 'd':
            if (run == 1) out += Num(t.wDay, 1);
            else if (run == 2) out += Num(t.wDay, 2);
            else if (run == 3) out += LocaleText(LOCALE_SABBREVDAYNAME1 + dow);
            else out += LocaleText(LOCALE_SDAYNAME1 + dow);
            break;
        case 'M':
            if (run == 1) out += Num(t.wMonth, 1);
            else if (run == 2) out += Num(t.wMonth, 2);
            else if (run == 3) out += LocaleText(LOCALE_SABBREVMONTHNAME1 + t.wMonth - 1);
            else out += LocaleText(LOCALE_SMONTHNAME1 + t.wMonth - 1);
            break;
        case 'y':
            // For 2005, "y" gives 5, "yy" gives 05 and longer groups give 2005.
            out += run <= 2 ? Num(t.wYear % 100, run) : Num(t.wYear, 4);
            break;
        case 'h': out += Num(hour12, run >= 2 ? 2 : 1); break;
        case 'H': out += Num(t.wHour, run >= 2 ? 2 : 1); break;
        case 'm': out += Num(t.wMinute, run >= 2 ? 2 : 1); break;
        case 's': out += Num(t.wSecond, run >= 2 ? 2 : 1); break;
        case 't': {
            std::string m = LocaleText(t.wHour < 12 ? LOCALE_S1159 : LOCALE_S2359);
            out += run >= 2 ? m : m.substr(0, 1);
            break;
        }
        default: out.append(run, c);
        }
        i += run;
    }
    return out;
}

}  // namespace

std::string timestamp2string(const SYSTEMTIME& t) {
    char buf[32];
    snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond);
    return buf;
}

SYSTEMTIME string2timestamp(const std::string& text, const SYSTEMTIME& def) {
    unsigned y, mo, d, h, mi, s;
    char tail;
    // The last conversion catches text behind the seconds: it would make the count 7, so exactly 6
    // means a complete stamp with nothing but blanks after it.
    if (sscanf(text.c_str(), " %4u-%2u-%2u %2u:%2u:%2u %c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return def;
    SYSTEMTIME t = {};
    t.wYear = (WORD)y;
    t.wMonth = (WORD)mo;
    t.wDay = (WORD)d;
    t.wHour = (WORD)h;
    t.wMinute = (WORD)mi;
    t.wSecond = (WORD)s;
    FILETIME ft;
    // The conversion also checks the calendar, so 30 February gives def.
    if (!SystemTimeToFileTime(&t, &ft)) return def;  // not a real date
    FileTimeToSystemTime(&ft, &t);                  // fills the day of the week
    return t;
}

// Counts full 24-hour periods from a to b, not changes of date: from 23:00 to 01:00 the next day
// is 0. A date that cannot be converted counts as tick 0.
int daysBetween(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    long long diff = ToTicks(b) - ToTicks(a);
    const long long day = 864000000000LL;
    long long days = diff / day;
    // Division cuts towards zero. Six hours back gives 0 at first and becomes -1 here; exactly one
    // day back stays -1.
    if (diff < 0 && diff % day) --days;  // rounded down
    return (int)days;
}

SYSTEMTIME localTimeNow() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return t;
}

// A non-empty format decides alone, and flags and words are then ignored. Otherwise the date and
// the clock are built separately and joined by a blank. With both DHS_TIME_ONLY and DHS_DATE_ONLY
// set the result is empty.
std::string date2humanstring(const SYSTEMTIME& time, int flags, const char* format, const std::string& today,
                             const std::string& yesterday, const std::string& tomorrow) {
    if (format && *format) return Picture(time, format);
    std::string date, clock;
    if (!(flags & DHS_TIME_ONLY)) {
        // Read once, so that the three comparisons refer to the same moment even around midnight.
        SYSTEMTIME now = localTimeNow();
        if (!(flags & DHS_NO_WORDS) && SameDay(time, now)) date = today;
        else if (!(flags & DHS_NO_WORDS) && SameDay(time, AddDays(now, -1))) date = yesterday;
        else if (!(flags & DHS_NO_WORDS) && SameDay(time, AddDays(now, 1))) date = tomorrow;
        // Also reached when the matching word was passed empty; the locale's date then stands in
        // for it.
        if (date.empty()) {
            char buf[128] = "";
            GetDateFormatA(LOCALE_USER_DEFAULT, (flags & DHS_LONG_DATE) ? DATE_LONGDATE : DATE_SHORTDATE, &time,
                           nullptr, buf, sizeof buf);
            date = buf;
        }
    }
    if (!(flags & DHS_DATE_ONLY)) {
        char buf[64] = "";
        GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, buf, sizeof buf);
        clock = buf;
    }
    if (date.empty()) return clock;
    if (clock.empty()) return date;
    return date + " " + clock;
}
