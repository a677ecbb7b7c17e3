#pragma once

#include "SelvoApp/HandoffOptions.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace LumivexStyle {
class ClampedLabel;
}

namespace SelvoApp {

// The hand-off sheet's options in four sections (sidecars, Lightroom flags, copy, moving rejects), each with a
// caption that explains it and the folder choices it needs. It shows what it is given and tells what the user
// changed or asks for.
class HandoffOptionsPane final : public QWidget {
    Q_OBJECT
public:
    struct State {
        HandoffOptions options;
        bool readOnly = false;
        std::optional<std::filesystem::path> destination;
        std::optional<std::filesystem::path> sidecarFolder;
        std::optional<QString> pluginMessage;
        std::optional<QString> destinationProblem; // why the chosen destination was refused
        int rawShots = 0;
        int picks = 0;
        int selected = 0; // shots to copy
        int rejects = 0;
    };

    explicit HandoffOptionsPane(QWidget* parent = nullptr);

    void display(const State& state);

    QCheckBox* sidecarsToggle() const { return sidecars; }
    QLabel* sidecarsCaption() const { return sidecarsText; }
    QWidget* sidecarFolderRow() const { return sidecarRow; }
    LumivexStyle::ClampedLabel* sidecarFolderCaption() const { return sidecarPath; }
    QPushButton* sidecarFolderButton() const { return sidecarButton; }
    QLabel* besideCopiesCaption() const { return besideCopies; }
    QCheckBox* lightroomToggle() const { return lightroom; }
    QPushButton* pluginButton() const { return plugin; }
    QLabel* pluginCaption() const { return pluginText; }
    QCheckBox* copyToggle() const { return copy; }
    QWidget* copyGroup() const { return copyOptions; }
    QComboBox* whichPicker() const { return which; }
    LumivexStyle::ClampedLabel* destinationCaption() const { return destinationPath; }
    QPushButton* destinationButton() const { return destinationChoice; }
    QLabel* destinationProblemCaption() const { return destinationRefused; }
    QCheckBox* removeLocationToggle() const { return removeLocation; }
    QLabel* copyCaption() const { return copyText; }
    QCheckBox* moveToggle() const { return move; }
    QLabel* moveCaption() const { return moveText; }

signals:
    // The user changed an option; `options` holds them all as they are now.
    void edited(const SelvoApp::HandoffOptions& options);
    void chooseSidecarFolder();
    void savePlugin();
    void chooseDestination();

private:
    QWidget* makeSidecars();
    QWidget* makeLightroom();
    QWidget* makeCopy();
    QWidget* makeMove();
    // Tells of one option changed by the user.
    void change(void (*apply)(HandoffOptions&, bool), bool on);

    QCheckBox* sidecars;
    QLabel* sidecarsText;
    QWidget* sidecarRow;
    QWidget* sidecarChoice;
    LumivexStyle::ClampedLabel* sidecarPath;
    QPushButton* sidecarButton;
    QLabel* besideCopies;
    QCheckBox* lightroom;
    QPushButton* plugin;
    QLabel* pluginText;
    QCheckBox* copy;
    QWidget* copyOptions;
    QComboBox* which;
    LumivexStyle::ClampedLabel* destinationPath;
    QPushButton* destinationChoice;
    QLabel* destinationRefused;
    QCheckBox* removeLocation;
    QLabel* copyText;
    QCheckBox* move;
    QLabel* moveText;
    HandoffOptions shown; // as last shown; a stored choice the picker does not offer stays until one is picked
};

} // namespace SelvoApp
