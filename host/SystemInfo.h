#pragma once
// What the program reports about the system it runs on.
#include <string>

// The current visual-style theme's file name (without folder) and colour
// scheme; both empty when the system has no visual styles.
void GetThemeName(std::string& theme, std::string& color);
