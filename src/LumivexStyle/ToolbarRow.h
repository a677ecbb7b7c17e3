#pragma once

#include <QWidget>

class QHBoxLayout;

namespace LumivexStyle {

// A window toolbar with a leading, a centre and a trailing placement; the centre group stays in the
// middle of the row as long as it does not meet the other two.
class ToolbarRow final : public QWidget {
public:
    enum class Placement { leading, centre, trailing };

    explicit ToolbarRow(QWidget* parent = nullptr);

    void add(Placement placement, QWidget* item);
    QWidget* group(Placement placement) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* groups[3];
    QHBoxLayout* layouts[3];
};

} // namespace LumivexStyle
