#include "SelvoApp/DialogFolderChooser.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTreeView>
#include <QVBoxLayout>

namespace SelvoApp {
namespace {

// Folders have no size and one type: the list shows their names, as wide as the panel allows, and dates.
void fitColumns(QFileDialog& folders) {
    auto* list = folders.findChild<QTreeView*>();
    if (!list) return;
    QHeaderView* header = list->header();
    if (header->count() < 4) return;
    header->setStretchLastSection(false);
    header->hideSection(1);
    header->hideSection(2);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
}

// A save panel that takes a folder standing under the chosen name as an item to replace (a plug-in is a
// folder) instead of entering it, once the user agrees.
class ItemSaveDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList chosen = selectedFiles();
        const QFileInfo item(chosen.value(0));
        if (chosen.size() != 1 || !item.isDir() || item.suffix() != defaultSuffix()) {
            QFileDialog::accept();
            return;
        }
        const auto answer = QMessageBox::question(
            this, windowTitle(), tr("%1 already exists.\nDo you want to replace it?").arg(item.fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes) QDialog::accept();
    }
};

// Shows a file dialog embedded in a panel, below the message; the dialog's choice, or nothing when cancelled.
std::optional<std::filesystem::path> runPanel(const QString& title, const QString& text, QFileDialog* files,
                                              QDialog& panel) {
    panel.setWindowTitle(title);
    panel.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&panel);

    auto* message = new QLabel(text);
    message->setObjectName("message");
    message->setWordWrap(true);
    layout->addWidget(message);

    // The dialog is embedded as a widget, so the message can stand above it.
    files->setWindowFlags(Qt::Widget);
    fitColumns(*files);
    layout->addWidget(files);
    panel.resize(720, 480);
    QObject::connect(files, &QFileDialog::accepted, &panel, &QDialog::accept);
    QObject::connect(files, &QFileDialog::rejected, &panel, &QDialog::reject);

    if (panel.exec() != QDialog::Accepted) return std::nullopt;
    const auto chosen = files->selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.front().toStdString());
}

void startIn(QFileDialog& files, const std::filesystem::path& folder) {
    if (!folder.empty()) files.setDirectory(QString::fromStdString(folder.string()));
}

} // namespace

std::optional<std::filesystem::path> DialogFolderChooser::chooseFolder(const Request& request) {
    QDialog panel;
    auto* folders = new QFileDialog(&panel);
    folders->setOption(QFileDialog::DontUseNativeDialog);
    folders->setOption(QFileDialog::ShowDirsOnly);
    folders->setFileMode(QFileDialog::Directory);
    folders->setLabelText(QFileDialog::Accept, request.prompt);
    startIn(*folders, request.startFolder);
    return runPanel(request.title, request.message, folders, panel);
}

std::optional<std::filesystem::path> DialogFolderChooser::chooseSaveLocation(const SaveRequest& request) {
    QDialog panel;
    auto* files = new ItemSaveDialog(&panel);
    files->setOption(QFileDialog::DontUseNativeDialog);
    files->setAcceptMode(QFileDialog::AcceptSave);
    files->setFileMode(QFileDialog::AnyFile);
    files->setLabelText(QFileDialog::Accept, request.prompt);
    files->setDefaultSuffix(QFileInfo(request.proposedName).suffix());
    startIn(*files, request.startFolder);
    files->selectFile(request.proposedName);
    return runPanel(request.title, request.message, files, panel);
}

} // namespace SelvoApp
