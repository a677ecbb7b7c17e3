#pragma once

#include <QWidget>

#include <filesystem>
#include <optional>

class QVBoxLayout;

namespace SelvoApp {

class SelvoModel;

// The welcome screen: a drop target for a folder (or a photo in one), the "Open Folder…" button, the recent
// folders and three tips.
class WelcomeView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int recentShown = 5;

    explicit WelcomeView(SelvoModel& model, QWidget* parent = nullptr);

    bool targeted() const { return dragging; }
    // What a dropped path opens: a folder itself, a file's folder (when not sandboxed).
    static std::optional<std::filesystem::path> folderToOpen(const std::filesystem::path& dropped, bool sandboxed);
    // Acts on a dropped path as the drop target does.
    void dropped(const std::filesystem::path& path);

protected:
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void setTargeted(bool on);
    void refreshRecents();

    SelvoModel& model;
    bool dragging = false;
    QWidget* dropBox;
    QWidget* recents;
    QVBoxLayout* recentRows;
};

} // namespace SelvoApp
