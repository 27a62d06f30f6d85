// The EDE export's input: the project name and the BACnet object table (with
// a ParGen.xml the dialog accepts). The first byte picks the converter type
// (0, 2, 3, 4), the second the length of the project name that follows, the
// rest is the object table file. Invariants:
//  - the export either writes the file or stops with an Exception-derived
//    error, and a stopped export leaves no file;
//  - the file lists exactly the objects the image holds (same instances);
//  - every line of the file ends with CR LF and has its fixed number of ";";
//  - the export refuses whatever the image build refuses, and refuses
//    otherwise only for a field that would break the file.

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "export/ede_file.h"
#include "image/build/image_build.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "fuzz_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace ede_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "ede invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write the input file", path);
}

} // namespace

extern "C" int LW_FUZZ_TEST(ede)(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 18)
        return 0;
    static const int types[] = {0, 2, 3, 4};
    const int type = types[data[0] % 4];
    const size_t nameLength = std::min<size_t>(data[1] % 32, size - 2);
    if (!Lang_Strings)
        Set_Default_Texts();
    Converter_Type = type;

    const QString folder = Folder().path();
    ede::TEDESources sources;
    sources.Converter_Type = type;
    sources.Project_Name = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(nameLength));
    sources.ParGen_File = folder + QStringLiteral("/ParGen.xml");
    sources.BACnet_SetAccess_File = folder + QStringLiteral("/objects.xml");
    Write(sources.ParGen_File, "<Par_Gen><BACnet_Type>0</BACnet_Type><BACnet_DEV_IDE>77</BACnet_DEV_IDE></Par_Gen>");
    Write(sources.BACnet_SetAccess_File,
          QByteArray(reinterpret_cast<const char *>(data + 2 + nameLength), qsizetype(size - 2 - nameLength)));
    const QString out = folder + QStringLiteral("/points.csv");
    QFile::remove(out);

    // The image's objects.
    image::TImageSources img;
    img.Converter_Type = type;
    img.ParGen_File = sources.ParGen_File;
    img.BACnet_SetAccess_File = sources.BACnet_SetAccess_File;
    std::set<int> imageInstances;
    QString imageError;
    try {
        image::TImageBuild build(img);
        switch (type) {
        case 0: build.Create_Bin_ModbusM(); break;
        case 2: build.Create_Bin_ModbusS(); break;
        case 3: build.Create_Bin_ModbusTCPM(); break;
        case 4: build.Create_Bin_ModbusTCPS(); break;
        }
        for (int i = 0; i < build.BACnet_Obj_Table.Count(); ++i)
            imageInstances.insert(build.BACnet_Obj_Table.Entry(i).Instance);
    } catch (const Exception &e) {
        imageError = e.Message();
        if (imageError.isEmpty())
            imageError = QStringLiteral("?");
    }

    ede::TEDEExport run(sources);
    try {
        run.Build_EDE_Objects_SetAccess();
        run.Write_EDE_File(out);
    } catch (const Exception &e) {
        if (QFileInfo::exists(out))
            Fail("a refused export left a file");
        if (imageError.isEmpty() && !e.Message().contains(QLatin1String("break the lines")))
            Fail("the export refused what the image takes", e.Message());
        return 0;
    }
    if (!imageError.isEmpty()) {
        // The image may also stop on what the export does not read (the text
        // area of the names is the image's alone).
        if (!imageError.contains(QLatin1String("names do not fit")))
            Fail("the export took what the image refuses", imageError);
        return 0;
    }
    if (int(run.EDE_Objects.size()) != int(imageInstances.size()))
        Fail("the export lists another number of objects than the image holds");
    for (const TBACnet_EDE_Obj &o : run.EDE_Objects)
        if (!imageInstances.count(o.ObjectInstance.toInt()))
            Fail("the export lists an object the image does not hold", o.ObjectInstance);

    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        Fail("the export wrote no file");
    const QByteArray bytes = f.readAll();
    if (!bytes.endsWith("\r\n"))
        Fail("the file does not end with CR LF");
    const QList<QByteArray> lines = bytes.left(bytes.size() - 2).split('\n');
    if (lines.size() != 7 + int(run.EDE_Objects.size()))
        Fail("the file has another number of lines than header and objects");
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (i + 1 < lines.size() && !line.endsWith('\r'))
            Fail("a line break without CR");
        if (line.count('\r') > (i + 1 < lines.size() ? 1 : 0))
            Fail("a stray CR inside a line");
        // Header and object lines alike: seven fields, each closed by ";".
        if (line.count(';') != 7)
            Fail("a line has another number of fields", QString::fromLatin1(line));
    }
    return 0;
}

} // namespace ede_fuzz
