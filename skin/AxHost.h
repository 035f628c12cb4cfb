#pragma once
// The ActiveX host window "AtlAxWin71" of our own: an OLE container for one
// control (client site, in-place site and frame, the document host's
// external object, and an ambient dispatch that answers the download-control
// property), and the script blocker that answers it.
#include <windows.h>
#include <ole2.h>
#include <string>

namespace axhost {

extern const char* const kWindowClass;  // "AtlAxWin71"

// Registers the host window class once per process.
void RegisterHostClass();

// The host of a window of the class (null for any other window).
class CAxHost;
CAxHost* HostOf(HWND window);

// Creates the control the text names in the host: "mshtml:" an HTML document,
// an http, https or file address a web browser that navigates there, a
// {CLSID} or a ProgID that control. The window's own text is used when
// creation happens at WM_CREATE; an empty text makes an empty host.
HRESULT CreateControl(HWND host, const std::wstring& what);
// The ambient dispatch every property request of the control goes to (held).
HRESULT SetAmbientDispatch(HWND host, IDispatch* ambient);
// The object a page reaches as window.external (held; null removes it).
HRESULT SetExternal(HWND host, IDispatch* external);
// QueryInterface on the hosted control (E_FAIL without one).
HRESULT QueryControl(HWND host, REFIID iid, void** out);

// The download-control value the blocker answers: no scripts, no Java, no
// ActiveX controls run or downloaded; images only when shown.
LONG BlockedDownloadFlags(bool showImages);

// A new script blocker (one reference for the caller).
IDispatch* CreateScriptBlocker(bool showImages);

}  // namespace axhost
