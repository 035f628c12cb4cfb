#pragma once
// The table of global settings: for every registered parameter number its stored
// key, its type and where its default comes from.
#include <windows.h>
#include <string>

struct GlobalParamInfo {
    int number;               // EGlobalParam
    const char* key;          // stored name
    bool text;                // text (else integer)
    bool conf;                // registered through the InitConf* family
    bool coded;               // stored coded (encrypt / decrypt)
    bool fromConfiguration;   // default read from the configuration file's "settings"
    int intDefault;           // literal integer default
    const char* textDefault;  // literal text default
};

// Number of parameter numbers (0 .. kGlobalParamCount - 1); some are unregistered.
const int kGlobalParamCount = 63;
// The registered entries, in registration order.
const GlobalParamInfo* GlobalParamTable(size_t* count);
// The entry of a parameter number, or null when the number is not registered.
const GlobalParamInfo* FindGlobalParam(int number);

// The longest animation the settings may ask for, in milliseconds: an
// animation blocks the window while it runs.
const int kMaxAnimationTime = 2000;
// A value as the store keeps it: animation times (auto-hide, details, alert,
// group) lie between 0 and 2 seconds; other values are kept as they are.
int BoundGlobalInt(int number, int value);

// The floating rectangle used when "windowpos" cannot be used.
const RECT kFallbackWindowPos = {100, 100, 200, 600};
// Parses "left,top,right,bottom" (more parts are ignored). Fewer than four parts,
// a part that is not a decimal integer, or an empty or inverted rectangle give
// the fallback rectangle.
RECT ParseWindowPos(const std::string& text);
// "left,top,right,bottom" in decimal without spaces.
std::string FormatWindowPos(const RECT& rect);
