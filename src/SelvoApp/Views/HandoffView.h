#pragma once

#include "SelvoApp/HandoffOptions.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace SelvoApp {

class HandoffOptionsPane;
class SelvoModel;

// The hand-off sheet: what the shoot holds, the hand-off steps as options with the folders they need, the
// Lightroom Classic plug-in, and the model's hand-off run with its progress and report. The options are kept in
// the user defaults; the destination, the sidecar folder and the read-only state belong to this sheet (the
// store edition remembers the destination for the next one).
class HandoffView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 540;

    explicit HandoffView(SelvoModel& model, QWidget* parent = nullptr);
    ~HandoffView() override;

    // Fills a sheet's dialog with the view; the dialog follows the view's size and closes when it is dismissed.
    static HandoffView* fill(QDialog& dialog, SelvoModel& model);

    HandoffOptions options() const;
    const std::optional<std::filesystem::path>& destination() const { return destinationFolder; }
    const std::optional<std::filesystem::path>& sidecarFolder() const { return sidecarTarget; }
    bool readOnly() const { return readOnlyFolder; }
    const std::optional<QString>& pluginMessage() const { return pluginOutcome; }

    // The shots with a RAW file.
    int rawShots() const;
    // A read-only folder whose sidecars or flags file have nowhere to go yet.
    bool needsSidecarFolder() const;
    // No step is switched on that a run would carry out.
    bool nothingToDo() const;
    bool canHandOff() const;

    void chooseDestination();
    void chooseSidecarFolder();
    void savePlugin();
    void run();
    void undoMove();

    QLabel* headerLine() const { return countsText; }
    HandoffOptionsPane* optionsPane() const { return optionsBody; }
    QWidget* reportPane() const { return reportBody; }
    // The report's lines as shown.
    QStringList reportLines() const;
    QWidget* readOnlyWarning() const { return readOnlyRow; }
    QWidget* failureRow() const { return failureLine; }
    QLabel* failureText() const { return failureLabel; }
    QProgressBar* progressBar() const { return progress; }
    QPushButton* putBackButton() const { return putBack; }
    QPushButton* cancelButton() const { return cancel; }
    QPushButton* handOffButton() const { return handOff; }

signals:
    // The sheet is to close.
    void dismiss();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeReport();
    QWidget* makeReadOnlyWarning();
    QWidget* makeFailureRow();
    QLayout* makeButtons();
    void appear();
    void store(const HandoffOptions& changed);
    void showReport(const std::vector<std::string>& lines);
    void showProgress();
    void showOptions(const HandoffOptions& chosen);
    void refresh();

    SelvoModel& model;
    std::optional<std::filesystem::path> destinationFolder;
    std::optional<std::filesystem::path> sidecarTarget;
    bool readOnlyFolder = false;
    std::optional<QString> pluginOutcome;
    std::optional<QString> destinationRefused;
    bool appeared = false;
    std::vector<std::string> shownLines;

    QLabel* countsText;
    HandoffOptionsPane* optionsBody;
    QWidget* reportBody;
    QVBoxLayout* reportColumn;
    QWidget* readOnlyRow;
    QWidget* failureLine;
    QLabel* failureLabel;
    QProgressBar* progress;
    QPushButton* putBack;
    QPushButton* cancel;
    QPushButton* handOff;
};

} // namespace SelvoApp
