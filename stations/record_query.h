#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace zorvan {

// The closed forms the station list asks the record set for. Texts from outside are
// parsed into these and never pasted into a query.

enum class StationField { Station, QRG, M, B };

struct SortKey {
    StationField field = StationField::QRG;
    bool descending = false;

    friend bool operator==(const SortKey&, const SortKey&) = default;
};

using SortOrder = std::vector<SortKey>;

// "QRG ASC", "station, QRG DESC": field names without regard to case, keys separated by
// commas, ASC when no direction is given. Nothing when the text is not of that form.
std::optional<SortOrder> parse_sort(const QString& text);

// "QRG >=9450": the whole number of kHz; nothing for any other criterion.
std::optional<qint64> parse_find_criterion(const QString& text);

} // namespace zorvan
