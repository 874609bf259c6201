#include "configviewcontroller.h"

#include "core/common/configuration.h"
#include "core/common/logtext.h"
#include "core/widgets/configurationrealmdialog.h"

#include <QDebug>
#include <QFileDialog>

ConfigViewController::ConfigViewController(QObject *parent)
    : QObject(parent)
{
}

void ConfigViewController::registerParam(ViewParamType type, QString key, QVariant defaultValue, QString title,
                                         QString description, bool ignoreRealm)
{
    // QML offers only the three types; a number outside them registers
    // nothing rather than a type getValue could not read back.
    if (type != String && type != Numeric && type != ByteArray) {
        qWarning() << "setting" << key << "not registered: unknown type" << int(type);
        return;
    }
    Configuration::instance()->createParam(static_cast<ConfigParam::Type>(type), key, defaultValue, title,
                                           description, ignoreRealm);
}

QVariant ConfigViewController::getValue(QString key, QString realm)
{
    const ConfigParamPtr param = Configuration::instance()->getParam(key, realm);
    if (!param)
        return QVariant();
    const QVariant value = param->valueAsVariant();
    switch (param->type()) {
    case ConfigParam::Numeric:
        return value.toInt();
    case ConfigParam::ByteArray:
        return value.toByteArray();
    case ConfigParam::String:
        return value.toString();
    default:
        return QVariant();
    }
}

void ConfigViewController::setValue(QString key, QVariant value, QString realm)
{
    const ConfigParamPtr param = Configuration::instance()->getParam(key, realm);
    if (!param)
        return;
    switch (param->type()) {
    case ConfigParam::Numeric:
        param->setValueAsVariant(value.toInt());
        break;
    case ConfigParam::ByteArray:
        // Text becomes its UTF-8 bytes, which have no form for a surrogate
        // without its pair: "?" would be stored in its place, silently.
        if (value.type() == QVariant::String && !value.toString().isValidUtf16()) {
            qWarning("Setting %s not written: its text is not valid UTF-16: %s", qPrintable(key),
                     qPrintable(LogText::preview(value.toString())));
            break;
        }
        param->setValueAsVariant(value.toByteArray());
        break;
    case ConfigParam::String:
        param->setValueAsVariant(value.toString());
        break;
    default:
        break;
    }
}

void ConfigViewController::showDialog()
{
    ConfigurationRealmDialog::getConfiguration();
}

QVariant ConfigViewController::fromBase64(QVariant value)
{
    return QByteArray::fromBase64(value.toByteArray());
}

QVariant ConfigViewController::toBase64(QVariant value)
{
    return value.toByteArray().toBase64();
}

QVariant ConfigViewController::realms()
{
    return Configuration::instance()->realms();
}

QVariant ConfigViewController::currentRealm()
{
    return Configuration::instance()->currentRealm();
}

QVariant ConfigViewController::createRealm(QString title)
{
    return Configuration::instance()->createRealm(title);
}

QVariant ConfigViewController::setRealm(QString title)
{
    return Configuration::instance()->setRealm(title);
}

QVariant ConfigViewController::renameCurrentRealm(QString title)
{
    Configuration *config = Configuration::instance();
    return config->renameRealm(config->currentRealm(), title);
}

QVariant ConfigViewController::getDirPath(QString title, QString startDir)
{
    return QFileDialog::getExistingDirectory(nullptr, title, startDir, QFileDialog::ShowDirsOnly);
}
