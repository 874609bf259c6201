#include "welcomedialog.h"

#include "video/app/settingsregistration.h"
#include "core/common/logtext.h"
#include "video/view/configviewcontroller.h"
#include "video/view/qmlloaderrors.h"

#include <QQmlContext>
#include <QQuickItem>

namespace {

const char *const kWelcomeDocument = "qrc:/app/applications/quor/WelcomeDialog.qml";
const char *const kServerTitle = "Common.ServerTitle";
const char *const kServerAddress = "Common.ServerAddress";
const char *const kServerPort = "Common.ServerPort";
const char *const kRealm = "Common.Realm";

// Properties of the welcome document's root object.
const char *const kRootRealm = "realm";
const char *const kRootTitle = "serverTitle";
const char *const kRootAddress = "serverAddress";
const char *const kRootPort = "serverPort";
const char *const kRootLogin = "serverLogin";

} // namespace

WelcomeDialog::WelcomeDialog(QString realm)
    : QQuickView()
    , m_viewControllerC(new ConfigViewController(nullptr))
    , m_realm(realm)
{
    rootContext()->setContextProperty(QStringLiteral("ViewControllerConfig"), m_viewControllerC);
    logQmlLoadErrors(this);
    setSource(QUrl(QLatin1String(kWelcomeDocument)));
    QQuickItem *root = rootObject();
    if (root) {
        connect(root, SIGNAL(addServer()), this, SLOT(slotAddServer()));
        connect(root, SIGNAL(reject()), this, SIGNAL(welcomeReject()));
    }

    registerStringSetting(QLatin1String(kServerTitle), QString(), tr("Server title"), false);
    registerStringSetting(QLatin1String(kServerAddress), QStringLiteral("http://127.0.0.1"), tr("Server address"),
                          false);
    registerNumericSetting(QLatin1String(kServerPort), -1, tr("Server port"), false);
    registerStringSetting(QLatin1String(kRealm), QString(), tr("Configuration realm"), false);

    if (root)
        root->setProperty(kRootRealm, m_realm);
    resize(620, 500);
}

WelcomeDialog::~WelcomeDialog()
{
    setSource(QUrl());
    delete m_viewControllerC;
}

void WelcomeDialog::slotAddServer()
{
    QQuickItem *root = rootObject();
    if (!root)
        return;
    const QString title = root->property(kRootTitle).toString();
    // The login and the password are not stored, and the password is never logged.
    qWarning().noquote() << "Welcome:" << LogText::preview(title)
                         << LogText::preview(root->property(kRootAddress).toString())
                         << root->property(kRootPort).toInt()
                         << LogText::preview(root->property(kRootLogin).toString());

    if (!m_realm.isEmpty()) {
        storeServer(m_realm, title, root);
        emit welcomeSuccess();
        return;
    }
    Configuration *config = Configuration::instance();
    if (!config->createRealm(title)) {
        emit welcomeReject();
        return;
    }
    config->setRealm(title);
    if (StringConfigParamPtr realm = registeredSetting<StringConfigParam>(QLatin1String(kRealm)))
        realm->setValue(title);
    storeServer(config->currentRealm(), title, root);
    emit welcomeSuccess();
}

void WelcomeDialog::storeServer(const QString &realm, const QString &title, QQuickItem *root)
{
    if (StringConfigParamPtr param = registeredSetting<StringConfigParam>(QLatin1String(kServerTitle), realm))
        param->setValue(title);
    if (StringConfigParamPtr param = registeredSetting<StringConfigParam>(QLatin1String(kServerAddress), realm))
        param->setValue(root->property(kRootAddress).toString());
    bool ok = false;
    const int port = root->property(kRootPort).toInt(&ok);
    if (ok && port > 0) {
        if (NumericConfigParamPtr param = registeredSetting<NumericConfigParam>(QLatin1String(kServerPort), realm))
            param->setValue(port);
    }
}
