/*
 * Computes the rows and the shown body of a vertical stack, what a point hits, where a dropped
 * panel lands and how a switch is animated. Layout derives new placements from the previous ones,
 * and Changed compares the two so that the caller can repaint only when something moved.
 */
#include "StackLayout.h"
#include <algorithm>

namespace stacklayout {

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

bool Spans(const RECT& r, int y)
{
    // Both ends count, so neighbouring rows share an edge: with rows 0 to 20 and 20 to 40, y = 20
    // belongs to the first, because HitTest stops at its first match.
    return r.top <= y && y <= r.bottom;
}

}  // namespace

std::vector<Placed> Layout(const std::vector<Placed>& before, int active, int h, int width, int height)
{
    std::vector<Placed> out = before;
    const int n = static_cast<int>(before.size());
    // With no valid shown child, as in an empty stack with -1, the placements come back as they
    // were.
    if (active < 0 || active >= n)
        return out;
    for (int i = 0; i < active; ++i) {
        out[i].caption = RECT{0, i * h, width, i * h + h};
        out[i].hidden = true;
    }
    Placed& a = out[active];
    a.caption = RECT{0, active * h, width, (active + 1) * h};
    // Three children, active 1, h 20 and height 200: the rows above end at 40, the body spans 40
    // to 180, and the last row takes 180 to 200.
    a.body = RECT{0, (active + 1) * h, width, height - (n - active - 1) * h};
    a.hidden = false;
    for (int i = active + 1; i < n; ++i) {
        const int top = a.body.bottom + (i - active - 1) * h;
        out[i].caption = RECT{0, top, width, top + h};
        out[i].hidden = true;
    }
    return out;
}

bool Changed(const std::vector<Placed>& before, const std::vector<Placed>& after, int active)
{
    if (before.size() != after.size())
        return true;
    for (size_t i = 0; i < before.size(); ++i) {
        if (!Same(before[i].caption, after[i].caption))
            return true;
        // Hidden children keep an old body that nothing shows, so only the active one is compared.
        if (static_cast<int>(i) == active && !Same(before[i].body, after[i].body))
            return true;
    }
    return false;
}

int FitHeight(const std::vector<int>& childFitHeights, int h)
{
    if (childFitHeights.empty())
        return 0;
    const int tallest = *std::max_element(childFitHeights.begin(), childFitHeights.end());
    return static_cast<int>(childFitHeights.size()) * h + tallest;
}

int MinHeight(int count, int h)
{
    return (count + 1) * h;
}

Hit HitTest(POINT point, const std::vector<HitTile>& tiles, int active)
{
    Hit hit;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const HitTile& t = tiles[i];
        if (Spans(t.placed.caption, point.y)) {
            hit.index = static_cast<int>(i);
            hit.part = PtInRect(&t.icon, point) ? 1 : 0;
            return hit;
        }
        if (static_cast<int>(i) == active && Spans(t.placed.body, point.y)) {
            hit.index = static_cast<int>(i);
            return hit;
        }
    }
    return hit;
}

int DropIndex(const std::vector<Placed>& tiles, int active, int y)
{
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Placed& t = tiles[i];
        const int top = t.caption.top;
        const int bottom = static_cast<int>(i) == active ? t.body.bottom : t.caption.bottom;
        // The half-open span gives each y to one child. For a hidden child 1 with a row from 20 to
        // 40, y = 30 gives index 1 and y = 31 gives 2.
        if (top <= y && y < bottom)
            return y > (top + bottom) / 2 ? static_cast<int>(i) + 1 : static_cast<int>(i);
    }
    return static_cast<int>(tiles.size());
}

int DropY(const std::vector<Placed>& tiles, int index)
{
    if (tiles.empty())
        return 0;
    if (index >= 0 && index < static_cast<int>(tiles.size()))
        return tiles[index].caption.top;
    const Placed& last = tiles.back();
    return last.hidden ? last.caption.bottom : last.body.bottom;
}

int ActiveAfterMove(int active, int from, int to)
{
    return active == from ? to : active;
}

std::vector<Band> AnimationBands(bool up, int position, int y0, int y1, int oldBottom, int bottom)
{
    // The new picture is uncovered from the top while the old one slides down: with y0 20,
    // position 60 and oldBottom 180, rows 60 to 180 show old rows 20 to 140.
    if (up)
        return {Band{0, position, true, 0}, Band{position, std::max(0, oldBottom - position), false, y0}};
    // Here the new picture slides up over the old one: with y1 40, position 100 and bottom 200,
    // rows 100 to 200 show new rows 40 to 140.
    return {Band{0, position, false, 0}, Band{position, std::max(0, bottom - position), true, y1}};
}

int AnimationPosition(int y0, int y1, unsigned elapsed, int d)
{
    // MulDiv keeps the product in 64 bits. From 20 to 180, 50 of 200 ms gives 20 + 40 = 60.
    return d > 0 ? y0 + MulDiv(y1 - y0, static_cast<int>(elapsed), d) : y1;
}

bool ActivationDue(DWORD now, DWORD lastSwitch, int alertFrequency)
{
    const DWORD wait = static_cast<DWORD>(std::max(0, alertFrequency)) * 1000u;
    // The unsigned difference survives the wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
    return now - lastSwitch > wait;
}

}  // namespace stacklayout
