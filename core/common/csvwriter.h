#ifndef CSVWRITER_H
#define CSVWRITER_H

#include "core_global.h"

#include <QList>
#include <QStringList>

// Collects a header line and rows of text cells and writes them as a
// semicolon-separated file. Cells are quoted but never escaped.
class ZYNCORE_EXPORT CsvWriter
{
public:
    typedef QList<QStringList> Strings;

    CsvWriter();

    void setHeaders(const QStringList &headers);
    void addString(const QStringList &cells);
    // False only when the file can't be opened for writing.
    bool save(const QString &fileName) const;
    void clear();

private:
    QStringList m_headers;
    Strings m_strings;
};

#endif // CSVWRITER_H
