#!/usr/bin/env python3
"""Remakes calc_saved.xls and calc_saved.xlsx: one workbook as LibreOffice Calc saves it in the
old Excel format ("Excel 97-2003") and in the newer one, for the tests that read what a
spreadsheet program wrote.

Needs LibreOffice (soffice on the PATH, e.g. the Debian package libreoffice-calc); the tests
that read the files do not. Run from any folder:

    python3 tests/exchange/data/make_calc_saved.py

The workbook is written as a flat OpenDocument file and converted by LibreOffice, which
computes the formulas and saves their results. The script checks that the old format's shared
text table runs on into a CONTINUE record inside a text of two-byte characters, so that the
fixture keeps covering that case when it is remade.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
NAME = 'calc_saved'

# The member columns of the import, in its order.
MEMBER_COLUMNS = (
    'VNR,MNR,ANREDE,NAME,VORNAME,GARTEN_NEU,ATT_NEU,SEIT,STRASSE,PLZ,ORT,GEBDATUM,EINTRITT,TEL_P,TEL_D,TEL_FUNK,FAX,'
    'EMAIL,BERUF,BANK,BLZ,KTO,ZAHLART,STATUS,ARCHIVSATZ,VERHEIRATET,P_ANREDE,P_NAME,P_VORNAME,P_GEBDATUM,H_DATUM,'
    'P_HANDY,HAFTPFLICHTV,UNFALLV,RECHTSSCHUTZV,ZBNR3,ZBEFREIT,ZEITUNG,KREISVORSTND,SOZIALLAGE,AUFNANTRAG,'
    'PACHTVERTRAG,ID_PZ,ID_MG,ID_VE,UGRUPPE,BIC,IBAN,AUSTRITT,AUSTRITTSGRUND,MANDATS_REF,BBEFREIT,P_MITPACHT,'
    'P_EMAIL,KTO_INHABER,PID_MG,F1,F2,F3,F4,ARBBEFREIT,ARBBEFR_TEXT').split(',')

# ---------------------------------------------------------------- the workbook's cells
# A cell: None (none), a str (text; "\n" starts a new line), a bool, an int or float, or a tuple:
# ('f', formula[, style]), ('date', iso[, style]), ('blank', style), ('merge', text, columns).


def cells_sheet():
    header = ['NAME', 'ZWEIZEILIG', 'LEER', 'ACHTEL', 'TEXTF', 'WAHR', 'WAHRF', 'FEHLER', 'DATUM', 'DATUMF',
              'GETEILT', 'GETEILTTEXT', 'GANZ', 'HALB', 'CENT', 'GROSS', 'VERBUNDEN', 'REST']
    names = ['Müßig Ärger', 'Łukasz Żółć', 'Şahin ışık', '王小明', 'Gärtner 🌻', "'0815'", 'Straße 12a',
             'Øster Åse', '€ 12,50', 'Doppel  Leer', 'Ölweg 5/7', 'Ende']
    rows = [header]
    for i, name in enumerate(names):
        r = i + 2
        rows.append([
            name,
            'Zeile eins\nZeile zwei' if i % 2 == 0 else None,
            ('f', '""'),
            ('f', '1/8'),
            ('f', '[.A%d]&"x"' % r),
            i % 2 == 0,
            ('f', '[.M%d]>5' % r),
            ('f', ['1/0', 'NA()', '"ok"'][i % 3]),
            ('date', '1999-12-31T13:45:00', 'cdt') if i == 0 else ('date', '2024-02-%02d' % (i + 1)),
            ('f', 'DATE(2024;2;29)+%d' % i, 'cdate'),
            ('f', '[.M%d]*2' % r),
            ('f', '[.A%d]&"-"&ROW()' % r),
            i + 1,
            i + 1.5,
            round((i + 1) * 1.01, 2),
            1234567.891 + i,
            ('merge', 'verbunden %d' % r, 2) if i % 2 == 0 else 'links',
            None if i % 2 == 0 else ('blank', 'cfill'),
        ])
    rows.append(['nur Name'] + [('blank', 'cfill')] * 16 + ['y'])
    rows.append([None])
    rows.append(['nach Leerzeile'] + [None] * 11 + [7])
    return rows


def long_texts_sheet():
    # Texts of two-byte characters, together longer than one record of the shared text table.
    rows = [['NR', 'TEXT']]
    for k in range(1, 11):
        rows.append([k, ('Gärtnerweg Łódź 王 %d; ' % k) * 22])
    return rows


def later_sheet():
    # The names begin in the third row, below a row of coloured cells without values.
    return [[('blank', 'cfill')] * 3, [None], ['NAME', 'ORT'], ['Maier', 'Köln'], ['Öztürk', 'Görlitz']]


def members_sheet():
    members = [
        {'MNR': 1, 'ANREDE': 'Frau', 'NAME': 'Müßig-Öztürk', 'VORNAME': 'Jörg\nÄnne', 'GARTEN_NEU': 1, 'SEIT': '-',
         'STRASSE': 'Gartenstraße 1', 'PLZ': 1067, 'ORT': 'Dresden', 'GEBDATUM': ('date', '1951-04-15'),
         'EINTRITT': ('date', '2000-01-01'), 'ZEITUNG': 0, 'UGRUPPE': 'GARTEN', 'BIC': 'BYLADEM1001',
         'IBAN': 'DE02 1203 0000 0000 2020 51', 'KTO_INHABER': 'Jörg Müßig'},
        {'MNR': 2, 'ANREDE': 'Herr', 'NAME': 'Łukasz Şahin', 'VORNAME': '王', 'GARTEN_NEU': 2,
         'STRASSE': ('f', '"Am Bächlein "&2'), 'PLZ': '04109', 'ORT': 'Görlitz',
         'GEBDATUM': ('f', 'DATE(1960;5;1)', 'cdate'), 'EINTRITT': ('date', '2010-03-01'), 'EMAIL': 'ls@example.org'},
        {'MNR': ('f', '1+2'), 'ANREDE': 'Frau', 'NAME': 'Ärger 🌻', 'VORNAME': 'Ilse', 'GARTEN_NEU': 3,
         'STRASSE': 'Weg 3', 'PLZ': 4109, 'ORT': ('f', '""'), 'GEBDATUM': ('date', '1948-12-31')},
        {'MNR': 4, 'NAME': 'Ende', 'VORNAME': 'Otto', 'STRASSE': 'Platz 4', 'PLZ': '01067', 'ORT': 'Dresden'},
    ]
    rows = [list(MEMBER_COLUMNS)]
    for member in members:
        row = [member.get(column) for column in MEMBER_COLUMNS]
        row[0] = '0815'
        rows.append(row)
    return rows


SHEETS = [('Zellen', cells_sheet()), ('Gärten Übersicht', long_texts_sheet()), ('Später', later_sheet()),
          ('Mitglieder', members_sheet())]

# ---------------------------------------------------------------- flat OpenDocument

STYLES = '''<office:automatic-styles>
<number:date-style style:name="Ndate"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
<number:date-style style:name="Ndt"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
<number:boolean-style style:name="Nbool"><number:boolean/></number:boolean-style>
<style:style style:name="cdate" style:family="table-cell" style:data-style-name="Ndate"/>
<style:style style:name="cdt" style:family="table-cell" style:data-style-name="Ndt"/>
<style:style style:name="cbool" style:family="table-cell" style:data-style-name="Nbool"/>
<style:style style:name="cfill" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffff00"/></style:style>
</office:automatic-styles>'''


def paragraphs(text):
    out = []
    for line in text.split('\n'):
        # Runs of spaces kept as the format wants them.
        parts, spaces = [], 0
        for ch in line + '\0':
            if ch == ' ':
                spaces += 1
                continue
            if spaces:
                parts.append(' ' if spaces == 1 and parts else '<text:s text:c="%d"/>' % spaces)
                spaces = 0
            if ch != '\0':
                parts.append(escape(ch))
        out.append('<text:p>%s</text:p>' % ''.join(parts))
    return ''.join(out)


def cell(value):
    if value is None:
        return '<table:table-cell/>'
    if isinstance(value, bool):
        return ('<table:table-cell table:style-name="cbool" office:value-type="boolean" office:boolean-value="%s"/>'
                % ('true' if value else 'false'))
    if isinstance(value, (int, float)):
        return '<table:table-cell office:value-type="float" office:value="%r"/>' % value
    if isinstance(value, str):
        return '<table:table-cell office:value-type="string">%s</table:table-cell>' % paragraphs(value)
    kind = value[0]
    if kind == 'f':
        style = ' table:style-name="%s"' % value[2] if len(value) > 2 else ''
        return '<table:table-cell%s table:formula=%s/>' % (style, quoteattr('of:=' + value[1]))
    if kind == 'date':
        style = value[2] if len(value) > 2 else 'cdate'
        return ('<table:table-cell table:style-name="%s" office:value-type="date" office:date-value="%s"/>'
                % (style, value[1]))
    if kind == 'blank':
        return '<table:table-cell table:style-name="%s"/>' % value[1]
    if kind == 'merge':
        return ('<table:table-cell table:number-columns-spanned="%d" table:number-rows-spanned="1" '
                'office:value-type="string">%s</table:table-cell>' % (value[2], paragraphs(value[1]))
                + '<table:covered-table-cell/>' * (value[2] - 1))
    raise ValueError(value)


def flat_document():
    tables = []
    for name, rows in SHEETS:
        body = []
        for row in rows:
            cells, skip = [], 0
            for value in row:
                if skip:
                    skip -= 1  # covered by the merged cell before
                    continue
                cells.append(cell(value))
                if isinstance(value, tuple) and value[0] == 'merge':
                    skip = value[2] - 1
            body.append('<table:table-row>%s</table:table-row>' % ''.join(cells))
        tables.append('<table:table table:name=%s>%s</table:table>' % (quoteattr(name), '\n'.join(body)))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
            'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
            'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
            'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
            'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
            'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            '%s<office:body><office:spreadsheet>%s</office:spreadsheet></office:body></office:document>\n'
            % (STYLES, '\n'.join(tables)))

# ---------------------------------------------------------------- the check of the old format


def workbook_stream(path):
    """The Workbook stream of a compound file (enough of the format for LibreOffice's files)."""
    data = open(path, 'rb').read()
    sector = 1 << struct.unpack_from('<H', data, 30)[0]
    mini = 1 << struct.unpack_from('<H', data, 32)[0]
    fat_sectors, directory_start = struct.unpack_from('<I', data, 44)[0], struct.unpack_from('<I', data, 48)[0]
    cutoff, minifat_start = struct.unpack_from('<II', data, 56)
    difat = list(struct.unpack_from('<109I', data, 76))
    assert struct.unpack_from('<I', data, 72)[0] == 0, 'more sectors than the header lists'
    fat = []
    for s in difat[:fat_sectors]:
        fat += struct.unpack_from('<%dI' % (sector // 4), data, 512 + s * sector)

    def chain(start, table):
        while start < 0xFFFFFFFA:
            yield start
            start = table[start]

    def big(start):
        return b''.join(data[512 + s * sector:512 + (s + 1) * sector] for s in chain(start, fat))
    directory = big(directory_start)
    root_start = struct.unpack_from('<I', directory, 116)[0]
    for at in range(0, len(directory), 128):
        entry = directory[at:at + 128]
        name = entry[:max(0, struct.unpack_from('<H', entry, 64)[0] - 2)].decode('utf-16-le')
        start, size = struct.unpack_from('<II', entry, 116)
        if entry[66] != 2 or name != 'Workbook':
            continue
        if size >= cutoff:
            return big(start)[:size]
        minifat_bytes = big(minifat_start)
        minifat = struct.unpack('<%dI' % (len(minifat_bytes) // 4), minifat_bytes)
        ministream = big(root_start)
        return b''.join(ministream[s * mini:(s + 1) * mini] for s in chain(start, minifat))[:size]
    raise SystemExit('no Workbook stream in ' + path)


def wide_text_split_in_shared_table(stream):
    """Whether a text of two-byte characters of the shared text table runs on into a CONTINUE record."""
    records, at = [], 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from('<HH', stream, at)
        records.append((kind, stream[at + 4:at + 4 + length]))
        at += 4 + length
    for index, (kind, body) in enumerate(records):
        if kind != 0x00FC:
            continue
        parts = [body]
        for following, more in records[index + 1:]:
            if following != 0x003C:
                break
            parts.append(more)
        part, pos = 0, 8
        for _ in range(struct.unpack_from('<I', parts[0], 4)[0]):
            if pos >= len(parts[part]):
                part, pos = part + 1, 0
            count, flags = struct.unpack_from('<HB', parts[part], pos)
            pos += 3
            after = 0  # the bytes of formatting runs and phonetic data after the characters
            if flags & 8:
                after += struct.unpack_from('<H', parts[part], pos)[0] * 4
                pos += 2
            if flags & 4:
                after += struct.unpack_from('<I', parts[part], pos)[0]
                pos += 4
            wide, done = flags & 1, 0
            while done < count:
                if pos >= len(parts[part]):
                    if wide:
                        return True
                    part, pos = part + 1, 1
                    wide = parts[part][0] & 1
                step = min((len(parts[part]) - pos) // (2 if wide else 1), count - done)
                pos += step * (2 if wide else 1)
                done += step
            while after:
                if pos >= len(parts[part]):
                    part, pos = part + 1, 0
                step = min(after, len(parts[part]) - pos)
                pos, after = pos + step, after - step
    return False

# ---------------------------------------------------------------- main


def main():
    soffice = shutil.which('soffice') or shutil.which('libreoffice')
    if not soffice:
        sys.exit('LibreOffice (soffice) is needed to remake the fixtures.')
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, NAME + '.fods')
        with open(source, 'w', encoding='utf-8') as out:
            out.write(flat_document())
        # A profile of its own, so that a running LibreOffice or the user's settings play no part.
        profile = 'file://' + os.path.join(work, 'profile')
        for target in ('xls:MS Excel 97', 'xlsx:Calc MS Excel 2007 XML'):
            subprocess.run([soffice, '-env:UserInstallation=' + profile, '--headless', '--convert-to', target,
                            '--outdir', work, source], check=True, stdout=subprocess.DEVNULL)
        if not wide_text_split_in_shared_table(workbook_stream(os.path.join(work, NAME + '.xls'))):
            sys.exit('The shared text table does not split a text of two-byte characters; lengthen the texts.')
        for suffix in ('.xls', '.xlsx'):
            shutil.copyfile(os.path.join(work, NAME + suffix), os.path.join(HERE, NAME + suffix))
            print(NAME + suffix, os.path.getsize(os.path.join(HERE, NAME + suffix)), 'bytes')


if __name__ == '__main__':
    main()
