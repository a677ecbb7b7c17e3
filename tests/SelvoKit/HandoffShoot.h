#pragma once

#include "SelvoKit/Shot.h"

#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

// A shoot on a card in a test folder, for the hand-off tests: the card, a destination beside it and the card's
// folder of rejects.
struct HandoffShoot {
    TestSupport::TempDir dir;
    std::filesystem::path root = dir / "card";
    std::filesystem::path destination = dir / "backup";
    std::filesystem::path rejected = root / "Rejected";

    // Writes a file on the card.
    std::filesystem::path write(const std::string& relative, const std::string& contents) const;
    // A shot of new files on the card, each holding "bytes of " and its name.
    SelvoKit::Shot shot(const std::string& id, const std::vector<std::string>& names) const;
};
