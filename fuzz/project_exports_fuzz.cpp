// The exports on a damaged project folder: ParGen.xml, the BACnet object
// table, M_Bus.xml and the custom M-Bus table come from the input, and the
// GSD, GSDML (both kinds), objects map and PROFINET map exports run on it.
// Byte 0 picks the edition; the rest is the four files, separated by the
// byte 0x1E. Invariants:
//  - every export either writes its file or stops with an Exception-derived
//    error, and a stopped export leaves the earlier file as it was;
//  - a written CSV file has CR LF line ends only;
//  - a ParGen.xml the dialog of the export's edition does not load stops
//    every export that reads it.

#include "app/converter_types.h"
#include "app/project/pargen_values.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "export/gsd_file.h"
#include "export/gsdml_file.h"
#include "export/objects_map_file.h"
#include "export/profinet_map_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/services/file_dialog_service.h"
#include "platform/services/message_box_service.h"
#include "fuzz_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace project_exports_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "project_exports invariant failed: %s %s\n", what, qPrintable(detail.left(300)));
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

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The save dialog answers with the output file; every question is a Yes.
class TAnswers final : public IFileDialogService, public IMessageBoxService
{
public:
    QString Target;
    TFileDialogResult Open(const TFileDialogOptions &) override { return {}; }
    TFileDialogResult Save(const TFileDialogOptions &) override { return {true, Target, 1}; }
    TModalResult Show(const QString &, const QString &, TMsgIcon, TMsgButtons) override { return mrYes; }
};

// Runs one export over an earlier file: written whole, or stopped with the
// earlier file kept. Returns whether it wrote.
bool Run(const char *name, const QString &out, const std::function<void()> &exportFile)
{
    Write(out, "earlier");
    try {
        exportFile();
    } catch (const Exception &) {
        if (Read(out) != "earlier")
            Fail("a stopped export changed its file", QLatin1String(name));
        return false;
    }
    return Read(out) != "earlier";
}

void Check_Csv(const QString &path)
{
    const QByteArray text = Read(path);
    if (text.count('\n') != text.count("\r\n"))
        Fail("a CSV line not ended by CR LF", path);
}

} // namespace

extern "C" int LW_FUZZ_TEST(project_exports)(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 17)
        return 0;
    static const int types[] = {0, 1, 2, 4, 8, 9, 16, 18, 20, 21, 1002, 1003};
    const int type = types[data[0] % (sizeof types / sizeof types[0])];
    if (!Lang_Strings)
        Set_Default_Texts();
    Converter_Type = type;
    Set_Folders(Folder().path());
    Project_Name = QStringLiteral("Fuzz");
    Project_Folder = Projects_Folder + QStringLiteral("/Fuzz");
    QDir().mkpath(Project_Folder);
    Set_Files();

    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)).split('\x1e');
    const QString files[] = {ParGen_File, BACnet_SetAccess_File, MBus_File, MBus_Custom_RV_File};
    for (int i = 0; i < 4; ++i) {
        QFile::remove(files[i]);
        if (i < parts.size() && !files[i].isEmpty())
            Write(files[i], parts[i]);
    }

    // Whether the Set Communication dialog of an edition loads ParGen.xml.
    const auto loads = [](int edition) {
        if (!QFileInfo::exists(ParGen_File))
            return true;
        TParGen_Values values;
        std::vector<TParGen_Note> notes;
        try {
            values.Load_ParGen(ParGen_File, edition, {}, &notes);
            return notes.empty();
        } catch (const Exception &) {
            return false;
        }
    };
    const bool parGenLoads = loads(type);

    TAnswers answers;
    const QString gsd = Folder().filePath(QStringLiteral("out.gsd"));
    answers.Target = gsd;
    if (Run("GSD", gsd, [&] { gsd::Create_GSD_File(answers, answers); }) && !parGenLoads)
        Fail("the GSD export took a ParGen.xml the dialog does not load");

    const QString gsdml = Folder().filePath(QStringLiteral("out.xml"));
    if (Run("GSDML", gsdml, [&] { gsdml::Write_GSDML_File(ParGen_File, gsdml); }) && !loads(converter::PROFINET))
        Fail("the GSDML export took a ParGen.xml the dialog does not load");
    if (Run("GSDML M-Bus", gsdml, [&] { gsdml::Write_GSDML_File_MBus(ParGen_File, gsdml); })
        && !loads(converter::MBus_PROFINET))
        Fail("the M-Bus GSDML export took a ParGen.xml the dialog does not load");

    const QString map = Folder().filePath(QStringLiteral("map.csv"));
    if (Run("objects map", map, [&] { objmap::Build_Objects_Map(objmap::TObjectsMapSources::From_Shared_State(), map); }))
        Check_Csv(map);

    const QString pn = Folder().filePath(QStringLiteral("pn.csv"));
    if (Run("PROFINET map", pn, [&] { Export_PROFINET_Map_File(pn); }))
        Check_Csv(pn);
    return 0;
}

} // namespace project_exports_fuzz
