#pragma once

#include <QWidget>

class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace LumivexStyle {
class ClampedLabel;
class SegmentedPicker;
class Spinner;
} // namespace LumivexStyle

namespace SelvoApp {

class GridView;
class InspectorView;
class LoupeView;
class PreviewFeed;
class SelvoModel;
class Sheet;

// The window's content while a folder is open: toolbar, the grid or the single photo, the inspector and a
// status bar; it owns the window title, the two sheets and the keyboard.
class BrowserView final : public QWidget {
    Q_OBJECT
public:
    BrowserView(SelvoModel& model, PreviewFeed& feed, QWidget* parent = nullptr);

    int gridColumns() const { return columns; }
    QString windowTitleText() const;
    QString subtitle() const;

    // Toolbar pieces, for the menus' and tests' sake.
    QToolButton* foldersButton() const { return folders; }
    LumivexStyle::SegmentedPicker* filterPicker() const { return filterSegments; }
    QToolButton* checksButton() const { return checksMenuButton; }
    QToolButton* starsButton() const { return starsMenuButton; }
    LumivexStyle::SegmentedPicker* viewPicker() const { return viewSegments; }
    QWidget* handoffButton() const { return handoff; }
    QMenu* checksMenu() const { return checks; }
    QMenu* starsMenu() const { return stars; }
    // Brings the checks menu's entries up to date (done each time it opens).
    void refreshChecksMenu();

    GridView* grid() const { return gridView; }
    LoupeView* loupe() const { return loupeView; }
    InspectorView* inspector() const { return inspectorView; }
    QWidget* emptyState() const { return empty; }
    Sheet* handoffSheet() const { return handoffSheetHost; }
    Sheet* askAISheet() const { return askAISheetHost; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;

private:
    QWidget* makeToolbar();
    QWidget* makeEmptyState();
    QWidget* makeStatusBar();
    void refresh();
    bool keysApply(QObject* receiver) const;

    SelvoModel& model;
    PreviewFeed& feed;
    int columns = 5;

    QToolButton* folders;
    LumivexStyle::SegmentedPicker* filterSegments;
    QToolButton* checksMenuButton;
    QMenu* checks;
    QToolButton* starsMenuButton;
    QMenu* stars;
    LumivexStyle::SegmentedPicker* viewSegments;
    QWidget* handoff;

    QStackedWidget* photoArea;
    QWidget* empty;
    LumivexStyle::Spinner* emptySpinner;
    QLabel* emptyText;
    QWidget* emptyButton;
    GridView* gridView;
    LoupeView* loupeView;
    InspectorView* inspectorView;

    LumivexStyle::Spinner* statusSpinner;
    LumivexStyle::ClampedLabel* statusText;
    QLabel* burstText;

    Sheet* handoffSheetHost;
    Sheet* askAISheetHost;
};

} // namespace SelvoApp
