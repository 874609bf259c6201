/*
 * Checks the exact bytes CsvWriter saves, and that save reports failure. The table in writes_data
 * feeds writes, which fills a writer, saves over an existing file and compares what read returns.
 * The other two tests cover a cleared writer and paths that cannot be opened.
 */
#include "core/common/csvwriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
    void clearEmptiesEverything();
    void unopenableFile();

private:
    static QByteArray read(const QString &path);
};

QByteArray TestCsvWriter::read(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened distinct from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void TestCsvWriter::writes_data()
{
    QTest::addColumn<QList<QStringList>>("headerCalls");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QByteArray>("expected");

    // An empty cell becomes a bare space without quotes, and a row may be wider than the headers.
    QTest::newRow("headers and row") << QList<QStringList>{{"a", "b"}} << QList<QStringList>{{"x", "", "z"}}
                                     << QByteArray("\"a\";\"b\"\n\"x\"; ;\"z\"\n");
    QTest::newRow("no rows") << QList<QStringList>{{"a"}} << QList<QStringList>{} << QByteArray("\"a\"\n");
    // The header line is ended even when it holds no headers.
    QTest::newRow("nothing") << QList<QStringList>{} << QList<QStringList>{} << QByteArray("\n");
    QTest::newRow("headers add up") << QList<QStringList>{{"a"}, {"b"}} << QList<QStringList>{{"1"}, {"2"}}
                                    << QByteArray("\"a\";\"b\"\n\"1\"\n\"2\"\n");
    QTest::newRow("no escaping") << QList<QStringList>{{"h"}} << QList<QStringList>{{"q\"t;s\nn"}}
                                 << QByteArray("\"h\"\n\"q\"t;s\nn\"\n");
}

void TestCsvWriter::writes()
{
    QFETCH(QList<QStringList>, headerCalls);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Longer than every expected output, so a save that failed to truncate would leave a tail and
    // fail the comparison.
    old.write("previous content that is longer than the new one\n");
    old.close();

    CsvWriter writer;
    for (const QStringList &headers : headerCalls)
        writer.setHeaders(headers);
    for (const QStringList &row : rows)
        writer.addString(row);
    QVERIFY(writer.save(path));
    QCOMPARE(read(path), expected);
}

void TestCsvWriter::clearEmptiesEverything()
{
    QTemporaryDir dir;
    CsvWriter writer;
    writer.setHeaders({"a"});
    writer.addString({"b"});
    // Headers must go too, leaving only the newline of an unused writer.
    writer.clear();
    QVERIFY(writer.save(dir.filePath("c.csv")));
    QCOMPARE(read(dir.filePath("c.csv")), QByteArray("\n"));
}

void TestCsvWriter::unopenableFile()
{
    QTemporaryDir dir;
    CsvWriter writer;
    writer.addString({"b"});
    // A directory cannot be opened for writing.
    QVERIFY(!writer.save(dir.path()));
    QVERIFY(!writer.save(dir.filePath("missing/dir/out.csv")));
}

QTEST_GUILESS_MAIN(TestCsvWriter)

#include "tst_csvwriter.moc"
