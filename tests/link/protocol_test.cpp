// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_table.h"
#include "protocol.h"

#include <gtest/gtest.h>

#include <optional>

namespace zorvan {
namespace {

// Converts a table's byte text to a QString through Latin-1 with an explicit size, so the view
// need not end in a NUL and each byte becomes one character.
QString text(std::string_view view) { return QString::fromLatin1(view.data(), static_cast<qsizetype>(view.size())); }
std::string plain(const QString& s) { return s.toStdString(); }

// Table rows mark a frame without a frequency with a negative number; this maps it to an empty
// optional so it compares directly with frame.frequency_hz, e.g. -1 gives nullopt and 0 stays 0.
std::optional<qint64> hz(long long row_hz) { return row_hz < 0 ? std::nullopt : std::optional<qint64>(row_hz); }

// Decodes every row of the status table and checks each field the decoder fills, so a change to
// the frame layout shows up as the row whose wire text is traced.
TEST(DecodeStatus, ReadsEveryFrameOfTheTable)
{
    for (const auto& row : frames::status_rows) {
        // Attaches the wire text to any failure inside the loop, since all rows share one test.
        SCOPED_TRACE(row.wire);
        const StatusFrame frame = decode_status(text(row.wire));
        EXPECT_EQ(plain(frame.mode_digit), row.mode_digit);
        EXPECT_EQ(plain(frame.bandwidth_digit), row.bandwidth_digit);
        EXPECT_EQ(frame.frequency_hz, hz(row.frequency_hz));
        EXPECT_EQ(frame.frequency_blank, row.frequency_blank);
        EXPECT_EQ(plain(frame.display_text), row.display_text);
        EXPECT_EQ(frame.body_length, row.body_length);
        // The third character stands beside the digits in the display; a shorter body has none.
        const QChar third = row.body_length > 2 ? text(row.display_text)[2] : QChar();
        EXPECT_EQ(frame.status_character, third);
    }
}

// EXPECT_DOUBLE_EQ tolerates a few units of rounding in the last place, so the table's level need
// not be exactly representable.
TEST(DecodeLevel, ReadsTheLeadingNumberOfCharactersTwoAndThree)
{
    for (const auto& row : frames::level_rows) {
        SCOPED_TRACE(row.wire);
        EXPECT_DOUBLE_EQ(decode_level(text(row.wire)).level, row.level);
    }
}

// Each encoding must produce the table's wire text byte for byte, and decoding that text must give
// back the inputs; mode and bandwidth come back as one-character strings, hence the QString
// wrapping.
TEST(Encoders, RoundTripThroughTheDecoders)
{
    for (const auto& row : frames::status_encodings) {
        SCOPED_TRACE(row.wire);
        const QString wire = encode_status(QChar(row.mode_digit), QChar(row.bandwidth_digit), QChar(row.third),
                                     text(row.frequency));
        EXPECT_EQ(wire, text(row.wire));
        const StatusFrame frame = decode_status(wire);
        EXPECT_EQ(frame.mode_digit, QString(QChar(row.mode_digit)));
        EXPECT_EQ(frame.bandwidth_digit, QString(QChar(row.bandwidth_digit)));
        EXPECT_EQ(frame.status_character, QChar(row.third));
        EXPECT_EQ(frame.frequency_hz, hz(row.frequency_hz));
    }
    // The level is checked twice: the encoded text against the table, then the level decoded from
    // that text against the row's level, which is kept apart from n.
    for (const auto& row : frames::level_encodings) {
        SCOPED_TRACE(row.wire);
        EXPECT_EQ(encode_level(row.n), text(row.wire));
        EXPECT_DOUBLE_EQ(decode_level(encode_level(row.n)).level, row.level);
    }
}

// Every command is its body framed by "D01" and "C01". Free texts such as spaces, commas or an
// empty string pass through unchanged. agc_command maps the five exact names to the digits 1 to 5
// and gives an empty string for any other spelling, even a case change such as "hand".
// station_command joins frequency, mode and bandwidth in one frame.
TEST(Builders, FormTheReceiverCommandsWithTheTextsUnchanged)
{
    const std::pair<QString, const char*> cases[] = {
        {mode_command(QStringLiteral("1")), "D01m1C01"},
        {mode_command(QStringLiteral("8")), "D01m8C01"},
        {bandwidth_command(QStringLiteral("5")), "D01b5C01"},
        {agc_command(QStringLiteral("Schnell")), "D01g1eC01"},
        {agc_command(QStringLiteral("Langsam")), "D01g2eC01"},
        {agc_command(QStringLiteral("Hand/Schnell")), "D01g3eC01"},
        {agc_command(QStringLiteral("Hand/Langsam")), "D01g4eC01"},
        {agc_command(QStringLiteral("Hand")), "D01g5eC01"},
        {agc_command(QStringLiteral("hand")), ""},
        {step_up_command(), "D01+C01"},
        {step_down_command(), "D01-C01"},
        {step_command(QStringLiteral("0.25")), "D01d0.25eC01"},
        {frequency_command(QStringLiteral("9450,5")), "D01f9450,5eC01"},
        {frequency_command(QString()), "D01feC01"},
        {frequency_command(QStringLiteral(" 9450 ")), "D01f 9450 eC01"},
        {call_command(QStringLiteral("98")), "D01c98eC01"},
        {call_command(QString()), "D01ceC01"},
        {store_command(QStringLiteral("7")), "D01s7eC01"},
        {station_command(QStringLiteral("9450,00"), QStringLiteral("3"), QStringLiteral("4")),
         "D01f9450,00em3b4C01"},
    };
    // Comparing against QLatin1String checks the built QString without converting the expected
    // bytes to another encoding first.
    for (const auto& [built, expected] : cases)
        EXPECT_EQ(built, QLatin1String(expected));
}

} // namespace
} // namespace zorvan
