#include "TicketPlacer.h"
#include <algorithm>

namespace ticketplacer {

namespace {

// One walk over the tickets; each placed rectangle goes to the visitor.
template <class Visit>
int Walk(const std::vector<Item>& items, const RECT& client, Visit visit)
{
    const int width = client.right - client.left;
    int x = 0, rowTop = 0, rowHeight = 0;
    bool rowUsed = false;
    for (const Item& item : items) {
        if (x != 0 && width < x + item.size.cx) {
            rowTop += rowHeight;
            rowHeight = 0;
            x = 0;
            rowUsed = false;
        }
        rowHeight = std::max<int>(rowHeight, item.size.cy);
        RECT r = {x, rowTop, x + item.size.cx, rowTop + item.size.cy};
        if (item.plain)
            r.right = client.right;
        visit(r);
        x = r.right;
        rowUsed = true;
    }
    // A row counts once it holds a ticket, even one of no width.
    return rowUsed ? rowTop + rowHeight : rowTop;
}

}  // namespace

std::vector<RECT> Place(const std::vector<Item>& items, const RECT& client)
{
    std::vector<RECT> out;
    out.reserve(items.size());
    Walk(items, client, [&](const RECT& r) { out.push_back(r); });
    return out;
}

int FitHeight(const std::vector<Item>& items, int width)
{
    const RECT client = {0, 0, width, 0};
    return Walk(items, client, [](const RECT&) {});
}

}  // namespace ticketplacer

std::vector<ticketplacer::Item> CTicketPlacer::Items() const
{
    std::vector<ticketplacer::Item> items;
    items.reserve(m_tickets.size());
    for (const CTicketPtr& t : m_tickets)
        items.push_back(ticketplacer::Item{t->GetMinimalSize(), t->IsPlain()});
    return items;
}

void CTicketPlacer::Place(const RECT& client)
{
    const std::vector<RECT> places = ticketplacer::Place(Items(), client);
    // A ticket may be removed while others move: walk a copy of the list.
    const std::vector<CTicketPtr> tickets = m_tickets;
    for (size_t i = 0; i < tickets.size() && i < places.size(); ++i)
        tickets[i]->MoveTo(places[i]);
}

int CTicketPlacer::GetFitHeight(int width) const
{
    return ticketplacer::FitHeight(Items(), width);
}
