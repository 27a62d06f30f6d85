// A grid saved into a worksheet a legacy workbook (.xls) already holds: only
// the cells of the target (column A of row 1 to the last saved column of the
// last saved row) change. Checked from the other side: Python's xlrd reads
// the workbook before and after, cell by cell with each cell's format, and
// the workbook's records and the compound file's other streams are compared
// as they lie in the file.

#include "grid_files_fixture.h"

#include "controls/grid/files/compound_file.h"
#include "controls/grid/files/grid_xls.h"
#include "platform/rtl/exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>
#include <cstdint>
#include <cstring>

namespace gridfilestest {
namespace xlsrewrite {
namespace {

// Compares a workbook before and after the grid's rows were saved into its
// sheet argv[3] (the last of that name), and prints a JSON list of what does
// not hold (empty when all does):
//  - the sheets, their names, order, visibility and which one is selected;
//  - every cell outside the target: the same kind, value and format (xlrd),
//    but that a formula's stored result may go (an empty text);
//  - every cell inside it: the saved text (a string where its format is
//    Text, else a number where the text is a plain decimal one), in the
//    format it had; an empty text leaves a blank cell of its format, or
//    none where there was none;
//  - merged cells, column widths and formats, row heights, panes, notes and
//    hyperlinks of every sheet;
//  - the compound file's other streams, byte for byte;
//  - the workbook's global records but for the sheets' positions and the
//    shared strings (cell formats may only be added behind the others);
//  - every other sheet's records, but for the numbers of shared strings
//    (compared by their texts), formulas' stored results and flags, STRING
//    records, and the positions INDEX and DBCELL records hold;
//  - the target sheet's records other than its cells and the records that
//    hold positions or the used range, and its cell records outside the
//    target, but for formulas that become a cell's own;
//  - the cells lie in the order, and in the ROW records' blocks, they lay
//    in before;
//  - the used range holds every cell; INDEX and DBCELL point at what they
//    name; a record of several cells the save makes holds two at least.
const char *const kRewriteCheck = R"PY(
import json, os, re, struct, sys, xlrd, xlrd.compdoc
before, after, name = sys.argv[1:4]
texts = json.loads(sys.argv[4])
problems = []
def problem(*a): problems.append(' '.join(str(x) for x in a))
null = open(os.devnull, 'w')
def book(p): return xlrd.open_workbook(p, formatting_info=True, logfile=null)
b, a = book(before), book(after)
b.strings = xlrd.open_workbook(before, on_demand=True, logfile=null)._sharedstrings
a.strings = xlrd.open_workbook(after, on_demand=True, logfile=null)._sharedstrings
if b.sheet_names() != a.sheet_names(): problem('sheets', b.sheet_names(), a.sheet_names())
target = max(i for i, n in enumerate(b.sheet_names()) if n == name)
R = len(texts); C = max([len(r) for r in texts] + [0])
def is_text_xf(bk, xf):
    f = bk.format_map.get(bk.xf_list[xf].format_key)
    return f is not None and f.format_str == '@'
def plain_number(t):
    return re.fullmatch(r'-?(0|[1-9][0-9]*)(\.[0-9]+)?', t) is not None and len(re.sub(r'[^0-9]', '', t)) <= 15
def cell(s, r, c):
    if r < s.nrows and c < s.row_len(r):
        x = s.cell(r, c)
        if x.ctype != xlrd.XL_CELL_EMPTY: return (x.ctype, x.value, x.xf_index)
    return None
cell_diffs = []
for i, (sb, sa) in enumerate(zip(b.sheets(), a.sheets())):
    n = sb.name
    if sb.visibility != sa.visibility: problem(n, 'visibility', sb.visibility, sa.visibility)
    if sb.sheet_selected != sa.sheet_selected or sb.sheet_visible != sa.sheet_visible: problem(n, 'selection')
    if sorted(sb.merged_cells) != sorted(sa.merged_cells): problem(n, 'merged', sb.merged_cells, sa.merged_cells)
    ci = lambda s: {k: (v.width, v.xf_index, v.hidden) for k, v in s.colinfo_map.items()}
    if ci(sb) != ci(sa): problem(n, 'columns', ci(sb), ci(sa))
    ri = lambda s: {k: (v.height, v.has_default_height, v.xf_index) for k, v in s.rowinfo_map.items()}
    if ri(sb) != ri(sa): problem(n, 'rows', ri(sb), ri(sa))
    pane = lambda s: (s.panes_are_frozen, s.horz_split_pos, s.vert_split_pos, s.horz_split_first_visible, s.vert_split_first_visible)
    if pane(sb) != pane(sa): problem(n, 'panes', pane(sb), pane(sa))
    notes = lambda s: {k: (v.text, v.author) for k, v in s.cell_note_map.items()}
    if notes(sb) != notes(sa): problem(n, 'notes', notes(sb), notes(sa))
    links = lambda s: sorted((h.frowx, h.fcolx, h.lrowx, h.lcolx, h.url_or_path, h.desc) for h in s.hyperlink_list)
    if links(sb) != links(sa): problem(n, 'hyperlinks')
    for r in range(max(sb.nrows, sa.nrows)):
        for c in range(max(sb.ncols, sa.ncols)):
            old, new = cell(sb, r, c), cell(sa, r, c)
            if i != target or r >= R or c >= C:
                if old != new: cell_diffs.append((n, r, c, old, new))
                continue
            t = texts[r][c] if c < len(texts[r]) else ''
            if old is not None and (new is None or new[2] != old[2]):
                problem(n, 'format of', r, c, old, new)
            if t == '':
                if new is not None and new[0] != xlrd.XL_CELL_BLANK: problem(n, 'not blank', r, c, new)
                if new is not None and old is None: problem(n, 'blank made', r, c, new)
            elif new is None:
                problem(n, 'missing', r, c, t)
            elif not is_text_xf(a, new[2]) and plain_number(t):
                if new[0] not in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE) or new[1] != float(t): problem(n, 'number', r, c, t, new)
            elif new[0] != xlrd.XL_CELL_TEXT or new[1] != t:
                problem(n, 'text', r, c, t, new)

def compound(p):
    cd = xlrd.compdoc.CompDoc(open(p, 'rb').read(), logfile=null)
    def path(d):
        parts = []
        while d > 0:
            parts.insert(0, cd.dirlist[d].name); d = cd.dirlist[d].parent
        return '/'.join(parts)
    streams = {path(d.DID): cd.get_named_stream(path(d.DID)) for d in cd.dirlist
               if d.etype == 2 and d.parent >= 0}
    return streams
sb_, sa_ = compound(before), compound(after)
wb_key = [k for k in sb_ if k.lower() == 'workbook'][0]
ob = {k: v for k, v in sb_.items() if k != wb_key}
oa = {k: v for k, v in sa_.items() if k.lower() != 'workbook'}
if ob != oa: problem('other streams', sorted(ob), sorted(oa))

def records(s):
    out, at = [], 0
    while at + 4 <= len(s):
        t, n = struct.unpack_from('<HH', s, at)
        out.append((at, t, s[at + 4:at + 4 + n])); at += 4 + n
        if t == 0 and n == 0: break
    return out
def split(s, bk):
    recs = records(s)
    pos = {p: k for k, (p, _, _) in enumerate(recs)}
    depth, g = 0, []
    for k, r in enumerate(recs):
        g.append(r)
        depth += 1 if r[1] == 0x0809 else -1 if r[1] == 0x000A else 0
        if depth == 0: break
    sheets, names = [], []
    for _, t, d in g:
        if t != 0x0085: continue
        names.append(d[8:8 + d[6]].decode('latin-1') if d[7] == 0 else d[8:8 + 2 * d[6]].decode('utf-16-le'))
        k, depth, sh = pos[struct.unpack_from('<I', d, 0)[0]], 0, []
        while k < len(recs):
            sh.append(recs[k]); depth += 1 if recs[k][1] == 0x0809 else -1 if recs[k][1] == 0x000A else 0; k += 1
            if depth == 0: break
        sheets.append(sh)
    return recs, g, sheets, names
B, A = sb_[wb_key], sa_[[k for k in sa_ if k.lower() == 'workbook'][0]]
rb, gb, shb, names = split(B, b)
ra, ga, sha, _ = split(A, a)
target = max(i for i, n in enumerate(names) if n == name)
def globals_norm(g):
    out, xfs, fmts, skip = [], [], set(), False
    for _, t, d in g:
        if t == 0x003C and skip: continue
        skip = t in (0x00FC, 0x00FF)
        if skip: continue
        if t == 0x00E0: xfs.append(d); continue
        if t == 0x041E: fmts.add(d); continue
        if t == 0x0085: d = b'\0\0\0\0' + d[4:]
        out.append((t, d))
    return out, xfs, fmts
# A formula's stored result may only go (an empty text, and no STRING record
# after it): cells that change otherwise are problems.
formulas = set()
for nm, sh in zip(names, sha):
    for _, t, d in sh:
        if t in (0x0006, 0x0406): formulas.add((nm,) + struct.unpack_from('<HH', d, 0))
for n, r, c, old, new in cell_diffs:
    if not ((n, r, c) in formulas and old is not None and new == (xlrd.XL_CELL_TEXT, '', old[2])):
        problem(n, 'cell', r, c, old, new)
(gnb, xb, fb), (gna, xa, fa) = globals_norm(gb), globals_norm(ga)
if gnb != gna: problem('global records')
if xa[:len(xb)] != xb: problem('cell formats changed')
if not fb <= fa: problem('number formats changed')
CELLS = {0x0201, 0x0203, 0x0204, 0x0205, 0x027E, 0x00FD, 0x00D6, 0x00BD, 0x00BE, 0x0006, 0x0406}
FOLLOW = {0x0207, 0x04BC, 0x0221, 0x0236}
def strings(bk): return bk.strings
def cells_of(sh, bk, own):
    # per cell outside the target of the sheet written into: its record
    cells, depth, follow = {}, 0, None
    for _, t, d in sh:
        depth += 1 if t == 0x0809 else 0
        if depth == 1 and t in CELLS:
            r, c = struct.unpack_from('<HH', d, 0)
            if t in (0x00BD, 0x00BE):
                w = 6 if t == 0x00BD else 2
                for k in range((len(d) - 6) // w):
                    cells[(r, c + k)] = ('rk' if w == 6 else 'blank', d[4 + w * k:4 + w * k + w])
            elif t == 0x00FD:
                cells[(r, c)] = ('sst', d[4:6], strings(bk)[struct.unpack_from('<I', d, 6)[0]])
            elif t == 0x027E:
                cells[(r, c)] = ('rk', d[4:10])
            elif t == 0x0201:
                cells[(r, c)] = ('blank', d[4:6])
            elif t in (0x0006, 0x0406) and own:
                cells[(r, c)] = ('formula', d[:6])
            elif t in (0x0006, 0x0406):
                cells[(r, c)] = ('formula', d[:6] + d[20:])
            else:
                cells[(r, c)] = (t, d)
        depth -= 1 if t == 0x000A else 0
    return cells
def sheet_norm(sh, bk, tgt):
    out, depth, drop = [], 0, False
    for _, t, d in sh:
        depth += 1 if t == 0x0809 else 0
        if depth == 1 and t == 0x00FD and not tgt: d = d[:6] + strings(bk)[struct.unpack_from('<I', d, 6)[0]].encode('utf-8')
        if depth == 1 and t == 0x020B: d = d[:12]
        if depth == 1 and t in (0x0006, 0x0406): d = d[:6] + d[20:]
        if depth == 1 and t == 0x00D7: d = b''  # where its rows lie: checked below
        if depth == 1 and t == 0x0207: depth -= 1 if t == 0x000A else 0; continue
        if tgt and depth == 1:
            if t == 0x003C and drop: depth -= 1 if t == 0x000A else 0; continue
            drop = t in CELLS or t in FOLLOW or t in (0x00D7, 0x0200, 0x020B)
            if drop: continue
        out.append((t, d))
        depth -= 1 if t == 0x000A else 0
    return out
for i, (sb, sa) in enumerate(zip(shb, sha)):
    if sheet_norm(sb, b, i == target) != sheet_norm(sa, a, i == target):
        nb, na = sheet_norm(sb, b, i == target), sheet_norm(sa, a, i == target)
        diff = [k for k in range(min(len(nb), len(na))) if nb[k] != na[k]][:3]
        problem('records of sheet', i, len(nb), len(na), [(nb[k][0], na[k][0]) for k in diff])
    if i == target:
        own = any(t == 0x04BC for _, t, _ in sb)
        cb = {k: v for k, v in cells_of(sb, b, own).items() if k[0] >= R or k[1] >= C}
        ca = {k: v for k, v in cells_of(sa, a, own).items() if k[0] >= R or k[1] >= C}
        if cb != ca: problem('cell records outside', sorted(set(cb.items()) ^ set(ca.items()), key=str)[:4])
    # the used range, INDEX and DBCELL of the sheet written
    dims, index, dbcells, rows, defcol, depth = None, None, [], [], None, 0
    kept_as_was = {(t, d) for _, t, d in sb}  # (a writer may have made one of one cell)
    for at, t, d in sa:
        depth += 1 if t == 0x0809 else 0
        if depth == 1:
            if t == 0x0200: dims = struct.unpack_from('<IIHH', d, 0)
            if t == 0x020B: index = d
            if t == 0x00D7: dbcells.append(at)
            if t == 0x0055 and defcol is None: defcol = at
            if t in CELLS:
                r, c = struct.unpack_from('<HH', d, 0)
                last = c + ((len(d) - 6) // (6 if t == 0x00BD else 2)) - 1 if t in (0x00BD, 0x00BE) else c
                if t in (0x00BD, 0x00BE) and (last <= c or struct.unpack_from('<H', d, len(d) - 2)[0] != last) and \
                        (t, d) not in kept_as_was:
                    problem('a MULRK or MULBLANK record of fewer than two cells or a wrong last column', i, r, c)
                if dims and not (dims[0] <= r < dims[1] and dims[2] <= c and last < dims[3]):
                    problem('cell outside the used range', i, r, c, dims)
        depth -= 1 if t == 0x000A else 0
    # where the cells lie: what held before the save holds after it
    def layout(sh):
        inorder = after_row = in_block = True
        last, row_seen, block, depth = -1, -1, set(), 0
        for _, t, d in sh:
            depth += 1 if t == 0x0809 else 0
            if depth == 1 and t == 0x0208: row_seen = struct.unpack_from('<H', d, 0)[0]; block.add(row_seen)
            if depth == 1 and t == 0x00D7: block = set()
            if depth == 1 and t in CELLS:
                r = struct.unpack_from('<H', d, 0)[0]
                inorder &= r >= last; last = r
                after_row &= row_seen <= r
                in_block &= not block or r in block
            depth -= 1 if t == 0x000A else 0
        return inorder, after_row, in_block
    for what, was, now in zip(('rows in order', 'cells after their ROW', 'cells in their block'), layout(sb), layout(sa)):
        if was and not now: problem(what, i)
    # each DBCELL: back to its block's first ROW record, then to each row's first cell
    at_of = {at: (t, d) for at, t, d in sa}
    block, first = [], {}
    for at, t, d in sa:
        if t == 0x0208: block.append((at, struct.unpack_from('<H', d, 0)[0]))
        if t in CELLS: first.setdefault(struct.unpack_from('<H', d, 0)[0], at)
        if t != 0x00D7: continue
        if not block or at - struct.unpack_from('<I', d, 0)[0] != block[0][0]:
            problem('DBCELL', i, at, 'does not lead to its first ROW record')
        base = block[1][0] if len(block) > 1 else (block[0][0] + 20 if block else 0)
        for k, (_, row) in enumerate(block[:(len(d) - 4) // 2]):
            base += struct.unpack_from('<H', d, 4 + 2 * k)[0]
            if row in first and first[row] != base: problem('DBCELL', i, at, 'does not lead to the first cell of row', row)
        block, first = [], {}
    if index is not None:
        pos = list(struct.unpack_from('<%dI' % ((len(index) - 16) // 4), index, 16))
        if pos != dbcells[:len(pos)]: problem('INDEX', i, pos, dbcells)
        if defcol is not None and struct.unpack_from('<I', index, 12)[0] != defcol: problem('INDEX DEFCOLWIDTH', i)
print(json.dumps([[p] for p in problems]))
)PY";

// ---- workbooks built record by record ------------------------------------------------------

struct TBytes {
    QByteArray B;
    TBytes &u8(int v)
    {
        B += char(v);
        return *this;
    }
    TBytes &u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    TBytes &u32(quint32 v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    TBytes &f64(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        return u32(quint32(bits)).u32(quint32(bits >> 32));
    }
    TBytes &narrow(const char *s)
    {
        B += s;
        return *this;
    }
};

void Rec(QByteArray &out, int type, const QByteArray &data)
{
    out += TBytes().u16(type).u16(int(data.size())).B + data;
}

QByteArray Bof(int type) { return TBytes().u16(0x0600).u16(type).u16(0x0DBB).u16(0x07CC).u32(0).u32(6).B; }
QByteArray Cell(int row, int col, int xf) { return TBytes().u16(row).u16(col).u16(xf).B; }
quint32 Rk(int v) { return quint32(v) << 2 | 2; }

// Cell formats of the built workbooks: 0 to 14 style formats, 15 the
// default (General), then one in Text, one in a percent format and one in
// another font (bold) in General.
enum : int { kGeneral = 15, kText = 16, kPercent = 17, kBold = 18 };

struct TSheetRecords {
    const char *Name;
    int State; // 0 visible, 1 hidden, 2 very hidden
    int Kind;  // 0 worksheet, 2 chart
    QByteArray Records; // between the BOF and the EOF
};

// A workbook of these sheets (the first one selected) and shared strings.
QByteArray BuildWorkbook(const std::vector<TSheetRecords> &sheets, const QStringList &strings,
                         const QByteArray &moreGlobals = {})
{
    QByteArray g;
    Rec(g, 0x0809, Bof(0x0005));
    Rec(g, 0x003D, TBytes().u16(0).u16(0).u16(0x3000).u16(0x2000).u16(0x38).u16(0).u16(0).u16(1).u16(0x258).B);
    for (int i = 0; i < 5; ++i)
        Rec(g, 0x0031, TBytes().u16(200).u16(0).u16(0x7FFF).u16(i == 4 ? 700 : 400).u16(0).u32(0).u8(5).u8(0).narrow("Arial").B);
    const QByteArray tail = TBytes().u16(0x20).u32(0).u32(0).u16(0).u16(0x20C0).B;
    for (int i = 0; i < 15; ++i)
        Rec(g, 0x00E0, TBytes().u16(0).u16(0).u16(0xFFF5).B + tail);
    Rec(g, 0x00E0, TBytes().u16(0).u16(0).u16(0x0001).B + tail);  // 15
    Rec(g, 0x00E0, TBytes().u16(0).u16(49).u16(0x0001).B + tail); // 16: Text
    Rec(g, 0x00E0, TBytes().u16(0).u16(10).u16(0x0001).B + tail); // 17: 0.00%
    Rec(g, 0x00E0, TBytes().u16(5).u16(0).u16(0x0001).B + tail);  // 18: the bold font
    Rec(g, 0x0293, TBytes().u16(0x8000).u8(0).u8(0xFF).B);
    std::vector<qsizetype> bound;
    for (const TSheetRecords &s : sheets) {
        bound.push_back(g.size() + 4);
        Rec(g, 0x0085, TBytes().u32(0).u8(s.State).u8(s.Kind).u8(int(std::strlen(s.Name))).u8(0).narrow(s.Name).B);
    }
    g += moreGlobals;
    TBytes sst;
    sst.u32(quint32(strings.size())).u32(quint32(strings.size()));
    for (const QString &s : strings)
        sst.u16(int(s.size())).u8(0).narrow(s.toLatin1().constData());
    Rec(g, 0x00FC, sst.B);
    Rec(g, 0x000A, {});
    QByteArray stream = g;
    for (size_t k = 0; k < sheets.size(); ++k) {
        qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + bound[k]);
        Rec(stream, 0x0809, Bof(sheets[k].Kind == 2 ? 0x0020 : 0x0010));
        stream += sheets[k].Records;
        // The first sheet selected and shown.
        if (sheets[k].Kind == 0)
            Rec(stream, 0x023E, TBytes().u16(k == 0 ? 0x06B6 : 0x00B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0).B);
        Rec(stream, 0x000A, {});
    }
    return stream;
}

QByteArray Dimension(int firstRow, int endRow, int firstCol, int endCol)
{
    return TBytes().u32(quint32(firstRow)).u32(quint32(endRow)).u16(firstCol).u16(endCol).u16(0).B;
}

// A ROW record (its height in twips; a format of its own when xf >= 0).
QByteArray Row(int row, int firstCol, int endCol, int height = 255, int xf = -1)
{
    return TBytes().u16(row).u16(firstCol).u16(endCol).u16(height).u16(0).u16(0).u16(xf >= 0 ? 0x0180 : 0x0100)
        .u16(xf >= 0 ? xf : 15).B;
}

class GridXlsRewrite : public GridFiles
{
protected:
    // The grid's rows as the checker takes them.
    static QString Json(const QList<QStringList> &rows)
    {
        QJsonArray a;
        for (const QStringList &r : rows)
            a.append(QJsonArray::fromStringList(r));
        return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    }

    // Saves the rows into the sheet of a copy of the workbook and checks
    // the copy against the workbook with the checker above.
    QList<QStringList> SaveAndCheck(const QString &book, const QString &sheet, const QList<QStringList> &rows)
    {
        const QString before = Path(QStringLiteral("before.xls")), after = Path(QStringLiteral("after.xls"));
        QFile::remove(before);
        QFile::remove(after);
        EXPECT_TRUE(QFile::copy(book, before));
        EXPECT_TRUE(QFile::copy(book, after));
        QFile::setPermissions(after, QFile::ReadOwner | QFile::WriteOwner);
        Fill(*Grid, rows);
        Grid->SaveToXLSSheet(after, sheet);
        return PythonRows(QString::fromLatin1(kRewriteCheck), {before, after, sheet, Json(rows)});
    }

    QString WriteBook(const char *name, const QByteArray &stream)
    {
        const QString path = Path(QLatin1String(name));
        WriteBytes(path, gridcfb::BuildCompoundFile({{QStringLiteral("Workbook"), stream}}));
        return path;
    }

    // The message of a refused save, the file left as it was.
    QString Refusal(const QString &path, const QString &sheet, const QList<QStringList> &rows)
    {
        const QByteArray old = ReadBytes(path);
        Fill(*Grid, rows);
        QString message;
        try {
            Grid->SaveToXLSSheet(path, sheet);
        } catch (const Exception &e) {
            message = e.Message();
        }
        EXPECT_FALSE(message.isEmpty()) << "the save was not refused";
        EXPECT_EQ(ReadBytes(path), old);
        return message;
    }
};

// What xlrd reads of cells ("row,col", 0-based) of a sheet: kind and value.
const char *const kCellRead = R"(
import json, sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(int(sys.argv[2]))
out = []
for a in sys.argv[3:]:
    r, c = map(int, a.split(','))
    x = s.cell(r, c)
    out.append(['%d %r' % (x.ctype, x.value)])
print(json.dumps(out))
)";

// A workbook xlwt writes, sheet "Data" of 10 x 10 cells (row 2 only in the
// target's columns; texts, numbers, a formula, a percent format, a bold
// font, a cell in Text format, column widths, a row height, frozen panes, a
// merged area, a link) and "Other".
const char *const kXlwtData = R"(
import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Data', cell_overwrite_ok=True)
bold = xlwt.easyxf('font: bold on')
pct = xlwt.easyxf(num_format_str='0.00%')
text = xlwt.easyxf(num_format_str='@')
for r in range(10):
    for c in range(10 if r != 1 else 3):
        if (r + c) % 3 == 0: ws.write(r, c, 'r%dc%d' % (r, c))
        elif (r + c) % 3 == 1: ws.write(r, c, r * 10 + c + 0.5)
        else: ws.write(r, c, r * 10 + c)
ws.write(1, 1, 0.25, pct)
ws.write(4, 4, 'bold', bold)
ws.write(2, 1, 'strong', bold)
ws.write(0, 2, 'was text', text)
ws.write(9, 9, xlwt.Formula('1+2'))
ws.write(2, 2, xlwt.Formula('A1&"x"'))
ws.merge(0, 0, 6, 7)
ws.write(7, 0, xlwt.Formula('HYPERLINK("http://example.com";"link")'))
ws.col(0).width = 5000
ws.col(5).width = 8000
ws.row(3).height_mismatch = True
ws.row(3).height = 600
ws.set_panes_frozen(True)
ws.set_horz_split_pos(1)
ws.set_vert_split_pos(1)
o = wb.add_sheet('Other')
o.write(0, 0, 'r0c0')
o.write(1, 1, 'other text')
o.write(2, 2, 42)
wb.save(sys.argv[1])
)";

TEST_F(GridXlsRewrite, ASheetWrittenIntoKeepsEverythingOutsideTheTarget)
{
    const QString book = Path(QStringLiteral("xlwt.xls"));
    ASSERT_EQ(RunPython(QString::fromLatin1(kXlwtData), {book}), 0);
    // A1:C3: texts, numbers, an empty text over a cell, "123" into the cell
    // in Text format (C1) and into one in General (B1), a text over a
    // formula (C3) and over the bold cell (B3).
    const QList<QStringList> rows = {{QStringLiteral("new"), QStringLiteral("123"), QStringLiteral("123")},
                                     {QString(), QStringLiteral("7"), QStringLiteral("x y")},
                                     {QStringLiteral("r0c0"), QStringLiteral("b"), QStringLiteral("c")}};
    EXPECT_EQ(SaveAndCheck(book, QStringLiteral("Data"), rows), QList<QStringList>{});
    const QString after = Path(QStringLiteral("after.xls"));
    // B1 takes the number, C1 (in Text format) the string, A2 is blank.
    EXPECT_EQ(PythonRows(QString::fromLatin1(kCellRead),
                         {after, QStringLiteral("0"), QStringLiteral("0,1"), QStringLiteral("0,2"), QStringLiteral("1,0")}),
              (QList<QStringList>{{QStringLiteral("2 123.0")}, {QStringLiteral("1 '123'")}, {QStringLiteral("6 ''")}}));

    // The grid reads the sheet back: the target as saved, the rest as it was.
    TLoomStringGrid *before = NewEmptyGrid();
    before->LoadFromXLSSheet(book, QStringLiteral("Data"));
    TLoomStringGrid *back = NewEmptyGrid();
    back->LoadFromXLSSheet(after, QStringLiteral("Data"));
    ASSERT_EQ(back->RowCount(), 10);
    ASSERT_EQ(back->ColCount(), 10);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(back->Cells(c, r), r < 3 && c < 3 ? rows[r][c] : before->Cells(c, r)) << r << ":" << c;

    // Saved again, the workbook stays byte for byte what the first save made.
    const QByteArray once = ReadBytes(after);
    Grid->SaveToXLSSheet(after, QStringLiteral("Data"));
    EXPECT_EQ(ReadBytes(after), once);
}

// What xlrd reads of cells' formats ("row,col", 0-based) of a sheet.
const char *const kCellFormats = R"(
import json, sys, xlrd
s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(int(sys.argv[2]))
print(json.dumps([['%d' % s.cell(*map(int, a.split(','))).xf_index for a in sys.argv[3:]]]))
)";

// Records that hold several cells of a row (MULRK, MULBLANK) and cross the
// target's right edge: the cells right of it keep their values and formats,
// one left over as a cell of its own. Rows hold cells inside the target and
// right of it; cells of the target that were not there before come in.
TEST_F(GridXlsRewrite, RecordsOfSeveralCellsAreCutAtTheTargetsEdge)
{
    QByteArray data;
    Rec(data, 0x0200, Dimension(0, 3, 0, 6));
    Rec(data, 0x00FD, Cell(0, 0, kGeneral) + TBytes().u32(0).B);
    Rec(data, 0x00BD, TBytes().u16(0).u16(1).u16(kGeneral).u32(Rk(1)).u16(kPercent).u32(Rk(2)).u16(kGeneral)
                          .u32(Rk(3)).u16(kBold).u32(Rk(4)).u16(4).B);
    Rec(data, 0x00BE, TBytes().u16(1).u16(0).u16(kBold).u16(kText).u16(kPercent).u16(kBold).u16(kGeneral)
                          .u16(kPercent).u16(5).B);
    Rec(data, 0x00BD, TBytes().u16(2).u16(0).u16(kGeneral).u32(Rk(7)).u16(kBold).u32(Rk(8)).u16(kPercent)
                          .u32(Rk(9)).u16(kBold).u32(Rk(10)).u16(3).B);
    Rec(data, 0x00FD, Cell(2, 5, kBold) + TBytes().u32(1).B);
    const QString book = WriteBook("mul.xls", BuildWorkbook({{"Data", 0, 0, data}, {"Other", 0, 0, {}}},
                                                             {QStringLiteral("a1"), QStringLiteral("f3")}));
    const QList<QStringList> rows = {{QStringLiteral("x"), QStringLiteral("5"), QString()},
                                     {QStringLiteral("1"), QStringLiteral("123"), QString()},
                                     {QString(), QString(), QStringLiteral("z")}};
    EXPECT_EQ(SaveAndCheck(book, QStringLiteral("Data"), rows), QList<QStringList>{});
    const QString after = Path(QStringLiteral("after.xls"));
    // Row 1: D1 and E1 as they were; row 2 from D2 on; row 3's D3 alone.
    EXPECT_EQ(PythonRows(QString::fromLatin1(kCellRead),
                         {after, QStringLiteral("0"), QStringLiteral("0,2"), QStringLiteral("0,3"),
                          QStringLiteral("0,4"), QStringLiteral("1,1"), QStringLiteral("1,2"), QStringLiteral("1,3"),
                          QStringLiteral("2,3"), QStringLiteral("2,5")}),
              (QList<QStringList>{{QStringLiteral("6 ''")},
                                  {QStringLiteral("2 3.0")},
                                  {QStringLiteral("2 4.0")},
                                  {QStringLiteral("1 '123'")},
                                  {QStringLiteral("6 ''")},
                                  {QStringLiteral("6 ''")},
                                  {QStringLiteral("2 10.0")},
                                  {QStringLiteral("1 'f3'")}}));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kCellFormats),
                         {after, QStringLiteral("0"), QStringLiteral("0,2"), QStringLiteral("0,3"),
                          QStringLiteral("0,4"), QStringLiteral("1,1"), QStringLiteral("1,2"), QStringLiteral("1,5"),
                          QStringLiteral("2,3")}),
              (QList<QStringList>{{QString::number(kPercent), QString::number(kGeneral), QString::number(kBold),
                                   QString::number(kText), QString::number(kPercent), QString::number(kPercent),
                                   QString::number(kBold)}}));
}

// A target past the sheet's cells, whose rows and columns have formats of
// their own: its new cells take their row's format, else their column's
// (in Text here: a number stays a string), else the default; they go before
// the block of rows after them, and the used range, the INDEX record and
// the DBCELL records are written to match.
TEST_F(GridXlsRewrite, ATargetPastTheSheetsCellsTakesTheRowsAndColumnsFormats)
{
    QByteArray data;
    // INDEX: rows 5 to 6, the DEFCOLWIDTH record and one DBCELL (set by the save).
    Rec(data, 0x020B, TBytes().u32(0).u32(5).u32(7).u32(0).u32(0).B);
    Rec(data, 0x0055, TBytes().u16(8).B);
    Rec(data, 0x007D, TBytes().u16(0).u16(0).u16(3000).u16(kText).u16(0).u16(0).B);
    Rec(data, 0x0200, Dimension(5, 7, 4, 6));
    Rec(data, 0x0208, Row(2, 0, 0, 400, kPercent));
    Rec(data, 0x0208, Row(5, 4, 6));
    Rec(data, 0x0208, Row(6, 4, 5));
    Rec(data, 0x0203, Cell(5, 4, kGeneral) + TBytes().f64(2.5).B);
    Rec(data, 0x00FD, Cell(5, 5, kBold) + TBytes().u32(0).B);
    Rec(data, 0x027E, Cell(6, 4, kPercent) + TBytes().u32(Rk(6)).B);
    Rec(data, 0x00D7, TBytes().u32(0).u16(0).u16(0).u16(0).B);
    const QString book = WriteBook("past.xls", BuildWorkbook({{"Data", 0, 0, data}}, {QStringLiteral("f6")}));
    const QList<QStringList> rows = {{QStringLiteral("55"), QStringLiteral("t"), QStringLiteral("1")},
                                     {QString(), QString(), QString()},
                                     {QStringLiteral("9"), QStringLiteral("u"), QString()}};
    EXPECT_EQ(SaveAndCheck(book, QStringLiteral("Data"), rows), QList<QStringList>{});
    const QString after = Path(QStringLiteral("after.xls"));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kCellRead),
                         {after, QStringLiteral("0"), QStringLiteral("0,0"), QStringLiteral("0,2"),
                          QStringLiteral("2,0"), QStringLiteral("5,4"), QStringLiteral("6,4")}),
              (QList<QStringList>{{QStringLiteral("1 '55'")},
                                  {QStringLiteral("2 1.0")},
                                  {QStringLiteral("2 9.0")},
                                  {QStringLiteral("2 2.5")},
                                  {QStringLiteral("2 6.0")}}));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kCellFormats),
                         {after, QStringLiteral("0"), QStringLiteral("0,0"), QStringLiteral("0,1"),
                          QStringLiteral("2,0"), QStringLiteral("2,1")}),
              (QList<QStringList>{{QString::number(kText), QString::number(kGeneral), QString::number(kPercent),
                                   QString::number(kPercent)}}));
}

// FORMULA records of a sheet as they lie: row, column, whether the cell
// takes a shared formula, its tokens; and the SHRFMLA records.
const char *const kFormulaRecords = R"(
import json, os, struct, sys, xlrd, xlrd.compdoc
s = xlrd.compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=open(os.devnull, 'w')).get_named_stream('Workbook')
at, out = 0, []
while at + 4 <= len(s):
    t, n = struct.unpack_from('<HH', s, at)
    d = s[at + 4:at + 4 + n]
    if t == 0x0006:
        cce = struct.unpack_from('<H', d, 20)[0]
        out.append(['%d %d %d %s' % (struct.unpack_from('<H', d, 0)[0], struct.unpack_from('<H', d, 2)[0],
                                     (struct.unpack_from('<H', d, 14)[0] >> 3) & 1, d[22:22 + cce].hex())])
    if t == 0x04BC: out.append(['shared ' + d[:6].hex()])
    at += 4 + n
print(json.dumps(out))
)";

// The formula each cell of the first sheet shows, as a reader resolves it:
// a cell of a shared formula names the group's first cell, whose FORMULA
// record the SHRFMLA record follows and whose range starts at that cell and
// holds the named one; its relative references are taken from the cell
// (row offsets of 16 bits, column offsets of 8). Prints "row col tokens" per
// cell, and "shared" lines with each group's range; a group a cell cannot
// be resolved through is a problem line.
const char *const kResolvedFormulas = R"(
import json, os, struct, sys, xlrd.compdoc
s = xlrd.compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=open(os.devnull, 'w')).get_named_stream('Workbook')
at, depth, sheet, cells, groups, last = 0, 0, -1, [], {}, None
while at + 4 <= len(s):
    t, n = struct.unpack_from('<HH', s, at)
    d = s[at + 4:at + 4 + n]
    at += 4 + n
    if t == 0x0809:
        depth += 1
        if depth == 1: sheet += 1
    if t == 0x000A: depth -= 1
    if sheet != 1 or depth != 1: continue
    if t in (0x0006, 0x0406):
        r, c = struct.unpack_from('<HH', d, 0)
        cce = struct.unpack_from('<H', d, 20)[0]
        cells.append((r, c, d[22:22 + cce])); last = (r, c)
    elif t == 0x04BC:
        r1, r2, c1, c2 = struct.unpack_from('<HHBB', d, 0)
        cce = struct.unpack_from('<H', d, 8)[0]
        groups[last] = ((r1, r2, c1, c2), d[10:10 + cce])
def own(tok, r, c):
    out, i = bytearray(), 0
    while i < len(tok):
        p = tok[i]; k = 0x20 | (p & 0x1F) if p >= 0x20 else p
        if k in (0x2C, 0x2D):
            n = 5 if k == 0x2C else 9
            f = bytearray(tok[i:i + n]); f[0] = p - 8
            pairs = [(1, 3)] if k == 0x2C else [(1, 5), (3, 7)]
            for rw, cl in pairs:
                row, col = struct.unpack_from('<HH', f, rw)[0], struct.unpack_from('<H', f, cl)[0]
                if col & 0x8000: struct.pack_into('<H', f, rw, (r + struct.unpack('<h', struct.pack('<H', row))[0]) & 0xFFFF)
                if col & 0x4000: struct.pack_into('<H', f, cl, (col & 0xFF00) | ((c + struct.unpack('<b', bytes([col & 0xFF]))[0]) & 0xFF))
            out += f; i += n
        else:
            n = {0x1E: 3, 0x24: 5, 0x25: 9}.get(k, 1)
            out += tok[i:i + n]; i += n
    return bytes(out)
out = []
for r, c, tok in cells:
    if len(tok) == 5 and tok[0] == 0x01:
        key = struct.unpack_from('<HH', tok, 1)
        g = groups.get(key)
        if not g or (g[0][0], g[0][2]) != key or not (g[0][0] <= r <= g[0][1] and g[0][2] <= c <= g[0][3]):
            out.append(['problem: %d %d names no group at %s' % (r, c, key)]); continue
        tok = own(g[1], r, c)
    out.append(['%d %d %s' % (r, c, tok.hex())])
for key in sorted(groups): out.append(['shared %d:%d-%d:%d' % groups[key][0]])
print(json.dumps(out))
)";

// A sheet whose cells in `members` (row by row) share one formula of the
// given tokens, the first of them its first cell; the other cells of the
// group's range hold numbers. Its range is the members' box.
QByteArray SharedGroupSheet(const std::vector<std::pair<int, int>> &members, const QByteArray &tokens)
{
    int r1 = 0xFFFF, r2 = 0, c1 = 0xFF, c2 = 0;
    for (const auto &[r, c] : members) {
        r1 = std::min(r1, r);
        r2 = std::max(r2, r);
        c1 = std::min(c1, c);
        c2 = std::max(c2, c);
    }
    QByteArray data;
    Rec(data, 0x0200, Dimension(0, r2 + 1, 0, c2 + 1));
    const auto [fr, fc] = members.front();
    size_t next = 0;
    for (int r = 0; r <= r2; ++r)
        for (int c = 0; c <= c2; ++c) {
            if (next < members.size() && members[next] == std::pair<int, int>(r, c)) {
                ++next;
                Rec(data, 0x0006, Cell(r, c, kGeneral) + TBytes().f64(r * 100 + c).u16(0x0008).u32(0).u16(5).u8(0x01)
                                      .u16(fr).u16(fc).B);
                if (r == fr && c == fc)
                    Rec(data, 0x04BC, TBytes().u16(r1).u16(r2).u8(c1).u8(c2).u8(0).u8(int(members.size()))
                                          .u16(int(tokens.size())).B + tokens);
            } else {
                Rec(data, 0x0203, Cell(r, c, kGeneral) + TBytes().f64(r * 100 + c).B);
            }
        }
    return data;
}

std::vector<std::pair<int, int>> Box(int r1, int r2, int c1, int c2, std::pair<int, int> hole = {-1, -1})
{
    std::vector<std::pair<int, int>> cells;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            if (std::pair<int, int>(r, c) != hole)
                cells.emplace_back(r, c);
    return cells;
}

// A shared formula whose first cell the target (A1:C3) writes: its cells
// outside the target stay one group on each side of it (right of it in its
// rows, below it), from the top left cell there, the formula's tokens as
// they were; every cell outside shows the formula it showed (each reference
// taken from the cell, rows and columns), down a column, along a row and in
// a block. Where a side's top left cell holds no formula the cells there take
// the formula as their own, with their references made absolute. A group
// wholly inside goes; one wholly outside stays as it was.
TEST_F(GridXlsRewrite, ASharedFormulaCutByTheTargetStaysSharedFromANewFirstCell)
{
    // =<one row down, one column left>*2
    const QByteArray tokens = TBytes().u8(0x2C).u16(1).u16(0xC0FF).u8(0x1E).u16(2).u8(0x05).B;
    const auto ref = [](int r, int c) {
        return QStringLiteral("%1%2").arg(QString::fromLatin1(TBytes().u16(r).B.toHex()),
                                          QString::fromLatin1(TBytes().u16(0xC000 | c).B.toHex()));
    };
    const auto at = [&](int r, int c) { return QStringLiteral("%1 %2 24").arg(r).arg(c) + ref(r + 1, c - 1) + QStringLiteral("1e020005"); };
    struct Case {
        const char *Name;
        std::vector<std::pair<int, int>> Members;
        QStringList Groups; // after the save
    };
    const Case cases[] = {
        {"down a column", Box(1, 5, 1, 1), {QStringLiteral("shared 3:5-1:1")}},
        {"along a row", Box(1, 1, 1, 6), {QStringLiteral("shared 1:1-3:6")}},
        {"a block", Box(1, 4, 1, 4), {QStringLiteral("shared 1:2-3:4"), QStringLiteral("shared 3:4-1:4")}},
        {"a block whose side starts with a hole", Box(1, 4, 1, 4, {3, 1}), {QStringLiteral("shared 1:2-3:4")}},
        {"wholly inside", Box(1, 2, 1, 2), {}},
        {"wholly outside", Box(3, 5, 3, 4), {QStringLiteral("shared 3:5-3:4")}},
    };
    const QList<QStringList> rows = {{QStringLiteral("a"), QString(), QString()},
                                     {QString(), QStringLiteral("b"), QString()},
                                     {QString(), QStringLiteral("7"), QString()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString book = WriteBook("shared.xls", BuildWorkbook({{"Data", 0, 0, SharedGroupSheet(c.Members, tokens)}}, {}));
        EXPECT_EQ(SaveAndCheck(book, QStringLiteral("Data"), rows), QList<QStringList>{});
        // Every formula cell outside the target shows what it showed.
        QStringList want, got;
        for (const auto &[r, col] : c.Members)
            if (r >= 3 || col >= 3)
                want << at(r, col);
        want += c.Groups;
        for (const QStringList &line : PythonRows(QString::fromLatin1(kResolvedFormulas), {Path(QStringLiteral("after.xls"))}))
            got << line.value(0);
        EXPECT_EQ(got, want);
    }
}

// The sheet saved into stays the size it was whatever the formula's length
// and the cells sharing it; cells that cannot stay in a group (their side
// starts with a cell of no formula) would take a copy of it each: a save
// that would copy more than the workbook holds is refused, the file as it
// was.
TEST_F(GridXlsRewrite, ALongSharedFormulaCutByTheTargetDoesNotGrowTheFile)
{
    // =<one row down, one column left> + 1 + 1 + ... in 7,997 bytes
    TBytes t;
    t.u8(0x2C).u16(1).u16(0xC0FF);
    for (int k = 0; k < 1998; ++k)
        t.u8(0x1E).u16(1).u8(0x03);
    const QList<QStringList> rows = {{QStringLiteral("new")}};
    const QString block = WriteBook("block.xls", BuildWorkbook({{"Data", 0, 0, SharedGroupSheet(Box(0, 499, 0, 1), t.B)}}, {}));
    const QString holed =
        WriteBook("holed.xls", BuildWorkbook({{"Data", 0, 0, SharedGroupSheet(Box(0, 499, 0, 1, {1, 0}), t.B)}}, {}));
    {
        const QString &book = block;
        const qint64 before = QFileInfo(book).size();
        Fill(*Grid, rows);
        Grid->SaveToXLSSheet(book, QStringLiteral("Data"));
        EXPECT_LT(QFileInfo(book).size(), before + 3 * 8224);
        EXPECT_EQ(PythonRows(QString::fromLatin1(kResolvedFormulas), {book}).mid(999),
                  (QList<QStringList>{{QStringLiteral("shared 0:0-1:1")}, {QStringLiteral("shared 1:499-0:1")}}));
    }
    const QString message = Refusal(holed, QStringLiteral("Data"), rows);
    EXPECT_TRUE(message.contains(QLatin1String("shared formula"))) << message.toStdString();
}

// Per FORMULA record of a sheet (argv[2], by its place in the stream):
// row, column, its stored result as xlrd reads it and whether it asks to be
// calculated (always and on load); "string" for a STRING record.
const char *const kStoredResults = R"(
import json, os, struct, sys, xlrd.compdoc
s = xlrd.compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=open(os.devnull, 'w')).get_named_stream('Workbook')
at, depth, sheet, out = 0, 0, -1, []
while at + 4 <= len(s):
    t, n = struct.unpack_from('<HH', s, at)
    d = s[at + 4:at + 4 + n]
    at += 4 + n
    if t == 0x0809:
        depth += 1
        if depth == 1: sheet += 1
    if t == 0x000A: depth -= 1
    if sheet != int(sys.argv[2]) + 1 or depth != 1: continue
    if t == 0x0006:
        r, c, flags = struct.unpack_from('<HH', d, 0) + struct.unpack_from('<H', d, 14)
        v = 'empty' if d[6] == 3 and d[12:14] == b'\xff\xff' else 'text' if d[6] == 0 and d[12:14] == b'\xff\xff' else \
            'kept' if d[12:14] != b'\xff\xff' else 'other'
        out.append(['%d %d %s %d' % (r, c, v, flags & 3)])
    if t == 0x0207: out.append(['string'])
print(json.dumps(out))
)";

// A save that changes cells leaves no stored formula result that may read
// them: each formula of the sheet written that reads its own cells, and each of another sheet that
// names it (through a reference into it, a shared formula, a defined name
// or INDIRECT) holds an empty text and asks to be calculated when opened, its
// STRING record gone, whatever its result was (a number, a text, an error, a
// boolean). The chain is followed: a sheet that reads such a formula's cell
// (Third reads Other!A1, and Named!A1, which reads a defined name) loses its
// results too, and so does a formula that
// reads its own sheet where that sheet holds dropped results (Other!A3). A
// formula that reads nothing, or only a sheet no dropped result reaches
// (Far), keeps its result, on the sheet written too (Data!D1:D2). xlrd and
// the grid read no old number, and the grid the results kept.
TEST_F(GridXlsRewrite, FormulasThatMayReadTheCellsWrittenLoseTheirStoredResults)
{
    const auto formula = [](int r, int c, const QByteArray &result, const QByteArray &tokens) {
        return Cell(r, c, kGeneral) + result + TBytes().u16(0).u32(0).u16(int(tokens.size())).B + tokens;
    };
    const auto number = [](double v) { return TBytes().f64(v).B; };
    const QByteArray text = TBytes().u8(0).u8(0).u32(0).u16(0xFFFF).B, error = TBytes().u8(2).u8(0).u8(0x17).u8(0).u16(0).u16(0xFFFF).B,
                     boolean = TBytes().u8(1).u8(0).u8(1).u8(0).u16(0).u16(0xFFFF).B;
    const QByteArray old = TBytes().u16(3).u8(0).narrow("old").B;
    const QByteArray dataB2 = TBytes().u8(0x3A).u16(0).u16(1).u16(0xC001).B; // Data!B2 (EXTERNSHEET entry 0)
    const QByteArray farA1 = TBytes().u8(0x3A).u16(1).u16(0).u16(0xC000).B;  // Far!A1 (entry 1)
    QByteArray data;
    Rec(data, 0x0200, Dimension(0, 3, 0, 4));
    for (int r = 0; r < 3; ++r)
        Rec(data, 0x0203, Cell(r, 1, kGeneral) + number(10 * (r + 1)));
    // C1 =SUM(B1:B3), C2 a text
    Rec(data, 0x0006, formula(0, 2, number(60), TBytes().u8(0x25).u16(0).u16(2).u16(0xC001).u16(0xC001).u8(0x22).u8(1).u16(4).B));
    Rec(data, 0x0006, formula(1, 2, text, TBytes().u8(0x24).u16(0).u16(0xC001).B));
    Rec(data, 0x0207, old);
    // D1 =1+2, D2 =Far!A1: they read nothing written; D3 =B1
    Rec(data, 0x0006, formula(0, 3, number(3), TBytes().u8(0x1E).u16(1).u8(0x1E).u16(2).u8(0x03).B));
    Rec(data, 0x0006, formula(1, 3, number(11), farA1));
    Rec(data, 0x0006, formula(2, 3, number(10), TBytes().u8(0x24).u16(0).u16(0xC001).B));
    QByteArray other;
    Rec(other, 0x0200, Dimension(0, 11, 0, 2));
    const QByteArray times2 = TBytes().u8(0x1E).u16(2).u8(0x05).B;
    Rec(other, 0x0006, formula(0, 0, number(40), dataB2 + times2));                                        // =Data!B2*2
    Rec(other, 0x0006, formula(1, 0, number(3), TBytes().u8(0x1E).u16(1).u8(0x1E).u16(2).u8(0x03).B));       // =1+2
    Rec(other, 0x0006, formula(2, 0, number(5), TBytes().u8(0x24).u16(0).u16(0xC001).B));                    // =B1
    Rec(other, 0x0006, formula(3, 0, number(7), TBytes().u8(0x23).u32(1).B));                                // =a name
    Rec(other, 0x0006, formula(4, 0, number(9), TBytes().u8(0x17).u8(1).u8(0).narrow("x").u8(0x22).u8(1).u16(148).B)); // =INDIRECT("x")
    Rec(other, 0x0006, formula(5, 0, number(11), farA1));                                                      // =Far!A1
    Rec(other, 0x0006, formula(6, 0, error, dataB2));
    Rec(other, 0x0006, formula(7, 0, boolean, dataB2));
    Rec(other, 0x0006, formula(8, 0, text, dataB2));
    Rec(other, 0x0207, old);
    // A10:A11 share =Data!B2*2
    const QByteArray member = TBytes().u16(5).u8(0x01).u16(9).u16(0).B;
    Rec(other, 0x0006, Cell(9, 0, kGeneral) + number(40) + TBytes().u16(0x0008).u32(0).B + member);
    Rec(other, 0x04BC, TBytes().u16(9).u16(10).u8(0).u8(0).u8(0).u8(2).u16(int(dataB2.size() + times2.size())).B + dataB2 + times2);
    Rec(other, 0x0006, Cell(10, 0, kGeneral) + number(40) + TBytes().u16(0x0008).u32(0).B + member);
    Rec(other, 0x0203, Cell(0, 1, kGeneral) + number(5));
    QByteArray far;
    Rec(far, 0x0200, Dimension(0, 1, 0, 1));
    Rec(far, 0x0006, formula(0, 0, number(11), TBytes().u8(0x1E).u16(11).B));
    // Third!A1 =Other!A1*2 (entry 2), A2 =A1+1, A3 =Far!A1, A4 =Named!A1 (entry 3)
    QByteArray third;
    Rec(third, 0x0200, Dimension(0, 4, 0, 1));
    const QByteArray otherA1 = TBytes().u8(0x3A).u16(2).u16(0).u16(0xC000).B;
    Rec(third, 0x0006, formula(0, 0, number(80), otherA1 + times2));
    Rec(third, 0x0006, formula(1, 0, number(81), TBytes().u8(0x24).u16(0).u16(0xC000).u8(0x1E).u16(1).u8(0x03).B));
    Rec(third, 0x0006, formula(2, 0, number(11), farA1));
    Rec(third, 0x0006, formula(3, 0, number(7), TBytes().u8(0x3A).u16(3).u16(0).u16(0xC000).B));
    QByteArray named;
    Rec(named, 0x0200, Dimension(0, 1, 0, 1));
    Rec(named, 0x0006, formula(0, 0, number(7), TBytes().u8(0x23).u32(1).B));
    QByteArray links;
    Rec(links, 0x01AE, TBytes().u16(5).u16(0x0401).B);
    Rec(links, 0x0017, TBytes().u16(4).u16(0).u16(0).u16(0).u16(0).u16(2).u16(2).u16(0).u16(1).u16(1).u16(0).u16(4).u16(4).B);
    const QString book = WriteBook("results.xls", BuildWorkbook({{"Data", 0, 0, data}, {"Other", 0, 0, other}, {"Far", 0, 0, far},
                                                                 {"Third", 0, 0, third}, {"Named", 0, 0, named}},
                                                                {}, links));
    const QList<QStringList> rows = {{QStringLiteral("x"), QStringLiteral("1")},
                                     {QStringLiteral("y"), QStringLiteral("2")},
                                     {QStringLiteral("z"), QStringLiteral("3")}};
    EXPECT_EQ(SaveAndCheck(book, QStringLiteral("Data"), rows), QList<QStringList>{});
    const QString after = Path(QStringLiteral("after.xls"));
    const auto lines = [](std::initializer_list<const char *> l) {
        QList<QStringList> out;
        for (const char *s : l)
            out << QStringList{QLatin1String(s)};
        return out;
    };
    EXPECT_EQ(PythonRows(QString::fromLatin1(kStoredResults), {after, QStringLiteral("0")}),
              lines({"0 2 empty 3", "1 2 empty 3", "0 3 kept 0", "1 3 kept 0", "2 3 empty 3"}));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kStoredResults), {after, QStringLiteral("1")}),
              lines({"0 0 empty 3", "1 0 kept 0", "2 0 empty 3", "3 0 empty 3", "4 0 empty 3", "5 0 kept 0", "6 0 empty 3",
                     "7 0 empty 3", "8 0 empty 3", "9 0 empty 3", "10 0 empty 3"}));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kStoredResults), {after, QStringLiteral("2")}), lines({"0 0 kept 0"}));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kStoredResults), {after, QStringLiteral("3")}),
              lines({"0 0 empty 3", "1 0 empty 3", "2 0 kept 0", "3 0 empty 3"}));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kCellRead), {after, QStringLiteral("1"), QStringLiteral("0,0"),
                                                          QStringLiteral("1,0"), QStringLiteral("6,0")}),
              lines({"1 ''", "2 3.0", "1 ''"}));
    // The grid shows no old number either.
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLSSheet(after, QStringLiteral("Data"));
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("x"), QStringLiteral("1"), QString(), QStringLiteral("3")},
                                               {QStringLiteral("y"), QStringLiteral("2"), QString(), QStringLiteral("11")},
                                               {QStringLiteral("z"), QStringLiteral("3"), QString(), QString()}}));
    g->LoadFromXLSSheet(after, QStringLiteral("Other"));
    EXPECT_EQ(g->Cells(0, 0), QString());
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("3"));
}

// An array formula (or a data table) the target cuts in part refuses the
// save, naming its range, and the file stays byte for byte; one wholly
// inside the target goes with its cells.
TEST_F(GridXlsRewrite, AnArrayFormulaTheTargetCutsRefusesTheSave)
{
    const QList<QStringList> rows = {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                     {QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}};
    const QByteArray exp = TBytes().u16(0).u32(0).u16(5).u8(0x01).u16(1).u16(1).B;
    struct Case {
        const char *Name;
        int Type, LastCol;
        const char *Range; // in the message, or none: saved
    };
    const Case cases[] = {{"an array cut", 0x0221, 3, "B2:D2"},
                          {"a data table cut", 0x0236, 4, "B2:E2"},
                          {"an array inside", 0x0221, 2, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray data;
        Rec(data, 0x0200, Dimension(0, 2, 0, 6));
        for (int col = 1; col <= c.LastCol; ++col) {
            Rec(data, 0x0006, Cell(1, col, kGeneral) + TBytes().f64(col).B + exp);
            if (col == 1)
                Rec(data, c.Type,
                    TBytes().u16(1).u16(1).u8(1).u8(c.LastCol).u16(0).u32(0).u16(3).u8(0x1E).u16(1).B);
        }
        Rec(data, 0x00FD, Cell(0, 5, kGeneral) + TBytes().u32(0).B);
        const QString book = WriteBook("array.xls", BuildWorkbook({{"Data", 0, 0, data}}, {QStringLiteral("right")}));
        if (c.Range) {
            const QString message = Refusal(book, QStringLiteral("Data"), rows);
            EXPECT_TRUE(message.contains(QLatin1String(c.Range))) << message.toStdString();
        } else {
            EXPECT_EQ(SaveAndCheck(book, QStringLiteral("Data"), rows), QList<QStringList>{});
        }
    }
}

// A pivot table whose output (its page fields above it, a blank row
// between) the target crosses refuses the save, naming the pivot table and
// its range, and the file stays byte for byte, as the .xlsx save does; one
// beside or below the target is kept as it was.
TEST_F(GridXlsRewrite, APivotTablesOutputInTheTargetRefusesTheSave)
{
    const QList<QStringList> rows = {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                     {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                                     {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}};
    struct Case {
        int FirstRow, LastRow, FirstCol, LastCol, Pages;
        QString Name;
        const char *Range; // in the message, or none: saved
    };
    const Case cases[] = {
        {2, 9, 0, 2, 0, QStringLiteral("Sales by region"), "A3:C10"},
        {2, 4, 2, 3, 0, QStringLiteral("Sales by region"), "C3:D5"}, // touches the target's last row and column
        {4, 8, 0, 1, 1, QStringLiteral("売上"), "A5:B9"},             // its page field stands in row 3
        {0, 4, 3, 4, 0, QStringLiteral("Sales by region"), nullptr},
        {3, 5, 0, 1, 0, QStringLiteral("Sales by region"), nullptr},
        {5, 8, 0, 1, 1, QStringLiteral("売上"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.FirstRow * 100 + c.FirstCol);
        const bool wide = c.Name.front().unicode() > 0xFF;
        TBytes view;
        view.u16(c.FirstRow).u16(c.LastRow).u16(c.FirstCol).u16(c.LastCol);
        view.u16(c.FirstRow + 1).u16(c.FirstRow + 1).u16(c.FirstCol + 1).u16(0).u16(0).u16(1).u16(0);
        view.u16(2).u16(1).u16(0).u16(c.Pages).u16(1).u16(3).u16(1).u16(0x0008).u16(0);
        view.u16(int(c.Name.size())).u16(4).u8(wide ? 1 : 0);
        for (QChar ch : c.Name) {
            if (wide)
                view.u16(ch.unicode());
            else
                view.u8(ch.unicode());
        }
        view.u8(0).narrow("Data");
        QByteArray data;
        Rec(data, 0x0200, Dimension(0, 10, 0, 6));
        Rec(data, 0x0203, Cell(9, 5, kGeneral) + TBytes().f64(1).B);
        Rec(data, 0x00B0, view.B);
        const QString book = WriteBook("pivot.xls", BuildWorkbook({{"Data", 0, 0, data}}, {}));
        if (c.Range) {
            const QString message = Refusal(book, QStringLiteral("Data"), rows);
            EXPECT_TRUE(message.contains(QLatin1String(c.Range)) && message.contains(c.Name)) << message.toStdString();
        } else {
            EXPECT_EQ(SaveAndCheck(book, QStringLiteral("Data"), rows), QList<QStringList>{});
        }
    }
}

// The sheet written is the last whose name equals the one given, exactly,
// also a hidden or very hidden one, which stays so; the sheet selected
// stays the same. A name only another sheet has in another case, or the
// name of a chart sheet, refuses the save naming that sheet; the reader
// keeps its "not found" for a name no worksheet has exactly.
TEST_F(GridXlsRewrite, TheLastSheetOfTheNameIsWrittenExactly)
{
    const auto sheet = [](const char *text) {
        QByteArray d;
        Rec(d, 0x0200, Dimension(0, 4, 0, 4));
        Rec(d, 0x00FD, Cell(3, 3, kBold) + TBytes().u32(0).B);
        Rec(d, 0x0204, Cell(0, 0, kGeneral) + TBytes().u16(int(std::strlen(text))).u8(0).narrow(text).B);
        return d;
    };
    const QString book = WriteBook("names.xls", BuildWorkbook({{"Data", 0, 0, sheet("first")},
                                                               {"Data", 1, 0, sheet("second")},
                                                               {"Chart1", 0, 2, {}},
                                                               {"Secret", 2, 0, sheet("secret")}},
                                                              {QStringLiteral("d4")}));
    const QList<QStringList> rows = {{QStringLiteral("new")}};
    for (const char *name : {"Data", "Secret"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SaveAndCheck(book, QLatin1String(name), rows), QList<QStringList>{});
    }
    // The first "Data" as it was: the checker above compared it whole.
    const char *const first = R"(
import json, sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
print(json.dumps([[s.name, s.cell_value(0, 0), str(s.visibility)] for s in b.sheets()]))
)";
    EXPECT_EQ(PythonRows(QString::fromLatin1(first), {Path(QStringLiteral("after.xls"))}),
              (QList<QStringList>{{QStringLiteral("Data"), QStringLiteral("first"), QStringLiteral("0")},
                                  {QStringLiteral("Data"), QStringLiteral("second"), QStringLiteral("1")},
                                  {QStringLiteral("Secret"), QStringLiteral("new"), QStringLiteral("2")}}));

    struct Case {
        const char *Given, *Named;
    };
    for (const Case &c : {Case{"data", "\"Data\""}, Case{"SECRET", "\"Secret\""}, Case{"chart1", "\"Chart1\""},
                          Case{"Chart1", "chart sheet"}}) {
        SCOPED_TRACE(c.Given);
        const QString message = Refusal(book, QLatin1String(c.Given), rows);
        EXPECT_TRUE(message.contains(QLatin1String(c.Named))) << message.toStdString();
    }
    TLoomStringGrid *g = NewEmptyGrid();
    QString message;
    try {
        g->LoadFromXLSSheet(book, QStringLiteral("data"));
    } catch (const ELoomGridError &e) {
        message = e.Message();
    }
    EXPECT_EQ(message, QStringLiteral("Excel worksheet data not found"));
    g->LoadFromXLSSheet(book, QStringLiteral("Data"));
    EXPECT_EQ(g->Cells(0, 0), QStringLiteral("second"));
}

// A target past column IV or row 65,536 refuses the save, as a new sheet
// does, and the file stays byte for byte.
TEST_F(GridXlsRewrite, ATargetPastTheFormatsEdgesRefusesTheSave)
{
    QByteArray data;
    Rec(data, 0x00FD, Cell(0, 0, kGeneral) + TBytes().u32(0).B);
    const QString book = WriteBook("edge.xls", BuildWorkbook({{"Data", 0, 0, data}}, {QStringLiteral("a")}));
    const QByteArray old = ReadBytes(book);
    QStringList wide;
    for (int c = 0; c < 257; ++c)
        wide << QStringLiteral("w");
    std::vector<QStringList> tall(65537);
    tall.back() << QStringLiteral("t");
    for (const auto &rows : {std::vector<QStringList>{wide}, tall}) {
        QString message;
        try {
            gridxls::WriteSheet(book, QStringLiteral("Data"), rows);
        } catch (const Exception &e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(QLatin1String("a .xls worksheet holds at most"))) << message.toStdString();
        EXPECT_EQ(ReadBytes(book), old);
    }
}

QString OutsideFixture(const char *name)
{
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/fixtures/") + QLatin1String(name);
}

// Workbooks other programs wrote, each saved into its own first sheet with
// a grid of 3 x 3: every cell outside the target as it was, every other
// stream and every other sheet's records as they were.
TEST_F(GridXlsRewrite, WorkbooksOfOtherProgramsKeepEverythingOutsideTheTarget)
{
    const QList<QStringList> rows = {{QStringLiteral("g1"), QStringLiteral("12"), QString()},
                                     {QString(), QStringLiteral("text"), QStringLiteral("-3")},
                                     {QStringLiteral("x"), QString(), QStringLiteral("y")}};
    for (const char *name : {"poi-47920.xls", "sheetjs-number_format.xls", "edr-short-label-392.xls"}) {
        SCOPED_TRACE(name);
        const QString book = OutsideFixture(name);
        const QStringList sheets = Grid->GetXLSSheets(book);
        ASSERT_FALSE(sheets.isEmpty());
        EXPECT_EQ(SaveAndCheck(book, sheets.front(), rows), QList<QStringList>{});
    }
}

// The chains are one walk of the graph of which sheet reads which: 40
// sheets each reading the next through its own EXTERNSHEET entry, the last
// reading Data, listed so that each link is found only after the one after
// it, beside a sheet of 60 formulas over the range of all 40 sheets. Every
// link and the ranged formulas lose their stored results, and each entry is
// reached once, however long the chain and however wide the range.
TEST_F(GridXlsRewrite, AChainOfSheetsIsFollowedInOneWalk)
{
    const int links = 40;
    const auto formula = [](int r, int c, const QByteArray &tokens) {
        return Cell(r, c, kGeneral) + TBytes().f64(7).B + TBytes().u16(0).u32(0).u16(int(tokens.size())).B + tokens;
    };
    const auto ref3d = [](int entry) { return TBytes().u8(0x3A).u16(entry).u16(0).u16(0xC000).B; };
    QByteArray data;
    Rec(data, 0x0200, Dimension(0, 1, 0, 1));
    Rec(data, 0x0203, Cell(0, 0, kGeneral) + TBytes().f64(1).B);
    std::vector<TSheetRecords> sheets = {{"Data", 0, 0, data}};
    std::vector<QByteArray> names;
    names.reserve(links); // the sheets hold pointers to the names
    for (int i = 1; i <= links; ++i) {
        QByteArray records;
        Rec(records, 0x0200, Dimension(0, 1, 0, 1));
        // Entry i names sheet i; C<i> reads C<i+1> (entry i + 1), the last Data (entry 0).
        Rec(records, 0x0006, formula(0, 0, ref3d(i < links ? i + 1 : 0)));
        names.push_back("C" + QByteArray::number(i));
        sheets.push_back({names.back().constData(), 0, 0, records});
    }
    QByteArray wide;
    Rec(wide, 0x0200, Dimension(0, 60, 0, 1));
    for (int r = 0; r < 60; ++r)
        Rec(wide, 0x0006, formula(r, 0, ref3d(links + 1))); // =SUM over C1:C40!A1, as a 3D reference
    sheets.push_back({"Wide", 0, 0, wide});
    TBytes externs;
    externs.u16(links + 2).u16(0).u16(0).u16(0);
    for (int i = 1; i <= links; ++i)
        externs.u16(0).u16(i).u16(i);
    externs.u16(0).u16(1).u16(links);
    QByteArray globals;
    Rec(globals, 0x01AE, TBytes().u16(links + 2).u16(0x0401).B);
    Rec(globals, 0x0017, externs.B);
    const QString book = WriteBook("chain.xls", BuildWorkbook(sheets, {}, globals));
    const std::uint64_t reached = gridxls::ChainEntriesReached();
    EXPECT_EQ(SaveAndCheck(book, QStringLiteral("Data"), {{QStringLiteral("2")}}), QList<QStringList>{});
    EXPECT_LE(gridxls::ChainEntriesReached() - reached, std::uint64_t(links + 2));
    const QString after = Path(QStringLiteral("after.xls"));
    for (const int sheet : {1, links / 2, links, links + 1}) {
        SCOPED_TRACE(sheet);
        const QList<QStringList> rows = PythonRows(QString::fromLatin1(kStoredResults), {after, QString::number(sheet)});
        ASSERT_FALSE(rows.isEmpty());
        for (const QStringList &row : rows)
            EXPECT_TRUE(row.value(0).contains(QLatin1String(" empty "))) << row.value(0).toStdString();
    }
}

} // namespace
} // namespace xlsrewrite
} // namespace gridfilestest
