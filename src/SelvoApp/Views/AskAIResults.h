#pragma once

#include "SelvoApp/SelvoModel.h"
#include "SelvoKit/AICuller.h"

#include <QWidget>

#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace SelvoApp {

class PreviewFeed;
class ShotImage;

// The chosen photos of an Ask an AI run: a heading with their number, then one row per pick in the answer's
// order, a thumbnail beside the photo's name and the service's reason, in a list at most 320 points high.
// A pick whose photo is not among the shots gets no row. A row asks for its thumbnail when it is first drawn,
// so only rows scrolled into view load one.
class AskAIResults final : public QWidget {
    Q_OBJECT
public:
    static constexpr int listHeight = 320;
    static constexpr int thumbnailPixels = 400;

    AskAIResults(PreviewFeed& feed, QWidget* parent = nullptr);

    void setPicks(const std::vector<SelvoKit::AICuller::ShotPick>& picks, const Shots& shots);

    QLabel* heading() const { return title; }
    QScrollArea* list() const { return scroll; }
    // The rows' thumbnails, in order.
    const std::vector<ShotImage*>& thumbnails() const { return images; }

private:
    PreviewFeed& feed;
    QLabel* title;
    QScrollArea* scroll;
    QVBoxLayout* rowColumn;
    std::vector<ShotImage*> images;
};

} // namespace SelvoApp
