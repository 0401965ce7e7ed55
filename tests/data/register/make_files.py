"""Makes the personnel lists the tests read that are not committed: workbooks written by openpyxl
and zip containers built part by part by Python's zipfile, hostile ones among them.

    python3 make_files.py KIND PATH [ARGUMENTS...]
"""
import struct
import sys
import zipfile

ODS_HEAD = ('<?xml version="1.0"?><office:document-content'
            ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
            ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
            ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">'
            '<office:body><office:spreadsheet><table:table table:name="A">')
ODS_TAIL = '</table:table></office:spreadsheet></office:body></office:document-content>'
RELS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PACKAGE_RELS = 'http://schemas.openxmlformats.org/package/2006/relationships'
CONTENT_TYPES = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/>'
                 '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                 '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                 '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
                 '</Types>')


def ods(path, rows):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet', compress_type=zipfile.ZIP_STORED)
        z.writestr('content.xml', ODS_HEAD + rows + ODS_TAIL)


def xlsx(path, sheet_file, shared_file):
    """A minimal workbook around the given sheet and shared strings parts."""
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', CONTENT_TYPES)
        z.writestr('_rels/.rels', '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument"'
                   ' Target="xl/workbook.xml"/></Relationships>' % (PACKAGE_RELS, RELS))
        z.writestr('xl/workbook.xml', '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
                   ' xmlns:r="%s"><sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>' % RELS)
        z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="%s">'
                   '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
                   '</Relationships>' % (PACKAGE_RELS, RELS, RELS))
        z.writestr('xl/worksheets/sheet1.xml', open(sheet_file, encoding='utf-8').read())
        z.writestr('xl/sharedStrings.xml', open(shared_file, encoding='utf-8').read())


def bomb(path):
    """50 MiB of blanks packed into some 50 KiB."""
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('xl/workbook.xml', b'<workbook' + b' ' * (50 * 1024 * 1024) + b'/>')


def liar(path):
    """A part that says it unpacks to 100 bytes and unpacks to 5000."""
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_STORED) as z:
        z.writestr('[Content_Types].xml', '<Types/>')
        z.writestr('xl/workbook.xml', '<workbook>' + ' ' * 5000 + '</workbook>')
    data = bytearray(open(path, 'rb').read())
    central = data.rfind(b'PK\x01\x02')
    struct.pack_into('<I', data, central + 24, 100)
    local = data.find(b'PK\x03\x04', 1)
    struct.pack_into('<I', data, local + 22, 100)
    open(path, 'wb').write(bytes(data))


def million(path):
    """A filled row repeated to the sheet's last row."""
    ods(path, '<table:table-row table:number-rows-repeated="1048576"><table:table-cell table:number-columns-repeated="4"'
              ' office:value-type="string"><text:p>Иванов</text:p></table:table-cell></table:table-row>')


def rest(path):
    """One filled row, then empty rows and columns to the sheet's ends, as LibreOffice writes them."""
    empty = '<table:table-row table:number-rows-repeated="1048575"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>'
    ods(path, '<table:table-row><table:table-cell table:number-columns-repeated="2"/>'
              '<table:table-cell office:value-type="float" office:value="12345.0"><text:p>12 345,00</text:p></table:table-cell>'
              '<table:table-cell table:number-columns-repeated="16381"/></table:table-row>' + empty + empty)


def openpyxl_book(path):
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = 'Первый'
    sheet['A1'] = 'Фамилия'
    sheet['B1'] = 'В/Ч'
    sheet['A2'] = 'Иванов'
    sheet['B2'] = 12345
    sheet['A3'] = 'Петров'
    sheet['B3'] = 12345.0
    sheet['D3'] = 0.5
    sheet['A5'] = 'после пустой строки'
    sheet['C6'] = 1e20
    sheet.merge_cells('A7:A9')
    sheet['A7'] = 'объединённая'
    second = book.create_sheet('Второй')
    second['B2'] = 'на втором листе'
    book.save(path)


def openpyxl_list(path, *rows):
    """A list from rows given as texts with «|» between the cells; «#N» is the number N,
    «merge:A1:C1» merges cells."""
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    merges = []
    for row in rows:
        if row.startswith('merge:'):
            merges.append(row[len('merge:'):])
            continue
        cells = []
        for cell in row.split('|'):
            if cell.startswith('#'):
                cells.append(float(cell[1:]) if '.' in cell else int(cell[1:]))
            else:
                cells.append(cell if cell else None)
        sheet.append(cells)
    for merge in merges:
        sheet.merge_cells(merge)
    book.save(path)


def persons(path, count):
    """A list of `count` different persons, as a unit's personnel office would send it."""
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(['№ п/п', 'Фамилия', 'Имя', 'Отчество', 'В/Ч', 'Примечание'])
    for n in range(1, int(count) + 1):
        sheet.append([n, 'Фамилия%d' % n, 'Имя%d' % (n % 97), 'Отчество%d' % (n % 89), 10000 + n % 50, 'рота %d' % (n % 9)])
    book.save(path)


def excel_persons(path, count):
    """The same persons as Excel writes a list: every text in the shared strings table, cells by
    their index into it, numbers as numbers."""
    from xml.sax.saxutils import escape
    count = int(count)
    strings, index = [], {}

    def shared(text, reference):
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return '<c r="%s" t="s"><v>%d</v></c>' % (reference, index[text])

    rows = []
    header = ['№ п/п', 'Фамилия', 'Имя', 'Отчество', 'В/Ч', 'Примечание']
    rows.append('<row r="1">' + ''.join(shared(h, chr(65 + i) + '1') for i, h in enumerate(header)) + '</row>')
    for n in range(1, count + 1):
        r = n + 1
        cells = ['<c r="A%d"><v>%d</v></c>' % (r, n),
                 shared('Фамилия%d' % n, 'B%d' % r),
                 shared('Имя%d' % (n % 97), 'C%d' % r),
                 shared('Отчество%d' % (n % 89), 'D%d' % r),
                 '<c r="E%d"><v>%d</v></c>' % (r, 10000 + n % 50),
                 shared('рота %d' % (n % 9), 'F%d' % r)]
        rows.append('<row r="%d">' % r + ''.join(cells) + '</row>')
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<sheetData>' + ''.join(rows) + '</sheetData></worksheet>')
    sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
           ' count="%d" uniqueCount="%d">' % (len(strings), len(strings))
           + ''.join('<si><t>%s</t></si>' % escape(t) for t in strings) + '</sst>')
    open(path + '.sheet', 'w', encoding='utf-8').write(sheet)
    open(path + '.sst', 'w', encoding='utf-8').write(sst)
    xlsx(path, path + '.sheet', path + '.sst')
    import os
    os.remove(path + '.sheet')
    os.remove(path + '.sst')


KINDS = {'xlsx': xlsx, 'bomb': bomb, 'liar': liar, 'million': million, 'rest': rest,
         'openpyxl': openpyxl_book, 'list': openpyxl_list, 'persons': persons, 'excel-persons': excel_persons}

if __name__ == '__main__':
    KINDS[sys.argv[1]](*sys.argv[2:])
