// SPDX-License-Identifier: GPL-3.0-or-later
#include "adif_export.h"
#include "log_samples.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace zorvan {
namespace {

// A fixed creation time, so the export header, and with it the golden file, comes out the same on
// every run.
const QDateTime export_time = utc_of_text(QStringLiteral("2026-12-16T06:00:00Z"));

// A field of the one record of `bytes`, read by its length; nullopt when it is not there.
std::optional<QByteArray> record_field(const QByteArray& bytes, const char* name)
{
    // Searching only after "<EOH>" skips the header, so a header field that happens to share a
    // name is never taken for a record field.
    const qsizetype record = bytes.indexOf("<EOH>");
    const QByteArray tag = QByteArray("<") + name + ':';
    const qsizetype at = bytes.indexOf(tag, record);
    if (record < 0 || at < 0)
        return std::nullopt;
    // The value is cut by the length in the tag, not by the next '<', so a value holding '<' or
    // '>' is read whole. For "<CALL:4>UNID", the text between "<CALL:" and '>' is "4", and the
    // four bytes after '>' give "UNID".
    const qsizetype close = bytes.indexOf('>', at);
    const int length = bytes.mid(at + tag.size(), close - at - tag.size()).toInt();
    return bytes.mid(close + 1, length);
}

// Exports the single entry with the same version and time as the golden test, and returns one
// field of its record.
std::optional<QByteArray> exported_field(const LogEntry& entry, const char* name)
{
    return record_field(adif_file({entry}, QStringLiteral("1.4.0"), export_time).bytes, name);
}

// On a mismatch, the whole export is printed so it can be compared with the golden file by eye.
TEST(AdifExportTest, WritesTheGoldenFile)
{
    QFile golden(QStringLiteral(ZORVAN_TEST_DATA "/log_export.adi"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const AdifFile file = adif_file(log_samples(), QStringLiteral("1.4.0"), export_time);
    EXPECT_EQ(file.bytes, golden.readAll()) << file.bytes.toStdString();
    // Only three of the four samples need folding: the Austrian and Spanish station names and the
    // Ørland entry each hold letters outside ASCII.
    EXPECT_EQ(file.folded_entries, 3) << "the unknown station is plain ASCII";
}

TEST(AdifExportTest, FoldsTextIntoAscii)
{
    struct Case {
        const char* text;
        const char* ascii;
    };
    // Printable ASCII, '<' included, passes unchanged. German umlauts and ß become two letters,
    // also when written with a combining diaeresis. Other accents and combining marks are dropped,
    // and the "fi" ligature splits into its two letters. A letter with no ASCII form, such as Ł or
    // Ø, becomes '?', as does each Cyrillic or CJK character. The emoji, though stored as two
    // UTF-16 units, gives a single '?'.
    for (const Case& c : {Case{"Radio <ASCII>; 100%", "Radio <ASCII>; 100%"}, Case{"ÄäÖöÜüß", "AeaeOeoeUeuess"},
                          Case{"U\u0308ber", "Ueber"}, Case{"Café España", "Cafe Espana"}, Case{"cafe\u0301", "cafe"},
                          Case{"Ångström Łódź", "Angstroem ?odz"}, Case{"Ørland", "?rland"}, Case{"ﬁnal", "final"},
                          Case{"Москва", "??????"}, Case{"a😀b", "a?b"}, Case{"北京", "??"}}) {
        EXPECT_EQ(ascii_folded(QString::fromUtf8(c.text)), QByteArray(c.ascii)) << c.text;
    }
}

TEST(AdifExportTest, FrequencyInMegahertzKeepsEveryDigit)
{
    struct Case {
        qint32 frequency_10hz;
        std::optional<QByteArray> freq;
    };
    // Frequencies are held in 10 Hz steps, so MHz is the value divided by 100000, written with
    // five decimals: 597500 gives 5.97500. A value of -1 means no frequency, and the field is left
    // out.
    for (const Case& c : {Case{597500, "5.97500"}, Case{1384055, "13.84055"}, Case{1000, "0.01000"},
                          Case{3000000, "30.00000"}, Case{-1, std::nullopt}}) {
        const LogEntry entry = log_sample("2026-12-15T03:00:05Z", "", c.frequency_10hz, '2', '6', "R");
        EXPECT_EQ(exported_field(entry, "FREQ"), c.freq) << c.frequency_10hz;
    }
}

TEST(AdifExportTest, DateOffOnlyWhenTheEndIsOnAnotherDay)
{
    struct Case {
        const char* end;
        std::optional<QByteArray> date_off;
        std::optional<QByteArray> time_off;
    };
    // Every entry begins on 2026-12-15 at 23:50. TIME_OFF is written whenever there is an end.
    // QSO_DATE_OFF is written only when the end falls on a later date, as at midnight or across
    // the new year.
    for (const Case& c : {Case{"", std::nullopt, std::nullopt}, Case{"2026-12-15T23:59:59Z", std::nullopt, "235959"},
                          Case{"2026-12-16T00:00:00Z", "20261216", "000000"},
                          Case{"2027-01-01T00:10:00Z", "20270101", "001000"}}) {
        const LogEntry entry = log_sample("2026-12-15T23:50:00Z", c.end, 597500, '2', '6', "R");
        EXPECT_EQ(exported_field(entry, "QSO_DATE"), QByteArray("20261215")) << c.end;
        EXPECT_EQ(exported_field(entry, "TIME_ON"), QByteArray("235000")) << c.end;
        EXPECT_EQ(exported_field(entry, "QSO_DATE_OFF"), c.date_off) << c.end;
        EXPECT_EQ(exported_field(entry, "TIME_OFF"), c.time_off) << c.end;
    }
}

TEST(AdifExportTest, AStationNotYetKnownIsCalledUnidWithItsFrequency)
{
    struct Case {
        const char* station;
        qint32 frequency_10hz;
        const char* call;
    };
    // A station that is empty or only blanks becomes "UNID" followed by the kHz with two decimals:
    // 1384050 gives 13840.50. With no frequency, the call is "UNID" alone.
    for (const Case& c : {Case{"", 1384050, "UNID 13840.50"}, Case{"  ", 597500, "UNID 5975.00"}, Case{"", -1, "UNID"},
                          Case{"Radio Japan", 597500, "Radio Japan"}}) {
        const LogEntry entry = log_sample("2026-12-15T03:00:05Z", "", c.frequency_10hz, '2', '6', c.station);
        EXPECT_EQ(exported_field(entry, "CALL"), QByteArray(c.call)) << c.station;
    }
}

TEST(AdifExportTest, ModeAndSidebandFromTheKeys)
{
    struct Case {
        char mode;
        char bandwidth;
        std::optional<QByteArray> adif_mode;
        std::optional<QByteArray> submode;
    };
    // Mode key '1' gives CW, '2' gives AM, and '7' and '8' give FM. Keys '3' to '6' give SSB, with
    // the sideband taken from the bandwidth key: in these cases LSB only with key '8', otherwise
    // USB. Key 0 writes neither MODE nor SUBMODE.
    for (const Case& c : {Case{'1', '3', "CW", std::nullopt}, Case{'1', '8', "CW", std::nullopt},
                          Case{'2', '6', "AM", std::nullopt}, Case{'3', '7', "SSB", "USB"}, Case{'4', '5', "SSB", "USB"},
                          Case{'4', '8', "SSB", "LSB"}, Case{'5', '8', "SSB", "LSB"}, Case{'6', '6', "SSB", "USB"},
                          Case{'7', '4', "FM", std::nullopt}, Case{'8', '6', "FM", std::nullopt},
                          Case{0, 0, std::nullopt, std::nullopt}}) {
        const LogEntry entry = log_sample("2026-12-15T03:00:05Z", "", 597500, c.mode, c.bandwidth, "R");
        EXPECT_EQ(exported_field(entry, "MODE"), c.adif_mode) << c.mode << c.bandwidth;
        EXPECT_EQ(exported_field(entry, "SUBMODE"), c.submode) << c.mode << c.bandwidth;
    }
}

} // namespace
} // namespace zorvan
