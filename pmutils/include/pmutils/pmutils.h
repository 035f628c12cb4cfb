#pragma once
// Everything of pmutils.dll.
#include <pmutils/Config.h>
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <pmutils/XML.h>
