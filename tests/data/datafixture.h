#ifndef DATAFIXTURE_H
#define DATAFIXTURE_H

#include "video/core/mediaserver.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class SimulatorProcess;

// Steps shared by the controller tests: the settings store on a private
// file, servers opened against the simulator, and the simulator's request
// log read from a mark on.
namespace DataFixture {

void loadSettings(const QString &name);

// Adds a server for the simulator and opens it; the server is returned once
// its opening has been reported, `opened` telling how it went.
MediaServerPtr openServer(SimulatorProcess &sim, bool *opened = nullptr, int timeoutMs = 15000);
void closeAllServers();
void removeServer(const MediaServerPtr &server);
// Starts the simulator without generated journal events and opens one
// server on it; null when either fails.
MediaServerPtr startAndOpen(SimulatorProcess *sim);

// The number of requests logged so far, to read only what follows; without
// a path, every request but the session's keep-alive.
int logMark(const SimulatorProcess &sim);
QList<QJsonObject> requestsSince(const SimulatorProcess &sim, int mark, const QString &path = QString());

// "key=value" of each query item, in order, as the simulator read it.
QStringList queryItems(const QJsonObject &request);
QString header(const QJsonObject &request, const QString &name);
QString itemValue(const QJsonObject &request, const QString &key);
// The requests on `path` since the mark, once there are `count` of them or
// after 5 s.
QList<QJsonObject> waitForRequests(const SimulatorProcess &sim, int mark, const QString &path, int count);

// A canned answer of the simulator for one path ("/VorlanFacade/..." and
// the method), until the faults are cleared.
void failPath(SimulatorProcess &sim, const QString &method, const QString &path, int status = 500,
              const QString &error = QStringLiteral("refused by test"));
void answerPath(SimulatorProcess &sim, const QString &method, const QString &path, const QJsonValue &json);
// The simulator's strict check of that name refuses the next request on the
// path as if the request broke its rule.
void refuseStrictly(SimulatorProcess &sim, const QString &check, const QString &path);

} // namespace DataFixture

#endif // DATAFIXTURE_H
