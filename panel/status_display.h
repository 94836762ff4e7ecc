#pragma once

#include "colours.h"
#include "protocol.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

class QAccessibleEvent;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zorvan {

// What the receiver reports, as the operator sees it: the frequency display, the green
// mode and bandwidth keys, the level readout with its bar, and the peak hold kept in the
// caption of the peak frame.
class StatusDisplay {
public:
    using Keys = std::array<QPushButton*, 8>; // in the order of the digits "1" ... "8"

    struct Controls {
        QLabel* frequency = nullptr; // Zorvan_Frequenz_Anzeige
        QLabel* level = nullptr;     // Feldstaerke
        QGroupBox* peak = nullptr;   // Frame2
        QProgressBar* bar = nullptr; // Feldstaerke_Bar
        Keys mode_keys{};
        Keys bandwidth_keys{};
    };

    StatusDisplay(const Controls& controls, const ColourSet& colours);

    void show_status(const StatusFrame& frame);
    void show_level(const QString& reply);
    // The click on the level readout: the next level that does not beat the peak resets it.
    void Feldstaerke_Click();

    // Where the display's and the readout's accessibility events go: to the screen reader
    // by default, to a recorder in a test (an off-screen run has no screen reader that
    // would take them).
    using AccessibilityNotifier = std::function<void(QAccessibleEvent*)>;
    void set_accessibility_notifier(AccessibilityNotifier notifier) { m_notify = std::move(notifier); }

private:
    void light_key(const Keys& keys, const QString& digit, bool nine_greys_all);
    std::optional<double> held_maximum() const;
    // Shows a new value in a display label and tells a screen reader its name changed.
    void show_value(QLabel& label, const QString& value);

    Controls m_controls;
    const ColourSet& m_colours;
    int m_peak_age = 1;
    double m_level = 0.0;
    AccessibilityNotifier m_notify;
};

} // namespace zorvan
