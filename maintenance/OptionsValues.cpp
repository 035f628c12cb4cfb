/*
 * Converts between stored settings and control states for the options pages without touching a
 * window. The radio functions lead from settings to controls; the Apply functions take the values
 * read from the controls and store them, turning radio ids and typed text back into numbers. Where
 * the caller must react to a change, the old value is read before it is overwritten.
 */
#include "OptionsValues.h"
#include <pmutils/Texts.h>
#include "MsgFormatter.h"

namespace options {

int EdgeRadio(int screenEdge)
{
    // Without the range test a stray value would name a control outside the group: 3 would give
    // 217, the on-top radio.
    return screenEdge >= 0 && screenEdge <= 2 ? kEdgeLeft + screenEdge : 0;
}

int ZOrderRadio(int alwaysOnTop)
{
    return alwaysOnTop == -1 ? kBelow : alwaysOnTop == 0 ? kNormal : kOnTop;
}

int PeriodRadio(int checkForUpdates)
{
    // This does not always lead back to the same setting: 14 shows as weekly, and ApplyInternet
    // then stores 7.
    return checkForUpdates == 0 ? kNever : checkForUpdates == 30 ? kMonthly : kWeekly;
}

int ConnectionRadio(int connection)
{
    return connection >= 0 && connection <= 2 ? kDirect + connection : 0;
}

int TypedNumber(const std::string& typed)
{
    return cpp::atoi(typed);
}

int AutoHideWidth(const std::string& typed)
{
    const int width = TypedNumber(typed);
    // Limits both ends: "20" gives 15, "14" stays 14, "0" and "-3" give 1.
    if (width > 14)
        return 15;
    if (width < 2)
        return 1;
    return width;
}

std::string ApplyGeneral(const pm::CGlobalSettingsPtr& s, const GeneralValues& v)
{
    s.SetInt(SHOW_DETAILS, v.showDetails ? 1 : 0);
    s.SetInt(ALERT_IN_FULLSCREEN, v.alertInFullScreen ? 1 : 0);
    s.SetInt(DETAILS_SHOW_DELAY, v.detailsShowDelay);
    s.SetInt(DETAILS_HIDE_DELAY, v.detailsHideDelay);
    const std::string oldLanguage = s.GetString(LANGUAGE);
    // Until the list is filled and an entry chosen, v.language is empty, and storing it would
    // blank the setting.
    if (v.languageListFilled && v.languageSelected)
        s.SetString(LANGUAGE, v.language);
    s.SetInt(ALERT_DURATION, v.alertDuration);
    s.SetInt(ALERT_ANIMATION, v.alertAnimation);
    s.SetInt(ALERT_ANIMATION_SPEED, v.alertAnimationSpeed);
    s.SetInt(DETAILS_ANIMATION, v.detailsAnimation);
    s.SetInt(DETAILS_ANIMATION_SPEED, v.detailsAnimationSpeed);
    return oldLanguage;
}

void ApplyAlertPreview(const pm::CGlobalSettingsPtr& s, int duration, int animation, int speed)
{
    s.SetInt(ALERT_DURATION, duration);
    s.SetInt(ALERT_ANIMATION, animation);
    s.SetInt(ALERT_ANIMATION_SPEED, speed);
}

AppearanceResult ApplyAppearance(const pm::CGlobalSettingsPtr& s, const AppearanceValues& v)
{
    AppearanceResult r;
    // 215 stores 1; with no edge radio checked the setting keeps its value.
    if (v.edgeRadio >= kEdgeLeft && v.edgeRadio <= kEdgeFloat)
        s.SetInt(SCREEN_EDGE, v.edgeRadio - kEdgeLeft);
    r.oldSkin = s.GetString(SKIN_NAME);
    s.SetString(SKIN_NAME, v.skinName);
    s.SetInt(AUTOHIDE, v.autoHide ? 1 : 0);
    s.SetInt(SHOW_START, v.showStart ? 1 : 0);
    s.SetInt(PANEL_ICONS, v.panelIcons ? 1 : 0);
    s.SetInt(AUTOHIDE_WIDTH, AutoHideWidth(v.width));
    s.SetInt(AUTOHIDE_SHOW_DELAY, v.showDelay);
    s.SetInt(AUTOHIDE_HIDE_DELAY, v.hideDelay);
    // Here the ids run against the values, 217, 218 and 219 standing for 1, 0 and -1, so each is
    // tested by itself. With none checked nothing is stored.
    if (v.zOrderRadio == kOnTop)
        s.SetInt(ALWAYS_ON_TOP, 1);
    else if (v.zOrderRadio == kNormal)
        s.SetInt(ALWAYS_ON_TOP, 0);
    else if (v.zOrderRadio == kBelow)
        s.SetInt(ALWAYS_ON_TOP, -1);
    s.SetInt(TRAY_ICON, v.trayIcon ? 1 : 0);
    s.SetInt(AUTOHIDE_ANIMATION, v.animation);
    s.SetInt(AUTOHIDE_ANIMATION_SPEED, v.animationSpeed);
    // Compared before the write below, after which the old value is gone.
    r.transparencyChanged = s.GetInt(TRANSPARENCY) != v.transparency;
    s.SetInt(TRANSPARENCY, v.transparency);
    s.SetInt(MONITOR, v.monitor);
    return r;
}

void ApplyInternet(const pm::CGlobalSettingsPtr& s, const InternetValues& v)
{
    // No checked radio (0) also stores 7. kNever has the same number as kNormal, so a radio id has
    // a meaning only within its own page.
    s.SetInt(CHECK_FOR_UPDATES, v.periodRadio == kNever ? 0 : v.periodRadio == kMonthly ? 30 : 7);
    s.SetInt(SILENT_UPDATE, v.silentUpdate ? 1 : 0);
    if (v.connectionRadio >= kDirect && v.connectionRadio <= kThisProxy)
        s.SetInt(INTERNET_CONNECTION, v.connectionRadio - kDirect);
    s.SetString(INTERNET_PROXY, v.proxy);
    s.SetInt(INTERNET_PROXY_PORT, TypedNumber(v.port));
    s.SetInt(INTERNET_AUTHENTICATION, v.authentication ? 1 : 0);
    s.SetString(INTERNET_USER, v.user);
    s.SetCodedString(INTERNET_PASSWORD, v.password);
}

std::string NameByAuthor(const std::string& format, const std::string& name, const std::string& author)
{
    // Trimmed for the test only; an author that is not blank goes into the text unchanged.
    if (Trim(author).empty())
        return name;
    return pm::CMsgFormatter(format) << name << author;
}

}  // namespace options
