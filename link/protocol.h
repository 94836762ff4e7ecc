// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace zorvan {

// A decoded status frame, read once where it arrives: every client takes the typed
// values, none reads the frame's text again. The display text keeps the receiver's point.
struct StatusFrame {
    QString mode_digit;      // one character, empty when the frame is too short
    QString bandwidth_digit;
    QChar status_character; // the third character, shown only; null when the frame is too short
    QString display_text;
    // The frequency field as a plain decimal of kHz, in Hz; empty for any other text.
    std::optional<qint64> frequency_hz;
    bool frequency_blank = true; // the field is missing or holds only blanks
    int body_length = 0;
};

struct LevelReply {
    double level = 0.0; // dBµV
};

// Command builders. The texts handed in go out unchanged: no trimming, no range
// check; a comma becomes a point only on the wire.
QString mode_command(const QString& digit);
QString bandwidth_command(const QString& digit);
// Mode and bandwidth in one command, as a station's tuning sets them.
QString mode_bandwidth_command(const QString& mode_digit, const QString& bandwidth_digit);
// "Schnell", "Langsam", "Hand/Schnell", "Hand/Langsam", "Hand"; empty for any other name.
QString agc_command(const QString& name);
QString step_up_command();
QString step_down_command();
QString step_command(const QString& step_text);
QString frequency_command(const QString& text);
QString call_command(const QString& channel_text);
QString store_command(const QString& channel_text);
QString station_command(const QString& frequency_text, const QString& mode_text,
                        const QString& bandwidth_text);

inline const QString status_request = QStringLiteral("C01");
inline const QString mode1_request = QStringLiteral("A01");
inline const QString level_request = QStringLiteral("e");

StatusFrame decode_status(const QString& frame);
LevelReply decode_level(const QString& reply);

// The receiver's side: what it puts on the wire. `frequency` is eight characters with
// a decimal point, e.g. "09450.00".
QString encode_status(QChar mode_digit, QChar bandwidth_digit, QChar third,
                      const QString& frequency);
QString encode_level(int n);

} // namespace zorvan
