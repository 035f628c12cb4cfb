#pragma once
// The list output's layout and scrolling, as pure functions.
#include <string>
#include <vector>

namespace grid {

// Lines of a row text: its "\n" count, plus one when it has none or text after the last.
int LineCount(const std::wstring& text);

// The scroll offsets of a smooth scroll over distance pixels, one per step, the
// last one 0 (the scroll has ended). Each step moves a tenth of the distance,
// at least 5 pixels.
std::vector<int> ScrollOffsets(int distance);
int ScrollStep(int distance);

// The first visible row after a resize with scrolling on: the list is scrolled
// to its end (rows of the given heights in a client of the given height).
int FirstVisibleAtEnd(const std::vector<int>& heights, int clientHeight);

// The last visible row from the first visible one (0 for an empty list).
int LastVisible(const std::vector<int>& heights, int firstVisible, int clientHeight);

// The row at a y position, walking from the first visible row; -1 when none.
int RowAt(const std::vector<int>& heights, int firstVisible, int clientHeight, int y);

// An index moved by inserting a row before position at: indexes at or after it
// move down by one; -1 stays -1.
int IndexAfterInsert(int index, int at);

}  // namespace grid
