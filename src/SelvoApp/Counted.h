#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace SelvoApp {

// "1 photo", "2 photos": the noun takes its plural "s" exactly when the count is not 1.
std::string counted(std::int64_t count, const std::string& noun);
QString counted(std::int64_t count, const QString& noun);
inline std::string counted(std::int64_t count, const char* noun) { return counted(count, std::string(noun)); }

} // namespace SelvoApp
