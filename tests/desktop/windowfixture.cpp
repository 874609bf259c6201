#include "windowfixture.h"

#include "core/common/configuration.h"
#include "desktop/vorlan_mirel_desktop.h"
#include "video/app/applicationcontroller.h"
#include "video/app/applications/quor/quorvideoapplication.h"
#include "video/core/vorlanapi.h"

namespace WindowFixture {

QByteArray param(const QByteArray &key, const QByteArray &type, const QByteArray &value, bool ignoreRealm)
{
    return "<param><key>" + key + "</key><title/><description/><default/><value>" + value + "</value><type>" + type
           + "</type><ignoreRealm>" + (ignoreRealm ? "true" : "false") + "</ignoreRealm></param>";
}

void startProgram(QuorVideoApplication **shell, ApplicationController **controller)
{
    Configuration::instance()->load(QStringLiteral("vorlan_mirel_devel_v2"));
    for (const char *key : {"Common.Application.OutputToFile", "Common.Api.InteractiveError"})
        Configuration::instance()->createParam(ConfigParam::String, key, "false", key, QString(), true);
    Configuration::instance()->createParam(ConfigParam::String, "Common.Realm", QString(), "realm", QString(), true);
    vorlan::Api::instance()->setInteractiveError(false);
    Vorlan_mirel_desktop::initResources();
    *shell = new QuorVideoApplication(QStringLiteral("qrc:/app/applications/quor/main.qml"));
    *controller = new ApplicationController(*shell, nullptr);
    (*controller)->init();
}

} // namespace WindowFixture
