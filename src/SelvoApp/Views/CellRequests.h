#pragma once

#include "SelvoApp/Ticket.h"
#include "SelvoKit/Shot.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace SelvoApp {

class PreviewFeed;

// The pictures a strip or grid of cells asks the feed for. A cell's picture is asked for once while the cell
// stays in view, and the request is withdrawn when the cell leaves the view before its decode starts. A picture
// that could not be made is not asked for again until the cells are shown anew (the view shown again, scrolled
// or given another list), so a damaged photo in view is not decoded over and over.
class CellRequests {
public:
    CellRequests(PreviewFeed& feed, int maxPixels);

    // Asks for the picture of the cell at a position of the list, unless it is on its way or failed.
    void ask(const SelvoKit::Shot& shot, int position);
    // Withdraws the requests of cells outside the positions [first, last).
    void keepOnly(int first, int last);
    // Withdraws every request: the view is hidden or its list changed.
    void dropAll();
    // The cells are shown anew: pictures that failed may be asked for again.
    void showAnew() { unavailable.clear(); }
    // The feed's answer for a key.
    void answered(const QString& key, bool made);

    bool failed(const QString& key) const { return unavailable.contains(key); }

private:
    struct Asked {
        int position;
        Ticket ticket;
    };

    PreviewFeed& feed;
    int maxPixels;
    QHash<QString, Asked> asked;
    QSet<QString> unavailable;
};

} // namespace SelvoApp
