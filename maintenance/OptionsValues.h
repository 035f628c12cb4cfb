#pragma once
// What the options pages show and store: the state of each page's controls as
// plain values, how settings become control states and how control states
// become settings. The pages read their controls into these values on apply.
#include <string>
#include "ServicePtr.h"

namespace options {

// Control ids of the pages' radio groups.
enum {
    kEdgeLeft = 214, kEdgeRight = 215, kEdgeFloat = 216,
    kOnTop = 217, kNormal = 218, kBelow = 219,
    kNever = 218, kWeekly = 219, kMonthly = 220,
    kDirect = 280, kPreconfigured = 281, kThisProxy = 282,
};

// The radio that shows a setting (0: none of the group).
int EdgeRadio(int screenEdge);          // 0, 1, 2 -> 214, 215, 216
int ZOrderRadio(int alwaysOnTop);       // -1 -> 219, 0 -> 218, anything else -> 217
int PeriodRadio(int checkForUpdates);   // 0 -> 218, 30 -> 220, anything else -> 219
int ConnectionRadio(int connection);    // 0, 1, 2 -> 280, 281, 282

// The auto-hide width the user typed, limited to 1 to 15 (empty or no number: 1).
int AutoHideWidth(const std::string& typed);
// A typed signed number; empty or no number gives 0.
int TypedNumber(const std::string& typed);

struct GeneralValues {
    bool showDetails = false;
    bool alertInFullScreen = false;
    bool runAtStartup = false;
    int detailsShowDelay = 0;
    int detailsHideDelay = 0;
    // The language chosen in the list; only used when the list was filled.
    bool languageListFilled = false;
    bool languageSelected = false;
    std::string language;
    int alertDuration = 0;
    int alertAnimation = 0;
    int alertAnimationSpeed = 0;
    int detailsAnimation = 0;
    int detailsAnimationSpeed = 0;
};
// Stores the values (the run value is the caller's); returns the LANGUAGE before.
std::string ApplyGeneral(const pm::CGlobalSettingsPtr& settings, const GeneralValues& v);
// Preview: the three alert values are stored at once.
void ApplyAlertPreview(const pm::CGlobalSettingsPtr& settings, int duration, int animation, int speed);

struct AppearanceValues {
    int edgeRadio = 0;      // 214..216, 0 when none is checked
    int zOrderRadio = 0;    // 217..219, 0 when none is checked
    std::string skinName;   // the selected skin
    bool autoHide = false;
    bool showStart = false;
    bool panelIcons = false;
    std::string width;      // the width edit's text
    int showDelay = 0;
    int hideDelay = 0;
    bool trayIcon = false;
    int animation = 0;
    int animationSpeed = 0;
    int transparency = 0;
    int monitor = 0;        // item data of the selected display
};
struct AppearanceResult {
    std::string oldSkin;
    bool transparencyChanged = false;
};
AppearanceResult ApplyAppearance(const pm::CGlobalSettingsPtr& settings, const AppearanceValues& v);

struct InternetValues {
    int periodRadio = 0;      // 218..220, 0 when none is checked
    bool silentUpdate = false;
    int connectionRadio = 0;  // 280..282, 0 when none is checked
    std::string proxy;
    std::string port;         // the port edit's text
    bool authentication = false;
    std::string user;
    std::string password;
};
void ApplyInternet(const pm::CGlobalSettingsPtr& settings, const InternetValues& v);

// The text of a list entry "name by author" (message 85 or 90), the name alone
// when the author is blank.
std::string NameByAuthor(const std::string& format, const std::string& name, const std::string& author);

}  // namespace options
