#pragma once
// The skinned controls and details windows the host's control factory hands
// out, and the details windows' process-wide operations.
#include <windows.h>
#include <pelmora.h>
#include <string>

namespace skinctl {

HRESULT CreateSkinButton(ISkinButton** out);
HRESULT CreateSkinProgressBar(ISkinProgressBar** out);
HRESULT CreateSkinSlider(ISkinSlider** out);
HRESULT CreateTextOutput(ITextOutput** out);
HRESULT CreateMarqueeOutput(IMarqueeOutput** out);
HRESULT CreateListOutput(IListOutput** out);
HRESULT CreateDetailsWnd(IDetailsWnd** out);
HRESULT CreateTextDetailsWnd(ITextDetailsWnd** out);
HRESULT CreateLinkDetailsWnd(ILinkDetailsWnd** out);
HRESULT CreateHTMLDetailsWnd(IHTMLDetailsWnd** out);
HRESULT CreateWebBrowserDetailsWnd(IWebBrowserDetailsWnd** out);

// The marquee's rendered bitmap width and scroll offset (0, 0 without a bitmap).
void MarqueeScrollState(IMarqueeOutput* marquee, int* bitmapWidth, int* offset);

// The outer size of a details window around an interior of the given size.
SIZE InteriorToDetailsSize(ISkinManager* skins, SIZE interior, const std::wstring& caption);
// Closes every open details window at once.
void HideAllDetails();
// Whether any details window is open.
bool IsDetailsDisplayed();

}  // namespace skinctl

// Pure geometry of the bars, tested from tables.
namespace barmath {

// Right edge of the filled part of a progress bar over the inner rectangle
// [left, right) at a value in percent (not clamped).
int ProgressFillRight(int left, int right, int value);
// Thumb position in percent for a value in [minimum, maximum]; 0 for an empty range.
int SliderPosition(int value, int minimum, int maximum);
// The value a mouse x reports on a track [trackLeft, trackRight); a track of no
// width reports the minimum.
int SliderValueAt(int x, int trackLeft, int trackRight, int minimum, int maximum);
// The track inside the client rectangle for the bar height h.
RECT SliderTrack(const RECT& client, int h);
// The thumb of size thumb on the track at a position in percent.
RECT SliderThumb(const RECT& track, SIZE thumb, int position);

// A marquee's fit height: its text's height and a fifth more, truncated.
inline int MarqueeFitHeight(int textHeight) { return textHeight * 6 / 5; }

}  // namespace barmath
