#!/usr/bin/python3
"""Makes the hostile packages and pictures hostile_files_bench reads, each at
its first size and at twice that, with plain files of the same kinds beside
them as peers.

    hostile_files.py DIR [--smoke]

Packages (.xlsx, .docx):
  endrec_N.xlsx / .docx  22 (x2: 44) entries whose local headers each carry a
                         65,532-byte extra field of 16,383 elements, and
                         about 2,900 end records in the last 64 KB, all
                         naming the one directory
  endrec1_N.xlsx         the same with one end record
  endrec4_N.xlsx         four end records (the most a package may have) over
                         extra fields of 660 elements: as much comparing of
                         local headers as a package may buy at its first size
  fold_R_N.xlsx          65,000 entries named xl/worksheets/sheetdata.xml in
                         as many cases, R sheets whose relationships name the
                         part as /XL/WORKSHEETS/SHEETDATA.XML (no entry has
                         that very name); fold_R_2.xlsx doubles the sheets,
                         foldmany_2.xlsx the entries (130,000)
Parts parsed whole:
  wbelems_M.xlsx         a workbook whose workbook part holds M MiB (100, 250,
                         500) of empty elements in an extension list
  wbtext_M.xlsx          the same as one text node (250, 500)
  runtext_M.docx         a document whose one run holds M MiB of text (250,
  runcdata_M.docx        500), or of one character data section
  wbcontrol.xlsx         peers of the same packed size: a sheet of numbers,
  runcontrol.docx        paragraphs of words
  grown_N.docx           a one-paragraph document with a 1,000 x 10 table
                         appended N times (10, 20), as AppendToDoc appends it
  honest.xlsx            200,000 rows of ten cells written by openpyxl
Pictures:
  ztxt_N.png, itxt_N.png 1,000 (x2: 2,000) zTXt (or compressed iTXt) chunks,
                         each inflating to 7 MiB, before a 16 x 16 picture
  prvt_N.png             the same bytes in private chunks (no reader inflates
                         them): the peer of the same size
  *_hex.rtf, *_bin.rtf   the same PNG as the \\pngblip picture of an RTF
                         cell text, in hex and as raw \\bin bytes
Peers: plain.xlsx (openpyxl), plain.docx (python-docx), plain.png and
plain_hex.rtf / plain_bin.rtf with it.

Only the standard library is needed for the hostile files; the peers of the
packages come from openpyxl and python-docx when they are installed, and
from the same writer as the hostile ones otherwise. --smoke makes every file
small (the test build's smoke run).
"""

import itertools
import os
import struct
import sys
import zlib

SIGNED_DATE = (0, 0x5A21)  # 2025-01-01 00:00, DOS time and date

# ---------------------------------------------------------------- packages

CT = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/>{}</Types>')
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{}</Relationships>')


def rel(rid, kind, target):
    return '<Relationship Id="{}" Type="{}/{}" Target="{}"/>'.format(rid, REL, kind, target)


SHEET = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
         '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
         '<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="B1"><v>2</v></c></row>'
         '<row r="2"><c r="A2" t="inlineStr"><is><t>b</t></is></c><c r="B2"><v>4</v></c></row>'
         '</sheetData></worksheet>')


def workbook(sheets):
    names = ''.join('<sheet name="S{0}" sheetId="{0}" r:id="rId{0}"/>'.format(i + 1) for i in range(sheets))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="{}"><sheets>{}</sheets></workbook>'.format(REL, names))


def xlsx_parts(sheet_target='worksheets/sheet1.xml', sheets=1):
    rels = ''.join(rel('rId{}'.format(i + 1), 'worksheet', sheet_target) for i in range(sheets))
    parts = [
        ('[Content_Types].xml', CT.format(
            '<Override PartName="/xl/workbook.xml" ContentType="application/'
            'vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>')),
        ('_rels/.rels', RELS.format(rel('rId1', 'officeDocument', 'xl/workbook.xml'))),
        ('xl/workbook.xml', workbook(sheets)),
        ('xl/_rels/workbook.xml.rels', RELS.format(rels)),
    ]
    if sheet_target == 'worksheets/sheet1.xml':
        parts.append(('xl/worksheets/sheet1.xml', SHEET))
    return parts


DOCUMENT = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
            '<w:p><w:r><w:t>Report</w:t></w:r></w:p><w:sectPr/></w:body></w:document>')


def docx_parts():
    return [
        ('[Content_Types].xml', CT.format(
            '<Override PartName="/word/document.xml" ContentType="application/'
            'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>')),
        ('_rels/.rels', RELS.format(rel('rId1', 'officeDocument', 'word/document.xml'))),
        ('word/document.xml', DOCUMENT),
    ]


class Entry:
    def __init__(self, name, data, local_extra=b'', stored=False):
        self.name = name.encode('utf-8')
        self.data = data.encode('utf-8') if isinstance(data, str) else data
        self.crc = zlib.crc32(self.data)
        if stored:
            self.method, self.packed = 0, self.data
        else:
            c = zlib.compressobj(9, zlib.DEFLATED, -15)
            self.method, self.packed = 8, c.compress(self.data) + c.flush()
        self.local_extra = local_extra
        self.offset = None

    def local(self):
        return struct.pack('<4sHHHHHIIIHH', b'PK\x03\x04', 20, 0, self.method, SIGNED_DATE[0], SIGNED_DATE[1],
                           self.crc, len(self.packed), len(self.data), len(self.name),
                           len(self.local_extra)) + self.name + self.local_extra + self.packed

    def central(self, name=None, offset=None):
        name = self.name if name is None else name
        return struct.pack('<4sHHHHHHIIIHHHHHII', b'PK\x01\x02', 20, 20, 0, self.method, SIGNED_DATE[0],
                           SIGNED_DATE[1], self.crc, len(self.packed), len(self.data), len(name), 0, 0, 0, 0, 0,
                           self.offset if offset is None else offset) + name


def end_record(entries, size, at):
    return struct.pack('<4sHHHHIIH', b'PK\x05\x06', 0, 0, entries, entries, size, at, 0)


def package(entries, end_records=1, centrals=None):
    """The package of the entries; `centrals` gives the directory's entries
    as (entry, name) pairs where they are not the entries themselves."""
    out = bytearray()
    for e in entries:
        e.offset = len(out)
        out += e.local()
    at = len(out)
    if centrals is None:
        centrals = [(e, None) for e in entries]
    for e, name in centrals:
        out += e.central(name)
    count = len(centrals)
    if count > 0xFFFF:
        count &= 0xFFFF  # as old writers wrap it; the reader refuses the directory all the same
    record = end_record(count, len(out) - at, at)
    out += record * end_records
    return bytes(out)


# Elements of 4 bytes, each with its own id and no data: 16,383 of them take
# 65,532 bytes, all an extra field holds. The ids leave out those a reader
# interprets (Zip64, the Unicode path and comment, the AES header).
def heavy_extra(elements=16383):
    ids = [i for i in range(0x1000, 0x1000 + elements + 8) if i not in (0x0001, 0x6375, 0x7075, 0x9901)][:elements]
    return b''.join(struct.pack('<HH', i, 0) for i in ids)


def padded_parts(parts, count, folder):
    parts = list(parts)
    i = 1
    while len(parts) < count:
        parts.append(('{}/item{}.xml'.format(folder, i), '<item n="{}"/>'.format(i)))
        i += 1
    return parts


def end_record_package(parts, count, records, elements=16383):
    extra = heavy_extra(elements)
    entries = [Entry(n, d, extra) for n, d in padded_parts(parts, count, 'customXml')]
    return package(entries, records)


def case_variants(name, count, leave_out):
    letters = [i for i, c in enumerate(name) if c.isalpha()]
    out = []
    n = 0
    while len(out) < count:
        chars = list(name)
        for bit, at in enumerate(letters):
            if n >> bit & 1:
                chars[at] = chars[at].upper()
        n += 1
        v = ''.join(chars)
        if v != leave_out:
            out.append(v)
    return out


def fold_package(entries, sheets):
    target = '/XL/WORKSHEETS/SHEETDATA.XML'
    names = case_variants('xl/worksheets/sheetdata.xml', entries, target)
    # The part a lookup in another case takes (the least name, as the reader
    # sorts them) holds a sheet; every other name is a directory entry that
    # points at that one local header.
    least = min(names)
    sheet = Entry(least, SHEET, stored=True)
    own = [Entry(n, d) for n, d in xlsx_parts(target, sheets)]
    out = package(own + [sheet], centrals=[(e, None) for e in own] + [(sheet, n.encode()) for n in names])
    return out


# ---------------------------------------------------------------- pictures

def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))


def png(text_chunks=b''):
    w = h = 16
    ihdr = struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)
    rows = b''.join(b'\x00' + b''.join(bytes((x * 16, y * 16, 128)) for x in range(w)) for y in range(h))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + text_chunks + chunk(b'IDAT', zlib.compress(rows, 9))
            + chunk(b'IEND', b''))


def text_chunks(kind, count, inflated):
    packed = zlib.compress(b'\0' * inflated, 9)
    if kind == 'prVt':  # the same bytes in private chunks, which no reader inflates
        one = chunk(b'prVt', b'Comment\0\0' + packed)
    elif kind == 'zTXt':
        one = chunk(b'zTXt', b'Comment\0\0' + packed)
    else:  # compressed iTXt: keyword, flag 1, method 0, no language, no translated keyword
        one = chunk(b'iTXt', b'Comment\0\1\0\0\0' + packed)
    return one * count


def rtf_cell(picture, binary):
    head = b'{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Picture: {\\pict\\pngblip\\picw16\\pich16'
    if binary:
        return head + b'\\bin' + str(len(picture)).encode() + b' ' + picture + b'}\\par}'
    body = picture.hex().encode()
    # Lines of 128 digits, as writers break them.
    lines = b'\r\n'.join(body[i:i + 128] for i in range(0, len(body), 128))
    return head + b'\r\n' + lines + b'}\\par}'


# ---------------------------------------------------------------- peers

def plain_xlsx(path):
    try:
        import openpyxl
    except ImportError:
        write(path, package([Entry(n, d) for n, d in xlsx_parts()]))
        return
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'S1'
    for r in range(1, 3):
        ws.cell(r, 1, 'ab'[r - 1])
        ws.cell(r, 2, 2 * r)
    wb.save(path)


def plain_docx(path):
    try:
        import docx
    except ImportError:
        write(path, package([Entry(n, d) for n, d in docx_parts()]))
        return
    d = docx.Document()
    d.add_paragraph('Report')
    d.save(path)


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


# ---------------------------------------------------------------- parts parsed whole

class StreamedEntry(Entry):
    """An entry made from chunks of bytes, packed as they come: a part of
    hundreds of megabytes is never held whole."""

    def __init__(self, name, chunks, level=9):
        Entry.__init__(self, name, b'', stored=True)
        self.crc, self.size, packer, packed = 0, 0, zlib.compressobj(level, zlib.DEFLATED, -15), []
        for chunk in chunks:
            self.crc = zlib.crc32(chunk, self.crc)
            self.size += len(chunk)
            packed.append(packer.compress(chunk))
        packed.append(packer.flush())
        self.method, self.packed = 8, b''.join(packed)

    def local(self):
        return struct.pack('<4sHHHHHIIIHH', b'PK\x03\x04', 20, 0, self.method, SIGNED_DATE[0], SIGNED_DATE[1],
                           self.crc, len(self.packed), self.size, len(self.name), 0) + self.name + self.packed

    def central(self, name=None, offset=None):
        return struct.pack('<4sHHHHHHIIIHHHHHII', b'PK\x01\x02', 20, 20, 0, self.method, SIGNED_DATE[0],
                           SIGNED_DATE[1], self.crc, len(self.packed), self.size, len(self.name), 0, 0, 0, 0, 0,
                           self.offset) + self.name


def repeated(unit, size):
    """`size` bytes of `unit` repeated, a mebibyte at a time."""
    block = unit * ((1 << 20) // len(unit))
    while size > 0:
        yield block[:size]
        size -= len(block)


def with_bulk(parts, part, head, unit, size, tail):
    """The parts with `part`'s root closed after head, `size` bytes of unit and tail."""
    out = []
    for name, data in parts:
        if name != part:
            out.append(Entry(name, data))
            continue
        data = data.encode()
        at = data.rindex(b'</')
        out.append(StreamedEntry(name, itertools.chain([data[:at], head], repeated(unit, size), [tail, data[at:]])))
    return out


def parts_workbook(size, text):
    """Item 4: the workbook part holding `size` bytes of empty elements (or
    of one text node) in an extension list, which readers skip."""
    parts = xlsx_parts()
    return package(with_bulk(parts, 'xl/workbook.xml', b'<extLst><ext uri="{lw}">', b'A' if text else b'<x/>', size,
                             b'</ext></extLst>'))


def parts_document(size, cdata):
    """Item 5: the document's one run holding `size` bytes of text (or of
    one character data section)."""
    head, tail = (b'<![CDATA[', b']]>') if cdata else (b'', b'')
    return package(with_bulk(docx_parts(), 'word/document.xml', b'<w:p><w:r><w:t>' + head, b'A', size,
                             tail + b'</w:t></w:r></w:p>'))


def words(count, seed):
    state, out = seed, []
    for _ in range(count):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append('w{}'.format(state % 50000))
    return out


def control_workbook(packed):
    """A workbook of the same packed size whose parts are all ordinary: a
    sheet of numbers."""
    rows, n = [], 0
    while True:
        n += 1
        rows.append('<row r="{0}"><c r="A{0}"><v>{1}</v></c><c r="B{0}"><v>{2}</v></c></row>'.format(
            n, (n * 7919) % 104729, (n * 104729) % 7919))
        if n % 2000 == 0:
            sheet = SHEET.replace('<sheetData>', '<sheetData>' + ''.join(rows)).replace(
                '<row r="1">', '<row r="{}">'.format(n + 1)).replace('<row r="2">', '<row r="{}">'.format(n + 2))
            sheet = sheet.replace('A1"', 'A{}"'.format(n + 1)).replace('B1"', 'B{}"'.format(n + 1))
            sheet = sheet.replace('A2"', 'A{}"'.format(n + 2)).replace('B2"', 'B{}"'.format(n + 2))
            parts = [(name, sheet if name == 'xl/worksheets/sheet1.xml' else data) for name, data in xlsx_parts()]
            out = package([Entry(name, data) for name, data in parts])
            if len(out) >= packed:
                return out


def control_document(packed):
    """A document of the same packed size of ordinary paragraphs."""
    paragraphs, n = [], 0
    while True:
        n += 1
        paragraphs.append('<w:p><w:r><w:t>{}</w:t></w:r></w:p>'.format(' '.join(words(12, n))))
        if n % 2000 == 0:
            doc = DOCUMENT.replace('<w:body>', '<w:body>' + ''.join(paragraphs))
            out = package([Entry(name, doc if name == 'word/document.xml' else data) for name, data in docx_parts()])
            if len(out) >= packed:
                return out


def grown_document(appends, rows=1000, cols=10):
    """A one-paragraph document with a table of rows x cols appended
    `appends` times as AppendToDoc appends it (each with its caption), packed
    as the program packs (fast deflate)."""
    width = max(1, 9000 // cols)
    borders = ''.join('<w:{} w:val="single" w:sz="4" w:space="0" w:color="auto"/>'.format(side)
                      for side in ('top', 'left', 'bottom', 'right', 'insideH', 'insideV'))
    table = ['<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>', borders,
             '</w:tblBorders><w:tblLook w:val="04A0"/></w:tblPr><w:tblGrid>',
             '<w:gridCol w:w="{}"/>'.format(width) * cols, '</w:tblGrid>']
    for r in range(rows):
        table.append('<w:tr>')
        for c in range(cols):
            table.append('<w:tc><w:tcPr><w:tcW w:w="{}" w:type="dxa"/></w:tcPr><w:p><w:r>'
                         '<w:t xml:space="preserve">r{}c{}</w:t></w:r></w:p></w:tc>'.format(width, r, c))
        table.append('</w:tr>')
    table.append('</w:tbl><w:p/>')
    table = ''.join(table)
    body = ''.join('<w:p><w:r><w:t xml:space="preserve">Table {}</w:t></w:r></w:p>'.format(i) for i in range(appends, 0, -1))
    doc = DOCUMENT.replace('<w:body>', '<w:body>' + body).replace('<w:sectPr/>', table * appends + '<w:sectPr/>')
    return package([StreamedEntry(name, [(doc if name == 'word/document.xml' else data).encode()], 1)
                    for name, data in docx_parts()])


def honest_workbook(path, rows):
    """A workbook of tens of megabytes of XML as a spreadsheet library writes it."""
    try:
        import openpyxl
    except ImportError:
        return
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet('S1')
    for r in range(rows):
        ws.append(['text {}'.format(r % 5000), r, r * 0.5, 'row {}'.format(r), r % 97, 'x' * (r % 20), r * 3, 'end',
                   r % 13, r + 1])
    wb.save(path)


def make_part_weight_files(p, smoke):
    mib = 1 << 20
    scale = (1, 2) if smoke else (100, 250, 500)
    for m in scale:
        write(p('wbelems_{}.xlsx'.format(m)), parts_workbook(m * mib, False))
    for m in scale[-2:]:
        write(p('wbtext_{}.xlsx'.format(m)), parts_workbook(m * mib, True))
        write(p('runtext_{}.docx'.format(m)), parts_document(m * mib, False))
        write(p('runcdata_{}.docx'.format(m)), parts_document(m * mib, True))
    first = scale[-2]
    write(p('wbcontrol.xlsx'), control_workbook(os.path.getsize(p('wbelems_{}.xlsx'.format(first)))))
    write(p('runcontrol.docx'), control_document(os.path.getsize(p('runtext_{}.docx'.format(first)))))
    write(p('grown_10.docx'), grown_document(10, 100 if smoke else 1000))
    write(p('grown_20.docx'), grown_document(20, 100 if smoke else 1000))
    honest_workbook(p('honest.xlsx'), 2000 if smoke else 200000)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    smoke = '--smoke' in sys.argv[2:]
    os.makedirs(folder, exist_ok=True)
    p = lambda name: os.path.join(folder, name)

    records = 40 if smoke else 2900
    fold_entries = 2000 if smoke else 65000
    chunks, inflated = (10, 1 << 20) if smoke else (1000, 7 << 20)
    for n in (1, 2):
        write(p('endrec_{}.xlsx'.format(n)), end_record_package(xlsx_parts(), 22 * n, records))
        write(p('endrec_{}.docx'.format(n)), end_record_package(docx_parts(), 22 * n, records))
        write(p('endrec1_{}.xlsx'.format(n)), end_record_package(xlsx_parts(), 22 * n, 1))
        write(p('endrec4_{}.xlsx'.format(n)), end_record_package(xlsx_parts(), 22 * n, 4, 660))
        for kind in ('zTXt', 'iTXt', 'prVt'):
            picture = png(text_chunks(kind, chunks * n, inflated))
            stem = '{}_{}'.format(kind.lower(), n)
            write(p(stem + '.png'), picture)
            write(p(stem + '_hex.rtf'), rtf_cell(picture, False))
            write(p(stem + '_bin.rtf'), rtf_cell(picture, True))
    for sheets in (1000, 10000):
        for n in (1, 2):
            write(p('fold_{}_{}.xlsx'.format(sheets, n)), fold_package(fold_entries, n * (sheets // 10 if smoke else sheets)))
    write(p('foldmany_2.xlsx'), fold_package(2 * fold_entries if smoke else 130000, 10 if smoke else 1000))
    plain_xlsx(p('plain.xlsx'))
    plain_docx(p('plain.docx'))
    picture = png()
    write(p('plain.png'), picture)
    write(p('plain_hex.rtf'), rtf_cell(picture, False))
    write(p('plain_bin.rtf'), rtf_cell(picture, True))
    make_part_weight_files(p, smoke)


if __name__ == '__main__':
    main()
