// Language files (LANGUAGE/<name>.lng). Invariants:
//  - decoding and line parsing never fail and only name entries of the table;
//  - Load_Language_File raises nothing but EFileError, and afterwards every
//    entry a line sets holds the text of the last line that sets it, while
//    every other entry keeps its English default.

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "app/texts/language_file.h"
#include "platform/rtl/exceptions.h"
#include "fuzz_target.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace language_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "language invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace

extern "C" int LW_FUZZ_TEST(language)(const uint8_t *data, size_t size)
{
    if (size > 1 << 18)
        return 0;
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Set_Default_Texts();

    // What the file should set, line by line.
    std::map<int, QString> expected;
    const QString text = Decode_Language_File(bytes);
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &line : normalized.split(QLatin1Char('\n'))) {
        int index = -1;
        QString value;
        if (Parse_Language_Line(line, index, value)) {
            if (index < 0 || index >= Lang_Count)
                Fail("a line names an entry outside the table", line);
            expected[index] = value;
        }
    }

    const QString file = dir.path() + QStringLiteral("/Fuzz.lng");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail("cannot write the input file");
        f.write(bytes);
    }
    std::map<int, QString> defaults;
    for (int i = 0; i < Lang_Count; ++i)
        defaults[i] = Lang_Text(i);
    try {
        Load_Language_File(file);
    } catch (const EFileError &) {
        return 0;
    } catch (...) {
        Fail("loading a language file raised something else than EFileError");
    }
    for (int i = 0; i < Lang_Count; ++i) {
        const auto it = expected.find(i);
        const QString want = it != expected.end() ? it->second : defaults[i];
        if (Lang_Text(i) != want)
            Fail("an entry holds another text than the file sets", QString::number(i));
    }
    return 0;
}

} // namespace language_fuzz
