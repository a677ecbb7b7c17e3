#pragma once

#include <QWidget>

namespace LumivexStyle {

// The translucent material of window bars, painted behind a bar's content.
class BarMaterial final : public QWidget {
public:
    explicit BarMaterial(QWidget* parent = nullptr);

    static QColor colour();

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace LumivexStyle
