/*
 * Makes functions that edit a rating in place, with their arguments captured by value so that they
 * can be kept and applied later. The toggles look at the rating they are given, so one change
 * applied to two shots can set the value on one and clear it on the other.
 */
#include "SelvoApp/RatingChanges.h"

namespace SelvoApp::RatingChanges {

using SelvoKit::Rating;

RatingChange stars(int count) {
    return [count](Rating& rating) {
        rating.stars = count;
        // stars(0) leaves a reject flagged; stars(3) clears it.
        if (rating.flag == Rating::Flag::reject && count > 0) rating.flag = Rating::Flag::none;
    };
}

RatingChange toggleStars(int count) {
    return [count](Rating& rating) { rating.stars = rating.stars == count ? 0 : count; };
}

RatingChange toggleLabel(Rating::Label label) {
    return [label](Rating& rating) { rating.label = rating.label == label ? Rating::Label::none : label; };
}

RatingChange unflag() { return setFlag(Rating::Flag::none); }

RatingChange togglePick() {
    return [](Rating& rating) {
        rating.flag = rating.flag == Rating::Flag::pick ? Rating::Flag::none : Rating::Flag::pick;
    };
}

RatingChange toggleReject() {
    return [](Rating& rating) {
        rating.flag = rating.flag == Rating::Flag::reject ? Rating::Flag::none : Rating::Flag::reject;
    };
}

RatingChange setFlag(Rating::Flag flag) {
    return [flag](Rating& rating) { rating.flag = flag; };
}

} // namespace SelvoApp::RatingChanges
