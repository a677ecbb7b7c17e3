#include "SelvoApp/DialogFolderChooser.h"

#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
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

} // namespace

std::optional<std::filesystem::path> DialogFolderChooser::chooseFolder(const Request& request) {
    QDialog panel;
    panel.setWindowTitle(request.title);
    panel.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&panel);

    auto* message = new QLabel(request.message);
    message->setObjectName("message");
    message->setWordWrap(true);
    layout->addWidget(message);

    // The dialog is embedded as a widget, so the message can stand above it.
    auto* folders = new QFileDialog(&panel);
    folders->setWindowFlags(Qt::Widget);
    folders->setOption(QFileDialog::DontUseNativeDialog);
    folders->setOption(QFileDialog::ShowDirsOnly);
    folders->setFileMode(QFileDialog::Directory);
    folders->setLabelText(QFileDialog::Accept, request.prompt);
    if (!request.startFolder.empty()) folders->setDirectory(QString::fromStdString(request.startFolder.string()));
    fitColumns(*folders);
    layout->addWidget(folders);
    panel.resize(720, 480);
    QObject::connect(folders, &QFileDialog::accepted, &panel, &QDialog::accept);
    QObject::connect(folders, &QFileDialog::rejected, &panel, &QDialog::reject);

    if (panel.exec() != QDialog::Accepted) return std::nullopt;
    const auto chosen = folders->selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.front().toStdString());
}

} // namespace SelvoApp
