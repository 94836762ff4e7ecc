// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_entry.h"

#include <gtest/gtest.h>

namespace zorvan {
namespace {

TEST(LogEntryTest, SinpoIsFiveOrThreeDigitsOneToFive)
{
    struct Case {
        const char* sinpo;
        bool ok;
    };
    // An empty SINPO is allowed. Otherwise it must be five digits, or three for SIO, each from 1
    // to 5, so "0" or "6" anywhere, letters, blanks, and other lengths are refused.
    for (const Case& c : {Case{"", true}, Case{"45444", true}, Case{"11111", true}, Case{"555", true},
                          Case{"45464", false}, Case{"4544", false}, Case{"454445", false}, Case{"05444", false},
                          Case{"4a444", false}, Case{"45 44", false}, Case{"55", false}}) {
        EXPECT_EQ(sinpo_error(QString::fromUtf8(c.sinpo)).isEmpty(), c.ok) << c.sinpo;
    }
}

TEST(LogEntryTest, TimesAreUtcToTheSecondAndOnlyDaysThatExist)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Only the form YYYY-MM-DDTHH:MM:SSZ is read. A date that does not exist is invalid, such as
    // 29 February in 2026 or 31 April, as is the hour 24. A leap day in 2028 is valid.
    for (const Case& c : {Case{"2026-12-15T03:00:05Z", true}, Case{"2028-02-29T23:59:59Z", true},
                          Case{"2026-02-29T10:00:00Z", false}, Case{"2026-04-31T10:00:00Z", false},
                          Case{"2026-12-15T24:00:00Z", false}, Case{"2026-12-15T03:00:05", false},
                          Case{"2026-12-15 03:00:05Z", false}, Case{"15.12.2026", false}, Case{"", false}}) {
        const QDateTime time = utc_of_text(QString::fromUtf8(c.text));
        EXPECT_EQ(time.isValid(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(time.timeSpec(), Qt::UTC) << c.text;
            // Writing a valid time back must give the same text.
            EXPECT_EQ(utc_text(time), QString::fromUtf8(c.text));
        }
    }
}

TEST(LogEntryTest, AnEntryIsRefusedForItsFirstBadField)
{
    LogEntry entry;
    // A default entry has no begin, and that alone is enough to refuse it.
    EXPECT_FALSE(entry_error(entry).isEmpty()) << "no begin";
    entry.begin = utc_of_text(QStringLiteral("2026-12-15T23:50:00Z"));
    entry.end = utc_of_text(QStringLiteral("2026-12-16T00:10:00Z"));
    EXPECT_TRUE(entry_error(entry).isEmpty()) << "past midnight is fine";
    entry.end = utc_of_text(QStringLiteral("2026-12-15T23:49:59Z"));
    EXPECT_EQ(entry_error(entry), QStringLiteral("Das Ende liegt vor dem Beginn"));
    // The end is cleared so that the frequency checks below are not hidden behind the
    // end-before-begin error.
    entry.end = {};
    // Frequencies are in 10 Hz steps, so 10 to 30000 kHz is 1000 to 3000000. 999 and 3000001 lie
    // just outside, and -1, meaning no frequency, is accepted.
    for (const qint32 frequency : {999, 3000001}) {
        entry.frequency_10hz = frequency;
        EXPECT_EQ(entry_error(entry), QStringLiteral("Die Frequenz liegt nicht zwischen 10 und 30000 kHz")) << frequency;
    }
    for (const qint32 frequency : {-1, 1000, 597500, 3000000}) {
        entry.frequency_10hz = frequency;
        EXPECT_TRUE(entry_error(entry).isEmpty()) << frequency;
    }
    entry.sinpo = QStringLiteral("66666");
    EXPECT_FALSE(entry_error(entry).isEmpty());
}

TEST(LogEntryTest, LevelsOnTheSMeterScale)
{
    struct Case {
        int dbuv;
        const char* units;
    };
    // S9 is 34 dBµV, with 6 dB for each S unit below it, and nothing below S3 is shown: 22 gives
    // S7 and 0 gives S3. Above S9, the excess is counted in whole 10 dB steps up to +60: 62 is 28
    // over, giving +20, and 124 still gives +60.
    for (const Case& c : {Case{0, "S3"}, Case{4, "S4"}, Case{21, "S6"}, Case{22, "S7"}, Case{28, "S8"}, Case{33, "S8"},
                          Case{34, "S9"}, Case{43, "S9"}, Case{44, "S9+10"}, Case{62, "S9+20"}, Case{93, "S9+50"},
                          Case{94, "S9+60"}, Case{124, "S9+60"}}) {
        EXPECT_EQ(s_units(c.dbuv), QString::fromLatin1(c.units)) << c.dbuv;
    }
}

TEST(LogEntryTest, KeyNamesAreThePanelsCaptions)
{
    EXPECT_EQ(mode_name('2'), QStringLiteral("A3"));
    EXPECT_EQ(mode_name('7'), QStringLiteral("F0"));
    EXPECT_EQ(bandwidth_name('6'), QStringLiteral("6000"));
    EXPECT_EQ(bandwidth_name('8'), QStringLiteral("3000-"));
    EXPECT_TRUE(mode_name(0).isEmpty());
    // Keys '1' to '8' map to names and back. Key 0 has an empty name and an empty name maps back
    // to 0, while an unknown name gives nullopt, which is distinct from 0.
    for (char digit = '1'; digit <= '8'; ++digit) {
        EXPECT_EQ(mode_of_name(mode_name(digit)), digit);
        EXPECT_EQ(bandwidth_of_name(bandwidth_name(digit)), digit);
    }
    EXPECT_EQ(mode_of_name(QString()), char{0});
    EXPECT_EQ(mode_of_name(QStringLiteral("USB")), std::nullopt);
    EXPECT_EQ(bandwidth_of_name(QStringLiteral("6001")), std::nullopt);
}

} // namespace
} // namespace zorvan
