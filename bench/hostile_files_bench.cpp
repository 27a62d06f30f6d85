// Reading hostile packages and pictures as the program reads them, each
// beside a plain file of the same kind read the same way in the same run.
// hostile_files.py (beside this file) makes them: workbooks and documents
// whose end records repeat thousands of times over local headers with 64 KB
// extra fields, workbooks whose sheet part is named in 65,000 cases and asked
// for in another, PNGs of a thousand compressed text chunks of 7 MiB each,
// and those PNGs as the picture of a rich cell (hex and \bin); each at its
// first size and at twice that. The roads: the sheet list and the load of a
// workbook into the grid, appending a table to a document, loading a
// picture, and a rich cell set up in the grid from a file (cellset: what the
// other cell roads do before they start) and read by a paint (cellpaint) and by its editor
// (celledit), and read and written back as cell text by the editor
// (cellsave: not a read, and it holds the cell's text four times over, twice
// in the grid, once read, once written); and parts parsed whole (see
// RegisterPartWeight), on those roads and a save into a workbook (save).
//
// Each read runs in a process of its own (this program started again with
// --road), so that its peak resident size is its own. A row reports the
// road's CPU and wall time and its peak resident size (VmHWM, reset where the
// road starts: a rich cell is set up first), the same for the whole process
// (process_cpu_ms, process_peak_MB: its CPU time and its VmHWM), what
// came of it ("read ..." or "refused: ...") and "cpu/peer", the road's CPU
// time over that of the plain file on the same road in this run. Goal: every
// hostile file read or refused within 2 s of CPU time and 200 MB, the whole
// process counted; a label says "OVER" otherwise. The load average is printed
// at the start and the end.
// Build in Release with -DLOOMWRIGHT_BENCH=ON (or -DLOOMWRIGHT_TESTS=ON) and run
// `hostile_files_bench`; `hostile_files_bench --road ROAD FILE` runs one read.

#include "controls/grid/edit/loom_rich_edit.h"
#include "controls/grid/files/rtf_codec.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/html/html_picture.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/exceptions.h"

#include "bench_scale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A file's bytes as a cell text (one character a byte, as grid files and
// the clipboard give RTF), made a megabyte at a time: the file's bytes are
// never held whole beside the text.
QString CellTextOfFile(const QString &path)
{
    QFile f(path);
    QString text;
    if (!f.open(QIODevice::ReadOnly))
        return text;
    text.resize(qsizetype(f.size()));
    char16_t *to = reinterpret_cast<char16_t *>(text.data());
    qsizetype at = 0;
    for (QByteArray part; at < text.size() && !(part = f.read(std::min<qsizetype>(1 << 20, text.size() - at))).isEmpty();
         at += part.size())
        for (qsizetype k = 0; k < part.size(); ++k)
            to[at + k] = char16_t(uchar(part[k])); // Latin-1: each byte its character
    text.truncate(at);
    return text;
}

long PeakKb();

// The process's own peak before VmHWM was last reset (see ProcessPeakKb).
long gPeakBeforeReset = 0;

// The peak resident size is counted from here on (Linux: VmHWM is reset).
void ResetPeak()
{
    gPeakBeforeReset = std::max(gPeakBeforeReset, PeakKb());
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// VmHWM, the peak resident size since the process started or ResetPeak, in KB.
long PeakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// The CPU time the road itself takes and its peak, set by Start: what the
// process did before (its start, a cell set up) is not counted.
double gRoadCpu0 = 0;
void Start()
{
    ResetPeak();
    gRoadCpu0 = CpuMs();
}

// A picture a mini-HTML text names (the road that decodes GIF): loaded from
// its file and every frame shown.
QString HtmlPictureRoad(const QString &path)
{
    THTMLPicture picture;
    picture.LoadFromFile(path);
    if (picture.GetEmpty())
        return QStringLiteral("refused (shows nothing)");
    const int frames = picture.ShownFrameCount();
    for (int i = 2; i <= frames; ++i)
        picture.SetFrame(i);
    return QStringLiteral("read %1 x %2, %3 frames").arg(picture.Width()).arg(picture.Height()).arg(frames);
}

// A sheet saved into a copy of a workbook, over its first sheet "S1" (the
// road of a save into a workbook someone sent).
QString SaveIntoCopy(TLoomStringGrid &grid, const QString &path)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.xlsx"));
    QFile::copy(path, copy);
    grid.SetCells(1, 1, QStringLiteral("a"));
    grid.SetCells(2, 2, QStringLiteral("b"));
    grid.SaveToXLSSheet(copy, QStringLiteral("S1"));
    return QStringLiteral("saved, %1 bytes").arg(QFileInfo(copy).size());
}

// One read on one road; what came of it, in a few words.
QString RunRoad(const QString &road, const QString &path)
{
    TLoomStringGrid grid(nullptr);
    grid.SetColCount(3);
    grid.SetRowCount(3);
    Start();
    try {
        if (road == QLatin1String("sheets"))
            return QStringLiteral("read %1 sheets").arg(grid.GetXLSSheets(path).size());
        if (road == QLatin1String("load")) {
            grid.LoadFromXLS(path);
            return QStringLiteral("read %1 x %2 (A1 \"%3\")").arg(grid.ColCount()).arg(grid.RowCount()).arg(grid.Cells(1, 1));
        }
        if (road == QLatin1String("append")) {
            // Into a copy: the file itself is read again by the next run.
            QTemporaryDir dir;
            const QString copy = dir.filePath(QStringLiteral("copy.docx"));
            QFile::copy(path, copy);
            grid.SetCells(1, 1, QStringLiteral("a"));
            grid.SetCells(2, 2, QStringLiteral("b"));
            grid.SetText(QStringLiteral("Caption"));
            grid.AppendToDoc(copy, QString());
            return QStringLiteral("appended, %1 bytes").arg(QFileInfo(copy).size());
        }
        if (road == QLatin1String("save"))
            return SaveIntoCopy(grid, path);
        if (road == QLatin1String("picture")) {
            TPicture picture;
            picture.LoadFromFile(path);
            return QStringLiteral("read %1 x %2").arg(picture.Width()).arg(picture.Height());
        }
        if (road == QLatin1String("html"))
            return HtmlPictureRoad(path);
        if (road == QLatin1String("cellpaint") || road == QLatin1String("celledit")
            || road == QLatin1String("cellsave") || road == QLatin1String("cellset")) {
            // A cell holds RTF one byte per character, as grid files and the
            // clipboard give it.
            grid.SetColWidths(1, 200);
            grid.SetRowHeights(1, 60);
            grid.SetCells(1, 1, CellTextOfFile(path));
            if (road == QLatin1String("cellset"))
                return QStringLiteral("set a cell of %1 characters").arg(grid.CellView(1, 1).size());
            Start();
            if (road == QLatin1String("cellpaint")) {
                const QTextDocument *doc = grid.RichCellDocument(1, 1);
                return QStringLiteral("read %1 characters, %2 pictures decoded")
                    .arg(doc ? doc->characterCount() : 0)
                    .arg(grid.RichPictureDecodes());
            }
            // The editor reads it whole (and gives it back as cell text).
            TLoomRichEdit *edit = grid.InplaceRichEdit();
            grid.CellToRich(1, 1, edit);
            if (road == QLatin1String("celledit"))
                return QStringLiteral("read %1 characters").arg(edit->Document()->characterCount());
            const QString back = grid.RichToString(edit);
            return QStringLiteral("read %1 characters, wrote %2 back")
                .arg(edit->Document()->characterCount())
                .arg(back.size());
        }
    } catch (const Exception &e) {
        return QStringLiteral("refused: ") + e.Message().left(160);
    }
    return QStringLiteral("no road ") + road;
}

// One read's run in a process of its own: the road's CPU time and peak, and
// the whole process's (its start and the cell's setting up too).
struct TRun {
    double Ms = -1;
    double CpuMs = 0;
    double PeakMb = 0;
    double ProcessCpuMs = 0;
    double ProcessPeakMb = 0;
    std::string Outcome;
};

TRun ChildRun(const QString &road, const QString &path)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--road"), road, path});
    p.waitForFinished(-1);
    TRun r;
    const QByteArray out = p.readAllStandardOutput().trimmed();
    const QList<QByteArray> f = out.split(' ');
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || f.size() < 6)
        return r;
    r.Ms = f[0].toDouble();
    r.CpuMs = f[1].toDouble();
    r.PeakMb = f[2].toDouble() / 1024.0;
    r.ProcessCpuMs = f[3].toDouble();
    r.ProcessPeakMb = f[4].toDouble() / 1024.0;
    qsizetype at = 0;
    for (int i = 0; i < 5; ++i)
        at += f[i].size() + 1;
    r.Outcome = out.mid(at).toStdString();
    return r;
}

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

bool MakeFiles()
{
    QProcess p;
    QStringList args{QStringLiteral(LW_HOSTILE_FILES_SCRIPT), Dir().path()};
    if (BenchSmoke())
        args << QStringLiteral("--smoke");
    // Debian's interpreter: another python3 on the PATH may lack openpyxl.
    p.start(QStringLiteral("/usr/bin/python3"), args);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    // Honest progressive photos, the peers of the empty scans: a gradient
    // with noise, written by libjpeg's encoder in its progressive mode.
    for (const QSize size : {QSize(4096, 4096), QSize(8192, 4096)}) {
        const int side = BenchSmoke() ? 8 : 1;
        QImage photo(size / side, QImage::Format_RGB32);
        quint32 seed = 1;
        for (int y = 0; y < photo.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = int(seed >> 27);
                line[x] = qRgb((x / 16 + noise) & 0xFF, (y / 16 + noise) & 0xFF, ((x + y) / 32) & 0xFF);
            }
        }
        QImageWriter writer(Dir().filePath(QStringLiteral("progressive_%1.jpg")
                                               .arg(size.width() == size.height() ? QStringLiteral("4096")
                                                                                  : QStringLiteral("8192x4096"))),
                            "jpeg");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(true);
        if (!writer.write(photo))
            return false;
    }
    return true;
}

// The plain file's CPU time per road, from this run (measured first).
std::map<std::string, double> gPeerCpuMs;

void Road(benchmark::State &state, const QString &road, const QString &file, bool peer)
{
    static const bool made = MakeFiles();
    if (!made) {
        state.SkipWithError("hostile_files.py did not make the files");
        return;
    }
    TRun last;
    std::vector<double> cpu, processCpu;
    double peak = 0, processPeak = 0;
    for (auto _ : state) {
        last = ChildRun(road, Dir().filePath(file));
        if (last.Ms < 0) {
            state.SkipWithError("the read did not run");
            return;
        }
        cpu.push_back(last.CpuMs);
        processCpu.push_back(last.ProcessCpuMs);
        peak = std::max(peak, last.PeakMb);
        processPeak = std::max(processPeak, last.ProcessPeakMb);
        state.SetIterationTime(last.Ms / 1000.0);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(processCpu.begin(), processCpu.end());
    const double median = cpu[cpu.size() / 2], processMedian = processCpu[processCpu.size() / 2];
    state.counters["cpu_ms"] = median;
    state.counters["peak_MB"] = peak;
    state.counters["process_cpu_ms"] = processMedian;
    state.counters["process_peak_MB"] = processPeak;
    if (peer)
        gPeerCpuMs[road.toStdString()] = median;
    else if (const auto it = gPeerCpuMs.find(road.toStdString()); it != gPeerCpuMs.end() && it->second > 0)
        state.counters["cpu/peer"] = median / it->second;
    const bool over = !peer && (processMedian > 2000 || processPeak > 200);
    state.SetLabel((over ? "OVER " : "") + last.Outcome);
}

void PrintLoad(const char *when)
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load average %s: %s\n", when, f.readAll().trimmed().constData());
}

// A road, the plain file of the same kind it reads first (the peer) and its
// files. The smoke run of the test build reads the peer and Smoke only: one
// of the files at the smallest size hostile_files.py --smoke makes (each read
// is a process of its own, and a hundred of them under the sanitizers took
// minutes).
struct TCase {
    const char *Road;
    const char *Peer;
    std::vector<const char *> Files;
    const char *Smoke;
};

// Registers each case's reads, the peer's first, each as a benchmark of its
// own named after its road and file.
void RegisterCases(const std::vector<TCase> &cases, int runs)
{
    const bool smoke = BenchSmoke();
    for (const TCase &c : cases) {
        const QString road = QString::fromLatin1(c.Road);
        const auto add = [&](const char *file, bool peer) {
            benchmark::RegisterBenchmark((std::string("BM_") + c.Road + (peer ? "/peer:" : "/") + file).c_str(),
                                         [road, name = QString::fromLatin1(file), peer](benchmark::State &state) {
                                             Road(state, road, name, peer);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(runs);
        };
        add(c.Peer, true);
        for (const char *f : smoke ? std::vector<const char *>{c.Smoke} : c.Files)
            add(f, false);
    }
}

// The walks made before a decoder sees a picture: JPEGs of many application
// and comment segments, a GIF frame whose codes make billions of pixels, a
// PNG whose image data runs gigabytes past its rows; beside them the same
// bytes where no decoder expands them (bigcom: a few large comments;
// lzwcom, idatprvt: comment blocks, a private chunk) and honest files.
std::vector<TCase> PictureWalkCases()
{
    return {
        {"picture", "plain.jpg",
         {"bigcom_1.jpg", "bigcom_2.jpg", "app1_1.jpg", "app1_2.jpg", "app2_1.jpg", "app2_2.jpg", "com_1.jpg",
          "com_2.jpg"},
         "app1_1.jpg"},
        {"html", "plain_1400.gif", {"lzwcom_1.gif", "lzwcom_2.gif", "lzw_1.gif", "lzw_2.gif", "plain.jpg", "app1_2.jpg"},
         "lzw_1.gif"},
        // Scans walked over a screen's picture: empty AC bands beside an
        // honest progressive photo of the same size (refused past the bound).
        {"picture", "progressive_4096.jpg", {"acscans_17_4096.jpg", "acscans_400_4096.jpg"}, "acscans_400_4096.jpg"},
        {"picture", "progressive_8192x4096.jpg", {"acscans_17_8192x4096.jpg", "acscans_400_8192x4096.jpg"},
         "acscans_400_8192x4096.jpg"},
        {"picture", "plain_64.png",
         {"idatprvt_1.png", "idatprvt_2.png", "idat_1.png", "idat_2.png", "plain_64.ico", "idat_1.ico", "idat_2.ico"},
         "idat_1.ico"},
        {"cellpaint", "plain_jpeg_hex.rtf",
         {"app1_1_hex.rtf", "app1_2_hex.rtf", "app1_2_bin.rtf", "idat_1_hex.rtf", "idat_2_hex.rtf", "idat_2_bin.rtf"},
         "idat_1_hex.rtf"},
        {"celledit", "plain_jpeg_hex.rtf",
         {"app1_1_hex.rtf", "app1_2_hex.rtf", "app1_2_bin.rtf", "idat_1_hex.rtf", "idat_2_hex.rtf", "idat_2_bin.rtf"},
         "app1_1_hex.rtf"},
    };
}

// The package and picture roads (hostile_files.py's first files).
std::vector<TCase> PackageCases()
{
    return {
        {"sheets", "plain.xlsx",
         {"endrec_1.xlsx", "endrec_2.xlsx", "endrec1_1.xlsx", "endrec1_2.xlsx", "endrec4_1.xlsx", "endrec4_2.xlsx",
          "fold_1000_1.xlsx", "fold_1000_2.xlsx", "fold_10000_1.xlsx", "fold_10000_2.xlsx", "foldmany_2.xlsx"},
         "endrec_1.xlsx"},
        {"load", "plain.xlsx",
         {"endrec_1.xlsx", "endrec_2.xlsx", "endrec1_1.xlsx", "endrec1_2.xlsx", "endrec4_1.xlsx", "endrec4_2.xlsx",
          "fold_1000_1.xlsx", "fold_1000_2.xlsx", "fold_10000_1.xlsx", "fold_10000_2.xlsx", "foldmany_2.xlsx"},
         "fold_1000_1.xlsx"},
        {"append", "plain.docx", {"endrec_1.docx", "endrec_2.docx"}, "endrec_1.docx"},
        {"picture", "plain.png", {"prvt_1.png", "prvt_2.png", "ztxt_1.png", "ztxt_2.png", "itxt_1.png", "itxt_2.png"},
         "ztxt_1.png"},
        {"cellset", "plain_hex.rtf", {"prvt_1_hex.rtf", "prvt_2_hex.rtf", "ztxt_2_hex.rtf", "ztxt_2_bin.rtf"},
         "prvt_1_hex.rtf"},
        {"cellpaint", "plain_hex.rtf",
         {"plain_bin.rtf", "prvt_1_hex.rtf", "prvt_2_hex.rtf", "prvt_2_bin.rtf", "ztxt_1_hex.rtf", "ztxt_2_hex.rtf",
          "ztxt_1_bin.rtf", "ztxt_2_bin.rtf", "itxt_1_hex.rtf", "itxt_2_hex.rtf", "itxt_2_bin.rtf"},
         "ztxt_1_hex.rtf"},
        {"celledit", "plain_hex.rtf",
         {"plain_bin.rtf", "prvt_1_hex.rtf", "prvt_2_hex.rtf", "prvt_2_bin.rtf", "ztxt_1_hex.rtf", "ztxt_2_hex.rtf",
          "ztxt_1_bin.rtf", "ztxt_2_bin.rtf", "itxt_1_hex.rtf", "itxt_2_hex.rtf", "itxt_2_bin.rtf"},
         "itxt_1_bin.rtf"},
        {"cellsave", "plain_hex.rtf", {"ztxt_1_hex.rtf", "ztxt_2_hex.rtf", "ztxt_2_bin.rtf"}, "ztxt_1_hex.rtf"},
    };
}

// Parts parsed whole (hostile_files.py, make_part_weight_files): workbooks
// whose workbook part holds 100, 250 or 500 MiB of empty elements, or 250
// or 500 MiB as one text node, in an extension list; documents whose one run
// holds 250 or 500 MiB of text or character data; beside a workbook and a
// document of the same packed size of ordinary parts (the peers), a
// workbook of tens of megabytes of XML written by openpyxl, and documents a
// 1,000 x 10 table was appended to ten and twenty times. The smoke run's
// files are a mebibyte (_1) or two (_2).
std::vector<TCase> PartWeightCases()
{
    return {
        {"sheets", "wbcontrol.xlsx",
         {"honest.xlsx", "wbelems_100.xlsx", "wbelems_250.xlsx", "wbelems_500.xlsx", "wbtext_250.xlsx",
          "wbtext_500.xlsx"},
         "wbelems_1.xlsx"},
        {"load", "wbcontrol.xlsx",
         {"honest.xlsx", "wbelems_100.xlsx", "wbelems_250.xlsx", "wbelems_500.xlsx", "wbtext_250.xlsx",
          "wbtext_500.xlsx"},
         "wbtext_1.xlsx"},
        {"save", "wbcontrol.xlsx",
         {"honest.xlsx", "wbelems_100.xlsx", "wbelems_250.xlsx", "wbelems_500.xlsx", "wbtext_250.xlsx",
          "wbtext_500.xlsx"},
         "wbelems_1.xlsx"},
        {"append", "runcontrol.docx",
         {"grown_10.docx", "grown_20.docx", "runtext_250.docx", "runtext_500.docx", "runcdata_250.docx",
          "runcdata_500.docx"},
         "runcdata_1.docx"},
    };
}

// One budget for the parts a road holds at once, and what nobody shows
// (hostile_files.py, make_road_budget_files and make_scan_files): parts of
// 28 MiB of empty elements that pack to 1/1,800 (the workbook part, the
// styles part, all four small parts at once) beside a workbook of numbers of
// the same packed size; a million relationships beside the same bytes in a
// comment; a document of 28 MiB of empty paragraphs beside one of ordinary
// paragraphs of the same packed size and one of the same bytes as text;
// 250 MiB of blanks between two cells, between two shared strings, in a
// comment between two cells and in an attribute beside an honest sheet of a
// million rows; AC refinement scans of end-of-band runs
// (399 over 4,096 square, 99 over 8,192 square) and the fuzz corpus's slow
// unit beside honest progressive photos (the 8,192 square file has twice
// the pixels of its peer). These have one size (the smoke run's is smaller).
std::vector<TCase> RoadBudgetCases()
{
    return {
        {"sheets", "packed_control.xlsx", {"packed_wb.xlsx", "packed_styles.xlsx", "packed_four.xlsx"},
         "packed_wb.xlsx"},
        {"load", "packed_control.xlsx", {"packed_wb.xlsx", "packed_styles.xlsx", "packed_four.xlsx"},
         "packed_four.xlsx"},
        {"save", "packed_control.xlsx", {"packed_wb.xlsx", "packed_styles.xlsx", "packed_four.xlsx"},
         "packed_styles.xlsx"},
        {"load", "rels_1m_comment.xlsx", {"rels_1m.xlsx"}, "rels_1m.xlsx"},
        {"save", "rels_1m_comment.xlsx", {"rels_1m.xlsx"}, "rels_1m.xlsx"},
        {"append", "doc_control.docx", {"doc_empty_paragraphs_text.docx", "doc_empty_paragraphs.docx"},
         "doc_empty_paragraphs.docx"},
        {"load", "rows_1m.xlsx",
         {"blanks_cells.xlsx", "blanks_shared.xlsx", "blanks_comment.xlsx", "blanks_attribute.xlsx"},
         "blanks_cells.xlsx"},
        {"save", "rows_1m.xlsx",
         {"blanks_cells.xlsx", "blanks_shared.xlsx", "blanks_comment.xlsx", "blanks_attribute.xlsx"},
         "blanks_shared.xlsx"},
        {"picture", "progressive_4096.jpg", {"refine_399_4096.jpg", "slow_progressive_grey_4096_square.jpg"},
         "refine_399_4096.jpg"},
        {"picture", "progressive_8192x4096.jpg", {"refine_99_8192.jpg"}, "refine_99_8192.jpg"},
    };
}

// The save's search for formulas that read the written cells, the parts it
// reads, depth and shared strings (hostile_files.py, make_search_files and
// make_honest_files), each beside an ordinary workbook of the same packed
// size (NAME_peer.xlsx): a table named 20,000 times by the written sheet (tn),
// one of 1.2 million elements named 50 times (ot); a chain of 500 sheets
// beside a formula naming 600,000 sheets (ch; ch_none: the same formula
// naming none), 20 sheet entries sharing that part (fm); 30 shared formulas
// of 8 Mi characters whose first cells the target writes (sg); 250 MiB of
// blanks in a sheet declared Latin-1, windows-1252, UTF-16 and UTF-8 (en_*);
// entry names 32,499 folders deep (tl_1, tl_3) and a relationship target of
// 4 million (tl_target); an element nested 30 million deep after the sheet
// data, and 87 million never closed (dp_*); one shared string of 4 million
// letters shown by 200 cells (ss); and honest workbooks openpyxl writes:
// 30,000 hyperlinks in one sheet (sb_links), 60,000 defined names
// (sb_names), 30 sheets of 20,000 hyperlinks (sb_sheets); a rich cell of 64
// progressive JPEGs each just under one picture's bound of scans (jm).
std::vector<TCase> SearchCases()
{
    return {
        {"save", "tn_peer.xlsx", {"tn.xlsx"}, "tn.xlsx"},
        {"save", "ot_peer.xlsx", {"ot.xlsx"}, "ot.xlsx"},
        {"save", "ch_peer.xlsx", {"ch_none.xlsx", "ch.xlsx"}, "ch.xlsx"},
        {"save", "fm_peer.xlsx", {"fm.xlsx"}, "fm.xlsx"},
        {"save", "sg_peer.xlsx", {"sg.xlsx"}, "sg.xlsx"},
        {"save", "en_latin1_peer.xlsx", {"en_utf8.xlsx", "en_latin1.xlsx", "en_1252.xlsx", "en_utf16.xlsx"},
         "en_latin1.xlsx"},
        {"save", "tl_3_peer.xlsx", {"tl_1.xlsx", "tl_3.xlsx", "tl_target.xlsx"}, "tl_3.xlsx"},
        {"load", "dp_closed_peer.xlsx", {"dp_closed.xlsx", "dp_open.xlsx"}, "dp_closed.xlsx"},
        {"save", "dp_closed_peer.xlsx", {"dp_closed.xlsx", "dp_open.xlsx"}, "dp_open.xlsx"},
        {"load", "ss_peer.xlsx", {"ss.xlsx"}, "ss.xlsx"},
        {"load", "plain.xlsx", {"sb_links.xlsx", "sb_names.xlsx", "sb_sheets.xlsx"}, "sb_names.xlsx"},
        {"save", "plain.xlsx", {"sb_links.xlsx", "sb_names.xlsx", "sb_sheets.xlsx"}, "sb_sheets.xlsx"},
        {"celledit", "plain_jpeg_hex.rtf", {"jm_hex.rtf"}, "jm_hex.rtf"},
        {"cellsave", "plain_jpeg_hex.rtf", {"jm_hex.rtf"}, "jm_hex.rtf"},
    };
}

void Register()
{
    const int runs = int(BenchIterations(3));
    for (const auto &cases : {PackageCases(), PictureWalkCases(), PartWeightCases(), RoadBudgetCases(), SearchCases()})
        RegisterCases(cases, runs);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--road") == 0) {
        QElapsedTimer t;
        t.start();
        const QString outcome = RunRoad(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const double cpu = CpuMs() - gRoadCpu0;
        const long peak = PeakKb();
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        const double processCpu = (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3
                                  + (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
        // Road: wall ms, CPU ms, peak KB; process: CPU ms, peak KB; what
        // came of it.
        // The whole process's peak from VmHWM, not ru_maxrss: that one keeps
        // the peak of the process this one was started from (the bench
        // itself, which made pictures of hundreds of megabytes).
        std::printf("%.1f %.1f %ld %.1f %ld %s\n", ms, cpu, peak, processCpu, std::max(gPeakBeforeReset, peak),
                    qPrintable(outcome.simplified()));
        return 0;
    }
    PrintLoad("at the start");
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintLoad("at the end");
    return 0;
}
