/*
 * Drives the two settings dialogs through their real widgets and checks the outcome in the table,
 * in the Configuration singleton and in its settings file. Configuration is shared by all tests,
 * so init() empties it, points it at a new temporary directory and registers the same four
 * parameters before each test. A test then finds its row with row(), edits a cell or clicks a
 * button, and compares. fileWritten() deletes the file it finds, so where it is called decides
 * which writes a check covers. A dialog may rebuild its table after a change, so rows are looked
 * up again instead of being kept.
 */
#include "core/common/configuration.h"
#include "core/widgets/configurationdialog.h"
#include "core/widgets/configurationrealmdialog.h"
#include "core/widgets/configurationrealmwidget.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

Configuration *cfg()
{
    return Configuration::instance();
}

// Matches the key stored as item data in column 2, not the visible key text, so a row is found
// even after its title or key cell was edited. Returns null when the realm does not list the key;
// callers use the result unchecked, so they must ask for a listed key. The pointer is good only
// until the next refill.
QTreeWidgetItem *row(QTreeWidget *tree, const QString &key)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->data(2, Qt::UserRole + 1).toString() == key)
            return item;
    }
    return nullptr;
}

// Texts run from top to bottom, so comparing the list checks the row order and the row count as
// well.
QStringList column(QTreeWidget *tree, int col)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(col);
    return texts;
}

// The key must exist in that realm, as the parameter is dereferenced unchecked. Numbers come back
// as decimal text, 42 as "42".
QString stringValue(const QString &key, const QString &realm)
{
    return cfg()->getParam(key, realm)->valueAsVariant().toString();
}

} // namespace

class TestConfigurationDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tableRows();
    void dialogForm();
    void editValue_data();
    void editValue();
    void editThroughEditorKeepsRowAlive();
    void titleEditChangesDisplayOnly();
    void clearKey();
    void clearWithoutRowDoesNothing();
    void resetKey();
    void resetKeyInDefaultRealm();

    void realmDialogTabs();
    void realmTabsListTheirOwnKeys();
    void realmEditDoesNotRefreshOtherTabs();
    void realmClearAndReset();
    void realmWithEmptyName();
    void getConfigurationRunsModally();

private:
    QByteArray fileBytes() const;
    bool fileWritten();

    // Replaced by each init(), which removes the previous test's directory together with its
    // files.
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestConfigurationDialogs::init()
{
    m_dir.reset(new QTemporaryDir());
    // Must precede load(), so that settings files are looked for and written in the temporary
    // directory and not in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
    cfg()->clear();
    cfg()->load("dialogs");
    // The last argument is true for G.Shared alone, the one of these four keys that a realm such
    // as "office" does not list.
    cfg()->createStringParam("S.Text", "text default", "Text", "", false);
    cfg()->createNumericParam("N.Number", 5, "Number", "", false);
    cfg()->createParam(ConfigParam::ByteArray, "B.Bytes", QByteArray("{}"), "Bytes", "", false);
    cfg()->createStringParam("G.Shared", "shared", "Shared", "", true);
}

void TestConfigurationDialogs::cleanup()
{
    cfg()->clear();
}

QByteArray TestConfigurationDialogs::fileBytes() const
{
    QFile f(cfg()->fileName());
    // A missing or unreadable file gives an empty array, so a contains() check on it fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True when the settings file was written since the last call.
bool TestConfigurationDialogs::fileWritten()
{
    const bool written = QFile::exists(cfg()->fileName());
    // Removing the file rearms the check: a second call returns false unless something was saved
    // in between. Tests also call this just to discard writes made by their own preparation.
    QFile::remove(cfg()->fileName());
    return written;
}

void TestConfigurationDialogs::tableRows()
{
    ConfigurationDialog dialog;
    auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
    QVERIFY(tree);
    QCOMPARE(tree->columnCount(), 3);
    QCOMPARE(tree->headerItem()->text(0), QString("Title"));
    QCOMPARE(tree->headerItem()->text(1), QString("Key"));
    QCOMPARE(tree->headerItem()->text(2), QString("Value"));
    // Sorted by key, whereas init() registers them in the order S, N, B, G.
    QCOMPARE(column(tree, 1), QStringList() << "B.Bytes" << "G.Shared" << "N.Number" << "S.Text");
    QCOMPARE(column(tree, 0), QStringList() << "Bytes" << "Shared" << "Number" << "Text");
    // A byte array shows only its size: the default "{}" has 2 bytes.
    QCOMPARE(column(tree, 2), QStringList() << "Array of bytes (2)" << "shared" << "5" << "text default");
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        QVERIFY(tree->topLevelItem(i)->flags() & Qt::ItemIsEditable);
    // Nothing was discarded before, so this covers the registration in init() as well as opening
    // the dialog.
    QVERIFY(!fileWritten());
}

void TestConfigurationDialogs::dialogForm()
{
    ConfigurationDialog dialog;
    QCOMPARE(dialog.objectName(), QString("ConfigurationDialog"));
    QCOMPARE(dialog.size(), QSize(692, 369));
    QCOMPARE(dialog.findChild<QPushButton *>("pbClear")->text(), QString("Clear key"));
    QCOMPARE(dialog.findChild<QPushButton *>("pbReset")->text(), QString("Reset key"));

    ConfigurationRealmDialog realmDialog;
    QCOMPARE(realmDialog.size(), QSize(795, 491));
    QVERIFY(realmDialog.findChild<QTabWidget *>("tabWidget"));
}

void TestConfigurationDialogs::editValue_data()
{
    // "stored" tells whether the edit reaches the configuration and the file; "shownAfterRefill"
    // is the cell's text once pending events have run. Rejected input stays in the cell as typed.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("shownAfterRefill");

    QTest::newRow("string") << "S.Text" << "new text" << true << "new text";
    QTest::newRow("empty string") << "S.Text" << "" << true << "";
    QTest::newRow("number") << "N.Number" << "42" << true << "42";
    QTest::newRow("negative") << "N.Number" << "-7" << true << "-7";
    // Accepted numbers are shown in normal form after the refill: "+8" is stored as 8 and
    // displayed as "8".
    QTest::newRow("plus sign") << "N.Number" << "+8" << true << "8";
    QTest::newRow("blanks") << "N.Number" << " 12 " << true << "12";
    // The whole text must be a number: "12abc" is not cut to 12, the value stays 5 and no file is
    // written.
    QTest::newRow("not a number") << "N.Number" << "12abc" << false << "12abc";
    QTest::newRow("hex is no decimal") << "N.Number" << "0x10" << false << "0x10";
    QTest::newRow("byte array") << "B.Bytes" << "typed" << false << "typed";
}

void TestConfigurationDialogs::editValue()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(bool, stored);
    QFETCH(QString, shownAfterRefill);

    ConfigurationDialog dialog;
    auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
    const QString before = stringValue(key, "default_realm");
    // setText() emits itemChanged synchronously, so the dialog has handled the edit before the
    // next line runs.
    row(tree, key)->setText(2, typed);
    QCOMPARE(fileWritten(), stored);
    // For a stored edit the value's text equals the refilled cell: " 12 " gives "12" in both. For
    // a rejected one the earlier value must survive, such as "5" for N.Number.
    QCOMPARE(stringValue(key, "default_realm"), stored ? shownAfterRefill : before);
    // Lets a refill that the edit has queued take place; the row is then fetched anew, as its item
    // may have been replaced.
    QCoreApplication::processEvents();
    QCOMPARE(row(tree, key)->text(2), shownAfterRefill);
}

void TestConfigurationDialogs::editThroughEditorKeepsRowAlive()
{
    ConfigurationDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
    QTreeWidgetItem *item = row(tree, "S.Text");
    // A later listener of the same notification still gets a live row
    // (a rebuild inside the dialog's handler would hand it a deleted one,
    // which the sanitizer build reports).
    QString seenByLaterListener;
    // Connected after the dialog's constructor made its own connection, and Qt calls slots in
    // connection order, so this one runs after the dialog's handler.
    connect(tree, &QTreeWidget::itemChanged, this, [&](QTreeWidgetItem *changed, int) {
        seenByLaterListener = changed->text(2);
    });
    tree->setCurrentItem(item, 2);
    tree->editItem(item, 2);
    auto *editor = tree->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText("typed");
    // What the view does when the user leaves the editor: commit, then close
    // the editor on the row that the commit may have rebuilt.
    QAbstractItemDelegate *delegate = tree->itemDelegate();
    // commitData and closeEditor are signals of the delegate; invoking them by name runs the
    // view's connected slots. The commit writes the editor's text into the item and so triggers
    // itemChanged.
    QVERIFY(QMetaObject::invokeMethod(delegate, "commitData", Q_ARG(QWidget *, editor)));
    QVERIFY(QMetaObject::invokeMethod(delegate, "closeEditor", Q_ARG(QWidget *, editor),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::SubmitModelCache)));
    QCOMPARE(stringValue("S.Text", "default_realm"), QString("typed"));
    QCOMPARE(seenByLaterListener, QString("typed"));
    // Polls with the event loop running, since the refill may come later than the commit.
    QTRY_COMPARE(row(tree, "S.Text")->text(2), QString("typed"));
    QCOMPARE(tree->topLevelItemCount(), 4);
}

void TestConfigurationDialogs::titleEditChangesDisplayOnly()
{
    ConfigurationDialog dialog;
    auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
    row(tree, "S.Text")->setText(0, "Other title");
    row(tree, "S.Text")->setText(1, "Other key");
    QVERIFY(!fileWritten());
    QCOMPARE(cfg()->getParam("S.Text")->title(), QString("Text"));
}

void TestConfigurationDialogs::clearKey()
{
    ConfigurationDialog dialog;
    auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
    // Changed behind the dialog's back, hence the explicit fill() that follows.
    qSharedPointerDynamicCast<NumericConfigParam>(cfg()->getParam("N.Number"))->setValue(9);
    dialog.fill();
    // Discards any write caused by the preparation, so the next check sees only the click.
    fileWritten();
    tree->setCurrentItem(row(tree, "N.Number"));
    QTest::mouseClick(dialog.findChild<QPushButton *>("pbClear"), Qt::LeftButton);
    QVERIFY(fileWritten());
    // Clearing returns 9 to the default 5. No events are processed in between, so the table must
    // be up to date when the click returns.
    QCOMPARE(row(tree, "N.Number")->text(2), QString("5"));

    // Equal to the default already: still written, and now counts as set.
    tree->setCurrentItem(row(tree, "S.Text"));
    QTest::mouseClick(dialog.findChild<QPushButton *>("pbClear"), Qt::LeftButton);
    QVERIFY(fileWritten());
    // fileWritten() has just deleted the file, so it is saved again for fileBytes() to read.
    QVERIFY(cfg()->save());
    QVERIFY(fileBytes().contains("<value>text default</value>"));
}

void TestConfigurationDialogs::clearWithoutRowDoesNothing()
{
    ConfigurationDialog dialog;
    // No row was made current, so neither button has a key to act on.
    QTest::mouseClick(dialog.findChild<QPushButton *>("pbClear"), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton *>("pbReset"), Qt::LeftButton);
    QVERIFY(!fileWritten());
}

void TestConfigurationDialogs::resetKey()
{
    QVERIFY(cfg()->createRealm("office"));
    // From here getParam() without a realm, and the plain dialog, work on "office".
    QVERIFY(cfg()->setRealm("office"));
    qSharedPointerDynamicCast<StringConfigParam>(cfg()->getParam("S.Text"))->setValue("office text");
    fileWritten();

    ConfigurationDialog dialog;
    auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
    QCOMPARE(column(tree, 1), QStringList() << "B.Bytes" << "N.Number" << "S.Text");
    tree->setCurrentItem(row(tree, "S.Text"));
    QTest::mouseClick(dialog.findChild<QPushButton *>("pbReset"), Qt::LeftButton);
    QVERIFY(fileWritten());
    // In a realm other than the default one, reset removes the key itself and its row goes, while
    // clear keeps the row with the default value.
    QCOMPARE(column(tree, 1), QStringList() << "B.Bytes" << "N.Number");
}

void TestConfigurationDialogs::resetKeyInDefaultRealm()
{
    qSharedPointerDynamicCast<StringConfigParam>(cfg()->getParam("S.Text"))->setValue("changed");
    ConfigurationDialog dialog;
    auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
    tree->setCurrentItem(row(tree, "S.Text"));
    QTest::mouseClick(dialog.findChild<QPushButton *>("pbReset"), Qt::LeftButton);
    // The key stays registered and follows its default again.
    QCOMPARE(row(tree, "S.Text")->text(2), QString("text default"));
    QCOMPARE(stringValue("S.Text", "default_realm"), QString("text default"));
}

void TestConfigurationDialogs::realmDialogTabs()
{
    QVERIFY(cfg()->createRealm("zeta"));
    QVERIFY(cfg()->createRealm("alpha"));
    QVERIFY(cfg()->setRealm("zeta"));
    ConfigurationRealmDialog dialog;
    auto *tabs = dialog.findChild<QTabWidget *>("tabWidget");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) {
        titles << tabs->tabText(i);
        QCOMPARE(qobject_cast<ConfigurationRealmWidget *>(tabs->widget(i))->realm(), tabs->tabText(i));
    }
    // Tabs are sorted by name, not by creation: "zeta" was created first but comes last. As the
    // current realm it is also the tab opened, index 2.
    QCOMPARE(titles, QStringList() << "alpha" << "default_realm" << "zeta");
    QCOMPARE(tabs->currentIndex(), 2);
}

void TestConfigurationDialogs::realmTabsListTheirOwnKeys()
{
    QVERIFY(cfg()->createRealm("office"));
    // Registered after "office" was created, so only the default realm gets it.
    cfg()->createStringParam("Z.Late", "late", "Late", "", false);
    ConfigurationRealmDialog dialog;
    auto *tabs = dialog.findChild<QTabWidget *>("tabWidget");
    auto *defaultTab = qobject_cast<ConfigurationRealmWidget *>(tabs->widget(0));
    auto *officeTab = qobject_cast<ConfigurationRealmWidget *>(tabs->widget(1));
    QCOMPARE(column(defaultTab->treeWidget(), 1),
             QStringList() << "B.Bytes" << "G.Shared" << "N.Number" << "S.Text" << "Z.Late");
    QCOMPARE(column(officeTab->treeWidget(), 1), QStringList() << "B.Bytes" << "N.Number" << "S.Text");
    QVERIFY(!fileWritten());
}

void TestConfigurationDialogs::realmEditDoesNotRefreshOtherTabs()
{
    QVERIFY(cfg()->createRealm("office"));
    ConfigurationRealmDialog dialog;
    auto *tabs = dialog.findChild<QTabWidget *>("tabWidget");
    auto *defaultTab = qobject_cast<ConfigurationRealmWidget *>(tabs->widget(0));
    auto *officeTab = qobject_cast<ConfigurationRealmWidget *>(tabs->widget(1));

    row(officeTab->treeWidget(), "S.Text")->setText(2, "office only");
    QVERIFY(fileWritten());
    QCoreApplication::processEvents();
    QCOMPARE(stringValue("S.Text", "office"), QString("office only"));
    QCOMPARE(stringValue("S.Text", "default_realm"), QString("text default"));

    // A shared setting changed from the default tab: the office tab does
    // not list it, and the default tab shows it after its own refill.
    row(defaultTab->treeWidget(), "N.Number")->setText(2, "77");
    QCoreApplication::processEvents();
    QCOMPARE(row(defaultTab->treeWidget(), "N.Number")->text(2), QString("77"));
    QCOMPARE(row(officeTab->treeWidget(), "N.Number")->text(2), QString("5"));
}

void TestConfigurationDialogs::realmClearAndReset()
{
    QVERIFY(cfg()->createRealm("office"));
    qSharedPointerDynamicCast<StringConfigParam>(cfg()->getParam("S.Text", "office"))->setValue("mine");
    ConfigurationRealmDialog dialog;
    auto *tabs = dialog.findChild<QTabWidget *>("tabWidget");
    // The buttons act on the tab in front, so "office" must be selected before the clicks.
    tabs->setCurrentIndex(1);
    auto *officeTab = qobject_cast<ConfigurationRealmWidget *>(tabs->widget(1));
    QTreeWidget *tree = officeTab->treeWidget();
    fileWritten();

    tree->setCurrentItem(row(tree, "S.Text"));
    QTest::mouseClick(dialog.findChild<QPushButton *>("pbClear"), Qt::LeftButton);
    QVERIFY(fileWritten());
    QCOMPARE(stringValue("S.Text", "office"), QString("text default"));

    // The refill after the clear left no current row, so it has to be chosen again.
    tree->setCurrentItem(row(tree, "S.Text"));
    QTest::mouseClick(dialog.findChild<QPushButton *>("pbReset"), Qt::LeftButton);
    QVERIFY(fileWritten());
    QCOMPARE(column(tree, 1), QStringList() << "B.Bytes" << "N.Number");

    // No current row in the refilled table: nothing happens.
    QTest::mouseClick(dialog.findChild<QPushButton *>("pbReset"), Qt::LeftButton);
    QVERIFY(!fileWritten());
}

void TestConfigurationDialogs::realmWithEmptyName()
{
    QFile f(m_dir->path() + "/empty.xml");
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A realm element without a name loads as a realm whose name is empty.
    f.write("<config><realm><param><key>S.Text</key><type>string</type><value>nameless</value></param></realm></config>");
    f.close();
    QVERIFY(cfg()->load("empty"));
    QVERIFY(cfg()->createRealm("office"));
    QVERIFY(cfg()->setRealm("office"));

    ConfigurationRealmDialog dialog;
    auto *tabs = dialog.findChild<QTabWidget *>("tabWidget");
    // The empty name sorts before "default_realm" and "office", which makes it tab 0.
    QCOMPARE(tabs->tabText(0), QString());
    auto *nameless = qobject_cast<ConfigurationRealmWidget *>(tabs->widget(0));
    QCOMPARE(column(nameless->treeWidget(), 2), QStringList() << "nameless");

    // The edit lands in the nameless realm, not in the current one.
    row(nameless->treeWidget(), "S.Text")->setText(2, "edited");
    QCOMPARE(cfg()->params("").first()->valueAsVariant().toString(), QString("edited"));
    QCOMPARE(stringValue("S.Text", "office"), QString("text default"));
}

void TestConfigurationDialogs::getConfigurationRunsModally()
{
    QStringList seen;
    // Queued before the blocking call below, so it fires inside the dialog's own event loop;
    // reject() ends that loop and lets getConfiguration() return.
    QTimer::singleShot(0, this, [&seen] {
        auto *dialog = qobject_cast<ConfigurationRealmDialog *>(QApplication::activeModalWidget());
        if (dialog) {
            auto *tabs = dialog->findChild<QTabWidget *>("tabWidget");
            for (int i = 0; i < tabs->count(); ++i)
                seen << tabs->tabText(i);
            dialog->reject();
        }
    });
    ConfigurationRealmDialog::getConfiguration();
    QCOMPARE(seen, QStringList() << "default_realm");

    bool closed = false;
    QTimer::singleShot(0, this, [&closed] {
        if (auto *dialog = qobject_cast<ConfigurationDialog *>(QApplication::activeModalWidget())) {
            dialog->accept();
            closed = true;
        }
    });
    ConfigurationDialog::getConfiguration();
    QVERIFY(closed);
    // Covers both dialogs: neither rejecting the first nor accepting the second without an edit
    // writes the file.
    QVERIFY(!fileWritten());
}

QTEST_MAIN(TestConfigurationDialogs)

#include "tst_configurationdialogs.moc"
