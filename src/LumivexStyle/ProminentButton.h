#pragma once

#include <QPushButton>

namespace LumivexStyle {

// A bordered button filled with the accent colour, for the one main action of a screen.
class ProminentButton final : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString& title, bool large = false, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool large;
};

} // namespace LumivexStyle
