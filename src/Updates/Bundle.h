#pragma once

#include <QString>
#include <QVariantMap>

namespace Updates {

// Where the running program lives and the information entries it carries.
struct Bundle {
    QString path;      // the bundle's location (an application package ends in ".app")
    QVariantMap info;  // its information dictionary

    static constexpr const char* feedKey = "UpdateFeedURL";
    static constexpr const char* publicKeyKey = "UpdatePublicKey";

    // The running program: its folder, with no information entries.
    static Bundle main();
};

} // namespace Updates
