#pragma once
// Time stamps and human-readable dates.
#include <pmutils/export.h>
#include <windows.h>
#include <string>

// "YYYY-MM-DD HH:MM:SS", independent of the user's locale.
PMUTILS_API std::string timestamp2string(const SYSTEMTIME& time);
// The time of a text made by timestamp2string; def when the text is not one.
PMUTILS_API SYSTEMTIME string2timestamp(const std::string& text, const SYSTEMTIME& def);
// Whole days from a to b (negative when b is earlier): elapsed time / 24 hours, rounded down.
PMUTILS_API int daysBetween(const SYSTEMTIME& a, const SYSTEMTIME& b);
PMUTILS_API SYSTEMTIME localTimeNow();

// date2humanstring flags (used when no format is given).
enum {
    DHS_DATE_ONLY = 1,   // no time of day
    DHS_TIME_ONLY = 2,   // no date
    DHS_LONG_DATE = 4,   // the locale's long date form
    DHS_NO_WORDS = 8,    // never the words for today, yesterday and tomorrow
};
// A date for people. With a format (a picture of d, dd, ddd, dddd, M, MM, MMM, MMMM,
// yy, yyyy, h, hh, H, HH, m, mm, s, ss, t, tt and 'quoted' text) the time is written
// by it. Without one (null or empty): a date of today, yesterday or tomorrow is written
// as the given word (unless DHS_NO_WORDS) and other dates in the locale's short (or
// long) form, followed by the time in the locale's short form (see the flags).
PMUTILS_API std::string date2humanstring(const SYSTEMTIME& time, int flags, const char* format,
                                         const std::string& today, const std::string& yesterday,
                                         const std::string& tomorrow);
