#include "gqrx_modulation.h"

#include "bandwidth_keys.h"

#include <algorithm>
#include <array>

namespace zorvan {

namespace {

// What the receiver does for each of Gqrx's modulations. The sideband is the receiver's
// bandwidth key (3000+ or 3000-); the others take the plain key nearest the bookmark's
// width. Wide FM, raw I/Q and no demodulator have no counterpart on a shortwave receiver
// and become A3 with 6000 Hz, its setting for broadcasts.
struct Modulation {
    const char* name;
    char mode_digit;
    char fixed_bandwidth; // a key, or 0 when the width picks one
};
constexpr char a3 = '2';
constexpr char broadcast_bandwidth = '6';
constexpr std::array<Modulation, 12> modulations{{
    {"AM", a3, 0},
    {"AM-Sync", a3, 0},
    {"LSB", '4', lower_sideband_key},
    {"USB", '4', upper_sideband_key},
    {"CW-L", '1', 0},
    {"CW-U", '1', 0},
    {"Narrow FM", '7', 0},
    {"WFM (mono)", a3, broadcast_bandwidth},
    {"WFM (stereo)", a3, broadcast_bandwidth},
    {"WFM (oirt)", a3, broadcast_bandwidth},
    {"Raw I/Q", a3, broadcast_bandwidth},
    {"Demod Off", a3, broadcast_bandwidth},
}};

// How each mode digit is written: the modulation, and the one while 3000- is pressed.
// R3, Br8 and B8 have no Gqrx name and go as the sideband heard; F0 and F+ as Narrow FM.
struct Written {
    char mode_digit;
    const char* modulation;
    const char* on_lower_sideband;
};
constexpr std::array<Written, 8> written{{
    {'1', "CW-U", "CW-L"},
    {a3, "AM", "AM"},
    {'3', "USB", "LSB"},
    {'4', "USB", "LSB"},
    {'5', "USB", "LSB"},
    {'6', "USB", "LSB"},
    {'7', "Narrow FM", "Narrow FM"},
    {'8', "Narrow FM", "Narrow FM"},
}};

// The key a bandwidth digit names, 1 … 8; 0 for any other text.
int bandwidth_key(const QString& digit)
{
    const int key = digit.size() == 1 ? digit[0].digitValue() : 0;
    return key >= 1 && key <= static_cast<int>(bandwidth_key_hz.size()) ? key : 0;
}

} // namespace

std::optional<ReceiverSetting> receiver_setting_for(const QString& modulation, int bandwidth_hz)
{
    const auto row = std::find_if(modulations.begin(), modulations.end(),
                                  [&](const Modulation& m) { return modulation == QLatin1String(m.name); });
    if (row == modulations.end())
        return std::nullopt;
    const QString bandwidth = row->fixed_bandwidth ? QString(QLatin1Char(row->fixed_bandwidth))
                                                   : QString::number(nearest_plain_bandwidth_key(bandwidth_hz));
    return ReceiverSetting{QString(QLatin1Char(row->mode_digit)), bandwidth};
}

// Digits the receiver has no key for (typed by hand) go as AM with 6000 Hz.
GqrxMode gqrx_mode_for(const QString& mode_digit, const QString& bandwidth_digit)
{
    const int key = bandwidth_key(bandwidth_digit);
    const auto row = std::find_if(written.begin(), written.end(), [&](const Written& w) {
        return mode_digit.size() == 1 && mode_digit[0] == QLatin1Char(w.mode_digit);
    });
    const bool lower = bandwidth_digit == QLatin1Char(lower_sideband_key);
    const char* modulation = row == written.end() ? "AM" : (lower ? row->on_lower_sideband : row->modulation);
    const int broadcast_key = broadcast_bandwidth - '0';
    const int hz = bandwidth_key_hz[static_cast<std::size_t>((key == 0 ? broadcast_key : key) - 1)];
    return {QLatin1String(modulation), hz};
}

} // namespace zorvan
