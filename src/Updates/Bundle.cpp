/*
 * Builds the running program's bundle from QCoreApplication, which must already exist to know the
 * folder.
 */
#include "Updates/Bundle.h"

#include <QCoreApplication>

namespace Updates {

Bundle Bundle::main() { return {QCoreApplication::applicationDirPath(), {}}; }

} // namespace Updates
