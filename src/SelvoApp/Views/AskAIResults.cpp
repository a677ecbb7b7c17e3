/*
 * Shows the picks of a run as rows under a heading. setPicks() throws the old rows away, matches
 * each pick to its shot by id and builds a row for it. The scroll area then takes its height from
 * the new rows, and each row fetches its own image on its first paint.
 */
#include "SelvoApp/Views/AskAIResults.h"

#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/Views/AskAITexts.h"
#include "SelvoApp/Views/ShotImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace SelvoApp {
namespace {

using LumivexStyle::TextColour;
using LumivexStyle::TextStyle;

// A scroll area as high as its rows, at most `listHeight`.
class CappedScrollArea final : public QScrollArea {
public:
    // The height is that of the rows at the viewport's present width, since wrapped text gets
    // taller as it gets narrower. heightForWidth() gives -1 when the layout has no such
    // dependence, and the plain size hint serves instead. Without a frame, rows of 208 give 208
    // and rows of 500 give 320.
    QSize sizeHint() const override {
        const QWidget* content = widget();
        const int forWidth = content ? content->heightForWidth(viewport()->width()) : 0;
        const int height = forWidth > 0 ? forWidth : (content ? content->sizeHint().height() : 0);
        return {QScrollArea::sizeHint().width(), std::min(height + 2 * frameWidth(), AskAIResults::listHeight)};
    }
};

// One pick: the thumbnail, the photo's name and the reason. The thumbnail is asked for when the row is first
// drawn, which happens only once it is scrolled into view.
class ResultRow final : public QWidget {
public:
    ResultRow(PreviewFeed& feed, SelvoKit::Shot shot, const std::string& reason)
        : image(new ShotImage(feed, this)), shot(std::move(shot)) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        image->setFixedSize(90, 64);
        layout->addWidget(image, 0, Qt::AlignTop);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        // Read from the member, because the parameter of the same name has been moved from.
        words->addWidget(LumivexStyle::textLabel(QString::fromStdString(this->shot.name()), TextStyle::callout,
                                                 TextColour::primary, QFont::Medium));
        words->addWidget(LumivexStyle::wrappingLabel(QString::fromStdString(reason), TextStyle::caption,
                                                     TextColour::secondary));
        words->addStretch(1);
        layout->addLayout(words, 1);
    }

    ShotImage* const image;

protected:
    // The flag is set before the request, so later repaints don't ask again. The zero timer puts
    // setShot() after the painting, and with the row as its context it is dropped if the row is
    // deleted first.
    void paintEvent(QPaintEvent*) override {
        if (asked) return;
        asked = true;
        QTimer::singleShot(0, this, [this] { image->setShot(shot, AskAIResults::thumbnailPixels); });
    }

private:
    SelvoKit::Shot shot;
    bool asked = false;
};

} // namespace

AskAIResults::AskAIResults(PreviewFeed& previewFeed, QWidget* parent) : QWidget(parent), feed(previewFeed) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title = LumivexStyle::textLabel({}, TextStyle::headline);
    column->addWidget(title);

    scroll = new CappedScrollArea;
    scroll->setParent(this);
    scroll->setWidgetResizable(true);
    // A bar that is always there keeps the viewport's width the same whether or not the rows
    // overflow, so the height measured in sizeHint() stays right.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget;
    rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(8);
    rowColumn->setAlignment(Qt::AlignTop);
    scroll->setWidget(rows);
    column->addWidget(scroll);
}

void AskAIResults::setPicks(const std::vector<SelvoKit::AICuller::ShotPick>& picks, const Shots& shots) {
    title->setText(AskAITexts::chosen(picks.size()));
    // Deleting a layout item doesn't delete its widget, so both are deleted. Each thumbnail goes
    // with its row, which leaves the pointers in images stale until they are cleared below.
    while (QLayoutItem* item = rowColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    images.clear();
    for (const auto& pick : picks) {
        const auto shot = std::find_if(shots.begin(), shots.end(), [&](const auto& s) { return s.id == pick.shotID; });
        if (shot == shots.end()) continue;
        auto* line = new ResultRow(feed, *shot, pick.reason);
        rowColumn->addWidget(line);
        images.push_back(line->image);
    }
    // The scroll area's size hint depends on the rows, so the outer layout must be told to ask for
    // it again.
    scroll->updateGeometry();
}

} // namespace SelvoApp
