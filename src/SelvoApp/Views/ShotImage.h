#pragma once

#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/Ticket.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoKit/Shot.h"

#include <QWidget>

#include <optional>

namespace LumivexStyle {
class Spinner;
}

namespace SelvoApp {

// One shot's preview at a pixel bound, fitted into the widget, upright; a placeholder with a spinner until a
// preview is stored, or with a "can't be read" symbol when none could be made (asked again when the view is
// shown anew). Moving to another shot keeps the earlier picture until the new one is stored, and a result
// for a shot that is no longer the current one is dropped.
class ShotImage final : public QWidget {
    Q_OBJECT
public:
    ShotImage(PreviewFeed& feed, QWidget* parent = nullptr);

    void setShot(const SelvoKit::Shot& shot, int maxPixels);
    void setOpacity(double opacity);
    // The colour of the "can't be read" symbol, for a backdrop it must stand out on.
    void setSymbolColour(const QColor& colour);

    bool hasPreview() const { return preview.has_value(); }
    // True once the current shot's preview could not be made.
    bool unreadable() const { return failed; }
    // The stored preview's size as drawn (orientation applied); empty without one.
    QSizeF previewDisplaySize() const;
    QString currentKey() const { return key; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void ask();
    void store(const std::optional<ShownPreview>& result);
    // Scales the preview for the current size off the GUI thread; drawn unsmoothed until then.
    void scaleLater(QSize pixels, double deviceScale);

    PreviewFeed& feed;
    std::optional<SelvoKit::Shot> shot;
    int maxPixels = 0;
    QString key;
    std::optional<ShownPreview> preview;
    bool failed = false;
    double opacity = 1;
    QColor symbolColour = LumivexStyle::textColour(LumivexStyle::TextColour::secondary);
    HeldTicket request;
    QImage scaled;          // the preview at the size it is drawn at
    QSize scaledPixels;     // that size; also set while its scaling runs
    const uchar* scaledFrom = nullptr;
    HeldTicket scaling;
    LumivexStyle::Spinner* spinner;
};

} // namespace SelvoApp
