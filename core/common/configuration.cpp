#include "configuration.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextDocument>
#include <QXmlInputSource>
#include <QXmlSimpleReader>
#include <QXmlStreamReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kDefaultRealm = "default_realm";

const char *const kConfigTag = "config";
const char *const kRealmTag = "realm";
const char *const kParamTag = "param";
const char *const kTitleAttribute = "title";

enum Field { FieldKey, FieldTitle, FieldDescription, FieldDefault, FieldValue, FieldType, FieldIgnoreRealm, FieldCount };
const char *const kFieldTags[FieldCount] = { "key", "title", "description", "default", "value", "type", "ignoreRealm" };

QString typeWord(ConfigParam::Type type)
{
    switch (type) {
    case ConfigParam::String: return QStringLiteral("string");
    case ConfigParam::Numeric: return QStringLiteral("numeric");
    case ConfigParam::ByteArray: return QStringLiteral("bytearray");
    default: return QString();
    }
}

bool typeFromWord(const QString &word, ConfigParam::Type *type)
{
    for (ConfigParam::Type t : { ConfigParam::String, ConfigParam::Numeric, ConfigParam::ByteArray }) {
        if (word == typeWord(t)) {
            *type = t;
            return true;
        }
    }
    return false;
}

// A byte-array default is kept as text (usually a JSON document), its value
// as hex; the two forms are what existing settings files hold.
QString defaultText(const ConfigParamPtr &param)
{
    if (param->type() == ConfigParam::ByteArray)
        return QString::fromUtf8(param->defaultValueAsVariant().toByteArray().constData());
    return param->defaultValueAsVariant().toString();
}

QString valueText(const ConfigParamPtr &param)
{
    if (param->type() == ConfigParam::ByteArray)
        return QString::fromLatin1(param->valueAsVariant().toByteArray().toHex());
    return param->valueAsVariant().toString();
}

// Written in the form of Qt's DOM writer, which older versions used, to the
// byte: one element per line, one blank of indentation per level, an element
// holding only text on one line with it, one without children in the short
// empty form. That writer escaped by moving the rest of the text for every
// character it escaped, so a text of many "&" froze the program for seconds;
// this one appends, once, whatever the text holds.
class DocumentWriter
{
public:
    void open(const char *tag, int depth)
    {
        startTag(tag, depth);
        m_out += QLatin1String(">\n");
    }
    // An element with the attribute "title"; without children in the short
    // empty form.
    void openTitled(const char *tag, int depth, const QString &title, bool empty)
    {
        startTag(tag, depth);
        m_out += QLatin1Char(' ');
        m_out += QLatin1String(kTitleAttribute);
        m_out += QLatin1String("=\"");
        appendEscaped(title, true);
        m_out += empty ? QLatin1String("\"/>\n") : QLatin1String("\">\n");
    }
    void close(const char *tag, int depth)
    {
        indent(depth);
        endTag(tag);
    }
    void textElement(const char *tag, int depth, const QString &text)
    {
        startTag(tag, depth);
        m_out += QLatin1Char('>');
        appendEscaped(text, false);
        endTag(tag);
    }
    QByteArray document() const { return m_out.toUtf8(); }

private:
    void indent(int depth) { m_out.append(QString(depth, QLatin1Char(' '))); }
    void startTag(const char *tag, int depth)
    {
        indent(depth);
        m_out += QLatin1Char('<');
        m_out += QLatin1String(tag);
    }
    void endTag(const char *tag)
    {
        m_out += QLatin1String("</");
        m_out += QLatin1String(tag);
        m_out += QLatin1String(">\n");
    }

    // "<" and "&" always, ">" after "]]"; in an attribute also the quote and
    // the white space that the reader would turn into blanks; a carriage
    // return, which the reader would turn into a line break. NUL and the
    // noncharacters U+FFFE and U+FFFF as character references too: the
    // reader takes them for the end of its input. A surrogate without its
    // pair has no UTF-8 form (the conversion writes "?" for it), so it is a
    // character reference as well, which the reader turns back into it.
    void appendEscaped(const QString &text, bool attribute)
    {
        const QChar *chars = text.constData();
        int plain = 0;
        for (int i = 0; i < text.size(); ++i) {
            const QLatin1String escape = escapeOf(text, i, attribute);
            const bool lone = escape.isEmpty() && isLoneSurrogate(text, i);
            if (escape.isEmpty() && !lone)
                continue;
            m_out.append(chars + plain, i - plain);
            if (lone)
                m_out += QLatin1String("&#x") + QString::number(text.at(i).unicode(), 16).toUpper() + QLatin1Char(';');
            else
                m_out += escape;
            plain = i + 1;
        }
        m_out.append(chars + plain, text.size() - plain);
    }

    static bool isLoneSurrogate(const QString &text, int i)
    {
        const QChar c = text.at(i);
        if (c.isHighSurrogate())
            return i + 1 == text.size() || !text.at(i + 1).isLowSurrogate();
        if (c.isLowSurrogate())
            return i == 0 || !text.at(i - 1).isHighSurrogate();
        return false;
    }

    static QLatin1String escapeOf(const QString &text, int i, bool attribute)
    {
        switch (text.at(i).unicode()) {
        case '<': return QLatin1String("&lt;");
        case '&': return QLatin1String("&amp;");
        case '>':
            return i >= 2 && text.at(i - 1) == QLatin1Char(']') && text.at(i - 2) == QLatin1Char(']')
                       ? QLatin1String("&gt;") : QLatin1String();
        case '"': return attribute ? QLatin1String("&quot;") : QLatin1String();
        case '\n': return attribute ? QLatin1String("&#xa;") : QLatin1String();
        case '\t': return attribute ? QLatin1String("&#x9;") : QLatin1String();
        case '\r': return QLatin1String("&#xd;");
        case 0: return QLatin1String("&#x0;");
        case 0xFFFE: return QLatin1String("&#xFFFE;");
        case 0xFFFF: return QLatin1String("&#xFFFF;");
        default: return QLatin1String();
        }
    }

    QString m_out;
};

// The DOM reader descends once per level of nesting, so a file of deeply
// nested elements would overflow the stack. The stream reader counts the
// levels first. It is stricter than the DOM reader about characters (raw
// control characters, character references to NUL and the noncharacters,
// bytes that are not UTF-8, all of which the DOM reader takes), so it gets a
// copy with those made harmless: only the structure matters here.
bool nestingWithinLimit(const QByteArray &data, int limit, QString *errorString)
{
    QByteArray structure = QString::fromUtf8(data).toUtf8();
    structure.replace("&#", "&amp;#");
    structure.replace("\xEF\xBF\xBE", "   ");
    structure.replace("\xEF\xBF\xBF", "   ");
    for (char &c : structure) {
        if (uchar(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
            c = ' ';
    }

    QXmlStreamReader reader(structure);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > limit) {
            *errorString = QStringLiteral("elements nested deeper than %1 levels at line %2")
                               .arg(limit).arg(reader.lineNumber());
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    if (reader.hasError()) {
        *errorString = QStringLiteral("%1 at line %2, column %3")
                           .arg(reader.errorString(), QString::number(reader.lineNumber()),
                                QString::number(reader.columnNumber()));
        return false;
    }
    return true;
}

bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Missing folders are made readable by the user alone: the settings name
// every server with its address and user.
bool makePrivatePath(const QString &dir)
{
    const QFileInfo info(dir);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !makePrivatePath(parent))
        return false;
    if (!QDir().mkdir(dir))
        return QFileInfo(dir).isDir();
    return QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

const int kMaxKeptFiles = 999;

// "<file>.bad", then "<file>.bad.1", "<file>.bad.2", ...: an earlier copy
// is never replaced. Empty when every name is taken.
QString freeKeptName(const QString &path)
{
    const QString first = path + QLatin1String(".bad");
    if (!entryExists(first))
        return first;
    for (int n = 1; n <= kMaxKeptFiles; ++n) {
        const QString candidate = first + QLatin1Char('.') + QString::number(n);
        if (!entryExists(candidate))
            return candidate;
    }
    return QString();
}

// A modal box would run a nested event loop inside the setter whose write
// failed, and with it any slot of the program, also while the caller holds
// a lock. The box is shown later from the event loop and does not wait; one
// is enough however many writes fail while it is up, and it gives the
// reason of the latest.
void reportWriteFailure(const QString &reason)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [reason] {
        static QPointer<QMessageBox> shown;
        // As plain text: a reason may quote a path as it is.
        const QString informative = Qt::convertFromPlainText(reason, Qt::WhiteSpaceNormal);
        if (shown && shown->isVisible()) {
            shown->setInformativeText(informative);
            return;
        }
        shown = new QMessageBox(QMessageBox::Warning, QObject::tr("Warning"),
                                QObject::tr("Can't write configuration!"), QMessageBox::Ok);
        shown->setInformativeText(informative);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->setWindowModality(Qt::NonModal);
        shown->show();
    }, Qt::QueuedConnection);
}

} // namespace

Configuration *Configuration::m_config = nullptr;

Configuration::Configuration()
    : m_currentRealm(QLatin1String(kDefaultRealm))
{
}

Configuration *Configuration::instance()
{
    if (!m_config)
        m_config = new Configuration();
    return m_config;
}

QString Configuration::defaultRealm()
{
    return QLatin1String(kDefaultRealm);
}

ConfigParamPtr Configuration::makeParam(ConfigParam::Type type, const QString &key, const QVariant &defaultValue,
                                        const QString &title, const QString &description, bool ignoreRealm)
{
    ConfigParamPtr param;
    switch (type) {
    case ConfigParam::String:
        param.reset(new StringConfigParam(key, defaultValue.toString(), ignoreRealm));
        break;
    case ConfigParam::Numeric:
        param.reset(new NumericConfigParam(key, defaultValue.toInt(), ignoreRealm));
        break;
    case ConfigParam::ByteArray:
        param.reset(new ByteArrayConfigParam(key, defaultValue.toByteArray(), ignoreRealm));
        break;
    default:
        return ConfigParamPtr();
    }
    param->m_title = title;
    param->m_description = description;
    return param;
}

ConfigParamPtr Configuration::createParam(ConfigParam::Type type, const QString &key, const QVariant &defaultValue,
                                          const QString &title, const QString &description, bool ignoreRealm)
{
    // What the file or an earlier registration holds wins over the arguments.
    ConfigParamPtr existing = m_paramRealms.value(defaultRealm()).value(key);
    if (existing)
        return existing;

    ConfigParamPtr param = makeParam(type, key, defaultValue, title, description, ignoreRealm);
    if (param)
        m_paramRealms[defaultRealm()].insert(key, param);
    return param;
}

StringConfigParamPtr Configuration::createStringParam(const QString &key, const QString &defaultValue,
                                                      const QString &title, const QString &description,
                                                      bool ignoreRealm)
{
    return qSharedPointerDynamicCast<StringConfigParam>(
        createParam(ConfigParam::String, key, defaultValue, title, description, ignoreRealm));
}

NumericConfigParamPtr Configuration::createNumericParam(const QString &key, int defaultValue,
                                                        const QString &title, const QString &description,
                                                        bool ignoreRealm)
{
    return qSharedPointerDynamicCast<NumericConfigParam>(
        createParam(ConfigParam::Numeric, key, defaultValue, title, description, ignoreRealm));
}

ConfigParamPtr Configuration::recreateParam(ConfigParam::Type type, const QString &key, const QVariant &defaultValue,
                                            const QString &title, const QString &description, bool ignoreRealm)
{
    ConfigParamPtr param = makeParam(type, key, defaultValue, title, description, ignoreRealm);
    if (!param)
        return param;
    for (auto it = m_paramRealms.begin(); it != m_paramRealms.end(); ++it)
        it->remove(key);
    m_paramRealms[defaultRealm()].insert(key, param);
    return param;
}

ConfigParamPtr Configuration::getParam(const QString &key)
{
    return getParam(key, currentRealm());
}

ConfigParamPtr Configuration::getParam(const QString &key, const QString &realm)
{
    ConfigParamPtr registered = m_paramRealms.value(defaultRealm()).value(key);
    if (!registered) {
        // A programming error; stop in every build type rather than hand out
        // a null pointer.
        qFatal("%s: attempt to get unregistered parameter", qPrintable(key));
        return ConfigParamPtr();
    }
    if (registered->ignoreRealm())
        return registered;

    QString realmName = realm;
    if (realmName.isEmpty() || !m_paramRealms.contains(realmName))
        realmName = m_currentRealm;

    ConfigParamPtr param = m_paramRealms.value(realmName).value(key);
    if (param)
        return param;

    // The first read in another realm fixes that realm's value at what
    // "default_realm" holds now.
    ConfigParamPtr copy = makeParam(registered->type(), key, registered->defaultValueAsVariant(),
                                    registered->title(), registered->description(), registered->ignoreRealm());
    copy->setValueAsVariant(registered->valueAsVariant());
    m_paramRealms[realmName].insert(key, copy);
    return copy;
}

bool Configuration::resetParam(const QString &key)
{
    return resetParam(key, currentRealm());
}

bool Configuration::resetParam(const QString &key, const QString &realm)
{
    auto realmIt = m_paramRealms.find(realm);
    if (realmIt == m_paramRealms.end() || !realmIt->contains(key))
        return false;

    if (realm == defaultRealm()) {
        // "default_realm" must keep every registered key, so its entry only
        // goes back to following its default.
        realmIt->value(key)->m_value = QVariant();
    } else {
        realmIt->remove(key);
    }
    save();
    return true;
}

ConfigParamList Configuration::params() const
{
    return params(m_currentRealm);
}

ConfigParamList Configuration::params(const QString &realm) const
{
    return m_paramRealms.value(realm).values();
}

QStringList Configuration::realms() const
{
    return m_paramRealms.keys();
}

QString Configuration::currentRealm() const
{
    return m_currentRealm;
}

bool Configuration::createRealm(const QString &title)
{
    if (title.isEmpty() || m_paramRealms.contains(title))
        return false;

    ConfigParamMap realm;
    for (const ConfigParamPtr &param : m_paramRealms.value(defaultRealm())) {
        if (param->ignoreRealm())
            continue;
        // A new realm starts from the defaults, not from the values in use.
        realm.insert(param->key(), makeParam(param->type(), param->key(), param->defaultValueAsVariant(),
                                             param->title(), param->description(), param->ignoreRealm()));
    }
    m_paramRealms.insert(title, realm);
    return true;
}

bool Configuration::setRealm(const QString &title)
{
    if (!m_paramRealms.contains(title))
        return false;
    m_currentRealm = title;
    return true;
}

bool Configuration::renameRealm(const QString &oldTitle, const QString &newTitle)
{
    if (!m_paramRealms.contains(oldTitle))
        return false;
    // Moving "default_realm" away, or another realm over it, would unregister
    // keys and stop the process at their next read.
    if (oldTitle == defaultRealm() || newTitle == defaultRealm())
        return oldTitle == newTitle;

    ConfigParamMap realm = m_paramRealms.take(oldTitle);
    m_paramRealms.insert(newTitle, realm);
    if (m_currentRealm == oldTitle)
        m_currentRealm = newTitle;
    return true;
}

QString Configuration::fileName() const
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    if (dir.isEmpty())
        return QString();
    return dir + QDir::separator() + m_organizationName + QLatin1String(".xml");
}

bool Configuration::load(const QString &name)
{
    m_organizationName = name;
    m_unreadableFileOnDisk = false;
    const QString path = fileName();
    if (path.isEmpty()) {
        m_errorString = QStringLiteral("no configuration directory");
        return false;
    }

    QByteArray data;
    if (!readFile(path, &data))
        return false;

    RealmMap loaded;
    QString error;
    if (!parseDocument(data, &loaded, &error))
        return refuseFile(path, error, !data.isEmpty() || QFileInfo(path).isSymLink());

    for (auto realm = loaded.cbegin(); realm != loaded.cend(); ++realm) {
        ConfigParamMap &target = m_paramRealms[realm.key()];
        for (const ConfigParamPtr &param : realm.value())
            target.insert(param->key(), param);
    }
    return true;
}

// Only a regular file is read, and only up to the size limit: a FIFO would
// wait for a writer for good and a device such as /dev/zero never ends. The
// file is opened without waiting and checked through its handle, so it
// can't be swapped for something else between the check and the read.
bool Configuration::readFile(const QString &path, QByteArray *data)
{
    const bool isLink = QFileInfo(path).isSymLink();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const QString reason = qt_error_string(errno);
        // A link to nowhere is moved aside too, never written through.
        if (isLink)
            return refuseFile(path, reason, true);
        m_errorString = reason;
        return false;
    }
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);

    struct stat info;
    if (::fstat(fd, &info) != 0)
        return refuseFile(path, qt_error_string(errno), isLink);
    if (!S_ISREG(info.st_mode))
        return refuseFile(path, QStringLiteral("not a regular file"), true);
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(MaxFileSize);
    if (info.st_size > MaxFileSize)
        return refuseFile(path, tooLarge, true);
    *data = file.read(MaxFileSize + 1);
    if (data->size() > MaxFileSize)
        return refuseFile(path, tooLarge, true);
    return true;
}

bool Configuration::refuseFile(const QString &path, const QString &reason, bool keepAside)
{
    m_errorString = reason;
    m_unreadableFileOnDisk = keepAside;
    if (keepAside) {
        qWarning("Settings file %s is not readable: %s; defaults apply, and the file is kept as a .bad copy"
                 " when the settings are next written", qPrintable(path), qPrintable(reason));
    } else {
        qWarning("Settings file %s is not readable: %s; defaults apply", qPrintable(path), qPrintable(reason));
    }
    return false;
}

bool Configuration::parseDocument(const QByteArray &data, RealmMap *realms, QString *errorString)
{
    QString refusal;
    if (data.size() > MaxFileSize)
        refusal = QStringLiteral("larger than %1 bytes").arg(MaxFileSize);
    else
        nestingWithinLimit(data, MaxNesting, &refusal);
    if (!refusal.isEmpty()) {
        if (errorString)
            *errorString = refusal;
        return false;
    }

    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    // By default the DOM reader drops text that is only white space, so a
    // setting holding a blank or a line break would come back empty. The
    // stream-based reader keeps it but refuses the character references the
    // writer relies on, so the classic reader stays, told to keep such text.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    QXmlSimpleReader reader;
    reader.setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"), true);
    QXmlInputSource source;
    source.setData(data);
    const bool parsed = doc.setContent(&source, &reader, &message, &line, &column);
QT_WARNING_POP
    if (!parsed) {
        if (errorString)
            *errorString = QStringLiteral("%1 at line %2, column %3")
                               .arg(message, QString::number(line), QString::number(column));
        return false;
    }

    // The document element, so that a declaration or a comment in front of
    // it does not hide the settings. Below it every node counts as a realm
    // and every node of a realm as a parameter, whatever its tag name.
    const QDomElement root = doc.documentElement();
    for (QDomNode realmNode = root.firstChild(); !realmNode.isNull(); realmNode = realmNode.nextSibling()) {
        const QString realm = realmNode.toElement().attribute(QLatin1String(kTitleAttribute));
        for (QDomNode paramNode = realmNode.firstChild(); !paramNode.isNull(); paramNode = paramNode.nextSibling()) {
            const ConfigParamPtr param = paramFromNode(paramNode);
            if (param)
                (*realms)[realm].insert(param->key(), param);
        }
    }
    return true;
}

ConfigParamPtr Configuration::paramFromNode(const QDomNode &node)
{
    QString fields[FieldCount];
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement element = child.toElement();
        if (element.isNull())
            continue;
        for (int i = 0; i < FieldCount; ++i) {
            if (element.tagName() == QLatin1String(kFieldTags[i]))
                fields[i] = element.text();
        }
    }

    ConfigParam::Type type;
    if (fields[FieldKey].isEmpty() || !typeFromWord(fields[FieldType], &type))
        return ConfigParamPtr();

    QVariant defaultValue;
    QVariant value;
    switch (type) {
    case ConfigParam::Numeric:
        defaultValue = fields[FieldDefault].toInt();
        value = fields[FieldValue];
        break;
    case ConfigParam::ByteArray:
        defaultValue = fields[FieldDefault].toUtf8();
        value = QByteArray::fromHex(fields[FieldValue].toLatin1());
        break;
    default:
        defaultValue = fields[FieldDefault];
        value = fields[FieldValue];
        break;
    }

    ConfigParamPtr param = makeParam(type, fields[FieldKey], defaultValue, fields[FieldTitle],
                                     fields[FieldDescription], fields[FieldIgnoreRealm] == QLatin1String("true"));
    // A loaded parameter always has a value, also an empty one.
    param->m_value = value.isValid() ? value : QVariant(QString());
    return param;
}

QByteArray Configuration::toDocument(const RealmMap &realms)
{
    if (realms.isEmpty())
        return QByteArrayLiteral("<config/>\n");

    DocumentWriter writer;
    writer.open(kConfigTag, 0);
    for (auto realm = realms.cbegin(); realm != realms.cend(); ++realm) {
        writer.openTitled(kRealmTag, 1, realm.key(), realm.value().isEmpty());
        if (realm.value().isEmpty())
            continue;
        for (const ConfigParamPtr &param : realm.value()) {
            writer.open(kParamTag, 2);
            const QString texts[FieldCount] = {
                param->key(), param->title(), param->description(), defaultText(param), valueText(param),
                typeWord(param->type()),
                param->ignoreRealm() ? QStringLiteral("true") : QStringLiteral("false")
            };
            for (int i = 0; i < FieldCount; ++i)
                writer.textElement(kFieldTags[i], 3, texts[i]);
            writer.close(kParamTag, 2);
        }
        writer.close(kRealmTag, 1);
    }
    writer.close(kConfigTag, 0);
    return writer.document();
}

bool Configuration::save()
{
    const QString path = fileName();
    if (path.isEmpty())
        return writeFailed(QStringLiteral("no configuration directory"));

    const QByteArray document = toDocument(m_paramRealms);
    // A file that the next start would refuse is not written: that start
    // would lose every setting. The old file stays. The document nests four
    // levels whatever the texts hold, so its size is all that can be too much.
    if (document.size() > MaxFileSize) {
        return writeFailed(QStringLiteral("the settings would take %1 bytes, more than the %2 that are read")
                               .arg(document.size())
                               .arg(MaxFileSize));
    }

    const QString dir = QFileInfo(path).absolutePath();
    if (!makePrivatePath(dir))
        return writeFailed(QStringLiteral("can't create the directory %1").arg(dir));

    if (m_unreadableFileOnDisk && !keepUnreadableFile(path))
        return false;

    // Written beside the old file and renamed over it, so that a crash or a
    // full disk never leaves a truncated settings file. Unbuffered, because
    // the save file does not notice a short write hidden in its buffer.
    const bool created = !QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return writeFailed(file.errorString());
    // A new file is private to the user; an existing one keeps its mode.
    if (created && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return writeFailed(reason);
    }
    // A write the disk takes only in part reports no error; the next one
    // gives the reason (the disk is full, the file too large).
    qint64 written = 0;
    while (written < document.size()) {
        const qint64 count = file.write(document.constData() + written, document.size() - written);
        if (count <= 0)
            break;
        written += count;
    }
    if (written != document.size()) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                    : QStringLiteral("short write");
        file.cancelWriting();
        return writeFailed(reason);
    }
    if (!file.commit())
        return writeFailed(file.errorString());

    m_errorString.clear();
    return true;
}

// The unreadable entry itself is renamed, not copied: it may be a FIFO, a
// device or a link, and the new file must never be written through a link
// to whatever the link points at.
bool Configuration::keepUnreadableFile(const QString &path)
{
    if (entryExists(path)) {
        const QString kept = freeKeptName(path);
        if (kept.isEmpty())
            return writeFailed(QStringLiteral("can't keep the unreadable settings file: every .bad name is taken"));
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0) {
            return writeFailed(QStringLiteral("can't keep the unreadable settings file as %1: %2")
                                   .arg(kept, qt_error_string(errno)));
        }
        qWarning("Unreadable settings file kept as %s", qPrintable(kept));
    }
    m_unreadableFileOnDisk = false;
    return true;
}

bool Configuration::writeFailed(const QString &reason)
{
    m_errorString = reason;
    qWarning("Can't write configuration %s: %s", qPrintable(fileName()), qPrintable(reason));
    reportWriteFailure(reason);
    return false;
}

QString Configuration::errorString() const
{
    return m_errorString;
}

void Configuration::clear()
{
    m_organizationName.clear();
    m_currentRealm = defaultRealm();
    m_paramRealms.clear();
    m_errorString.clear();
    m_unreadableFileOnDisk = false;
}
