#pragma once

#include <QAction>
#include <QStringList>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace LumivexStyle {
class StepBar;
}

namespace SelvoApp {

class BrowserView;
class PreviewFeed;
class SelvoModel;
class UserDefaults;
class Scheduler;
class WelcomeView;

// The one view of the main window: the welcome state (brand header, step bar, welcome screen) while no folder is
// open, the browser once one is. When the main window is first shown it applies the launch keys.
class SelvoContentView final : public QWidget {
    Q_OBJECT
public:
    static const QStringList steps;

    explicit SelvoContentView(SelvoModel& model, QWidget* parent = nullptr);
    ~SelvoContentView() override;

    // Opens, switches and schedules what the launch keys ask for, in their order. Delayed actions of a launch
    // that opened a folder wait for that folder's first publication.
    static void applyLaunchKeys(SelvoModel& model, const UserDefaults& defaults, Scheduler& scheduler);

    bool showsBrowser() const;
    BrowserView* browser() const { return browserView; }
    WelcomeView* welcome() const { return welcomeView; }
    LumivexStyle::StepBar* stepBar() const { return steps_; }
    PreviewFeed& previewFeed() const { return *feed; }

protected:
    void showEvent(QShowEvent*) override;

private:
    void refresh();

    SelvoModel& model;
    std::unique_ptr<PreviewFeed> feed;
    QStackedLayout* faces;
    QWidget* welcomeState;
    LumivexStyle::StepBar* steps_;
    WelcomeView* welcomeView;
    BrowserView* browserView;
    bool launched = false;
};

// The "Open Folder…" menu item: Ctrl+O, always enabled; shows the folder panel.
class OpenFolderButton final : public QAction {
    Q_OBJECT
public:
    explicit OpenFolderButton(SelvoModel& model, QObject* parent = nullptr);
};

// The "Undo" menu item: Ctrl+Z, enabled while the model's undo stack is not empty.
class UndoRatingButton final : public QAction {
    Q_OBJECT
public:
    explicit UndoRatingButton(SelvoModel& model, QObject* parent = nullptr);
};

} // namespace SelvoApp
