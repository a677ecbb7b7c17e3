/*
 * Writes the test card's files under "card/" in the temporary folder, with contents that tests can
 * predict from each name.
 */
#include "HandoffShoot.h"

std::filesystem::path HandoffShoot::write(const std::string& relative, const std::string& contents) const {
    return dir.write("card/" + relative, contents);
}

SelvoKit::Shot HandoffShoot::shot(const std::string& id, const std::vector<std::string>& names) const {
    std::vector<std::filesystem::path> files;
    for (const auto& name : names) files.push_back(write(name, "bytes of " + name));
    return SelvoKit::Shot(id, files);
}
