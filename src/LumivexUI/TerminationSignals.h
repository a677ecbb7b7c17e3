#pragma once

#include <QObject>

class QSocketNotifier;

namespace LumivexUI {

// SIGTERM, SIGINT and SIGHUP delivered as a Qt signal on the GUI thread instead of ending the process at once.
// One at a time in a process; the signals' default actions come back when it goes.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* notifier = nullptr;
};

} // namespace LumivexUI
