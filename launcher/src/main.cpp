#include "messageoutput.h"

#include "core/common/configuration.h"
#include "core/common/processend.h"
#include "core/common/translations.h"
#include "desktop/vorlan_mirel_desktop.h"
#include "video/app/applicationcontroller.h"
#include "video/app/applications/quor/quorvideoapplication.h"
#include "video/core/vorlanapi.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>

#include <unistd.h>

namespace {

const char *const kSettingsName = "vorlan_mirel_devel_v2";
const char *const kLockFileName = "vorlanmirel.lock";
const char *const kSharedLockPattern = "vorlanmirel-%1.lock";
const char *const kTranslationPrefix = ":/res/qm/vorlan_mirel_instance_";
const char *const kEntryDocument = "qrc:/app/applications/quor/main.qml";
const char *const kFirstLaunchKey = "Common.Launch.First";

// One instance per user: the lock lies where no other user can hold it, in
// the user's runtime folder, or else in the temporary folder under a name
// that carries the user id. A shared name would keep every other user of
// the computer out, for good after a crash.
QString lockFilePath()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    const QFileInfo runtimeDir(runtime);
    if (!runtime.isEmpty() && runtimeDir.isDir() && runtimeDir.ownerId() == getuid())
        return runtime + QDir::separator() + QLatin1String(kLockFileName);
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QDir::separator()
           + QString::fromLatin1(kSharedLockPattern).arg(getuid());
}

// Tells that another instance runs and waits until the box is closed. The
// running window may stay on top of the others: the box stays on top too,
// and asks to be raised and activated, so that it never waits unseen behind
// that window.
void showAlreadyRunning()
{
    QMessageBox box(QMessageBox::Information, QObject::tr("Information"),
                    QObject::tr("Vorlan Mirel is already running on this computer!"), QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
}

// A launcher setting, one value for all realms.
StringConfigParamPtr launcherSetting(const QString &key, const QString &defaultValue, const QString &title,
                                     const QString &description = QString())
{
    return Configuration::instance()->createTypedParam<StringConfigParam>(ConfigParam::String, key, defaultValue,
                                                                          title, description, true);
}

// Hands the run to the user interface and returns the exit status of its
// event loop.
int runUserInterface(const QString &interactiveError)
{
    vorlan::Api::instance()->setInteractiveError(interactiveError == QLatin1String("true"));
    Vorlan_mirel_desktop::initResources();

    QuorVideoApplication shell(QString::fromLatin1(kEntryDocument));
    ApplicationController controller(&shell, nullptr);
    controller.init();

    const int status = QApplication::exec();

    shell.save();
    StringConfigParamPtr firstLaunch =
        qSharedPointerDynamicCast<StringConfigParam>(Configuration::instance()->getParam(kFirstLaunchKey));
    if (firstLaunch && firstLaunch->value() == QLatin1String("true"))
        firstLaunch->setValue(QStringLiteral("false"));
    return status;
}

// The whole run, from the application object to the saved settings.
int run(int argc, char **argv)
{
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
    QApplication app(argc, argv);
    Translations::install(QLatin1String(kTranslationPrefix));

    int status = -1;
    QLockFile lockFile(lockFilePath());
    if (!lockFile.tryLock(0)) {
        showAlreadyRunning();
        return status;
    }

    Configuration *config = Configuration::instance();
    config->load(QLatin1String(kSettingsName));

    if (launcherSetting("Common.Application.OutputToFile", "false", QObject::tr("Output to file"))->value()
        == QLatin1String("true")) {
        qInstallMessageHandler(myMessageOutput);
    }

    launcherSetting("Common.Application.SetLocaleToC", "true", QObject::tr("Set the defult C location"))->value();

    qWarning() << QLocale::system().name() << QLocale::c().name();

    const QString realm = launcherSetting("Common.Realm", QString(), QObject::tr("Configuration realm"))->value();
    if (!realm.isEmpty() && !config->setRealm(realm)) {
        qWarning("Configuration realm %s not found; staying in %s", qPrintable(realm),
                 qPrintable(config->currentRealm()));
    }

    const QString interactiveError = launcherSetting("Common.Api.InteractiveError", "false",
                                                     QObject::tr("Show an text area on api error"),
                                                     QObject::tr("true / false"))
                                         ->value();

    status = runUserInterface(interactiveError);

    if (status >= 0)
        config->save();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    const int status = run(argc, argv);
    // Everything is saved and the application object is gone.
    ProcessEnd::exit(status);
}
