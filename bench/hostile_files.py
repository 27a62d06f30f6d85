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
One budget per road:
  packed_wb.xlsx         the workbook part (packed_styles: the styles part;
                         packed_four: workbook, styles, the workbook's
                         relationships and the content types) holding 28 MiB
                         of empty elements, one of another name in every 64
  packed_control.xlsx    its peer of the same packed size: a sheet of numbers
  rels_1m.xlsx           the workbook's relationships, 1,000,000 of them
  rels_1m_comment.xlsx   the same bytes in a comment (its peer)
  doc_empty_paragraphs   a document part of 28 MiB of <w:p/> (_text: the same
                         bytes as text; doc_control.docx: ordinary paragraphs
                         of the same packed size)
  blanks_cells.xlsx      250 MiB of blanks between the two cells of a row
  blanks_shared.xlsx     the same between two shared strings
  blanks_comment.xlsx    the same in a comment between the two cells
  blanks_attribute.xlsx  the same in an attribute of the row's first cell
  rows_1m.xlsx           an honest sheet of 1,000,000 rows (their peer)
  refine_399_4096.jpg    a progressive grey JPEG of 4,096 square: DC, a first
                         AC scan and 399 AC refinement scans of end-of-band runs
  refine_99_8192.jpg     the same of 8,192 square with 99
  slow_progressive_grey_4096_square.jpg  the fuzz corpus's unit of that name
The save's searches, depth, shared strings (NAME_peer.xlsx: an ordinary
workbook of the same packed size beside each):
  tn.xlsx                the written sheet's relationships naming one table
                         of 300 columns 20,000 times
  ot.xlsx                a table of 1.2 million empty elements named 50 times
  ch.xlsx                500 sheets each reading the next, the last reading
                         S1, beside a formula naming 600,000 sheets the
                         workbook does not hold (ch_none: naming no sheet)
  fm.xlsx                20 sheet entries sharing one part of that formula
  sg.xlsx                30 shared formulas of 8 Mi characters whose first
                         cells the target writes, their other cells in row 5
  en_E.xlsx              250 MiB of blanks between two cells of a sheet
                         declared latin1, 1252 (windows-1252), utf16, utf8
  tl_N.xlsx              N entry names 32,499 folders deep (1, 3)
  tl_target.xlsx         a relationship target of 4 million folders
  dp_closed.xlsx         an element nested 30 million deep after the sheet
                         data (dp_open: 87 million never closed)
  ss.xlsx                one shared string of 4,000,000 letters shown by 200
                         cells
  jm_hex.rtf             a rich cell of 64 progressive JPEGs of 1,448 square,
                         each of 499 empty scans (just under one picture's
                         bound of the positions its scans walk)
  sb_links.xlsx          honest (openpyxl): 30,000 hyperlinks in one sheet,
  sb_names.xlsx          60,000 defined names,
  sb_sheets.xlsx         30 sheets of 20,000 hyperlinks each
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

import base64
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


# ---------------------------------------------------------------- pictures: segments, codes, image data

# A 16 x 16 JPEG as Qt writes it (an APP0, its tables, one scan).
JPEG_16 = base64.b64decode(
    '/9j/4AAQSkZJRgABAQEAYABgAAD/2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDAoMDAsKCwsNDhIQDQ4RDgsLEBYQERMUFRUVDA8XGBYUGBIUFRT/2wBDAQMEBAUEBQkFBQkUDQsNFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBT/wAARCAAQABADASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREAAgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwD5V8KfCn7n7n9K9m8J/Cn7n7n9K9i8J/Cn7n7n9K9m8KfCn7n7n9K6854w394nw249+D3+x//Z')


def jpeg_with_segments(marker, count, body=b''):
    """The JPEG with `count` segments of the marker, a third before the frame,
    a third between frame and scan and the rest after the scan's data."""
    one = b'\xff' + bytes((marker,)) + struct.pack('>H', len(body) + 2) + body
    frame = JPEG_16.index(b'\xff\xc0')
    scan = JPEG_16.index(b'\xff\xda')
    third = count // 3
    return (JPEG_16[:2] + one * third + JPEG_16[2:frame] + JPEG_16[frame:scan] + one * third + JPEG_16[scan:-2]
            + one * (count - 2 * third) + JPEG_16[-2:])


class LzwCodes:
    """GIF LZW codes packed in the width the decoder reads them, its table
    followed by entry lengths only."""

    def __init__(self, root_bits=2):
        self.root_bits, self.clear = root_bits, 1 << root_bits
        self.out, self.acc, self.held = bytearray(), 0, 0
        self.restart()

    def restart(self):
        self.bits, self.next, self.first = self.root_bits + 1, self.clear + 2, True

    def put(self, code):
        self.acc |= code << self.held
        self.held += self.bits
        while self.held >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.held -= 8

    def code(self, code):
        self.put(code)
        if not self.first and self.next < 4096:
            self.next += 1
            if self.next >= (1 << self.bits) and self.bits < 12:
                self.bits += 1
        self.first = False

    def end(self):
        self.put(self.clear + 1)
        return bytes(self.out) + (bytes((self.acc & 0xFF,)) if self.held else b'')


def sub_blocks(data):
    return b''.join(bytes((len(data[i:i + 255]),)) + data[i:i + 255] for i in range(0, len(data), 255)) + b'\0'


def gif(w, h, image_data, root_bits=2, extra=b''):
    colours = b''.join(bytes((v, v, v)) for v in (i * 255 // ((1 << root_bits) - 1) for i in range(1 << root_bits)))
    return (b'GIF89a' + struct.pack('<HHBBB', w, h, 0x80 | (root_bits - 1), 0, 0) + colours + extra
            + b'\x2c' + struct.pack('<HHHHB', 0, 0, w, h, 0) + bytes((root_bits,)) + sub_blocks(image_data) + b';')


def lzw_bomb(size):
    """Codes of a 64 x 64 frame: an entry grown a byte at a time to 4,000
    bytes, then named over and over (some 4,000 pixels a code, 12 bits)."""
    codes = LzwCodes()
    codes.put(codes.clear)
    codes.code(1)
    for _ in range(3998):
        codes.code(codes.next)
    longest = codes.next - 1
    head = bytes(codes.out)
    # Twelve bits a code: two codes are three bytes, the same three bytes.
    pair = bytes(((longest & 0xFF), ((longest >> 8) & 0x0F) | ((longest & 0x0F) << 4), (longest >> 4) & 0xFF))
    assert codes.held in (0, 4)
    if codes.held == 4:  # finish the pending half byte with one code first
        codes.code(longest)
        head = bytes(codes.out)
        assert codes.held == 0
    return head + pair * ((size - len(head)) // 3) + b'\x05\x00'  # then the end code (5, in 12 bits)


def lzw_encode(pixels, root_bits):
    """An encoder's codes for the pixels, a clear code each time the table fills."""
    codes = LzwCodes(root_bits)
    codes.put(codes.clear)
    table, next_code = {}, codes.clear + 2
    current = None
    for p in pixels:
        if current is None:
            current = p
            continue
        key = (current, p)
        found = table.get(key)
        if found is not None:
            current = found
            continue
        codes.code(current)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
        if next_code >= 4096:
            codes.put(codes.clear)
            codes.restart()
            table, next_code = {}, codes.clear + 2
        current = p
    codes.code(current)
    return codes.end()


def adler_of_zeros(adler, count):
    a, b = adler & 0xFFFF, adler >> 16
    return ((b + count % 65521 * a) % 65521) << 16 | a


def zlib_then_zeros(rows, zeros):
    """A zlib stream of the rows and then `zeros` zero bytes, made of one piece
    of 64 MiB of zeros compressed once and repeated (each piece starts a new
    set of blocks, so it reads the same wherever it stands)."""
    piece_bytes = 64 << 20
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    head = c.compress(rows) + c.flush(zlib.Z_FULL_FLUSH)
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    piece = c.compress(bytes(piece_bytes)) + c.flush(zlib.Z_FULL_FLUSH)
    assert zeros % piece_bytes == 0
    adler = adler_of_zeros(zlib.adler32(rows), zeros)
    return b'\x78\xda' + head + piece * (zeros // piece_bytes) + b'\x03\x00' + struct.pack('>I', adler)


def png_64(idat_stream=None, extra=b''):
    w = h = 64
    rows = b''.join(b'\x00' + b''.join(bytes((x * 4, y * 4, 128)) for x in range(w)) for y in range(h))
    stream = idat_stream(rows) if idat_stream else zlib.compress(rows, 9)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + extra
            + chunk(b'IDAT', stream) + chunk(b'IEND', b''))


def icon_of_png(picture):
    return struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 64, 64, 0, 0, 1, 32, len(picture), 22) + picture


def rtf_cell_blip(picture, binary, blip):
    return rtf_cell(picture, binary).replace(b'\\pngblip', b'\\' + blip, 1)


def jpeg_empty_scans(width, height, scans):
    """A progressive grey JPEG of width x height: a DC scan and then empty
    scans of the whole AC band (1-63), eleven bytes each, each walking every
    block of the picture; its tables the smallest libjpeg takes."""
    seg = lambda marker, body: b'\xff' + bytes([marker]) + struct.pack('>H', len(body) + 2) + body
    one_code = b'\x01' + b'\x00' * 15 + b'\x00'
    out = b'\xff\xd8' + seg(0xDB, b'\x00' + b'\x01' * 64)
    out += seg(0xC2, b'\x08' + struct.pack('>HH', height, width) + b'\x01\x01\x11\x00')
    out += seg(0xC4, b'\x00' + one_code) + seg(0xC4, b'\x10' + one_code)
    out += seg(0xDA, b'\x01\x01\x00\x00\x00\x00') + b'\x00' * 16
    out += b'\xff\xda\x00\x08\x01\x01\x00\x01\x3f\x00\x00' * (scans - 1)
    return out + b'\xff\xd9'


def picture_walk_files(folder, smoke):
    """JPEGs of 100,000 (x2: 200,000) empty APP1, APP2 or comment segments
    (app1_N.jpg...), 1,000 KB of the same in a few large comments
    (bigcom_N.jpg, read), a GIF frame of 64 x 64 whose codes make 20 billion
    pixels in 7.4 MB (lzw_N.gif) and the same bytes in comment blocks
    (lzwcom_N.gif), an encoder's 1,400 x 1,400 GIF (plain_1400.gif), a 64 x 64
    PNG whose stream holds 7 GiB (x2: 14 GiB) of zeros past its rows
    (idat_N.png, as an icon idat_N.ico, as rich cells idat_N_hex.rtf and
    _bin.rtf) and the same tail in a private chunk (idatprvt_N.png)."""
    p = lambda name: os.path.join(folder, name)
    segments = 1000 if smoke else 100000
    gif_bytes = 100000 if smoke else 7400000
    zeros = (64 << 20) if smoke else (7 << 30)
    for n in (1, 2):
        for marker, name in ((0xE1, 'app1'), (0xE2, 'app2'), (0xFE, 'com')):
            picture = jpeg_with_segments(marker, segments * n)
            write(p('{}_{}.jpg'.format(name, n)), picture)
            if marker == 0xE1:
                write(p('app1_{}_hex.rtf'.format(n)), rtf_cell_blip(picture, False, b'jpegblip'))
                write(p('app1_{}_bin.rtf'.format(n)), rtf_cell_blip(picture, True, b'jpegblip'))
        big = 4 * segments * n
        write(p('bigcom_{}.jpg'.format(n)), jpeg_with_segments(0xFE, max(3, big // 60000), b'c' * min(big, 60000)))
        bomb = lzw_bomb(gif_bytes * n)
        write(p('lzw_{}.gif'.format(n)), gif(64, 64, bomb))
        honest = lzw_encode([1, 2, 3, 0] * 16 * 64, 2)
        write(p('lzwcom_{}.gif'.format(n)), gif(64, 64, honest, extra=b'\x21\xfe' + sub_blocks(bomb)))
        idat = png_64(lambda rows: zlib_then_zeros(rows, zeros * n))
        write(p('idat_{}.png'.format(n)), idat)
        write(p('idat_{}.ico'.format(n)), icon_of_png(idat))
        write(p('idat_{}_hex.rtf'.format(n)), rtf_cell(idat, False))
        write(p('idat_{}_bin.rtf'.format(n)), rtf_cell(idat, True))
        tail = zlib_then_zeros(b'', zeros * n)
        write(p('idatprvt_{}.png'.format(n)), png_64(extra=chunk(b'prVt', tail)))
    # Empty AC scans over a screen's picture (4,096 square; 8,192 x 4,096):
    # 399 of them as the slow fuzz unit has, and 17, just within the bound.
    # Their peers, honest progressive photos of those sizes, are written by
    # the bench program with libjpeg's encoder (progressive_*.jpg).
    for scans in (17, 400):
        write(p('acscans_{}_4096.jpg'.format(scans)), jpeg_empty_scans(4096, 4096, scans))
        write(p('acscans_{}_8192x4096.jpg'.format(scans)), jpeg_empty_scans(8192, 4096, scans))
    write(p('plain.jpg'), JPEG_16)
    write(p('plain_jpeg_hex.rtf'), rtf_cell_blip(JPEG_16, False, b'jpegblip'))
    side = 200 if smoke else 1400
    write(p('plain_1400.gif'), gif(side, side, lzw_encode([(x // 7 + y // 5) % 16 for y in range(side) for x in range(side)], 4),
                                   root_bits=4))
    write(p('plain_64.png'), png_64())
    write(p('plain_64.ico'), icon_of_png(png_64()))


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


# ---------------------------------------------------------------- one budget per road

STYLES = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
          '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
          '<fonts count="1"><font><sz val="11"/></font></fonts>'
          '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
          '<borders count="1"><border/></borders>'
          '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellXfs></styleSheet>')


def packed_elements(size, unit=b'<x/>', other=b'<y/>'):
    """`size` bytes of empty elements, one of another name in every 64: it
    packs to about 1/1,800 of its size."""
    block = (unit * 63 + other) * ((1 << 20) // (64 * len(unit)))
    while size > 0:
        yield block[:size]
        size -= len(block)


def styled_parts(sheet=SHEET, shared=None):
    """A workbook's parts with a styles part, and a shared strings part when
    `shared` is given."""
    parts = xlsx_parts()
    out = []
    for name, data in parts:
        if name == 'xl/_rels/workbook.xml.rels':
            extra = rel('rId900', 'styles', 'styles.xml')
            if shared is not None:
                extra += rel('rId901', 'sharedStrings', 'sharedStrings.xml')
            data = data.replace('</Relationships>', extra + '</Relationships>')
        elif name == '[Content_Types].xml':
            data = data.replace('</Types>', '<Override PartName="/xl/styles.xml" ContentType="application/'
                                'vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>')
        elif name == 'xl/worksheets/sheet1.xml':
            data = sheet
        out.append((name, data))
    out.append(('xl/styles.xml', STYLES))
    if shared is not None:
        out.append(('xl/sharedStrings.xml', shared))
    return out


def with_packed(parts, names, size):
    """The parts with each of `names` holding `size` bytes of packed empty
    elements just before its root's end tag."""
    out = []
    for name, data in parts:
        data = data.encode() if isinstance(data, str) else data
        if name not in names:
            out.append(Entry(name, data))
            continue
        at = data.rindex(b'</')
        out.append(StreamedEntry(name, itertools.chain([data[:at]], packed_elements(size), [data[at:]])))
    return out


def streamed_package(parts):
    return package([StreamedEntry(name, [data.encode() if isinstance(data, str) else data]) for name, data in parts])


def blank_sheet(size, before=b'', after=b''):
    """A sheet whose first row holds `size` bytes of blanks between its two
    cells (inside `before` and `after`: a comment)."""
    head, tail = SHEET.encode().split(b'</c><c r="B1">')
    return itertools.chain([head, b'</c>' + before], repeated(b' ', size), [after + b'<c r="B1">', tail])


def blank_attribute_sheet(size):
    """A sheet whose first cell's start tag holds `size` bytes of blanks in an
    attribute's value."""
    head, tail = SHEET.encode().split(b'<c r="A1" ')
    return itertools.chain([head, b'<c x="'], repeated(b' ', size), [b'" r="A1" ', tail])


def blank_shared(size):
    head = (b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            b'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">'
            b'<si><t>first</t></si>')
    return itertools.chain([head], repeated(b' ', size), [b'<si><t>second</t></si></sst>'])


SHARED_SHEET = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
                '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row></sheetData></worksheet>')


def rows_sheet(rows):
    """An honest sheet of `rows` rows of two cells, a number and a short text."""
    yield SHEET.encode().split(b'<row r="1">')[0]
    batch = []
    for r in range(1, rows + 1):
        batch.append('<row r="{0}"><c r="A{0}"><v>{1}</v></c><c r="B{0}" t="inlineStr"><is><t>r{2}</t></is></c></row>'
                     .format(r, r * 7 % 10007, r % 991))
        if len(batch) == 10000:
            yield ''.join(batch).encode()
            batch = []
    yield (''.join(batch) + '</sheetData></worksheet>').encode()


def relationships(count, in_comment):
    """The workbook's relationships part of `count` relationships (or one,
    and the same bytes in a comment)."""
    head = RELS.split('{}')[0].encode() + rel('rId1', 'worksheet', 'worksheets/sheet1.xml').encode()
    yield head + (b'<!--' if in_comment else b'')
    batch = []
    for i in range(2, count + 2):
        batch.append('<Relationship Id="rId{}" Type="{}/image" Target="media/i{}.png"/>'.format(i, REL, i))
        if len(batch) == 10000:
            text = ''.join(batch).encode()
            yield text.replace(b'--', b'- -') if in_comment else text
            batch = []
    text = ''.join(batch).encode()
    yield (text.replace(b'--', b'- -') if in_comment else text) + (b'-->' if in_comment else b'') + b'</Relationships>'


def make_road_budget_files(p, smoke):
    """Parts of empty elements that pack to 1/1,800 of their weight (the
    workbook part, the styles part, all four small parts at once), the
    workbook's relationships of a million entries, a document of empty
    paragraphs; blank runs between two cells and two shared strings; each
    beside a peer of the same packed size; an honest sheet of a million rows."""
    mib = 1 << 20
    size = 1 * mib if smoke else 28 * mib
    four = ('xl/workbook.xml', 'xl/styles.xml', 'xl/_rels/workbook.xml.rels', '[Content_Types].xml')
    write(p('packed_wb.xlsx'), package(with_packed(styled_parts(), ('xl/workbook.xml',), size)))
    write(p('packed_styles.xlsx'), package(with_packed(styled_parts(), ('xl/styles.xml',), size)))
    write(p('packed_four.xlsx'), package(with_packed(styled_parts(), four, size)))
    write(p('packed_control.xlsx'), control_workbook(os.path.getsize(p('packed_four.xlsx'))))
    count = 10000 if smoke else 1000000
    parts = [(n, d) for n, d in styled_parts() if n != 'xl/_rels/workbook.xml.rels']
    for name, comment in (('rels_1m.xlsx', False), ('rels_1m_comment.xlsx', True)):
        entries = [Entry(n, d) for n, d in parts]
        entries.append(StreamedEntry('xl/_rels/workbook.xml.rels', relationships(count, comment)))
        write(p(name), package(entries))
    doc = [(n, d) for n, d in docx_parts()]
    for name, unit, other in (('doc_empty_paragraphs.docx', b'<w:p/>', b'<w:q/>'),
                              ('doc_empty_paragraphs_text.docx', b'w:p/ ', b'w:q/ ')):
        entries = [Entry(n, d) for n, d in doc if n != 'word/document.xml']
        head, tail = DOCUMENT.encode().split(b'<w:sectPr/>')
        if unit.startswith(b'<'):
            body = packed_elements(size, unit, other)
        else:
            body = itertools.chain([b'<w:p><w:r><w:t>'], packed_elements(size, unit, other), [b'</w:t></w:r></w:p>'])
        entries.append(StreamedEntry('word/document.xml', itertools.chain([head], body, [b'<w:sectPr/>' + tail])))
        write(p(name), package(entries))
    write(p('doc_control.docx'), control_document(os.path.getsize(p('doc_empty_paragraphs.docx'))))
    blanks = 1 * mib if smoke else 250 * mib
    entries = [Entry(n, d) for n, d in styled_parts() if n != 'xl/worksheets/sheet1.xml']
    write(p('blanks_cells.xlsx'), package(entries + [StreamedEntry('xl/worksheets/sheet1.xml', blank_sheet(blanks))]))
    entries = [Entry(n, d) for n, d in styled_parts(SHARED_SHEET, '') if n != 'xl/sharedStrings.xml']
    write(p('blanks_shared.xlsx'), package(entries + [StreamedEntry('xl/sharedStrings.xml', blank_shared(blanks))]))
    entries = [Entry(n, d) for n, d in styled_parts() if n != 'xl/worksheets/sheet1.xml']
    write(p('blanks_comment.xlsx'), package(entries + [StreamedEntry('xl/worksheets/sheet1.xml',
                                                                     blank_sheet(blanks, b'<!--', b'-->'))]))
    write(p('blanks_attribute.xlsx'), package(entries + [StreamedEntry('xl/worksheets/sheet1.xml',
                                                                       blank_attribute_sheet(blanks))]))
    entries = [Entry(n, d) for n, d in styled_parts() if n != 'xl/worksheets/sheet1.xml']
    write(p('rows_1m.xlsx'), package(entries + [StreamedEntry('xl/worksheets/sheet1.xml',
                                                              rows_sheet(10000 if smoke else 1000000), 6)]))


def jpeg_refinement_scans(width, height, scans):
    """A progressive grey JPEG of width x height: its DC scan, a first scan
    of the whole AC band at Al 1 and then `scans` AC refinement scans of the
    band, every block an end of band; no APPn or COM segment."""
    seg = lambda marker, body: b'\xff' + bytes([marker]) + struct.pack('>H', len(body) + 2) + body
    one_code = b'\x01' + b'\x00' * 15 + b'\x00'
    out = b'\xff\xd8' + seg(0xDB, b'\x00' + b'\x01' * 64)
    out += seg(0xC2, b'\x08' + struct.pack('>HH', height, width) + b'\x01\x01\x11\x00')
    out += seg(0xC4, b'\x00' + one_code) + seg(0xC4, b'\x10' + one_code)
    out += seg(0xDA, b'\x01\x01\x00\x00\x00\x00') + b'\x00' * 16
    out += seg(0xDA, b'\x01\x01\x00\x01\x3f\x01') + b'\x00' * 16
    out += (seg(0xDA, b'\x01\x01\x00\x01\x3f\x10') + b'\x00' * 16) * scans
    return out + b'\xff\xd9'


def make_scan_files(p, smoke):
    """AC refinement scans of end-of-band runs over 4,096 square (399) and
    8,192 square (99), and the fuzz corpus's slow unit of empty first scans."""
    side = 512 if smoke else 4096
    write(p('refine_399_4096.jpg'), jpeg_refinement_scans(side, side, 399))
    write(p('refine_99_8192.jpg'), jpeg_refinement_scans(2 * side, 2 * side, 99))
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, '..', 'fuzz', 'corpus', 'image_files', 'slow_progressive_grey_4096_square'), 'rb') as f:
        # The unit's first two bytes pick the fuzz target's reader: the
        # picture is what follows them.
        write(p('slow_progressive_grey_4096_square.jpg'), f.read()[2:])


# ---------------------------------------------------------------- the save's searches, depth, shared strings

WS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
      '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="' + REL + '">{}</worksheet>')
ROWS2 = ('<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="B1"><v>2</v></c></row>'
         '<row r="2"><c r="A2" t="inlineStr"><is><t>b</t></is></c><c r="B2"><v>4</v></c></row>')


def book_entries(sheets, extra=(), wb_extra=''):
    """A workbook's entries: `sheets` are (name, target under xl/, xml or
    None where another sheet of the list holds the part); `extra` more
    entries (Entry objects or (name, data))."""
    names = ''.join('<sheet name="{}" sheetId="{}" r:id="rId{}"/>'.format(n, i + 1, i + 1)
                    for i, (n, _, _) in enumerate(sheets))
    wb = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
          '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="{}">'
          '<sheets>{}</sheets>{}</workbook>').format(REL, names, wb_extra)
    rels = ''.join(rel('rId{}'.format(i + 1), 'worksheet', t) for i, (_, t, _) in enumerate(sheets))
    out = [Entry('[Content_Types].xml', CT.format(
               '<Override PartName="/xl/workbook.xml" ContentType="application/'
               'vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>')),
           Entry('_rels/.rels', RELS.format(rel('rId1', 'officeDocument', 'xl/workbook.xml'))),
           Entry('xl/workbook.xml', wb),
           Entry('xl/_rels/workbook.xml.rels', RELS.format(rels))]
    for _, target, xml in sheets:
        if xml is not None:
            out.append(xml if isinstance(xml, Entry) else Entry('xl/' + target, xml))
    for e in extra:
        out.append(e if isinstance(e, Entry) else Entry(*e))
    return out


def many_sheet_names(count, prefix='X'):
    """A formula naming `count` sheets the workbook does not hold."""
    return '+'.join('{}{}!A1'.format(prefix, i) for i in range(count))


def formula_sheet(formula, ref='D1'):
    return WS.format('<sheetData><row r="1"><c r="{}"><f>{}</f><v>1</v></c></row></sheetData>'.format(ref, formula))


TABLE = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
         '<table xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" id="1" name="T1" '
         'displayName="T1" ref="H10:I12"><autoFilter ref="H10:I12"/><tableColumns count="2">'
         '<tableColumn id="1" name="h"/><tableColumn id="2" name="i"/></tableColumns>{}</table>')


def make_search_files(p, smoke):
    """The save's search for formulas that read the written cells, and the
    parts it reads (see the docstring at the top)."""
    scale = 20 if smoke else 1
    s1 = ('S1', 'worksheets/sheet1.xml', WS.format('<sheetData>' + ROWS2 + '</sheetData>'))
    # TN: one honest table of 300 columns named 20,000 times by the written
    # sheet's relationships.
    count = 20000 // scale
    tn_rels = RELS.format(''.join(rel('rIdT{}'.format(i), 'table', '../tables/table1.xml') for i in range(count)))
    columns = ''.join('<tableColumn id="{0}" name="column {0}"/>'.format(i + 1) for i in range(300))
    wide = TABLE.replace('H10:I12', 'H10:KU12').replace(
        '<tableColumns count="2"><tableColumn id="1" name="h"/><tableColumn id="2" name="i"/>',
        '<tableColumns count="300">' + columns)
    write(p('tn.xlsx'), package(book_entries([s1], [('xl/worksheets/_rels/sheet1.xml.rels', tn_rels),
                                                     ('xl/tables/table1.xml', wide.format(''))])))
    # OT: a table of 1.2 M empty elements named 50 times.
    elements = (1200000 if not smoke else 60000)
    ot_rels = RELS.format(''.join(rel('rIdT{}'.format(i), 'table', '../tables/table1.xml') for i in range(50)))
    head, tail = TABLE.format('@').split('@')
    table = StreamedEntry('xl/tables/table1.xml', itertools.chain(
        [('<extLst><ext uri="{lw}">').join([head, '']).encode()],
        (''.join('<x{}/>'.format(i % 97) for i in range(k, k + 10000)).encode() for k in range(0, elements, 10000)),
        [('</ext></extLst>' + tail).encode()]))
    write(p('ot.xlsx'), package(book_entries([s1], [('xl/worksheets/_rels/sheet1.xml.rels', ot_rels), table])))
    # CH: 500 sheets each reading the next, the last reading S1, beside a
    # formula naming 600,000 sheets the workbook does not hold.
    links, names = 500 // scale, 600000 // scale
    chain = [('C{}'.format(i), 'worksheets/c{}.xml'.format(i),
              formula_sheet('C{}!A1'.format(i + 1) if i < links else 'S1!A1')) for i in range(1, links + 1)]
    big = ('Big', 'worksheets/big.xml', StreamedEntry('xl/worksheets/big.xml', [formula_sheet(many_sheet_names(names)).encode()]))
    write(p('ch.xlsx'), package(book_entries([s1] + chain + [big])))
    write(p('ch_none.xlsx'), package(book_entries([s1] + chain + [
        ('Big', 'worksheets/big.xml', StreamedEntry('xl/worksheets/big.xml', [formula_sheet(
            '+'.join('A{}'.format(i % 1000 + 1) for i in range(names))).encode()]))])))
    # FM: 20 sheet entries sharing one part of 600,000 sheet names.
    shared = [('F{}'.format(i), 'worksheets/big.xml', None) for i in range(1, 20)]
    write(p('fm.xlsx'), package(book_entries([s1, ('F0', 'worksheets/big.xml', StreamedEntry(
        'xl/worksheets/big.xml', [formula_sheet(many_sheet_names(names) + '+S1!A1').encode()]))] + shared)))
    # SG: 30 shared formulas of 8 Mi characters whose first cells the target
    # writes (row 1, A to AD); each group's other cell in row 5, below the target.
    groups, length = 30, (8 << 20) - 16
    if smoke:
        groups, length = 4, 1 << 16
    cols = [CellColumn(c) for c in range(1, groups + 1)]
    body = ''.join('A1+' * (length // 3))
    def sg_sheet():
        yield b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">'
        for i, c in enumerate(cols):
            yield '<c r="{0}1"><f t="shared" ref="{0}1:{0}5" si="{1}">'.format(c, i).encode()
            yield body.encode()
            yield b'1</f><v>1</v></c>'
        yield b'</row><row r="5">'
        for i, c in enumerate(cols):
            yield '<c r="{0}5"><f t="shared" si="{1}"/><v>1</v></c>'.format(c, i).encode()
        yield b'</row></sheetData></worksheet>'
    write(p('sg.xlsx'), package(book_entries([('S1', 'worksheets/sheet1.xml', StreamedEntry('xl/worksheets/sheet1.xml', sg_sheet()))])))
    # EN: 250 MiB of blanks between two cells of a sheet declared Latin-1,
    # windows-1252, UTF-16 (and its UTF-8 twin).
    size = (1 << 20) if smoke else 250 << 20
    for name, decl, codec in (('en_latin1', 'ISO-8859-1', 'latin-1'), ('en_1252', 'windows-1252', 'cp1252'),
                              ('en_utf16', 'UTF-16', 'utf-16-le'), ('en_utf8', 'UTF-8', 'utf-8')):
        head = SHEET.replace('encoding="UTF-8"', 'encoding="{}"'.format(decl)).split('</c><c r="B1">')
        bom = b'\xff\xfe' if codec == 'utf-16-le' else b''
        blank = ' '.encode(codec)
        sheet = itertools.chain([bom + (head[0] + '</c>').encode(codec)], repeated(blank * 512, size * len(blank)),
                                [('<c r="B1">' + head[1]).encode(codec)])
        write(p(name + '.xlsx'), package(book_entries([('S1', 'worksheets/sheet1.xml',
                                                        StreamedEntry('xl/worksheets/sheet1.xml', sheet))])))
    # TL: an entry name 32,499 folders deep (three of them), and a
    # relationship target of 4 M folders.
    deep = 'a/' * (3000 if smoke else 32499)
    for n in (1, 3):
        extra = [(deep + 'x{}.xml'.format(i), '<x/>') for i in range(n)]
        write(p('tl_{}.xlsx'.format(n)), package(book_entries([s1], extra)))
    folders = 40000 if smoke else 4000000
    target = StreamedEntry('xl/unnamed/_rels/orphan.xml.rels', itertools.chain(
        [RELS.split('{}')[0].encode() + b'<Relationship Id="rId1" Type="' + REL.encode() + b'/image" Target="'],
        repeated(b'a/', 2 * folders), [b'x.png"/></Relationships>']))
    write(p('tl_target.xlsx'), package(book_entries([s1], [target])))
    # DP: an element nested 30 M deep after the sheet data, and 87 M never closed.
    for name, depth, closed in (('dp_closed', 30000000, True), ('dp_open', 87000000, False)):
        if smoke:
            depth //= 100
        head, tail = WS.format('<sheetData>' + ROWS2 + '</sheetData>@').split('@')
        sheet = itertools.chain([head.encode()], repeated(b'<a>', 3 * depth),
                                repeated(b'</a>', 4 * depth) if closed else [], [tail.encode()] if closed else [])
        write(p(name + '.xlsx'), package(book_entries([('S1', 'worksheets/sheet1.xml',
                                                        StreamedEntry('xl/worksheets/sheet1.xml', sheet))])))
    # SS: one shared string of 4,000,000 letters shown by 200 cells.
    letters, cells = (4000000, 200) if not smoke else (40000, 200)
    sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst xmlns="http://schemas.openxmlformats.org/'
           'spreadsheetml/2006/main" count="1" uniqueCount="1"><si><t>' + 'x' * letters + '</t></si></sst>')
    ss_sheet = WS.format('<sheetData>' + ''.join('<row r="{0}"><c r="A{0}" t="s"><v>0</v></c></row>'.format(r)
                                                 for r in range(1, cells + 1)) + '</sheetData>')
    entries = book_entries([('S1', 'worksheets/sheet1.xml', ss_sheet)], [('xl/sharedStrings.xml', sst)])
    entries[3] = Entry('xl/_rels/workbook.xml.rels', RELS.format(
        rel('rId1', 'worksheet', 'worksheets/sheet1.xml') + rel('rId2', 'sharedStrings', 'sharedStrings.xml')))
    write(p('ss.xlsx'), package(entries))
    # JM: a rich cell of 64 progressive grey JPEGs of 1,448 square, each of
    # 499 empty AC scans: each just under what one picture's scans may walk.
    pictures = 8 if smoke else 64
    picture = jpeg_empty_scans(1448, 1448, 499)
    head = b'{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 '
    body = b''.join(b'{\\pict\\jpegblip\\picw1448\\pich1448\r\n' + picture.hex().encode() + b'}' for _ in range(pictures))
    write(p('jm_hex.rtf'), head + body + b'\\par}')
    for name in ('tn', 'ot', 'ch', 'fm', 'sg', 'en_latin1', 'tl_3', 'tl_target', 'dp_closed', 'ss'):
        write(p(name + '_peer.xlsx'), control_workbook(os.path.getsize(p(name + '.xlsx'))))


def CellColumn(n):
    s = ''
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


def make_honest_files(p, smoke):
    """SB: workbooks openpyxl writes that the bounds must let through."""
    import openpyxl
    scale = 20 if smoke else 1
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'S1'
    for r in range(1, 30000 // scale + 1):
        ws.cell(row=r + 2, column=3, value='link').hyperlink = 'https://example.com/page/{}'.format(r)
    wb.save(p('sb_links.xlsx'))
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'S1'
    ws['A1'] = 1
    from openpyxl.workbook.defined_name import DefinedName
    for i in range(60000 // scale):
        wb.defined_names.append(DefinedName('Name{}'.format(i), attr_text='S1!$A${}'.format(i % 1000 + 1)))
    wb.save(p('sb_names.xlsx'))
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for s in range(30):
        ws = wb.create_sheet('S{}'.format(s + 1))
        ws['A1'] = s
        for r in range(1, 20000 // scale + 1):
            ws.cell(row=r + 2, column=3, value='link').hyperlink = 'https://example.com/{}/{}'.format(s, r)
    wb.save(p('sb_sheets.xlsx'))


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
    picture_walk_files(folder, smoke)
    make_part_weight_files(p, smoke)
    make_road_budget_files(p, smoke)
    make_scan_files(p, smoke)
    make_search_files(p, smoke)
    make_honest_files(p, smoke)


if __name__ == '__main__':
    main()
