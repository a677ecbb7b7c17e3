#pragma once

#include "SelvoKit/HandoffCopy.h"
#include "SelvoKit/HandoffFlags.h"
#include "SelvoKit/HandoffMoves.h"

#include <cstdint>
#include <filesystem>
#include <string>

// The lines a hand-off reports, one per finished step.
namespace SelvoApp::HandoffReport {

std::string sidecars(std::int64_t written);
std::string sidecars(std::int64_t written, const std::filesystem::path& target);
std::string flags(const SelvoKit::Handoff::FlagsListResult& listed);
std::string copy(const SelvoKit::Handoff::CopyResult& copied, const std::filesystem::path& destination);
std::string moved(std::int64_t rejects);
// What a move step that stopped part-way had done, said after its error; empty when it moved nothing.
std::string movedBeforeFailure(const std::vector<SelvoKit::Handoff::Move>& moves);
std::string putBack(const SelvoKit::Handoff::UndoResult& undone);

} // namespace SelvoApp::HandoffReport
