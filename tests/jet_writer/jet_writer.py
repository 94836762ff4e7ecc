#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes small Jet 4.0 (or Jet 3) database files for the tests: the station table of an old
console with the column types such a file may have, NULLs, deleted rows and enough rows
to fill many pages.

    jet_writer.py SPEC.json OUT.mdb     tables as SPEC describes them
    jet_writer.py --stations N OUT.mdb  zorvantab with N stations (for the benchmark)

SPEC is {"tables": [{"name", "columns": [{"name", "type", ...}], "rows": [...]}], ...}, a
Jet 4 file unless "jet": 3 asks for a Jet 3 one (2 KiB pages, texts in Windows-1252, rows
of at most 256 bytes).
A column's type is one of byte, int, long, money, single, double, numeric (with
"precision" and "scale"), text (with "size" in characters and "compressed") or memo.
A row is a list of values (null for NULL; money and numeric as decimal text) or
{"values": [...], "deleted": "0x8000" | "0x4000" | "0xC000"}, which keeps the row's bytes
on its page and marks it deleted in its offset entry with those bits, or {"values": [...],
"moved": true}, a row that outgrew its page as Jet keeps one: its entry (flag 0x4000)
holds a pointer to the row on a page of its own, where the row's entry has the flag 0x8000
so that a scan passes it. "rows_per_page" spreads a table's rows thinly; a table with
"dropped": true keeps its pages, but its catalog row is marked deleted (0x8000), as Jet
leaves a dropped table. At the top level, "encode_key" encodes every page as Access's
"encrypt database" does, and "broken_key" names a key without encoding the pages.
"""

import json
import struct
import sys
from decimal import Decimal



class Format:
    """Where the two versions differ: page size, the data page's header, the table
    definition's fields and a column's entry in it, and how wide a row's counts are."""

    def __init__(self, **fields):
        self.__dict__.update(fields)
        self.lval_chunk = self.page - self.data_header - 2 - 4  # one chained memo part a page


JET4 = Format(version=1, page=4096, data_header=14, row_count_at=12, header_bytes=128, lang_at=0x6E,
              tdef_rows=16, tdef_type=40, tdef_counts=41, tdef_indexes=47, tdef_maps=55, tdef_columns=63,
              entry_size=25, entry_number=5, entry_var=7, entry_row_number=9, entry_sort=11, entry_misc=11,
              entry_flags=15, entry_fixed=21, entry_length=23, count=("<H", 2))
JET3 = Format(version=0, page=2048, data_header=10, row_count_at=8, header_bytes=126, lang_at=0x3A,
              tdef_rows=12, tdef_type=20, tdef_counts=21, tdef_indexes=27, tdef_maps=35, tdef_columns=43,
              entry_size=18, entry_number=1, entry_var=3, entry_row_number=5, entry_sort=7, entry_misc=9,
              entry_flags=13, entry_fixed=14, entry_length=16, count=("<B", 1))
F = JET4  # the format of the file being written

DATA_PAGE, TDEF_PAGE, MAP_PAGE = 0x01, 0x02, 0x05
LVAL_OWNER = b"LVAL"
INLINE_MEMO_MAX = 64  # longer memos go to LVAL pages
JET3_ROW_MAX = 256  # longer rows need jump tables, which this writer does not write

# type name: (type byte, fixed size or None for variable length)
TYPES = {
    "byte": (0x02, 1),
    "int": (0x03, 2),
    "long": (0x04, 4),
    "money": (0x05, 8),
    "single": (0x06, 4),
    "double": (0x07, 8),
    "text": (0x0A, None),
    "memo": (0x0C, None),
    "numeric": (0x10, 17),
}
HEADER_KEY = bytes([0xC7, 0xDA, 0x39, 0x6B])


def rc4(key, data):
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key[i % len(key)]) & 0xFF
        state[i], state[j] = state[j], state[i]
    out = bytearray(len(data))
    i = j = 0
    for n, byte in enumerate(data):
        i = (i + 1) & 0xFF
        j = (j + state[i]) & 0xFF
        state[i], state[j] = state[j], state[i]
        out[n] = byte ^ state[(state[i] + state[j]) & 0xFF]
    return bytes(out)


def ucs2(text):
    return text.encode("utf-16-le")


def jet_text(text, compressed):
    """Jet 3 text: Windows-1252. Jet 4 text: UCS-2, or its compressed form (0xFF 0xFE, then runs of one-byte
    characters and of two-byte ones, a 0x00 byte switching between them). A text with a
    character whose low byte is zero cannot be compressed: the reader would take that
    byte for a switch."""
    if F is JET3:
        return text.encode("cp1252")
    raw = ucs2(text)
    units = [raw[i:i + 2] for i in range(0, len(raw), 2)]
    if not compressed or any(u[0] == 0 for u in units):
        return raw
    out = bytearray(b"\xff\xfe")
    one_byte = True
    for unit in units:
        wide = unit[1] != 0
        if wide == one_byte:
            out.append(0)
            one_byte = not wide
        out += unit[:1] if one_byte else unit
    return bytes(out) if len(out) < len(raw) else raw


def numeric_bytes(value, scale):
    unscaled = int(Decimal(value).scaleb(scale).to_integral_exact())
    sign = 0x80 if unscaled < 0 else 0
    n = abs(unscaled)
    words = [(n >> shift) & 0xFFFFFFFF for shift in (96, 64, 32, 0)]
    return bytes([sign]) + b"".join(struct.pack("<I", w) for w in words)


def fixed_bytes(column, value):
    kind = column["type"]
    packers = {
        "byte": lambda v: struct.pack("<B", int(v)),
        "int": lambda v: struct.pack("<h", int(v)),
        "long": lambda v: struct.pack("<I", int(v) & 0xFFFFFFFF),
        "money": lambda v: struct.pack("<q", int(Decimal(v).scaleb(4).to_integral_exact())),
        "single": lambda v: struct.pack("<f", float(v)),
        "double": lambda v: struct.pack("<d", float(v)),
        "numeric": lambda v: numeric_bytes(v, column.get("scale", 0)),
    }
    return packers[kind](value)


class File:
    def __init__(self):
        self.pages = [bytearray(F.page), bytearray(F.page), bytearray(F.page)]

    def new_page(self):
        self.pages.append(bytearray(F.page))
        return len(self.pages) - 1


class DataPage:
    """Rows from the end of the page down, their offsets from the header up."""

    def __init__(self, file, owner):
        self.number = file.new_page()
        self.page = file.pages[self.number]
        self.page[0:2] = bytes([DATA_PAGE, 1])
        self.page[4:8] = owner
        self.offsets = []
        self.top = F.page

    def room(self):
        return self.top - F.data_header - 2 * (len(self.offsets) + 1)

    def add(self, row, flag=0):
        self.top -= len(row)
        self.page[self.top:self.top + len(row)] = row
        self.offsets.append(self.top | flag)
        count = len(self.offsets)
        struct.pack_into("<H", self.page, F.row_count_at, count)
        struct.pack_into("<H", self.page, F.data_header + 2 * (count - 1), self.top | flag)
        struct.pack_into("<H", self.page, 2, self.room() + 2)
        return (self.number << 8) | (count - 1)


class Pages:
    """Data pages of one owner, a new one when a row does not fit or the page holds
    as many rows as it may."""

    def __init__(self, file, owner, rows_per_page=None):
        self.file, self.owner, self.rows_per_page = file, owner, rows_per_page
        self.current = None
        self.numbers = []

    def add(self, row, flag=0):
        full = self.current is None or self.current.room() < len(row) or (
            self.rows_per_page and len(self.current.offsets) >= self.rows_per_page)
        if full:
            self.current = DataPage(self.file, self.owner)
            self.numbers.append(self.current.number)
        return self.current.add(row, flag)


def memo_field(text, lval):
    data = jet_text(text, True)
    if len(data) <= INLINE_MEMO_MAX:
        return struct.pack("<I", len(data) | 0x80000000) + bytes(8) + data
    if len(data) <= F.lval_chunk:
        return struct.pack("<IIi", len(data) | 0x40000000, lval.add(data), 0)
    parts = [data[i:i + F.lval_chunk] for i in range(0, len(data), F.lval_chunk)]
    pointer = 0
    for part in reversed(parts):  # each part names the next, so the last is written first
        lval.current = None
        pointer = lval.add(struct.pack("<I", pointer) + part)
    return struct.pack("<IIi", len(data), pointer, 0)


def layout(columns):
    """Each column's place: fixed ones at an offset, variable ones by number."""
    fixed_at, var_count = 0, 0
    for number, column in enumerate(columns):
        size = TYPES[column["type"]][1]
        column["number"] = number
        if size is None:
            column["var"] = var_count
            var_count += 1
        else:
            column["fixed_at"] = fixed_at
            fixed_at += size
    return fixed_at, var_count


def row_bytes(columns, values, lval):
    fixed_len, var_count = layout(columns)
    fixed = bytearray(fixed_len)
    nulls = bytearray((len(columns) + 7) // 8)
    var_data = [b""] * var_count
    for column, value in zip(columns, values):
        if value is None:
            continue
        nulls[column["number"] // 8] |= 1 << (column["number"] % 8)
        if "var" in column:
            kind = column["type"]
            var_data[column["var"]] = memo_field(value, lval) if kind == "memo" else jet_text(
                value, column.get("compressed", False))
        else:
            size = TYPES[column["type"]][1]
            fixed[column["fixed_at"]:column["fixed_at"] + size] = fixed_bytes(column, value)
    count_format, count_size = F.count
    row = bytearray(struct.pack(count_format, len(columns))) + fixed
    if var_count == 0:
        return bytes(row + nulls)
    starts = []
    for data in var_data:
        starts.append(len(row))
        row += data
    starts.append(len(row))  # end of the variable data
    trailer = b"".join(struct.pack(count_format, s) for s in reversed(starts))
    row = bytes(row + trailer + struct.pack(count_format, var_count) + nulls)
    if F is JET3 and len(row) > JET3_ROW_MAX:
        raise ValueError(f"a Jet 3 row of {len(row)} bytes needs a jump table")
    return row


def usage_map(file, pages):
    """A page map as a table's definition points to it: the bits themselves when they
    fit in the 64 bytes Access gives them, else pointers to map pages."""
    if not pages:
        return bytes([0]) + struct.pack("<I", 0) + bytes(59)
    first = min(pages)
    if max(pages) - first < 59 * 8:
        bits = bytearray(59)
        for page in pages:
            bits[(page - first) // 8] |= 1 << ((page - first) % 8)
        return bytes([0]) + struct.pack("<I", first) + bytes(bits)
    span = (F.page - 4) * 8
    map_pages = {}
    for page in pages:
        index = page // span
        if index not in map_pages:
            number = file.new_page()
            file.pages[number][0:2] = bytes([MAP_PAGE, 1])
            map_pages[index] = number
        bits = file.pages[map_pages[index]]
        bits[4 + (page % span) // 8] |= 1 << (page % 8)
    pointers = [map_pages.get(i, 0) for i in range(max(map_pages) + 1)]
    return bytes([1]) + b"".join(struct.pack("<I", p) for p in pointers)


def table_definition(page, columns, rows, maps, system):
    fixed_len, var_count = layout(columns)
    page[0:2] = bytes([TDEF_PAGE, 1])
    if F is JET3:
        page[2:4] = b"VC"
    struct.pack_into("<I", page, F.tdef_rows, rows)
    page[F.tdef_type] = 0x53 if system else 0x4E
    struct.pack_into("<HHH", page, F.tdef_counts, len(columns), var_count, len(columns))
    struct.pack_into("<II", page, F.tdef_indexes, 0, 0)  # no indexes
    struct.pack_into("<II", page, F.tdef_maps, maps[0], maps[1])
    at = F.tdef_columns
    for column in columns:
        kind, size = TYPES[column["type"]]
        entry = bytearray(F.entry_size)
        entry[0] = kind
        struct.pack_into("<H", entry, F.entry_number, column["number"])
        struct.pack_into("<H", entry, F.entry_var, column.get("var", 0))
        struct.pack_into("<H", entry, F.entry_row_number, column["number"])
        if column["type"] in ("text", "memo"):
            struct.pack_into("<H", entry, F.entry_sort, 0x409)  # general sort order
        elif column["type"] == "numeric":
            entry[F.entry_misc], entry[F.entry_misc + 1] = column.get("precision", 18), column.get("scale", 0)
        entry[F.entry_flags] = (0x01 if size is not None else 0) | 0x02
        if F is JET4:
            entry[F.entry_flags + 1] = 0x01 if column.get("compressed") else 0
        struct.pack_into("<H", entry, F.entry_fixed, column.get("fixed_at", 0))
        if column["type"] == "text":
            length = column.get("size", 255) * (2 if F is JET4 else 1)
        else:
            length = size or 0
        struct.pack_into("<H", entry, F.entry_length, length)
        page[at:at + F.entry_size] = entry
        at += F.entry_size
    count_format, count_size = F.count
    for column in columns:
        name = jet_text(column["name"], False)
        page[at:at + count_size + len(name)] = struct.pack(count_format, len(name)) + name
        at += count_size + len(name)
    page[at:at + 2] = b"\xff\xff"
    at += 2
    struct.pack_into("<I", page, 8, at - 8)
    if F is JET4:
        struct.pack_into("<H", page, 2, F.page - at - 8)


CATALOG = [
    {"name": "Id", "type": "long"},
    {"name": "ParentId", "type": "long"},
    {"name": "Name", "type": "text", "size": 255, "compressed": True},
    {"name": "Type", "type": "int"},
    {"name": "Flags", "type": "long"},
    {"name": "LvProp", "type": "memo"},
]
TABLES_ID = 0x0F000001


DELETED, MOVED = 0x8000, 0x4000


def deleted_flag(row):
    flags = {None: 0, "0x8000": DELETED, "0x4000": MOVED, "0xC000": DELETED | MOVED}
    return flags[row.get("deleted") if isinstance(row, dict) else None]


def write_table(file, table):
    columns = [dict(c) for c in table["columns"]]
    layout(columns)
    tdef = file.new_page()
    lval = Pages(file, LVAL_OWNER)
    owner = struct.pack("<I", tdef)
    data = Pages(file, owner, table.get("rows_per_page"))
    moved = Pages(file, owner, 1)
    live = 0
    for row in table["rows"]:
        values = row["values"] if isinstance(row, dict) else row
        flag = deleted_flag(row)
        if isinstance(row, dict) and row.get("moved"):
            pointer = moved.add(row_bytes(columns, values, lval), DELETED)
            data.add(struct.pack("<I", pointer), MOVED)
            live += 1
            continue
        data.add(row_bytes(columns, values, lval), flag)
        live += flag == 0
    return tdef, columns, live, data.numbers + moved.numbers


def header_page(page, key):
    page[0:4] = bytes([0, 1, 0, 0])
    page[4:20] = b"Standard Jet DB\x00"
    struct.pack_into("<I", page, 0x14, F.version)
    plain = bytearray(F.header_bytes)
    struct.pack_into("<H", plain, 0x3C - 0x18, 1252)
    struct.pack_into("<I", plain, 0x3E - 0x18, key)
    struct.pack_into("<H", plain, F.lang_at - 0x18, 0x409)
    page[0x18:0x18 + F.header_bytes] = rc4(HEADER_KEY, bytes(plain))


def write(spec, out_path):
    global F
    F = JET3 if spec.get("jet") == 3 else JET4
    file = File()
    written = [write_table(file, table) for table in spec["tables"]]
    catalog_rows = [[2, TABLES_ID, "MSysObjects", 1, 0x80000002, None]]
    catalog_rows += [[tdef, TABLES_ID, table["name"], 1, 0, None]
                     for table, (tdef, _, _, _) in zip(spec["tables"], written)]
    catalog_columns = [dict(c) for c in CATALOG]
    catalog_data = Pages(file, struct.pack("<I", 2))
    dropped = [False] + [bool(table.get("dropped")) for table in spec["tables"]]
    for row, gone in zip(catalog_rows, dropped):
        catalog_data.add(row_bytes(catalog_columns, row, None), DELETED if gone else 0)
    maps = Pages(file, bytes(4))
    empty_map = bytes([0]) + bytes(4) + bytes(59)
    owners = [(2, catalog_columns, len(catalog_rows), catalog_data.numbers, True)]
    owners += [(tdef, columns, live, pages, False) for tdef, columns, live, pages in written]
    for tdef, columns, live, pages, system in owners:
        used = maps.add(usage_map(file, pages))
        free = maps.add(empty_map)
        table_definition(file.pages[tdef], columns, live, (used, free), system)
    key = spec.get("encode_key") or spec.get("broken_key") or 0
    header_page(file.pages[0], key)
    with open(out_path, "wb") as out:
        for number, page in enumerate(file.pages):
            if number and spec.get("encode_key"):
                page = rc4(struct.pack("<I", key ^ number), bytes(page))
            out.write(page)


def stations(count):
    """The benchmark's table: names with umlauts, frequencies across the shortwave."""
    columns = [
        {"name": "Station", "type": "text", "size": 50, "compressed": True},
        {"name": "QRG", "type": "double"},
        {"name": "M", "type": "text", "size": 1, "compressed": True},
        {"name": "B", "type": "text", "size": 1, "compressed": True},
    ]
    rows = [[f"Rundfunk Süd {n}", 1000 + (n * 7919) % 29000 + (n % 100) / 100, str(n % 7), str(n % 4)]
            for n in range(count)]
    return {"tables": [{"name": "zorvantab", "columns": columns, "rows": rows}]}


def main(argv):
    if len(argv) == 4 and argv[1] == "--stations":
        write(stations(int(argv[2])), argv[3])
        return 0
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as spec:
        write(json.load(spec), argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
