/*
 * Switches between the welcome screen and the browser as the model's folder comes and goes, and
 * acts on the launch keys when first shown. The model's signals lead to refresh(), which reads the
 * model afresh instead of keeping a copy. Launch actions that need the shots pass through the
 * scheduler and then through AfterPublication, which holds them until the folder's shots are
 * there. The two actions at the end hand the open and undo commands to the model.
 */
#include "SelvoApp/SelvoContentView.h"

#include "LumivexStyle/BrandHeader.h"
#include "LumivexStyle/Divider.h"
#include "LumivexStyle/StepBar.h"
#include "SelvoApp/Edition.h"
#include "SelvoApp/FolderPicker.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/BrowserView.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoApp/Views/WelcomeView.h"

#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <string_view>

namespace SelvoApp {
namespace {

using namespace std::chrono_literals;

// The numbers of an "x,y" text: empty pieces dropped, pieces that are not finite numbers skipped.
std::vector<double> numbers(std::string_view text) {
    std::vector<double> result;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        // The text is shortened before the piece is judged, so the continue below cannot loop on
        // the same piece.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (piece.empty()) continue;
        double value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The end check turns away "0.5x", which parses as 0.5 but stops before the x; from_chars
        // also accepts "inf" and "nan", hence the test for finite values.
        if (error == std::errc() && end == piece.data() + piece.size() && std::isfinite(value)) result.push_back(value);
    }
    return result;
}

// Runs actions once the folder a launch opened has published its shots; at once when nothing was opened.
class AfterPublication final : public QObject {
public:
    // Being a child of the model, the gate lives as long as the model it refers to.
    AfterPublication(SelvoModel& model, bool waits) : QObject(&model), model(model), waits(waits) {
        connect(&model, &SelvoModel::changed, this, [this] { runIfPublished(); });
    }

    void run(std::function<void()> action) {
        queued.push_back(std::move(action));
        runIfPublished();
    }

private:
    // A folder without shots counts as published once loading has ended; otherwise its actions
    // would wait forever.
    bool published() const { return !waits || !model.shots().empty() || !model.loading(); }

    void runIfPublished() {
        if (!published()) return;
        // Once open, the gate stays open: loading another folder later does not hold actions back.
        waits = false;
        // The queue is emptied before its actions run, because an action may change the model,
        // whose signal can lead straight back into this method.
        auto actions = std::move(queued);
        queued.clear();
        for (auto& action : actions) action();
    }

    SelvoModel& model;
    bool waits;
    std::vector<std::function<void()>> queued;
};

} // namespace

const QStringList SelvoContentView::steps{QStringLiteral("Open"), QStringLiteral("Cull"), QStringLiteral("Hand off")};

void SelvoContentView::applyLaunchKeys(SelvoModel& model, const UserDefaults& defaults, Scheduler& scheduler) {
    const auto folder = defaults.text("LXOpenFolder");
    if (folder) model.open(std::filesystem::path(*folder));
    // Without a folder key the gate is open from the start, and only the delays count.
    auto* gate = new AfterPublication(model, folder.has_value());
    // Becomes null when the gate is deleted with the model, so a delay that ends later does
    // nothing.
    const QPointer<AfterPublication> later(gate);
    // The delay comes first and the gate second: a 1000 ms action runs after 1000 ms at the
    // earliest, and later if the shots are not there by then.
    const auto delayed = [&scheduler, later](std::chrono::milliseconds delay, std::function<void()> action) {
        scheduler.after(delay, [later, action = std::move(action)] {
            if (later) later->run(action);
        });
    };
    if (defaults.text("LXMode") == std::optional<std::string>("loupe")) model.setMode(SelvoModel::Mode::loupe);
    if (defaults.boolean("LXShowHandoff")) model.setShowHandoff(true);
    if (defaults.boolean("LXShowAskAI")) delayed(1000ms, [&model] { model.setShowAskAI(true); });
    if (const auto select = defaults.text("LXSelect")) delayed(1000ms, [&model, id = *select] { model.setSelection(id); });
    if (const auto zoom = defaults.text("LXZoom")) {
        const auto values = numbers(*zoom);
        // "1.4,0.25" gives the anchor (1, 0.25). With any other count of numbers the anchor is
        // left alone, but the zoom below still happens.
        if (values.size() == 2) model.setZoomAnchor({std::clamp(values[0], 0.0, 1.0), std::clamp(values[1], 0.0, 1.0)});
        // Comes 200 ms after the selection's delay, so that with both keys given the shot is
        // selected before the loupe zooms; the gate's queue keeps that order too.
        delayed(1200ms, [&model] {
            model.setMode(SelvoModel::Mode::loupe);
            model.setZoomed(true);
        });
    }
}

SelvoContentView::SelvoContentView(SelvoModel& shownModel, QWidget* parent)
    : QWidget(parent), model(shownModel), feed(std::make_unique<PreviewFeed>(model.sharedPreviews(), model.services().tasks)) {
    SelvoEdition::install(this, {SelvoEdition::Kind::direct});
    faces = new QStackedLayout(this);

    welcomeState = new QWidget(this);
    auto* column = new QVBoxLayout(welcomeState);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new LumivexStyle::BrandHeader(QStringLiteral("Lumivex Selvo"),
                                                    QStringLiteral("Pick your best shots fast and hand them to your editor")));
    column->addWidget(new LumivexStyle::Divider);
    steps_ = new LumivexStyle::StepBar(steps, model.step(), QString::fromStdString(model.stepStatus()), model.loading());
    column->addWidget(steps_);
    column->addWidget(new LumivexStyle::Divider);
    welcomeView = new WelcomeView(model, welcomeState);
    // The stretch factor gives the welcome view the height that the header and step bar leave
    // over.
    column->addWidget(welcomeView, 1);
    faces->addWidget(welcomeState);

    browserView = new BrowserView(model, *feed, this);
    faces->addWidget(browserView);

    connect(&model, &SelvoModel::changed, this, &SelvoContentView::refresh);
    connect(&model, &SelvoModel::folderChanged, this, &SelvoContentView::refresh);
    // The signals report only later changes, so the first state is fetched here.
    refresh();
}

SelvoContentView::~SelvoContentView() {
    // The views go before the feed they draw from.
    delete browserView;
    // Left to QWidget, both faces would be deleted only after this class's members, the feed among
    // them. Deleting a child also takes it off its parent's list, so it is not deleted twice.
    delete welcomeState;
}

bool SelvoContentView::showsBrowser() const { return faces->currentWidget() == browserView; }

void SelvoContentView::refresh() {
    steps_->setState(model.step(), QString::fromStdString(model.stepStatus()), model.loading());
    QWidget* face = model.folder() ? static_cast<QWidget*>(browserView) : welcomeState;
    if (faces->currentWidget() != face) faces->setCurrentWidget(face);
    // The title is set here only while no folder is open.
    if (!model.folder() && window()) window()->setWindowTitle(QStringLiteral("Lumivex Selvo"));
}

void SelvoContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again whenever the widget is hidden and shown; the launch keys must not
    // reopen the folder then.
    if (launched) return;
    launched = true;
    applyLaunchKeys(model, *model.services().defaults, *model.services().scheduler);
}

OpenFolderButton::OpenFolderButton(SelvoModel& model, QObject* parent)
    : QAction(QStringLiteral("Open Folder…"), parent) {
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(this, &QAction::triggered, this, [&model] { FolderPicker::open(model); });
}

UndoRatingButton::UndoRatingButton(SelvoModel& model, QObject* parent) : QAction(QStringLiteral("Undo"), parent) {
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Connected to both signals and called once below, so the action is right from the start and
    // stays disabled while there is nothing to undo.
    const auto follow = [this, &model] { setEnabled(!model.undoStack().empty()); };
    connect(&model, &SelvoModel::undoStackChanged, this, follow);
    connect(&model, &SelvoModel::changed, this, follow);
    connect(this, &QAction::triggered, this, [&model] { model.undo(); });
    follow();
}

} // namespace SelvoApp
