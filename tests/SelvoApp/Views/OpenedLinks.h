#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace ViewFixture {

// Takes the web addresses views hand to the desktop while it lives, instead of a browser.
class OpenedLinks final : public QObject {
    Q_OBJECT
public:
    OpenedLinks();
    ~OpenedLinks() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& address);
};

} // namespace ViewFixture
