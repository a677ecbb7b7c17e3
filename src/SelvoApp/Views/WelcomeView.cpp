/*
 * Builds the start screen and turns a drop, a click on a recent folder or the button into opening
 * a folder in the model. Drag events set one flag, which the drop box and its symbol read when
 * they paint, so setTargeted() has to repaint them. Dropped paths go through folderToOpen(), with
 * the folder chooser as the way out when it gives no folder. The recent list is rebuilt from the
 * model whenever the model signals a change.
 */
#include "SelvoApp/Views/WelcomeView.h"

#include "LumivexStyle/Brand.h"
#include "LumivexStyle/ProminentButton.h"
#include "LumivexStyle/Symbols.h"
#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/FolderAccess.h"
#include "SelvoApp/FolderPicker.h"
#include "SelvoApp/SelvoModel.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <system_error>

namespace SelvoApp {

using LumivexStyle::TextColour;
using LumivexStyle::TextStyle;
using LumivexStyle::textLabel;

namespace {

// The dashed frame around the drop area. It keeps no drag state of its own but asks the owner at
// paint time, so a change shows only after an update().
class DropBox final : public QWidget {
public:
    explicit DropBox(const WelcomeView& owner, QWidget* parent) : QWidget(parent), owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = owner.targeted() ? LumivexStyle::Brand::accent()
                                            : LumivexStyle::withOpacity(LumivexStyle::textColour(TextColour::secondary), 0.4);
        QPen pen(ink, 1.5);
        // Qt counts dashes in pen widths, so dividing by 1.5 gives dashes of 6 and gaps of 5
        // units.
        pen.setDashPattern({6 / 1.5, 5 / 1.5});
        painter.setPen(pen);
        // A stroke lies half on each side of its path; moving the path in by half of 1.5 keeps the
        // whole line inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
    }

private:
    const WelcomeView& owner;
};

// Paints a symbol in a colour asked for at each paint, so a changed state or theme needs only a
// repaint, not a new widget. The symbol name is kept as a bare pointer and must outlive the label,
// as the string literals passed here do.
class SymbolLabel final : public QWidget {
public:
    SymbolLabel(const char* symbol, int size, std::function<QColor()> colour, QWidget* parent = nullptr)
        : QWidget(parent), symbol(symbol), size(size), colour(std::move(colour)) {
        // Leaves 2 units of room on each side of the symbol: size 14 gives a 20 − 2 = 18 unit
        // square.
        setFixedSize(size + 4, size + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        LumivexStyle::Symbols::paint(painter, rect(), symbol, colour(), size);
    }

private:
    const char* symbol;
    int size;
    std::function<QColor()> colour;
};

// Builds one tip: a symbol and title on one line, with the wrapping text below. The widget has no
// parent until the caller adds it to a layout.
QWidget* tip(const char* symbol, const QString& title, const QString& body) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new SymbolLabel(symbol, 14, [] { return LumivexStyle::textColour(TextColour::primary); }));
    heading->addWidget(textLabel(title, TextStyle::callout, TextColour::primary, QFont::Medium));
    heading->addStretch(1);
    column->addLayout(heading);
    QLabel* bodyLabel = textLabel(body, TextStyle::caption, TextColour::secondary);
    bodyLabel->setWordWrap(true);
    column->addWidget(bodyLabel);
    // Takes up spare height, so tips with shorter texts keep their headings level with their
    // neighbours'.
    column->addStretch(1);
    return box;
}

// A row that keeps its content at most `widest` points wide, centred or at the leading edge, 40 points in.
QHBoxLayout* bounded(QWidget* content, int widest, bool centred) {
    content->setMaximumWidth(widest);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(40, 0, 40, 0);
    if (centred) row->addStretch(1);
    // When centred, the equal stretches on both sides share the spare width; otherwise the
    // content's cell takes the row and the alignment holds the content at its left.
    row->addWidget(content, centred ? 0 : 1);
    if (centred) row->addStretch(1);
    else row->setAlignment(content, Qt::AlignLeft);
    return row;
}

} // namespace

WelcomeView::WelcomeView(SelvoModel& shownModel, QWidget* parent) : QWidget(parent), model(shownModel) {
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    // Together with the stretch at the end of the column, this centres the content vertically.
    column->addStretch(1);

    // The view is still under construction here; DropBox just stores the reference and first reads
    // it when painting.
    dropBox = new DropBox(*this, this);
    auto* boxColumn = new QVBoxLayout(dropBox);
    boxColumn->setContentsMargins(20, 44, 20, 44);
    boxColumn->setSpacing(14);
    boxColumn->addWidget(new SymbolLabel("photo.stack", 46,
                                         [this] {
                                             return dragging ? LumivexStyle::Brand::accent()
                                                             : LumivexStyle::textColour(TextColour::secondary);
                                         }),
                         0, Qt::AlignHCenter);
    boxColumn->addWidget(textLabel(QStringLiteral("Drop a folder of photos"), TextStyle::title2, TextColour::primary,
                              QFont::DemiBold),
                         0, Qt::AlignHCenter);
    QLabel* explanation = textLabel(QStringLiteral("A shoot on this computer, a card, or a Ferrix folder. RAW, JPEG and "
                                              "HEIC,\nwith RAW+JPEG pairs shown as one photo."),
                               TextStyle::body, TextColour::secondary);
    explanation->setAlignment(Qt::AlignHCenter);
    explanation->setMaximumWidth(600);
    boxColumn->addWidget(explanation, 0, Qt::AlignHCenter);
    boxColumn->addSpacing(4);
    auto* open = new LumivexStyle::ProminentButton(QStringLiteral("Open Folder…"), true);
    open->setObjectName("openFolder");
    // Clicking the button leaves keyboard focus where it was; the recent links are set up the same
    // way.
    open->setFocusPolicy(Qt::NoFocus);
    connect(open, &QPushButton::clicked, this, [this] { FolderPicker::open(model); });
    boxColumn->addWidget(open, 0, Qt::AlignHCenter);
    auto* boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(40, 0, 40, 0);
    boxRow->addWidget(dropBox);
    column->addLayout(boxRow);

    // The container stays for the life of the view while its rows come and go, so hiding it
    // removes the list and its spacing from the column.
    recents = new QWidget(this);
    recentRows = new QVBoxLayout(recents);
    recentRows->setContentsMargins(0, 0, 0, 0);
    recentRows->setSpacing(6);
    column->addLayout(bounded(recents, 600, false));

    auto* tips = new QWidget(this);
    auto* tipRow = new QHBoxLayout(tips);
    tipRow->setContentsMargins(0, 0, 0, 0);
    tipRow->setSpacing(28);
    // Equal stretch factors share the row's width among the tips.
    tipRow->addWidget(tip("bolt", QStringLiteral("Fast"),
                          QStringLiteral("Shows the preview every camera stores in its RAW files, so the next photo is "
                                         "already there.")),
                      1);
    tipRow->addWidget(tip("keyboard", QStringLiteral("From the keyboard"),
                          QStringLiteral("P picks, X rejects, 1–5 rates, 6–9 colour labels. Arrow keys move.")),
                      1);
    tipRow->addWidget(tip("lock", QStringLiteral("Originals untouched"),
                          QStringLiteral("Ratings stay in Selvo until you hand off to Lightroom or Capture One.")),
                      1);
    column->addLayout(bounded(tips, 760, true));
    column->addStretch(1);

    connect(&model, &SelvoModel::recentFoldersChanged, this, &WelcomeView::refreshRecents);
    connect(&model, &SelvoModel::folderChanged, this, &WelcomeView::refreshRecents);
    // The signals report later changes, so the first fill is done by hand. It must follow the
    // creation of recents and recentRows, which it uses.
    refreshRecents();
}

// Rebuilds the list from nothing: old rows go first, then the heading and the rows are added from
// the model's current folders.
void WelcomeView::refreshRecents() {
    while (QLayoutItem* item = recentRows->takeAt(0)) {
        // takeAt() hands over the layout item, and deleting that doesn't delete its widget, so the
        // two are deleted separately.
        delete item->widget();
        delete item;
    }
    const auto folders = model.recentFolders();
    recents->setVisible(!folders.empty());
    if (folders.empty()) return;
    recentRows->addWidget(textLabel(QStringLiteral("Recent"), TextStyle::caption, TextColour::secondary, QFont::DemiBold));
    // Stops at recentShown: of seven folders the first five are listed, in the model's order.
    for (size_t i = 0; i < folders.size() && i < size_t(recentShown); ++i) {
        const auto& folder = folders[i];
        const QString name = QString::fromStdString(folder.url.filename().string());
        const QString path = QString::fromStdString(folder.url.string());
        // A connected folder becomes a link that opens it; one that isn't becomes a plain row
        // whose tooltip says how to get it back.
        if (folder.connected) {
            auto* link = new QPushButton(LumivexStyle::Symbols::icon("folder", LumivexStyle::Brand::accent()), name);
            link->setFlat(true);
            link->setFocusPolicy(Qt::NoFocus);
            link->setCursor(Qt::PointingHandCursor);
            link->setToolTip(path);
            LumivexStyle::setTextColour(link, LumivexStyle::Brand::accent());
            link->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 0px; border: none;"));
            // Copied into the click handler, because the folders list is gone when this function
            // returns.
            const auto url = folder.url;
            connect(link, &QPushButton::clicked, this, [this, url] { model.open(url); });
            recentRows->addWidget(link, 0, Qt::AlignLeft);
        } else {
            auto* row = new QWidget;
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 2, 0, 2);
            layout->setSpacing(6);
            layout->addWidget(new SymbolLabel("sdcard", 14, [] { return LumivexStyle::textColour(TextColour::secondary); }));
            layout->addWidget(textLabel(name + QStringLiteral(" · Not connected"), TextStyle::body, TextColour::secondary));
            row->setToolTip(QStringLiteral("Plug in the card or drive to open ") + path + QStringLiteral(" again."));
            recentRows->addWidget(row, 0, Qt::AlignLeft);
        }
    }
}

void WelcomeView::setTargeted(bool on) {
    // Returns early when nothing changes, so repeated calls cause no repaints.
    if (dragging == on) return;
    dragging = on;
    update();
    dropBox->update();
    // The symbol inside the box picks its colour from the same flag, so the box's children are
    // marked for repainting too.
    for (auto* child : dropBox->findChildren<QWidget*>()) child->update();
}

void WelcomeView::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL counts, here and in dropEvent(). Leaving the event unaccepted refuses the
    // drag, so a web link neither highlights the box nor gets dropped.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    setTargeted(true);
}

void WelcomeView::dragLeaveEvent(QDragLeaveEvent*) { setTargeted(false); }

// Outside a sandbox, "/shoots/may/a.jpg" gives "/shoots/may". In a sandbox the same file gives
// nothing, which tells dropped() to ask for the folder; a dropped directory is returned as it is
// in both cases.
std::optional<std::filesystem::path> WelcomeView::folderToOpen(const std::filesystem::path& dropped, bool sandboxed) {
    std::error_code error;
    // The overload with an error code doesn't throw: a path that can't be examined counts as not
    // being a directory and is handled like a file.
    if (std::filesystem::is_directory(dropped, error)) return dropped;
    if (sandboxed) return std::nullopt;
    return dropped.parent_path();
}

void WelcomeView::dropped(const std::filesystem::path& path) {
    const bool sandboxed = model.services().sandboxed;
    if (const auto folder = folderToOpen(path, sandboxed)) {
        model.open(*folder);
        return;
    }
    // Reached for a sandboxed path that isn't a directory. If no folder comes back from the
    // chooser, nothing is opened.
    if (const auto chosen = FolderAccess::askForFolder(path, *model.services().folderChooser)) model.open(*chosen);
}

void WelcomeView::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the highlight is cleared here. Doing it first
    // covers the early return too, and comes before dropped() can ask for a folder.
    setTargeted(false);
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    dropped(urls.first().toLocalFile().toStdString());
}

} // namespace SelvoApp
