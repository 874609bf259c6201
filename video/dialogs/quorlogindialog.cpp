#include "quorlogindialog.h"

#include "welcomedialog.h"

#include "video/app/settingsregistration.h"
#include "video/view/configviewcontroller.h"
#include "video/view/qmlloaderrors.h"
#include "video/view/sessionviewcontroller.h"

#include <QQmlContext>
#include <QQuickItem>

namespace {

const char *const kLoginDocument = "qrc:/app/applications/quor/LoginQuor.qml";
const char *const kWidth = "Common.QuorLogin.Width";
const char *const kHeight = "Common.QuorLogin.Height";

} // namespace

QuorLoginDialog::QuorLoginDialog()
    : QQuickView()
    , m_viewControllerS(new SessionViewController(nullptr))
    , m_viewControllerC(new ConfigViewController(nullptr))
{
    // The window's size is the operator's (and the stored one); the document
    // follows it. Sized by the document instead, the window would take its
    // old height back while a resize reached the document one side at a time.
    setResizeMode(QQuickView::SizeRootObjectToView);
    rootContext()->setContextProperty(QStringLiteral("ViewControllerSession"), m_viewControllerS);
    rootContext()->setContextProperty(QStringLiteral("ViewControllerConfig"), m_viewControllerC);
    logQmlLoadErrors(this);
    setSource(QUrl(QLatin1String(kLoginDocument)));
    const int width = registerNumericSetting(QLatin1String(kWidth), 420, tr("Login window width"))->value();
    const int height = registerNumericSetting(QLatin1String(kHeight), 180, tr("Login window height"))->value();
    resize(width, height);
    connectRoot();
}

QuorLoginDialog::~QuorLoginDialog()
{
    if (NumericConfigParamPtr param = registeredSetting<NumericConfigParam>(QLatin1String(kWidth)))
        param->setValue(this->width());
    if (NumericConfigParamPtr param = registeredSetting<NumericConfigParam>(QLatin1String(kHeight)))
        param->setValue(this->height());
    // The document goes first, so that no binding reads a deleted controller.
    setSource(QUrl());
    delete m_viewControllerS;
    delete m_viewControllerC;
}

void QuorLoginDialog::connectRoot()
{
    if (QQuickItem *root = rootObject())
        connect(root, SIGNAL(addServer(QString)), this, SLOT(slotAddServer(QString)));
}

void QuorLoginDialog::slotAddServer(QString title)
{
    hide();
    m_welcomeDialog = new WelcomeDialog(title);
    connect(m_welcomeDialog, &WelcomeDialog::welcomeSuccess, this, &QuorLoginDialog::slotWelcomeSuccess);
    connect(m_welcomeDialog, &WelcomeDialog::welcomeReject, this, &QuorLoginDialog::slotWelcomeReject);
    m_welcomeDialog->show();
}

void QuorLoginDialog::releaseWelcomeDialog()
{
    if (!m_welcomeDialog)
        return;
    m_welcomeDialog->deleteLater();
    m_welcomeDialog = nullptr;
}

void QuorLoginDialog::slotWelcomeSuccess()
{
    releaseWelcomeDialog();
    setSource(QUrl());
    setSource(QUrl(QLatin1String(kLoginDocument)));
    connectRoot();
    show();
}

void QuorLoginDialog::slotWelcomeReject()
{
    releaseWelcomeDialog();
    show();
}
