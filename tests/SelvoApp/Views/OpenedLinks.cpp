/*
 * Routes http and https addresses opened through QDesktopServices into a list, in order of
 * arrival, until the destructor unregisters both schemes.
 */
#include "OpenedLinks.h"

#include <QDesktopServices>

namespace ViewFixture {

OpenedLinks::OpenedLinks() {
    for (const char* scheme : {"https", "http"}) QDesktopServices::setUrlHandler(scheme, this, "open");
}

OpenedLinks::~OpenedLinks() {
    for (const char* scheme : {"https", "http"}) QDesktopServices::unsetUrlHandler(scheme);
}

void OpenedLinks::open(const QUrl& address) { opened << address; }

} // namespace ViewFixture
