#pragma once

#include "SelvoKit/Rating.h"

#include <functional>

namespace SelvoApp {

// A change that the model applies to a shot's rating in place.
using RatingChange = std::function<void(SelvoKit::Rating&)>;

// The changes of the rating keys and the inspector's controls.
namespace RatingChanges {

// Keys 0 to 5: that many stars; one star or more lifts a reject.
RatingChange stars(int count);
// The inspector's star buttons: that many stars, or none when the shot already has that many; flags stay.
RatingChange toggleStars(int count);
// Keys 6 to 9 and the inspector's label buttons: that label, or none when the shot already has it.
RatingChange toggleLabel(SelvoKit::Rating::Label label);
// Key U.
RatingChange unflag();
// Key P and the inspector's Pick button: a pick, or no flag when it already is one.
RatingChange togglePick();
// Key X and the inspector's Reject button: a reject, or no flag when it already is one.
RatingChange toggleReject();
// The bulk commands.
RatingChange setFlag(SelvoKit::Rating::Flag flag);

} // namespace RatingChanges
} // namespace SelvoApp
