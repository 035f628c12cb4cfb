/*
 * Holds the fixed table of global settings and the rules for their values. The store walks
 * GlobalParamTable to register the entries, asks FindGlobalParam whether a number exists, and
 * passes integers through BoundGlobalInt. The window rectangle is kept as text, which
 * ParseWindowPos and FormatWindowPos convert. The table is constant, so pointers into it stay
 * valid while the program runs.
 */
#include "GeneralSettingsTable.h"
#include <pelmora.h>
#include <pmutils/Texts.h>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// Shorthands for the four kinds of rows.
constexpr GlobalParamInfo IntLit(int n, const char* key, bool conf, int def)
{
    // The values follow the field order of GlobalParamInfo: text, conf, coded, fromConfiguration,
    // then the two defaults. Several neighbours are bool, so a swap would still compile.
    return {n, key, false, conf, false, false, def, ""};
}
constexpr GlobalParamInfo IntCfg(int n, const char* key, bool conf)
{
    // The default 0 only fills the field: with fromConfiguration true, the store reads the default
    // from the configuration node.
    return {n, key, false, conf, false, true, 0, ""};
}
// The only kind of row that can be marked coded; the proxy password uses it.
constexpr GlobalParamInfo TextLit(int n, const char* key, bool conf, const char* def, bool coded = false)
{
    return {n, key, true, conf, coded, false, 0, def};
}
constexpr GlobalParamInfo TextCfg(int n, const char* key, bool conf)
{
    return {n, key, true, conf, false, true, 0, ""};
}

// Names for the conf argument, so that a row shows which Init family registers it.
constexpr bool kConf = true;
constexpr bool kPlain = false;

// Registration order is part of the contract (the build number first).
const GlobalParamInfo kTable[] = {
    IntLit(59, "build", kConf, 0),
    TextLit(0, "lang", kPlain, ""),
    TextLit(1, "skin", kPlain, ""),
    IntCfg(10, "autoScrollMargin", kPlain),
    IntCfg(11, "autoScrollFrequency", kPlain),
    IntCfg(9, "hoverDelay", kPlain),
    IntCfg(13, "showDetails", kPlain),
    IntCfg(14, "detailsDelay", kPlain),
    IntCfg(15, "detailsFadeDelay", kPlain),
    IntCfg(16, "screenEdge", kPlain),
    IntCfg(17, "windowWidth", kPlain),
    IntCfg(24, "autohide", kPlain),
    IntCfg(25, "autohideShowDelay", kPlain),
    IntCfg(26, "autohideHideDelay", kPlain),
    IntCfg(27, "autohideWidth", kPlain),
    IntCfg(28, "autohideAnimation", kPlain),
    IntCfg(29, "autohideAnimationSpeed", kPlain),
    IntCfg(12, "gridScrollSpeed", kPlain),
    IntCfg(20, "alwaysOnTop", kPlain),
    IntCfg(30, "checkForUpdates", kPlain),
    IntLit(31, "dont_update_to_build", kPlain, 0),
    IntCfg(32, "automaticUpdates", kPlain),
    TextLit(33, "updateTimestamp", kConf, ""),
    TextLit(18, "windowpos", kPlain, "10,10,110,600"),
    IntLit(19, "monitor", kPlain, 1),
    IntCfg(39, "alertFrequency", kPlain),
    IntCfg(40, "alertWidth", kPlain),
    IntCfg(41, "alertHeight", kPlain),
    IntCfg(42, "alertDuration", kPlain),
    IntCfg(43, "alertAnimation", kPlain),
    IntCfg(44, "alertAnimationSpeed", kPlain),
    IntCfg(45, "alertFlash", kPlain),
    IntCfg(46, "alertMargin", kPlain),
    IntCfg(21, "trayIcon", kPlain),
    IntCfg(22, "transparency", kPlain),
    IntCfg(23, "forceWindowTitle", kPlain),
    IntLit(2, "internet_connection", kPlain, 1),
    TextLit(3, "internet_proxy", kConf, ""),
    IntLit(4, "internet_port", kConf, 0),
    IntLit(5, "internet_authentication", kPlain, 0),
    TextLit(6, "internet_user", kConf, ""),
    TextLit(7, "internet_password", kConf, "", true),
    IntCfg(47, "alertWhenFullScreen", kPlain),
    IntCfg(48, "lockWindow", kPlain),
    IntCfg(49, "showStart", kPlain),
    IntCfg(50, "panelIcons", kPlain),
    IntCfg(51, "autoHideInfo", kPlain),
    IntCfg(55, "lockUndocked", kPlain),
    IntCfg(56, "detailsAnimation", kPlain),
    IntCfg(57, "detailsAnimationSpeed", kPlain),
    IntCfg(58, "groupAnimationSpeed", kConf),
    IntCfg(60, "initThreshold", kConf),
    IntCfg(61, "cleanupThreshold", kConf),
    IntCfg(62, "undockedTextColor", kConf),
    TextCfg(34, "updatesUrl2", kConf),
    TextCfg(36, "homepage3", kConf),
    TextCfg(35, "support", kConf),
    TextCfg(52, "forums", kConf),
    TextCfg(53, "addins", kConf),
    TextCfg(54, "faq", kConf),
};

// Strict decimal integer with optional sign and surrounding blanks.
bool ParseInt(const std::string& s, long& value)
{
    // Blanks are trimmed only at the ends: " 10 " gives 10, while "1 0" fails the digit test
    // below.
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    if (b == std::string::npos) return false;
    std::string t = s.substr(b, e - b + 1);
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // A sign alone is not a number.
    if (i >= t.size()) return false;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error must be
    // removed first.
    errno = 0;
    long long v = std::strtoll(t.c_str(), nullptr, 10);
    // The range is symmetric, -2147483647 to 2147483647, so the value fits a 32-bit long and the
    // cast below loses nothing.
    if (errno == ERANGE || v < -0x7FFFFFFFLL || v > 0x7FFFFFFFLL) return false;
    value = long(v);
    return true;
}

}  // namespace

const GlobalParamInfo* GlobalParamTable(size_t* count)
{
    // The count is optional; a caller that passes null gets just the table.
    if (count) *count = sizeof kTable / sizeof kTable[0];
    return kTable;
}

const GlobalParamInfo* FindGlobalParam(int number)
{
    // A linear search, because the rows stand in registration order (59, 0, 1, 10 and so on) and
    // the number cannot serve as an index.
    for (const GlobalParamInfo& e : kTable)
        if (e.number == number) return &e;
    return nullptr;
}

int BoundGlobalInt(int number, int value)
{
    switch (number) {
    case AUTOHIDE_ANIMATION_SPEED:
    case DETAILS_ANIMATION_SPEED:
    case GROUP_ANIMATION_SPEED:
    case ALERT_ANIMATION_SPEED:
        // For example, -5 becomes 0, 300 stays and 5000 becomes 2000.
        return value < 0 ? 0 : value > kMaxAnimationTime ? kMaxAnimationTime : value;
    default:
        return value;
    }
}

RECT ParseWindowPos(const std::string& text)
{
    const std::vector<std::string> parts = split(text, ',');
    if (parts.size() < 4) return kFallbackWindowPos;
    long v[4];
    // One bad part rejects the whole text, so a rectangle never mixes stored and fallback edges.
    for (int i = 0; i < 4; ++i)
        if (!ParseInt(parts[size_t(i)], v[i])) return kFallbackWindowPos;
    RECT r = {v[0], v[1], v[2], v[3]};
    // "10,10,110,600" passes with a width of 100 and a height of 590; "10,10,10,600" has no width
    // and gives the fallback. Comparing the edges avoids a subtraction that could overflow.
    if (r.right <= r.left || r.bottom <= r.top) return kFallbackWindowPos;
    return r;
}

std::string FormatWindowPos(const RECT& rect)
{
    // An empty rectangle is written as it is; ParseWindowPos replaces it with the fallback when
    // the text is read back.
    std::ostringstream s;
    s << rect.left << ',' << rect.top << ',' << rect.right << ',' << rect.bottom;
    return s.str();
}
