#ifndef WINDOWFIXTURE_H
#define WINDOWFIXTURE_H

#include <QByteArray>

class ApplicationController;
class QuorVideoApplication;

// Shared steps of the tests that run the real main window.
namespace WindowFixture {

// One setting of a settings file, in the file's own form.
QByteArray param(const QByteArray &key, const QByteArray &type, const QByteArray &value, bool ignoreRealm = true);

// What the launcher does before the event loop, on the settings file the
// test wrote: loads it, registers the launcher's settings, and builds and
// starts the QML shell with its controller, which opens the stored servers.
void startProgram(QuorVideoApplication **shell, ApplicationController **controller);

} // namespace WindowFixture

#endif // WINDOWFIXTURE_H
