#include "threadcounts.h"

#include <QThread>
#include <QtTest>

void addThreadCountRows()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("threads");
    const int cores = QThread::idealThreadCount();
    QTest::newRow("zero") << 0 << qMin(2, cores);
    QTest::newRow("minus one") << -1 << qMin(2, cores);
    QTest::newRow("minus three") << -3 << qMin(2, cores);
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("three") << 3 << qMin(3, cores);
    QTest::newRow("20000") << 20000 << cores;
}

void expectThreadCountWarning(const char *key, int setting)
{
    const int cores = QThread::idealThreadCount();
    if (setting <= cores)
        return;
    const QString warning = QStringLiteral("Setting %1 asks for %2 threads, more than the %3 cores; %3 are used")
                                .arg(QLatin1String(key), QString::number(setting), QString::number(cores));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
}
