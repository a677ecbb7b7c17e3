#pragma once

#include <QTimer>
#include <QWidget>

namespace LumivexStyle {

// An indeterminate progress spinner; it turns only while it is visible.
class Spinner final : public QWidget {
    Q_OBJECT
public:
    enum class Size { mini, small, regular };

    explicit Spinner(Size size = Size::regular, QWidget* parent = nullptr);

    static int diameter(Size size);
    // Draws one frame of a spinner (also used where cells are painted without widgets).
    static void paintFrame(QPainter& painter, const QRectF& rect, int frame, const QColor& colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    Size size;
    int frame = 0;
    QTimer timer;
};

} // namespace LumivexStyle
