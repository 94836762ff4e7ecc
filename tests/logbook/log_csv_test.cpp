// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_csv.h"
#include "log_samples.h"

#include <gtest/gtest.h>

namespace zorvan {
namespace {

// The header starts with the UTF-8 byte order mark and names the 13 columns, separated by ';' and
// ending with CR LF, as each record line does.
const QByteArray header_line = QByteArray("\xEF\xBB\xBF") +
                               QString::fromUtf8("Beginn;Ende;kHz;Modus;Bandbreite;Station;SINPO;dBµV;Spitze;Sprache;Ziel;ITU;Bemerkung\r\n").toUtf8();

QByteArray csv_of(const char* lines) { return header_line + QByteArray(lines); }

TEST(LogCsvTest, WritesEveryFieldAsTheLogKeepsIt)
{
    const QByteArray csv = log_csv(log_samples());
    ASSERT_TRUE(csv.startsWith(header_line));
    // kHz is written with two decimals, and the keys by their panel captions. Empty values stay
    // empty between the separators. A quoted field keeps its line breaks as the remark has them,
    // whether LF or CR LF, and doubles any quote inside it.
    const QList<QByteArray> expected{
        "2026-12-15T03:00:05Z;2026-12-15T03:14:59Z;5975.00;A3;6000;Radio \xC3\x96sterreich International;45444;52;58;G;CEu;AUT;"
        "\"Pausenzeichen, dann Nachrichten\nGru\xC3\x9F an die Redaktion\"\r\n",
        "2026-12-15T23:50:00Z;2026-12-16T00:20:30Z;9520.00;A3;6000;Radio Exterior de Espa\xC3\xB1" "a;35333;;;;;;"
        "\"Zeile eins\r\nZeile \"\"zwei\"\"; mit Semikolon\n\"\r\n",
        "2026-12-16T01:02:03Z;;13840.50;J3;3000-;;232;-3;;;;;\r\n",
        "2026-12-16T02:00:00Z;2026-12-16T02:00:00Z;10.00;R3;3000+;\xC3\x98rland Radio;;;;;;;\"#7 caf\xC3\xA9 \xE2\x9C\x93\"\r\n",
    };
    EXPECT_EQ(csv.mid(header_line.size()), expected.join());
}

TEST(LogCsvTest, ReadingBackGivesEveryEntryByteForByte)
{
    std::vector<LogEntry> entries = log_samples();
    // An entry that is awkward to read back: no frequency or keys, and a station with quotes, ';'
    // and a trailing blank. Its remark has a lone CR, blank lines and leading blanks, and its
    // language is padded with blanks. Reading must keep all of these as they are, without
    // trimming.
    LogEntry odd = log_sample("2028-02-29T23:59:59Z", "", -1, 0, 0, "#1 \"Sender\"; ");
    odd.remark = QStringLiteral("  \r  ;\n\n\"\"\n");
    odd.language = QStringLiteral(" E ");
    odd.level = 0;
    odd.peak = 120;
    entries.push_back(odd);
    // A second awkward entry at the top of the range, 30000 kHz, ending across the new year, with
    // a station of two quotes only.
    entries.push_back(log_sample("2026-12-31T00:00:00Z", "2027-01-01T00:00:00Z", 3000000, '8', '1', "\"\""));

    const QByteArray csv = log_csv(entries);
    const LogCsvReading reading = read_log_csv(csv);
    // gtest evaluates the streamed message only when the check fails, so front() is called only
    // when refused is not empty.
    EXPECT_TRUE(reading.refused.empty()) << reading.refused.front().line << reading.refused.front().reason.toStdString();
    EXPECT_EQ(reading.entries, entries);
    // Writing the read entries again must give the very same bytes.
    EXPECT_EQ(log_csv(reading.entries), csv);
}

TEST(LogCsvTest, RecordsCountFromThePhysicalLineTheyStartOn)
{
    const LogCsvReading reading = read_log_csv(csv_of("2026-12-15T03:00:05Z;;5975.00;A3;6000;R;;;;;;;\"a\r\nb\r\nc\"\r\n"
                                                      "kaputt\r\n"
                                                      "\r\n"
                                                      "# comment\r\n"
                                                      "2026-12-15T04:00:05Z;;;;;;;;;;;;\r\n"));
    EXPECT_EQ(reading.lines, (std::vector<int>{2, 8}));
    ASSERT_EQ(reading.refused.size(), 1U);
    EXPECT_EQ(reading.refused[0].line, 5);
    EXPECT_EQ(reading.entries[0].remark, QStringLiteral("a\r\nb\r\nc"));
    // An empty kHz field reads as -1, no frequency.
    EXPECT_EQ(reading.entries[1].frequency_10hz, -1);
}

TEST(LogCsvTest, KhzAsTypedIsReadInTheLogsUnits)
{
    struct Case {
        const char* khz;
        qint32 frequency_10hz;
    };
    // kHz takes '.' as the decimal point, with up to two places and blanks around the number:
    // 5975.5 gives 597550 and 10.01 gives 1001.
    for (const Case& c : {Case{"5975", 597500}, Case{"5975.5", 597550}, Case{" 10.01 ", 1001}, Case{"30000", 3000000}}) {
        const QByteArray line = QByteArray("2026-12-15T03:00:05Z;;") + c.khz + ";;;;;;;;;;\r\n";
        const LogCsvReading reading = read_log_csv(csv_of(line.constData()));
        ASSERT_EQ(reading.entries.size(), 1U) << c.khz;
        EXPECT_EQ(reading.entries[0].frequency_10hz, c.frequency_10hz) << c.khz;
    }
}

// Each reason is the German text shown to the user, checked word for word. The frequency must lie
// between 10 and 30000 kHz, both included. Mode and bandwidth must be panel captions. A line with
// the wrong number of fields, an unclosed quote or bytes that are not UTF-8 is refused as a whole.
TEST(LogCsvTest, RefusesABadLineWithItsNumberAndReason)
{
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"2026-12-15 03:00:05;;5975.00;A3;6000;R;;;;;;;", "Beginn „2026-12-15 03:00:05“ ist keine UTC-Zeit wie 2026-12-15T03:00:05Z"},
        {";;5975.00;A3;6000;R;;;;;;;", "Beginn „“ ist keine UTC-Zeit wie 2026-12-15T03:00:05Z"},
        {"2026-02-29T03:00:05Z;;5975.00;A3;6000;R;;;;;;;", "Beginn „2026-02-29T03:00:05Z“ nennt einen Tag oder eine Uhrzeit, die es nicht gibt"},
        {"2026-12-15T03:00:05Z;2026-12-15T24:00:00Z;;;;;;;;;;;", "Ende „2026-12-15T24:00:00Z“ nennt einen Tag oder eine Uhrzeit, die es nicht gibt"},
        {"2026-12-15T03:00:05Z;2026-12-15T03:00:04Z;;;;;;;;;;;", "Das Ende liegt vor dem Beginn"},
        {"2026-12-15T03:00:05Z;;5975,00;;;;;;;;;;", "kHz „5975,00“ ist keine Zahl mit höchstens zwei Nachkommastellen"},
        {"2026-12-15T03:00:05Z;;5975.001;;;;;;;;;;", "kHz „5975.001“ ist keine Zahl mit höchstens zwei Nachkommastellen"},
        {"2026-12-15T03:00:05Z;;-5975;;;;;;;;;;", "kHz „-5975“ ist keine Zahl mit höchstens zwei Nachkommastellen"},
        {"2026-12-15T03:00:05Z;;9.99;;;;;;;;;;", "Die Frequenz liegt nicht zwischen 10 und 30000 kHz"},
        {"2026-12-15T03:00:05Z;;30000.01;;;;;;;;;;", "Die Frequenz liegt nicht zwischen 10 und 30000 kHz"},
        {"2026-12-15T03:00:05Z;;;AM;;;;;;;;;", "Modus „AM“ ist keine Taste des Empfängers"},
        {"2026-12-15T03:00:05Z;;;;6 kHz;;;;;;;;", "Bandbreite „6 kHz“ ist keine Taste des Empfängers"},
        {"2026-12-15T03:00:05Z;;;;;;45464;;;;;;", "„45464“: SINPO sind fünf Ziffern von 1 bis 5 (SIO drei)"},
        {"2026-12-15T03:00:05Z;;;;;;;5x;;;;;", "dBµV „5x“ ist keine ganze Zahl"},
        {"2026-12-15T03:00:05Z;;;;;;;;1.5;;;;", "Spitze „1.5“ ist keine ganze Zahl"},
        {"2026-12-15T03:00:05Z;;5975.00;A3;6000;R;;;;;;", "hat 12 statt 13 Felder Beginn;Ende;kHz;Modus;Bandbreite;Station;SINPO;dBµV;Spitze;Sprache;Ziel;ITU;Bemerkung"},
        {"2026-12-15T03:00:05Z;;;;;;;;;;;;\"offen", "hat ein Anführungszeichen, das nicht geschlossen wird"},
        {"2026-12-15T03:00:05Z;;;;;R\xE9;;;;;;;", "ist kein gültiges UTF-8 (als Windows-1252 gespeichert? Die Liste als UTF-8 speichern)"},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = csv_of("2026-12-15T03:00:05Z;;5975.00;A3;6000;R;;;;;;;\r\n") + c.line + "\r\n";
        const LogCsvReading reading = read_log_csv(bytes);
        EXPECT_EQ(reading.entries.size(), 1U) << c.line;
        ASSERT_EQ(reading.refused.size(), 1U) << c.line;
        EXPECT_EQ(reading.refused[0].line, 3) << c.line;
        EXPECT_EQ(reading.refused[0].reason, QString::fromUtf8(c.reason)) << c.line;
    }
}

} // namespace
} // namespace zorvan
