// SPDX-License-Identifier: GPL-3.0-or-later
// glib first: mdbtools.h includes it inside extern "C", where its C++ parts do not compile.
#include <glib.h>
#include <mdbtools.h>

#include "jet_station_file.h"

#include "qrg_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace zorvan {
namespace {

// The first page of a Jet database: a page type of 0, the engine's name, then its version
// at 0x14 (0 for Jet 3 with 2 KiB pages, 1 for Jet 4 with 4 KiB pages).
const QByteArray jet_signature("\x00\x01\x00\x00Standard Jet DB\x00", 20);
constexpr int version_at = 0x14;
struct JetVersion {
    char version;
    qint64 page_size;
};
constexpr std::array<JetVersion, 2> jet_versions{{{0, 2048}, {1, 4096}}};

// A row's offset entry on a data page: the low bits hold its place, the two high bits are
// flags. Jet marks a deleted row with 0x8000 (0x4000 beside it or not). A row that outgrew
// its page keeps 0x4000 alone and, in its place, a pointer to where it went (the row's
// number in the low byte, the page above); the row there has 0x8000 on its own page, so
// that a scan passes it. libmdb 1.0.0 reads the flags the other way round: it skips every
// row with 0x4000, moved ones too, and reads every row with 0x8000 alone, deleted ones too.
constexpr int row_place_mask = 0x1fff;
constexpr int deleted_flag = 0x8000;
constexpr int moved_flag = 0x4000;
constexpr size_t pointer_size = 4;
// A row moves on from where it went only now and then; a long chain is damage.
constexpr int most_moves = 4;

const char* const table_name = "zorvantab";

// How a column's value is read, whatever libmdb calls its type.
enum class Kind : unsigned { Text = 1, Whole = 2, Double = 4, Single = 8, Decimal = 16 };

struct ColumnType {
    int type;
    Kind kind;
};
constexpr std::array<ColumnType, 9> column_types{{
    {MDB_TEXT, Kind::Text},
    {MDB_MEMO, Kind::Text},
    {MDB_BYTE, Kind::Whole},
    {MDB_INT, Kind::Whole},
    {MDB_LONGINT, Kind::Whole},
    {MDB_DOUBLE, Kind::Double},
    {MDB_FLOAT, Kind::Single},
    {MDB_MONEY, Kind::Decimal},
    {MDB_NUMERIC, Kind::Decimal},
}};

constexpr unsigned kinds(std::initializer_list<Kind> list)
{
    unsigned mask = 0;
    for (Kind kind : list)
        mask |= static_cast<unsigned>(kind);
    return mask;
}

// The four fields of a station and the kinds of column each is taken from.
enum class Target { Station, QRG, M, B };
struct FieldRule {
    Target target;
    const char* name;
    unsigned kinds;
};
constexpr std::array<FieldRule, 4> field_rules{{
    {Target::Station, "Station", kinds({Kind::Text})},
    {Target::QRG, "QRG", kinds({Kind::Text, Kind::Whole, Kind::Double, Kind::Single, Kind::Decimal})},
    {Target::M, "M", kinds({Kind::Text, Kind::Whole})},
    {Target::B, "B", kinds({Kind::Text, Kind::Whole})},
}};

// A field of the station and the column of the old table it comes from.
struct Source {
    Target target;
    unsigned column = 0;
    MdbColumn* definition = nullptr;
    Kind kind = Kind::Text;
};

struct CloseHandle {
    void operator()(MdbHandle* handle) const { mdb_close(handle); }
};
struct FreeTable {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using Handle = std::unique_ptr<MdbHandle, CloseHandle>;
using Table = std::unique_ptr<MdbTableDef, FreeTable>;

QString failure(const QString& path, const QString& reason)
{
    return QStringLiteral("Die alte Stationsdatei \"%1\" %2.").arg(QDir::toNativeSeparators(path), reason);
}

std::optional<qint64> page_size_of(const QByteArray& first_bytes)
{
    if (!first_bytes.startsWith(jet_signature) || first_bytes.size() <= version_at)
        return std::nullopt;
    for (const JetVersion& version : jet_versions) {
        if (first_bytes.at(version_at) == version.version)
            return version.page_size;
    }
    return std::nullopt;
}

// The process holding a lock on any range of the file, 0 for none, -1 for one that does
// not say. Access and the Jet engine lock ranges of the database and of its lock file
// (.ldb) beside it while they have it open, through Wine or a Samba share too.
pid_t lock_holder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool asked = ::fcntl(fd, F_GETLK, &probe) == 0;
    ::close(fd);
    return asked && probe.l_type != F_UNLCK ? (probe.l_pid > 0 ? probe.l_pid : -1) : 0;
}

QString holder_text(pid_t holder)
{
    return holder > 0 ? QStringLiteral("ein anderes Programm (Prozess %1)").arg(holder) : QStringLiteral("ein anderes Programm");
}

// A file another program has open may change while it is read. A lock file that no
// program holds is what a crash left behind and no lock.
QString check_lock(const QString& path)
{
    if (const pid_t holder = lock_holder(path); holder != 0)
        return failure(path, QStringLiteral("ist gesperrt, %1 hat sie offen").arg(holder_text(holder)));
    const QFileInfo info(path);
    const QString lock_file = info.dir().filePath(info.completeBaseName() + QStringLiteral(".ldb"));
    if (const pid_t holder = lock_holder(lock_file); holder != 0)
        return failure(path, QStringLiteral("ist gesperrt, %1 hält ihre Sperrdatei \"%2\"")
                                 .arg(holder_text(holder), QDir::toNativeSeparators(lock_file)));
    return {};
}

// What can be told of the file before libmdb sees it: there, readable, Jet, whole pages,
// not locked.
QString check_file(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return failure(path, QStringLiteral("gibt es nicht"));
    if (info.isDir())
        return failure(path, QStringLiteral("ist ein Verzeichnis"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(path, QStringLiteral("kann nicht gelesen werden (%1)").arg(file.errorString()));
    if (file.size() == 0)
        return failure(path, QStringLiteral("ist leer (0 Byte)"));
    const std::optional<qint64> page_size = page_size_of(file.read(version_at + 1));
    if (!page_size)
        return failure(path, QStringLiteral("ist keine Jet-Datenbank"));
    // The catalog's definition is page 2, so a whole file has at least three pages.
    constexpr qint64 fewest_pages = 3;
    if (file.size() % *page_size != 0 || file.size() < fewest_pages * *page_size)
        return failure(path, QStringLiteral("ist unvollständig, ihr Ende fehlt"));
    return check_lock(path);
}

QString from_glib(gchar* text)
{
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

MdbColumn* column_at(MdbTableDef* table, unsigned index)
{
    return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index));
}

std::optional<Kind> kind_of(int type)
{
    for (const ColumnType& column_type : column_types) {
        if (column_type.type == type)
            return column_type.kind;
    }
    return std::nullopt;
}

struct Layout {
    std::vector<Source> sources;
    QStringList extra_columns;
    QString error;
};

// Finds each field's column by name, without regard to case, and checks its type.
Layout lay_out(MdbTableDef* table, const QString& path)
{
    Layout layout;
    std::vector<bool> used(table->num_cols, false);
    for (const FieldRule& rule : field_rules) {
        unsigned index = 0;
        while (index < table->num_cols && g_ascii_strcasecmp(column_at(table, index)->name, rule.name) != 0)
            ++index;
        if (index == table->num_cols) {
            layout.error = failure(path, QStringLiteral("hat in der Tabelle %1 keine Spalte \"%2\"")
                                             .arg(QLatin1String(table_name), QLatin1String(rule.name)));
            return layout;
        }
        MdbColumn* column = column_at(table, index);
        const std::optional<Kind> kind = kind_of(column->col_type);
        if (!kind || (rule.kinds & static_cast<unsigned>(*kind)) == 0) {
            layout.error = failure(path, QStringLiteral("hat in der Tabelle %1 eine Spalte \"%2\" vom Typ %3, "
                                                        "den die Konsole dort nicht übernimmt")
                                             .arg(QLatin1String(table_name), QLatin1String(rule.name),
                                                  QString::fromUtf8(mdb_get_colbacktype_string(column))));
            return layout;
        }
        used[index] = true;
        layout.sources.push_back({rule.target, index, column, *kind});
    }
    for (unsigned index = 0; index < table->num_cols; ++index) {
        if (!used[index])
            layout.extra_columns << QString::fromUtf8(column_at(table, index)->name);
    }
    return layout;
}

QString text_value(MdbHandle* mdb, const MdbField& field, const MdbColumn& column)
{
    return from_glib(mdb_col_to_string(mdb, mdb->pg_buf, field.start, column.col_type, field.siz));
}

// libmdb writes a memo's text into a buffer of its bind size (16 KiB unless told) and
// cuts what does not fit. The memo's header gives its length in the file, and a byte
// there becomes at most three bytes of UTF-8, so a long memo gets a buffer of its own size.
// The header's length is trusted only for a memo over many pages: one kept in the row
// holds what the row holds, one on a page of its own at most that page.
QString memo_value(MdbHandle* mdb, const MdbField& field, const MdbColumn& column)
{
    constexpr guint32 length_bits = 0x3fffffff;
    constexpr guint32 in_row = 0x80000000;
    constexpr guint32 on_one_page = 0x40000000;
    constexpr std::size_t utf8_per_byte = 3;
    const auto header = static_cast<guint32>(mdb_get_int32(mdb->pg_buf, field.start));
    std::size_t stored = header & length_bits;
    if ((header & in_row) != 0)
        stored = std::min<std::size_t>(stored, static_cast<std::size_t>(std::max(0, field.siz - MDB_MEMO_OVERHEAD)));
    else if ((header & on_one_page) != 0)
        stored = std::min<std::size_t>(stored, mdb->fmt->pg_size);
    const std::size_t needed = utf8_per_byte * stored + 1;
    if (field.siz < MDB_MEMO_OVERHEAD || needed <= MDB_BIND_SIZE)
        return text_value(mdb, field, column);
    mdb_set_bind_size(mdb, needed);
    QString text = text_value(mdb, field, column);
    mdb_set_bind_size(mdb, MDB_BIND_SIZE);
    return text;
}

// The value as it stands in the file; Currency and Decimal come as libmdb's exact
// decimal text. The argument order of mdb_numeric_to_string is libmdb's own.
QString field_text(MdbHandle* mdb, const MdbField& field, const Source& source)
{
    if (source.definition->col_type == MDB_NUMERIC)
        return from_glib(mdb_numeric_to_string(mdb, field.start, source.definition->col_scale,
                                               source.definition->col_prec));
    if (source.definition->col_type == MDB_MEMO)
        return memo_value(mdb, field, *source.definition);
    return text_value(mdb, field, *source.definition);
}

std::optional<double> qrg_value(MdbHandle* mdb, const MdbField& field, const Source& source)
{
    switch (source.kind) {
    case Kind::Double:
        return mdb_get_double(mdb->pg_buf, field.start);
    case Kind::Single:
        return double{mdb_get_single(mdb->pg_buf, field.start)};
    case Kind::Text:
        return parse_qrg(field_text(mdb, field, source));
    case Kind::Whole:
    case Kind::Decimal: {
        bool ok = false;
        const double value = field_text(mdb, field, source).toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    }
    return std::nullopt;
}

struct Reading {
    JetStations& out;
    MdbHandle* mdb;
    MdbTableDef* table;
    const Layout& layout;
    const QString& path;
    std::vector<MdbField> fields;
    // What is done with each live row once cracked into `fields`.
    std::function<void()> take;
    int rows_seen = 0;
};

std::optional<QString>& text_field(JetStation& station, Target target)
{
    switch (target) {
    case Target::M:
        return station.M;
    case Target::B:
        return station.B;
    default:
        return station.Station;
    }
}

// Takes one station from a cracked row, or names the row in rows_left when its QRG is no
// frequency.
void take_row(Reading& reading)
{
    JetStation station;
    for (const Source& source : reading.layout.sources) {
        const MdbField& field = reading.fields[source.column];
        if (field.is_null)
            continue;
        if (source.target != Target::QRG) {
            text_field(station, source.target) = field_text(reading.mdb, field, source);
            continue;
        }
        station.QRG = qrg_value(reading.mdb, field, source);
        if (!station.QRG || !std::isfinite(*station.QRG)) {
            reading.out.rows_left.push_back({reading.rows_seen, QStringLiteral("QRG \"%1\" ist keine Frequenz (%2)")
                                                                    .arg(field_text(reading.mdb, field, source),
                                                                         station.Station.value_or(QString()))});
            return;
        }
    }
    reading.out.stations.push_back(std::move(station));
    reading.out.rows.push_back(reading.rows_seen);
}

QString damaged_page(const Reading& reading, guint32 page)
{
    return failure(reading.path, QStringLiteral("ist beschädigt, Seite %1 der Tabelle %2 ist nicht lesbar")
                                     .arg(page)
                                     .arg(QLatin1String(table_name)));
}

struct RowEntry {
    int place;
    size_t size;
    int flags;
};

// The offset entry of a row of the page in libmdb's page buffer; nothing when it is damaged.
std::optional<RowEntry> entry_at(MdbHandle* mdb, int row)
{
    const int rows = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
    int start = 0;
    size_t size = 0;
    if (row >= rows || mdb_find_row(mdb, row, &start, &size) != 0 || size == 0)
        return std::nullopt;
    return RowEntry{start & row_place_mask, size, start & (deleted_flag | moved_flag)};
}

// libmdb checks only that a field ends before the row's end: a negative size or a start
// outside the page passes and has it read beyond its page buffer.
bool inside_page(const MdbField& field, size_t page_size)
{
    const auto end = static_cast<long long>(field.start) + field.siz;
    return field.is_null || (field.start >= 0 && field.siz >= 0 && end <= static_cast<long long>(page_size));
}

// Takes the row of an entry of the page in the page buffer; false when it is damaged.
bool take_entry(Reading& reading, const RowEntry& entry)
{
    ++reading.rows_seen;
    if (mdb_crack_row(reading.table, entry.place, entry.size, reading.fields.data()) < 0)
        return false;
    const size_t page_size = reading.mdb->fmt->pg_size;
    if (!std::all_of(reading.fields.begin(), reading.fields.end(),
                     [page_size](const MdbField& field) { return inside_page(field, page_size); }))
        return false;
    reading.take();
    return true;
}

// Reads `page` into the page buffer; false unless it is a data page of the table read.
bool read_table_page(const Reading& reading, guint32 page)
{
    MdbHandle* mdb = reading.mdb;
    return mdb_read_pg(mdb, page) == mdb->fmt->pg_size && mdb->pg_buf[0] == MDB_PAGE_DATA
        && static_cast<guint32>(mdb_get_int32(mdb->pg_buf, 4)) == reading.table->entry->table_pg;
}

// Follows a moved row to where it went and takes it there, then puts the page being read
// back into the buffer. A pointer that leads to no row moved there makes no moved row:
// the entry is a deleted one. False when the row there is damaged.
bool take_moved_row(Reading& reading, RowEntry entry)
{
    MdbHandle* mdb = reading.mdb;
    const guint32 home = reading.table->cur_phys_pg;
    bool taken = true;
    for (int move = 0; move < most_moves && entry.size >= pointer_size && (entry.flags & moved_flag) != 0; ++move) {
        const auto pointer = static_cast<guint32>(mdb_get_int32(mdb->pg_buf, entry.place));
        constexpr int row_bits = 8;
        constexpr guint32 row_mask = 0xff;
        const std::optional<RowEntry> there = read_table_page(reading, pointer >> row_bits)
                                                  ? entry_at(mdb, static_cast<int>(pointer & row_mask))
                                                  : std::nullopt;
        if (!there || (there->flags & deleted_flag) == 0)
            break;
        entry = *there;
        if ((entry.flags & moved_flag) == 0) {
            taken = take_entry(reading, entry);
            break;
        }
    }
    mdb_read_pg(mdb, home);
    return taken;
}

// Reads the rows of the data page now in libmdb's page buffer.
bool read_page(Reading& reading)
{
    MdbHandle* mdb = reading.mdb;
    const int rows = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
    if (mdb->fmt->row_count_offset + 2 * (rows + 1) > mdb->fmt->pg_size) {
        reading.out.error = damaged_page(reading, reading.table->cur_phys_pg);
        return false;
    }
    for (int row = 0; row < rows; ++row) {
        const std::optional<RowEntry> entry = entry_at(mdb, row);
        bool readable = entry.has_value();
        if (readable && (entry->flags & deleted_flag) != 0)
            continue;
        if (readable)
            readable = (entry->flags & moved_flag) != 0 ? take_moved_row(reading, *entry) : take_entry(reading, *entry);
        if (!readable) {
            reading.out.error = damaged_page(reading, reading.table->cur_phys_pg);
            return false;
        }
    }
    return true;
}

// Takes each live row of the table; false when a page of it is damaged.
bool walk_rows(Reading& reading)
{
    mdb_rewind_table(reading.table);
    while (mdb_read_next_dpg(reading.table) != 0) {
        if (!read_page(reading))
            return false;
    }
    return true;
}

void read_rows(JetStations& out, MdbHandle* mdb, MdbTableDef* table, const Layout& layout, const QString& path)
{
    Reading reading{out, mdb, table, layout, path, std::vector<MdbField>(table->num_cols), {}};
    reading.take = [&reading] { take_row(reading); };
    if (!walk_rows(reading))
        return;
    // A file that lost whole pages still reads; the table's own count tells what is missing.
    out.rows_missing = std::max(0, static_cast<int>(table->num_rows) - reading.rows_seen);
}

std::optional<unsigned> column_named(MdbTableDef* table, const char* name)
{
    for (unsigned index = 0; index < table->num_cols; ++index) {
        if (g_ascii_strcasecmp(column_at(table, index)->name, name) == 0)
            return index;
    }
    return std::nullopt;
}

// The definition pages of the tables named zorvantab whose catalog rows are live. libmdb
// takes a catalog row that Jet marks deleted with 0x8000 alone for a live one, so a table
// dropped and made anew shows twice in its catalog, the dropped one first; this walk reads
// the catalog's rows as zorvantab's are read. Nothing when the catalog is damaged.
std::optional<std::vector<guint32>> live_tables(MdbHandle* mdb, const QString& path)
{
    constexpr guint32 catalog_page = 2;
    constexpr guint32 page_bits = 0x00ffffff;
    MdbCatalogEntry catalog{};
    catalog.mdb = mdb;
    g_strlcpy(catalog.object_name, "MSysObjects", sizeof catalog.object_name);
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = catalog_page;
    const Table table(mdb_read_table(&catalog));
    if (!table || mdb_read_columns(table.get()) == nullptr)
        return std::nullopt;
    const std::optional<unsigned> id = column_named(table.get(), "Id");
    const std::optional<unsigned> name = column_named(table.get(), "Name");
    if (!id || !name)
        return std::nullopt;
    JetStations ignored;
    const Layout none;
    std::vector<guint32> pages;
    Reading reading{ignored, mdb, table.get(), none, path, std::vector<MdbField>(table->num_cols), {}};
    reading.take = [&] {
        const MdbField& name_field = reading.fields[*name];
        const MdbField& id_field = reading.fields[*id];
        if (name_field.is_null || id_field.is_null
            || text_value(mdb, name_field, *column_at(table.get(), *name)).compare(QLatin1String(table_name), Qt::CaseInsensitive) != 0)
            return;
        pages.push_back(static_cast<guint32>(mdb_get_int32(mdb->pg_buf, id_field.start)) & page_bits);
    };
    if (!walk_rows(reading))
        return std::nullopt;
    return pages;
}

// The catalog entry of the live zorvantab; nothing when there is none.
MdbCatalogEntry* live_entry(MdbHandle* mdb, const std::vector<guint32>& live)
{
    for (guint i = 0; i < mdb->catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && g_ascii_strcasecmp(entry->object_name, table_name) == 0
            && std::find(live.begin(), live.end(), entry->table_pg) != live.end())
            return entry;
    }
    return nullptr;
}

} // namespace

bool JetStationFile::is_jet(const QByteArray& first_bytes)
{
    return page_size_of(first_bytes).has_value();
}

bool JetStationFile::is_jet_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && is_jet(file.read(version_at + 1));
}

StationList JetStations::as_list() const
{
    StationList list;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const JetStation& station = stations[i];
        list.add(rows[i], {station.Station.value_or(QString()), station.QRG, station.M.value_or(QString()),
                           station.B.value_or(QString())});
    }
    list.refused = rows_left;
    return list;
}

QString JetStations::left_behind() const
{
    QStringList lines;
    if (!extra_columns.isEmpty())
        lines << QStringLiteral("Nicht übernommen, die Spalten: \"%1\".").arg(extra_columns.join(QStringLiteral("\", \"")));
    if (rows_missing > 0)
        lines << damage();
    return lines.join(u'\n');
}

QString JetStations::damage() const
{
    if (rows_missing == 0)
        return {};
    return QStringLiteral("Die alte Datei ist beschädigt: nur %1 von %2 Zeilen der Tabelle %3 sind lesbar.")
        .arg(rows_read())
        .arg(rows_counted())
        .arg(QLatin1String(table_name));
}

JetStations JetStationFile::read(const QString& path)
{
    JetStations out;
    out.error = check_file(path);
    if (!out.ok())
        return out;
    const Handle mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb) {
        out.error = failure(path, QStringLiteral("lässt sich nicht öffnen"));
        return out;
    }
    const GPtrArray* catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (catalog == nullptr || catalog->len == 0) {
        out.error = failure(path, QStringLiteral("ist verschlüsselt oder beschädigt, ihr Inhaltsverzeichnis ist nicht lesbar"));
        return out;
    }
    const std::optional<std::vector<guint32>> live = live_tables(mdb.get(), path);
    if (!live) {
        out.error = failure(path, QStringLiteral("ist beschädigt, ihr Inhaltsverzeichnis ist nicht lesbar"));
        return out;
    }
    MdbCatalogEntry* entry = live_entry(mdb.get(), *live);
    if (entry == nullptr) {
        out.error = failure(path, QStringLiteral("enthält keine Tabelle %1").arg(QLatin1String(table_name)));
        return out;
    }
    const Table table(mdb_read_table(entry));
    if (!table || mdb_read_columns(table.get()) == nullptr) {
        out.error = failure(path, QStringLiteral("ist beschädigt, die Tabelle %1 ist nicht lesbar").arg(QLatin1String(table_name)));
        return out;
    }
    const Layout layout = lay_out(table.get(), path);
    if (!layout.error.isEmpty()) {
        out.error = layout.error;
        return out;
    }
    out.extra_columns = layout.extra_columns;
    read_rows(out, mdb.get(), table.get(), layout, path);
    if (!out.ok())
        out.stations.clear();
    return out;
}

} // namespace zorvan
