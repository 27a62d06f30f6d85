// Legacy binary workbooks through libfreexl (see grid_xls_legacy.h).

#include "controls/grid/grid_xls_legacy.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/floatconv.h"

#include <QFile>
#include <freexl.h>

namespace gridxlslegacy {

namespace {

// Owns one open workbook for as long as the object lives. A failed open throws from the
// constructor, so code holding a THandle can use get() without checking it.
class THandle
{
public:
    explicit THandle(const QString &fileName)
    {
        const int rc = freexl_open(QFile::encodeName(fileName).constData(), &FHandle);
        if (rc != FREEXL_OK)
            throw gridxlsx::EXlsxError(
                QStringLiteral("Cannot read the workbook \"%1\" (legacy format, error %2)").arg(fileName).arg(rc));
    }
    ~THandle()
    {
        if (FHandle)
            freexl_close(FHandle);
    }
    // A copy would close the same library handle a second time.
    THandle(const THandle &) = delete;
    THandle &operator=(const THandle &) = delete;
    const void *get() const { return FHandle; }

private:
    const void *FHandle = nullptr;
};

// The position of a name in the list is its sheet index, which ReadSheet relies on. A sheet
// without a name therefore raises an error; skipping it would shift those after it.
QStringList Names(const THandle &h)
{
    unsigned int count = 0;
    if (freexl_get_info(h.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw gridxlsx::EXlsxError(QStringLiteral("The workbook names no sheets"));
    QStringList names;
    // The library takes a 16-bit index; 65536 would wrap round to sheet 0.
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(h.get(), static_cast<unsigned short>(i), &name) != FREEXL_OK || !name)
            throw gridxlsx::EXlsxError(QStringLiteral("The workbook's sheet %1 has no name").arg(i + 1));
        names << QString::fromUtf8(name);
    }
    return names;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS" in the local forms.
QString DateTimeText(const char *text, int type)
{
    const QString t = QString::fromLatin1(text);
    const auto num = [&t](int from, int len) { return t.mid(from, len).toInt(); };
    TDateTime d = 0, time = 0;
    // A date that cannot be encoded is returned as the library wrote it.
    if (type != FREEXL_CELL_TIME && !TryEncodeDate(num(0, 4), num(5, 2), num(8, 2), d))
        return t;
    // In a combined value the time starts at 11, behind the ten date characters and the space.
    const int at = type == FREEXL_CELL_TIME ? 0 : 11;
    // The time is a fraction of a day: "06:30:00" gives 23400 / 86400, about 0.27, which can be
    // added to the date.
    if (type != FREEXL_CELL_DATE)
        time = (num(at, 2) * 3600 + num(at + 3, 2) * 60 + num(at + 6, 2)) / 86400.0;
    if (type == FREEXL_CELL_DATE)
        return DateToStr(d);
    if (type == FREEXL_CELL_TIME)
        return TimeToStr(time);
    return DateTimeToStr(d + time);
}

} // namespace

bool IsLegacyWorkbook(const QString &FileName)
{
    QFile f(FileName);
    // A shorter file yields fewer than eight bytes and so compares unequal.
    return f.open(QIODevice::ReadOnly) && f.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

QStringList SheetNames(const QString &FileName) { return Names(THandle(FileName)); }

gridxlsx::TSheetCells ReadSheet(const QString &FileName, const QString &SheetName, bool &Found)
{
    const THandle h(FileName);
    const QStringList names = Names(h);
    int index = SheetName.isEmpty() ? 0 : int(names.lastIndexOf(SheetName));
    // The upper bound matters for an empty name: index 0 is not found in a workbook without
    // sheets.
    Found = index >= 0 && index < names.size();
    gridxlsx::TSheetCells out;
    if (!Found)
        return out;
    unsigned int rows = 0;
    unsigned short cols = 0;
    // The sheet has to be selected first, as the dimensions and cell values are read from the
    // active one.
    if (freexl_select_active_worksheet(h.get(), static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(h.get(), &rows, &cols) != FREEXL_OK)
        throw gridxlsx::EXlsxError(QStringLiteral("The sheet \"%1\" cannot be read").arg(SheetName));
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h.get(), r, c, &v) != FREEXL_OK)
                throw Exception(QStringLiteral("Incorrect XLS file"));
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = FloatToStr(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: text = QString::fromUtf8(v.value.text_value); break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: text = DateTimeText(v.value.text_value, v.type); break;
            // This continues the column loop, so empty cells and other types add no entry.
            default: continue;
            }
            // The library counts rows and columns from 0, the result from 1.
            out.Add(int(r) + 1, int(c) + 1, std::move(text));
        }
    return out;
}

} // namespace gridxlslegacy
