#pragma once

#include "SelvoApp/Ticket.h"
#include "SelvoKit/Shot.h"

#include <QPointF>
#include <QWidget>

namespace SelvoApp {

class Navigator;
class PreviewFeed;
class ZoomScrollView;
class ZoomState;

// The 100 % view of one shot: decodes the full-resolution picture off the GUI thread (a decode not begun when
// the view goes is dropped), then shows it in a scroll-and-zoom surface opened at 1.0 on an anchor, with the
// navigator in the bottom-trailing corner; a picture that cannot be made leaves a "can't be read" symbol.
class ZoomView final : public QWidget {
    Q_OBJECT
public:
    ZoomView(const SelvoKit::Shot& shot, QPointF anchor, PreviewFeed& feed, QWidget* parent = nullptr);

    const std::string& shotID() const { return shot.id; }
    bool showsPicture() const { return scroll != nullptr; }
    bool unreadable() const { return cannotRead->isVisibleTo(this); }
    ZoomScrollView* scrollView() const { return scroll; }
    ZoomState& zoomState() const { return *state; }

    // The shot's display size, or the decoded picture's when the shot's size is not known yet.
    static QSizeF navigatedSize(const SelvoKit::Shot& shot, QSize picture);

signals:
    void pictureShown();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void showPicture(const QImage& picture);
    void placeNavigator();

    SelvoKit::Shot shot;
    QPointF anchor;
    PreviewFeed& feed;
    ZoomState* state;
    QWidget* waiting;
    QWidget* cannotRead; // the "can't be read" symbol
    ZoomScrollView* scroll = nullptr;
    Navigator* navigator = nullptr;
    HeldTicket decode;
};

} // namespace SelvoApp
