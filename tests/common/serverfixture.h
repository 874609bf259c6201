#ifndef SERVERFIXTURE_H
#define SERVERFIXTURE_H

#include "video/core/videoapplication.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class SimulatorProcess;

// Shared steps of the server tests: the settings store on a private file, a
// record of the message log, and servers that point at the simulator.
namespace ServerFixture {

// Paths of the server's REST facade, as the simulator's request log has them.
inline constexpr char sessionPath[] = "/VorlanFacade/session";
inline constexpr char keepAlivePath[] = "/VorlanFacade/session/KeepAlive";
inline constexpr char devicesPath[] = "/VorlanFacade/devices";
inline constexpr char categoriesPath[] = "/VorlanFacade/journalcategory";

// Loads the settings file of that base name (in the test's private
// configuration folder) and registers the registry's settings.
void loadSettings(const QString &name);
QString settingsPath(const QString &name);
// The settings file as written, followed by every stored value decoded.
QByteArray settingsText(const QString &name);

// Keeps every message of the Qt log from now on (and still prints it).
void captureLog();
QStringList capturedLog();
bool logContains(const QString &text);

VideoApplication::EditServer simServer(const SimulatorProcess &sim, const QString &user,
                                       const QString &password);
int addSimServer(const SimulatorProcess &sim, const QString &user, const QString &password);
// Adds a server for the simulator's default user (with that title; the
// host's when empty), opens it and waits until its initialisation chain has
// run; -1 when it did not open.
int openSimServer(const SimulatorProcess &sim, const QString &title = QString());
// Closes and unregisters every server and lets the closing confirmations
// arrive, so that the next test hears only its own servers.
void closeAndRemoveAll();

} // namespace ServerFixture

#endif // SERVERFIXTURE_H
