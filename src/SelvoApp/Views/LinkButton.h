#pragma once

#include <QAbstractButton>
#include <QUrl>

namespace SelvoApp {

// A web link: its title in the accent colour, underlined under the pointer; a click opens the address in the
// user's browser.
class LinkButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& title = {}, QWidget* parent = nullptr);

    void setAddress(const QUrl& address) { target = address; }
    const QUrl& address() const { return target; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QUrl target;
    bool hovered = false;
};

} // namespace SelvoApp
