#pragma once

// Delimited text as the grid writes and reads it: field quoting, separator
// detection, record splitting and field splitting. No grid here; the grid's
// SaveToCSV / LoadFromCSV walk their cells and call these.

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace gridcsv {

struct TCSVWriteOptions
{
    QChar Delimiter = QLatin1Char(',');
    bool AlwaysQuotes = false;
    bool QuoteEmptyCells = true;
    bool JavaCSV = false;
};

// One field as written. A line break inside a field never ends the line: it
// becomes character 11 inside double quotes ("~" with JavaCSV), whatever
// other quoting the field got, so every reader sees one line per row.
QString EncodeField(const QString &text, const TCSVWriteOptions &options);

// EncodeField appended to out; plain fields are copied without a string
// of their own.
void AppendField(QString &out, QStringView text, const TCSVWriteOptions &options);

// The separator chosen from the first two lines among ",;#\t|@*-+&", or
// QChar(0) when none of them occurs. The "|" of a wide form's "|\" at a
// field's start is not counted.
QChar DetectDelimiter(const QString &line1, const QString &line2);

// The lines of a text, split at CR LF, CR or LF; a final line break adds no
// empty line.
QStringList SplitLines(const QString &text);

// The records of a text: like SplitLines, except that a line break inside a
// field that opens with a double quote stays in the field (as CR LF) until
// the quote closes. A quote that never closes, or closes with text right
// after it, opens no multi-line field.
QStringList SplitRecords(const QString &text, QChar delimiter);
// The same as views: pieces of text, or of texts made in `made` (records
// with line breaks inside a field). Views stay valid while both live.
void SplitRecordViews(const QString &text, QChar delimiter, std::vector<QStringView> &records,
                      std::deque<QString> &made);

// The fields of one record. With JavaCSV "~" becomes CR LF and a field of
// exactly "^" the empty text; otherwise character 11 becomes CR LF. A record
// without the delimiter (or with delimiter QChar(0)) is one field; an empty
// rest after the last delimiter adds no field.
QStringList SplitFields(const QString &record, QChar delimiter, bool javaCSV);
// The same as views appended to `fields`: pieces of the record, or of texts
// made in `made` when a field's text changes.
void SplitFieldViews(QStringView record, QChar delimiter, bool javaCSV, std::vector<QStringView> &fields,
                     std::deque<QString> &made);

// How many fields SplitFieldViews finds in a record, without making them
// when the record holds no quote.
std::size_t CountFields(QStringView record, QChar delimiter, bool javaCSV);

// The reader's one-scan shortcuts (lines without quotes, records without
// quotes or marks, field counts) are on; off, every line, record and field
// takes the field-by-field walk they shortcut, which gives the same result.
void SetOneScanPaths(bool on);

} // namespace gridcsv
