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


if __name__ == '__main__':
    main()
