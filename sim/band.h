// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace zorvan {

// Carriers on the air, for the simulated receiver to hear where it is tuned. Read from
// CSV lines "kHz;level dBµV;width kHz"; empty lines and lines starting with # are skipped.
class Band {
public:
    struct Carrier {
        double frequency_khz = 0.0;
        double level_dbuv = 0.0;
        double width_khz = 0.0;
    };

    // The whole text or nothing: on a bad line `error` names the source and the line.
    static std::optional<Band> parse(const QByteArray& text, const QString& source, QString& error);
    static std::optional<Band> read(const QString& path, QString& error);
    // The band shipped with the program.
    static Band built_in();

    const std::vector<Carrier>& carriers() const { return m_carriers; }
    // The strongest carrier heard at this tuning, never below the noise floor.
    double level_dbuv(double khz) const;

private:
    std::vector<Carrier> m_carriers;
};

} // namespace zorvan
