#pragma once

#include "SelvoKit/Rating.h"

#include <QToolButton>

namespace SelvoApp {

// A colour-label button: a filled circle in the label's colour, ringed while it is the current label.
class LabelButton final : public QToolButton {
    Q_OBJECT
public:
    LabelButton(SelvoKit::Rating::Label label, QWidget* parent = nullptr);

    void setCurrent(bool current);
    bool isCurrent() const { return current; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SelvoKit::Rating::Label label;
    bool current = false;
};

} // namespace SelvoApp
