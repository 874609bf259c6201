#ifndef WINDOWFIXTURE_H
#define WINDOWFIXTURE_H

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class ApplicationController;
class QQuickItem;
class QQuickView;
class QuorVideoApplication;
class SimulatorProcess;

// The real main window as the launcher builds it (the QML shell with the
// desktop documents), on the test's X server, with a settings file that
// registers the given simulators' servers and opens them at start.
class WindowFixture
{
public:
    // Generous bounds: the window tests must pass on a loaded two-core
    // machine. Each wait ends as soon as the state it waits for is reached.
    static const int waitMs = 30000;
    static const int longWaitMs = 60000;

    ~WindowFixture();

    // One setting of the settings file.
    static QByteArray param(const QByteArray &key, const QByteArray &type, const QByteArray &value,
                            bool ignoreRealm = true);
    // The live grid's layout (1 to 4) and its tiles as the window stores
    // them: each tile's entry, or null for an empty one.
    static QByteArray liveGrid(int layout, const QJsonArray &tiles);
    // The stored record of a simulator's server.
    static QJsonObject serverRecord(const QString &uuid, const QString &title, const SimulatorProcess &sim);

    // Writes the settings file (the servers, opened at start, no tray, a
    // 1280x800 window, and extraParams; otherRealms are realm elements
    // after the default one), then starts the window as the launcher does.
    // False with errorString() when it does not come up.
    bool start(const QList<QJsonObject> &servers, const QByteArray &extraParams = QByteArray(),
               const QByteArray &otherRealms = QByteArray());
    QString errorString() const { return m_errorString; }

    QQuickView *view() const { return m_view; }
    // After the window's restart: waits until the old window is gone and
    // the new one is shown, and uses that one from then on.
    bool followRestart();
    QQuickItem *item(const QString &objectName, QQuickItem *within = nullptr) const;
    // Waits (generously: the window tests run on loaded machines) for an item.
    QQuickItem *waitForItem(const QString &objectName, QQuickItem *within = nullptr) const;
    QPoint centre(QQuickItem *item) const;
    void click(QQuickItem *item) const;
    // The texts of the notifications shown in the window.
    QStringList notifications() const;
    // Saves the window into the build folder as desktop-<name>.png.
    bool screenshot(const QString &name) const;

private:
    QuorVideoApplication *m_shell = nullptr;
    ApplicationController *m_controller = nullptr;
    QQuickView *m_view = nullptr;
    QString m_errorString;
};

#endif // WINDOWFIXTURE_H
