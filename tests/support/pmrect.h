/*
 * Builds the expected rectangle of a table row and compares it with the computed one edge by edge,
 * so a failure names the edge.
 */
#pragma once
// Rectangles in table tests of geometry.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

namespace pmtest {

inline RECT R(int l, int t, int r, int b)
{
    return RECT{l, t, r, b};
}

inline void ExpectRect(const RECT& e, const RECT& a, const std::string& what)
{
    EXPECT_EQ(e.left, a.left) << what;
    EXPECT_EQ(e.top, a.top) << what;
    EXPECT_EQ(e.right, a.right) << what;
    EXPECT_EQ(e.bottom, a.bottom) << what;
}

}  // namespace pmtest
