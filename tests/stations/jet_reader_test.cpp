// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_contents.h"
#include "jet_fixture.h"
#include "jet_reader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace zorvan {
namespace {

using namespace std::chrono_literals;
using testing::column;
using testing::one_row;
using testing::one_table;
using testing::read_file;
using testing::write_file;
using testing::write_jet;

// Size of every page in the written files; the offset of page n is n * page_size.
constexpr qint64 page_size = 4096;
// What starting, killing and reaping the reader may add to its time limit on a busy machine.
constexpr auto slack = 5s;

// Reads a 16-bit little-endian value. Each byte is cast through quint8 so that a byte above 0x7f
// is not sign-extended into the high byte; for example, bytes 0x34 0x12 give 0x1234.
quint16 u16_at(const QByteArray& bytes, qint64 at)
{
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) | static_cast<quint8>(bytes[at + 1]) << 8);
}

// Writes a 16-bit value low byte first, so that u16_at at the same place reads it back.
void put_u16(QByteArray& bytes, qint64 at, quint16 value)
{
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// Writes a 32-bit little-endian value as two 16-bit halves, the low half at `at`.
void put_u32(QByteArray& bytes, qint64 at, quint32 value)
{
    put_u16(bytes, at, static_cast<quint16>(value & 0xffff));
    put_u16(bytes, at + 2, static_cast<quint16>(value >> 16));
}

// Reads the 32-bit little-endian value that put_u32 writes.
quint32 u32_at(const QByteArray& bytes, qint64 at)
{
    return u16_at(bytes, at) | static_cast<quint32>(u16_at(bytes, at + 2)) << 16;
}

// Jet 4 data pages keep the rows' offsets from 14 up.
constexpr qint64 offsets_at = 14;

// Gives the file offset of a row. Only the low 13 bits of its offset entry are the place in the
// page, because the upper bits carry flags. For example, entry 0x8f00 on page 5 gives 5 * 4096 +
// 0x0f00.
qint64 row_start(const QByteArray& bytes, qint64 page, int row)
{
    return page * page_size + (u16_at(bytes, page * page_size + offsets_at + 2 * row) & 0x1fff);
}

// The first data page of the table whose definition is on page `owner`.
qint64 data_page_of(const QByteArray& bytes, quint32 owner)
{
    // Looks from page 3 on for a page whose first byte is 1 and whose 32-bit value at byte 4 names
    // `owner`. The result 0 means no such page, since a hit is always 3 or more.
    for (qint64 page = 3; page < bytes.size() / page_size; ++page) {
        if (bytes[page * page_size] == 1 && u32_at(bytes, page * page_size + 4) == owner)
            return page;
    }
    return 0;
}

class JetReaderTest : public ::testing::Test {
protected:
    // The writer writes into `elsewhere` and the result is copied into `dir`. An earlier file of
    // that name is removed first, because QFile::copy does not overwrite an existing file.
    QString write(const QJsonObject& spec, const QString& name = QStringLiteral("zorvan.mdb"))
    {
        const QString path = write_jet(elsewhere.filePath(name), spec);
        QFile::remove(dir.filePath(name));
        QFile::copy(path, dir.filePath(name));
        return dir.filePath(name);
    }

    // Reads `path` through the reader and checks that it ended within the bound.
    JetStations read_bounded(const QString& path)
    {
        // Measures the whole call, starting the reader program and collecting its result included.
        // The read is returned even when the bound is missed, so the caller's own checks still
        // run.
        QElapsedTimer clock;
        clock.start();
        JetStations read = reader.read(path);
        // The bound grows with the file's size through JetReader::clock_limit; slack covers
        // process start and end on a loaded machine.
        EXPECT_LT(std::chrono::milliseconds(clock.elapsed()), JetReader::clock_limit(QFileInfo(path).size()) + slack);
        return read;
    }

    // Holds the files the reader is given; `elsewhere` holds the writer's own output before it is
    // copied here.
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    // Reads through the separate reader program named by ZORVAN_JET_READER, unlike
    // JetStationFile::read, which reads in this process.
    const JetReader reader{QStringLiteral(ZORVAN_JET_READER)};
};

TEST_F(JetReaderTest, AWholeFileReadsAsInThisProcess)
{
    // The rows cover a memo with umlauts, a row flagged deleted with 0x8000, a row whose QRG
    // "unbekannt" is no number and a row with a null Station. Two stations and one rejected row
    // are expected.
    const QJsonArray columns{column("Station", "text", {{"size", 50}}), column("QRG", "text", {{"size", 20}}),
                             column("M", "byte"), column("B", "text", {{"size", 2}}), column("Bemerkung", "memo")};
    const QJsonArray rows{QJsonArray{"Küstenfunk Süd", "4583,5", 4, QJsonValue(), "nachts"},
                          QJsonObject{{"values", QJsonArray{"Gelöscht", "5000", 2, "6", QJsonValue()}}, {"deleted", "0x8000"}},
                          QJsonArray{"Sender Zwei", "unbekannt", 2, "6", QJsonValue()},
                          QJsonArray{QJsonValue(), "9450.25", 0, "", QJsonValue()}};
    const QString path = write(one_table(columns, rows));
    // Reading in this process gives the reference; the reader program's result must equal it field
    // by field.
    const JetStations here = JetStationFile::read(path);
    ASSERT_TRUE(here.ok()) << here.error.toStdString();

    const JetStations there = read_bounded(path);
    ASSERT_TRUE(there.ok()) << there.error.toStdString();
    EXPECT_EQ(there.stations, here.stations);
    EXPECT_EQ(there.stations.size(), 2U);
    EXPECT_EQ(there.rows, here.rows);
    EXPECT_EQ(there.extra_columns, here.extra_columns);
    ASSERT_EQ(there.rows_left.size(), 1U);
    EXPECT_EQ(there.rows_left[0].line, here.rows_left[0].line);
    EXPECT_EQ(there.rows_left[0].reason, here.rows_left[0].reason);
    // A reading that ended on its own is not marked as broken off.
    EXPECT_FALSE(there.broke_off);
}

TEST_F(JetReaderTest, AnErrorOfTheReadingAndAMissingReaderNameTheFile)
{
    // For a missing file the message names its native path, and the reader is not broken off.
    const JetStations absent = read_bounded(dir.filePath(QStringLiteral("fehlt.mdb")));
    EXPECT_EQ(absent.error, QStringLiteral("Die alte Stationsdatei \"%1\" gibt es nicht.")
                                .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("fehlt.mdb")))));
    EXPECT_FALSE(absent.broke_off);

    const QString path = write(one_table(testing::station_columns(), one_row({"Radio Eins", 9450.0, "2", "6"})));
    // No program exists at this path, so the error names the file as damaged or unreadable and
    // then speaks of the reading program.
    const JetStations no_reader = JetReader(dir.filePath(QStringLiteral("zorvan-jet-reader"))).read(path);
    EXPECT_TRUE(no_reader.error.startsWith(QStringLiteral("Die alte Stationsdatei \"%1\" ist beschädigt oder nicht lesbar: "
                                                          "das Leseprogramm")
                                               .arg(QDir::toNativeSeparators(path))))
        << no_reader.error.toStdString();
}

// A real Access file and one of our writer's, each damaged in the ways copies and disks
// damage files: whatever libmdb does with them, the reading ends within the bound, with
// the stations or with a message naming the file.
TEST_F(JetReaderTest, DamagedFilesEndWithinTheBound)
{
    const QString northwind = QStringLiteral(ZORVAN_TEST_DATA "/Northwind.mdb");
    // 2000 rows make the written file span many pages, so pages 5 and 6 hold data and the last
    // page holds the page map used by the cases below.
    const QString written = write_jet(elsewhere.filePath(QStringLiteral("written.mdb")),
                                      one_table(testing::station_columns(), [] {
                                          QJsonArray rows;
                                          for (int i = 0; i < 2000; ++i)
                                              rows.append(QJsonArray{QStringLiteral("Sender %1").arg(i), 1000.0 + i, "2", "6"});
                                          return rows;
                                      }()));
    // Each helper returns a damage to apply to a copy of the bytes; zero_page overwrites one whole
    // page with zeros.
    const auto zero_page = [](qint64 page) {
        return [page](QByteArray& bytes) { bytes.replace(page * page_size, page_size, QByteArray(page_size, '\0')); };
    };
    // Inverts every step-th byte of one page, starting at its first byte; with step 7 that is
    // bytes 0, 7, 14 and so on up to 4095.
    const auto flip_every = [](qint64 page, int step) {
        return [page, step](QByteArray& bytes) {
            for (qint64 at = page * page_size; at < (page + 1) * page_size; at += step)
                bytes[at] = static_cast<char>(~bytes[at]);
        };
    };
    // Cuts the file to `size` bytes; a size that is not a multiple of page_size ends the file
    // inside a page.
    const auto cut_to = [](qint64 size) { return [size](QByteArray& bytes) { bytes.truncate(size); }; };
    const struct {
        const char* what;
        QString source;
        std::function<void(QByteArray&)> damage;
        // Set only for the one case that must be broken off by the reader's time limit: its result
        // must be marked broke_off and call the file damaged or unreadable. For the written file,
        // "cut to half" rounds down to whole pages: 100 pages give 50 * 4096 bytes.
        bool never_ends;
    } cases[] = {
        {"Northwind, page 148 zeroed", northwind, zero_page(148), true},
        {"Northwind, catalog zeroed", northwind, zero_page(2), false},
        {"Northwind, catalog bytes flipped", northwind, flip_every(2, 7), false},
        {"Northwind, a data page of the catalog flipped", northwind, flip_every(148, 13), false},
        {"Northwind, cut to half", northwind, cut_to(343 * page_size), false},
        {"written, catalog zeroed", written, zero_page(2), false},
        {"written, table definition zeroed", written, zero_page(3), false},
        {"written, a data page zeroed", written, zero_page(5), false},
        {"written, a data page flipped", written, flip_every(6, 11), false},
        {"written, the page map flipped", written, flip_every(QFileInfo(written).size() / page_size - 1, 3), false},
        {"written, cut to half", written, cut_to(QFileInfo(written).size() / page_size / 2 * page_size), false},
        {"written, cut inside a page", written, cut_to(7 * page_size + 100), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy of its source and overwrites zorvan.mdb in `dir`, so
        // no damage carries over to the next case.
        QByteArray bytes = read_file(c.source);
        c.damage(bytes);
        const QString path = dir.filePath(QStringLiteral("zorvan.mdb"));
        write_file(path, bytes);
        const JetStations read = read_bounded(path);
        // A failed read is allowed, but only with a message that begins by naming the file.
        if (!read.ok()) {
            EXPECT_TRUE(read.error.startsWith(QStringLiteral("Die alte Stationsdatei \"%1\" ").arg(QDir::toNativeSeparators(path))))
                << read.error.toStdString();
        }
        if (c.never_ends) {
            EXPECT_TRUE(read.broke_off && read.error.contains(QStringLiteral("beschädigt oder nicht lesbar")))
                << read.error.toStdString();
        }
        // Reading must leave the damaged file's bytes exactly as they were written.
        EXPECT_EQ(read_file(path), bytes);
    }
}

// Files our writer made, patched as a crafted or damaged file may be: what libmdb reads
// past, loops on or crashes on is a damaged file, and a memo's length in its header is
// not trusted where the row gives it.
TEST_F(JetReaderTest, PatchedFilesAreReadOrNamedAsDamaged)
{
    constexpr quint32 zorvantab = 3; // the page of its definition
    const QJsonArray memo_columns{column("Station", "memo"), column("QRG", "double"), column("M", "text", {{"size", 1}}),
                                  column("B", "text", {{"size", 1}})};
    const QString long_name = QString(100, u'x');
    // The Station memo's header: the first of the row's variable fields.
    const auto memo_header = [](const QByteArray& bytes) {
        // The table has one row on its data page, and that row ends the page, so the page end is
        // the row end.
        const qint64 data_page = data_page_of(bytes, zorvantab);
        const qint64 row_end = (data_page + 1) * page_size;
        // 11 bytes: the null mask is the last byte, the count is before it, and before that come
        // four 2-byte field starts.
        constexpr qint64 trailer = 1 + 2 + 2 * 4; // null mask, count, four offsets
        // The entry 6 bytes into the trailer is the one just before the count, 5 bytes before the
        // page end; as the starts are stored from the last field, this entry is Station's start
        // within the row.
        return row_start(bytes, data_page, 0) + u16_at(bytes, row_end - trailer + 2 * 3);
    };
    // In the first two cases the low 30 bits of the memo's header, its length, are set to their
    // largest value, and the top bits are set as the case names say. A reading that takes its
    // length from the row still gives the station.
    const struct {
        const char* what;
        QJsonObject spec;
        std::function<void(QByteArray&)> patch;
        std::optional<QString> station; // read as this, or nothing: named as damaged
    } cases[] = {
        {"an inline memo with a length of 1 GiB",
         one_table(memo_columns, one_row({"Radio Eins", 9450.0, "2", "6"})),
         [&](QByteArray& bytes) { put_u32(bytes, memo_header(bytes), 0x80000000 | 0x3fffffff); }, QStringLiteral("Radio Eins")},
        {"a memo on one page with a length of 1 GiB",
         one_table(memo_columns, one_row({long_name, 9450.0, "2", "6"})),
         [&](QByteArray& bytes) { put_u32(bytes, memo_header(bytes), 0x40000000 | 0x3fffffff); }, long_name},
        // The first part shrunk to its pointer, pointing to itself: libmdb adds nothing
        // to the memo and never reaches its length.
        {"a memo over pages whose first part points to itself",
         one_table(memo_columns, one_row({QString(6000, u'y'), 9450.0, "2", "6"})),
         [&](QByteArray& bytes) {
             // The 32-bit pointer after the memo's length points to the first part: its upper 24
             // bits are the page and its low 8 bits are the row. For example, 0x00000701 is page
             // 7, row 1.
             const quint32 first = u32_at(bytes, memo_header(bytes) + 4);
             const qint64 page = first >> 8;
             // Row 0's place is moved to 4 bytes before the page end, shrinking that part to its
             // last 4 bytes, which hold the pointer to the next part.
             put_u16(bytes, page * page_size + offsets_at, page_size - 4);
             // That pointer is set to the part's own page and row, so following it leads back to
             // the same part.
             put_u32(bytes, (page + 1) * page_size - 4, first);
         },
         std::nullopt},
        // The maps are on the last page: the catalog's used and free maps, then zorvantab's.
        {"the catalog's usage map of length 0",
         one_table(testing::station_columns(), one_row({"Radio Eins", 9450.0, "2", "6"})),
         [](QByteArray& bytes) { put_u16(bytes, bytes.size() - page_size + offsets_at, page_size); }, std::nullopt},
        {"zorvantab's usage map of length 0",
         one_table(testing::station_columns(), one_row({"Radio Eins", 9450.0, "2", "6"})),
         [](QByteArray& bytes) {
             // Map rows on this page end where the row before them starts. Giving zorvantab's map
             // (entry 2) the start of entry 1 leaves it 0 bytes long.
             const qint64 maps = bytes.size() - page_size;
             put_u16(bytes, maps + offsets_at + 2 * 2, u16_at(bytes, maps + offsets_at + 2 * 1));
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes its own file, so one patch never meets another.
        const QString path = write(c.spec);
        QByteArray bytes = read_file(path);
        c.patch(bytes);
        write_file(path, bytes);
        // A patched file must either give exactly the expected station or fail with a message
        // naming the file, and either way within the bound.
        const JetStations read = read_bounded(path);
        if (c.station) {
            ASSERT_TRUE(read.ok()) << read.error.toStdString();
            ASSERT_EQ(read.stations.size(), 1U);
            EXPECT_EQ(read.stations[0].Station, c.station);
        } else {
            EXPECT_FALSE(read.ok());
            EXPECT_TRUE(read.error.startsWith(QStringLiteral("Die alte Stationsdatei \"%1\" ").arg(QDir::toNativeSeparators(path))))
                << read.error.toStdString();
        }
    }
}

} // namespace
} // namespace zorvan
