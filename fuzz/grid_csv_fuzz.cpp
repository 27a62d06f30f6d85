// Delimited text files read by the grid. Invariants:
//  - loading raises nothing but "File is empty" (and then changes nothing);
//  - every field of the first record the grid writes for a text comes back
//    as that text (line breaks as CR LF, leading blanks of unquoted fields
//    dropped, as the reader does).

#include "controls/grid/files/formats/csv/grid_csv.h"

#include "grid_files_common.h"
#include "platform/rtl/streams.h"
#include "fuzz_target.h"

#include <cstdint>
#include <memory>

namespace grid_csv_fuzz {

using namespace gridfuzz;

namespace {

QString NormalBreaks(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\r') || s[i] == QLatin1Char('\n')) {
            out += QStringLiteral("\r\n");
            if (s[i] == QLatin1Char('\r') && i + 1 < s.size() && s[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

extern "C" int LW_FUZZ_INIT(grid_csv)(int *, char ***)
{
    EnsureApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_csv)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    if (size > 1 << 16)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::unique_ptr<TLoomStringGrid> g(NewGrid());
    const QString before = Snapshot(*g);
    TMemoryStream ms(bytes);
    try {
        g->LoadFromCSVStream(ms, size > 0 ? data[0] % 4 - 1 : -1);
    } catch (const Exception &e) {
        if (e.Message() != QLatin1String("File is empty"))
            Fail("unexpected error", e.Message());
        if (Snapshot(*g) != before)
            Fail("an empty file changed the grid");
    } catch (...) {
        Fail("loading raised a foreign exception");
    }

    // One field written and read back.
    const QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar(11)))
        return 0; // character 11 is the format's own line-break mark
    for (bool always : {false, true}) {
        gridcsv::TCSVWriteOptions o;
        o.AlwaysQuotes = always;
        const QString field = gridcsv::EncodeField(text, o);
        const QStringList records = gridcsv::SplitRecords(field + QStringLiteral(",end\r\n"), QLatin1Char(','));
        if (records.size() != 1)
            Fail("a written field spans records", field);
        const QStringList fields = gridcsv::SplitFields(records.front(), QLatin1Char(','), false);
        QString expected = NormalBreaks(text);
        if (!field.startsWith(QLatin1Char('"'))) {
            // The reader drops an unquoted field's leading blanks (the ",end"
            // after it keeps the record long enough for all of them).
            qsizetype lead = 0;
            while (lead < expected.size() && expected[lead] == QLatin1Char(' '))
                ++lead;
            expected = expected.mid(lead);
        }
        if (fields.size() != 2 || fields[0] != expected || fields[1] != QLatin1String("end"))
            Fail("a written field did not read back", field);
    }
    return 0;
}

} // namespace grid_csv_fuzz
