#pragma once
// The tickets of a performance panel and where they go: side by side in rows,
// left to right, a new row when the next one would stick out on the right. A
// plain ticket (one that tells no minimal size) stretches to the right edge and
// so ends its row.
#include <windows.h>
#include <memory>
#include <vector>

// One gauge of a performance panel.
class CTicket {
public:
    virtual ~CTicket() {}
    // The least size the ticket needs.
    virtual SIZE GetMinimalSize() = 0;
    // true: the ticket tells no size of its own; it counts as 100 x 100.
    virtual bool IsPlain() = 0;
    // Shows the ticket's window at the rectangle (the panel's client coordinates).
    virtual void MoveTo(const RECT& rect) = 0;
};
typedef std::shared_ptr<CTicket> CTicketPtr;

namespace ticketplacer {

// What the placement needs of one ticket.
struct Item {
    SIZE size;
    bool plain;
};

// The size a ticket without a size of its own counts as.
const SIZE kPlainSize = {100, 100};

// Where each ticket lands inside a client rectangle, in ticket order.
std::vector<RECT> Place(const std::vector<Item>& items, const RECT& client);

// How tall the rows of tickets are at that width (0 without tickets).
int FitHeight(const std::vector<Item>& items, int width);

}  // namespace ticketplacer

// The ticket list of a performance panel and its layout.
class CTicketPlacer {
public:
    virtual ~CTicketPlacer() {}
    // Moves every ticket to its place in the client rectangle.
    void Place(const RECT& client);
    // The height the tickets need at that width.
    int GetFitHeight(int width) const;

protected:
    std::vector<ticketplacer::Item> Items() const;
    std::vector<CTicketPtr> m_tickets;  // in display order
};
