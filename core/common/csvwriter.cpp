#include "csvwriter.h"

#include <QFile>
#include <QTextStream>

namespace {

QString quoted(const QString &cell)
{
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

} // namespace

CsvWriter::CsvWriter() = default;

void CsvWriter::setHeaders(const QStringList &headers)
{
    for (const QString &header : headers)
        m_headers << quoted(header);
}

void CsvWriter::addString(const QStringList &cells)
{
    QStringList row;
    for (const QString &cell : cells)
        row << (cell.isEmpty() ? QStringLiteral(" ") : quoted(cell));
    m_strings << row;
}

bool CsvWriter::save(const QString &fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    QTextStream out(&file);
    out << m_headers.join(QLatin1Char(';')) << '\n';
    for (const QStringList &row : m_strings)
        out << row.join(QLatin1Char(';')) << '\n';
    return true;
}

void CsvWriter::clear()
{
    m_headers.clear();
    m_strings.clear();
}
