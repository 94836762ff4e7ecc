// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "event_loop.h"
#include "level_chart.h"
#include "toggle_window.h"

#include <memory>

class QComboBox;
class QLabel;

namespace zorvan {

class FileChooser;
class Prompter;

// The "Pegelverlauf" window: the level chart with its span (1, 10 or 60 minutes), the
// hover line under it, and the keys that save the chart as a picture and the shown span
// as CSV. F9 opens and closes it, as in the main window.
class LevelPlotWindow : public ToggleWindow {
    Q_OBJECT
public:
    LevelPlotWindow(const LevelHistory& history, LevelChart::UtcClock clock, EventLoop& loop, Prompter& prompter,
                    FileChooser& files, QWidget* parent = nullptr);
    ~LevelPlotWindow() override;

    LevelChart& chart() { return *m_chart; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Both give the reason in `error` when they fail.
    bool save_png(const QString& path, QString& error);
    bool save_csv(const QString& path, QString& error) const;
    void Zeitraum_Change(int index);
    void Bild_speichern_Click();
    void CSV_speichern_Click();
    // How often the chart is drawn anew: about once a column, between 5 times a second
    // and once a second.
    void set_refresh_interval();

    const LevelHistory& m_history;
    Prompter& m_prompter;
    FileChooser& m_files;
    LevelChart* m_chart = nullptr;
    QComboBox* m_span = nullptr;
    QLabel* m_point = nullptr;
    std::unique_ptr<Timer> m_refresh;
};

} // namespace zorvan
