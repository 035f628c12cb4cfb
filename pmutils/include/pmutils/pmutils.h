#pragma once
// Everything of pmutils.dll.
#include <pmutils/Config.h>
#include <pmutils/CrashReport.h>
#include <pmutils/Crypt.h>
#include <pmutils/Display.h>
#include <pmutils/DragDrop.h>
#include <pmutils/Log.h>
#include <pmutils/Menu.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Registry.h>
#include <pmutils/Texts.h>
#include <pmutils/Thread.h>
#include <pmutils/Time.h>
#include <pmutils/Window.h>
#include <pmutils/XML.h>
