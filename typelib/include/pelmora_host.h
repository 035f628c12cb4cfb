// Interfaces used only between the host's own objects (not in the type library).
#pragma once
#include <pelmora.h>
