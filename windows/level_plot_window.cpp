// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_plot_window.h"

#include "chart_style.h"
#include "file_chooser.h"
#include "key_table.h"
#include "level_log.h"
#include "prompter.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zorvan {

namespace {

struct SpanChoice {
    const char* caption;
    std::chrono::minutes span;
};
// The captions fill the combo box in this order, so a combo index is an index into this array,
// which Zeitraum_Change relies on.
constexpr std::array<SpanChoice, 3> span_choices{{
    {"1 min", std::chrono::minutes(1)},
    {"10 min", std::chrono::minutes(10)},
    {"60 min", std::chrono::minutes(60)},
}};
// Index 1 is 10 min, the same as the chart's own starting span.
constexpr int initial_span_choice = 1;

// The refresh lies between five redraws a second and one a second.
constexpr std::chrono::milliseconds fastest_refresh{200};
constexpr std::chrono::milliseconds slowest_refresh{1000};

} // namespace

LevelPlotWindow::LevelPlotWindow(const LevelHistory& history, LevelChart::UtcClock clock, EventLoop& loop,
                                 Prompter& prompter, FileChooser& files, QWidget* parent)
    : ToggleWindow(plot_window_key, parent), m_history(history), m_prompter(prompter), m_files(files),
      m_refresh(loop.create_timer(fastest_refresh))
{
    setObjectName(QStringLiteral("Pegelverlauf"));
    setWindowTitle(QStringLiteral("Pegelverlauf"));
    resize(760, 380);

    m_chart = new LevelChart(history, std::move(clock), this);
    m_span = new QComboBox(this);
    m_span->setObjectName(QStringLiteral("Zeitraum"));
    m_span->setAccessibleName(QStringLiteral("Zeitraum"));
    for (const SpanChoice& choice : span_choices)
        m_span->addItem(QString::fromLatin1(choice.caption));
    // The index is set before currentIndexChanged is connected, so the chart's span is set by hand
    // on the next line.
    m_span->setCurrentIndex(initial_span_choice);
    m_chart->set_span(span_choices[initial_span_choice].span);
    auto* save_picture = new QPushButton(QStringLiteral("Bild speichern …"), this);
    save_picture->setObjectName(QStringLiteral("Bild_speichern"));
    auto* save_csv = new QPushButton(QStringLiteral("CSV speichern …"), this);
    save_csv->setObjectName(QStringLiteral("CSV_speichern"));
    m_point = new QLabel(this);
    m_point->setObjectName(QStringLiteral("Messpunkt"));
    m_point->setAccessibleName(QStringLiteral("Messpunkt unter dem Zeiger"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Zeitraum:"), this));
    controls->addWidget(m_span);
    controls->addWidget(m_point, 1);
    controls->addWidget(save_picture);
    controls->addWidget(save_csv);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_chart, 1);
    layout->addLayout(controls);

    connect(m_span, &QComboBox::currentIndexChanged, this, [this](int index) { Zeitraum_Change(index); });
    connect(save_picture, &QPushButton::clicked, this, [this] { Bild_speichern_Click(); });
    connect(save_csv, &QPushButton::clicked, this, [this] { CSV_speichern_Click(); });
    // The chart's hover text goes straight into the label beside the span box.
    connect(m_chart, &LevelChart::hovered, m_point, &QLabel::setText);
    // A tick only asks for a repaint; the chart reads the clock itself when it paints, so the
    // trace moves on.
    m_refresh->on_tick([this] { m_chart->update(); });
    // The timer is not running yet, so only its interval is set here; showEvent starts it.
    set_refresh_interval();
}

LevelPlotWindow::~LevelPlotWindow() = default;

void LevelPlotWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Redrawing starts only when the window shows.
    m_refresh->start();
}

// A hidden chart is not drawn.
void LevelPlotWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_refresh->stop();
}

void LevelPlotWindow::Zeitraum_Change(int index)
{
    // A combo box reports −1 when it is emptied, which must not index the array.
    if (index < 0 || index >= static_cast<int>(span_choices.size()))
        return;
    m_chart->set_span(span_choices[static_cast<std::size_t>(index)].span);
    set_refresh_interval();
}

void LevelPlotWindow::set_refresh_interval()
{
    // One column's time: 10 min over 600 px is 1000 ms; 1 min over 600 px is 100 ms, raised to
    // 200; 60 min over 600 px is 6000 ms, lowered to 1000.
    const auto column = std::chrono::duration_cast<std::chrono::milliseconds>(m_chart->span())
                        / std::max(1, m_chart->plot_area().width());
    // The timer is stopped for the change and started again only if it was running, so a hidden
    // window's timer stays off.
    const bool running = m_refresh->is_running();
    m_refresh->stop();
    m_refresh->set_interval(std::clamp(column, fastest_refresh, slowest_refresh));
    if (running)
        m_refresh->start();
}

bool LevelPlotWindow::save_png(const QString& path, QString& error)
{
    // grab renders the chart as it now stands into a pixmap, which is saved as PNG.
    return save_chart_picture(m_chart->grab().toImage(), path, error);
}

bool LevelPlotWindow::save_csv(const QString& path, QString& error) const
{
    QFile file(path);
    // Truncate keeps the tail of an older, longer file from staying behind the new text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = file.errorString();
        return false;
    }
    QByteArray text = level_csv_header();
    // The chart's current span, asked from the clock now, with its end moved on by one
    // millisecond.
    for (const LevelReading& reading : m_history.between(m_chart->span_start(), m_chart->span_end() + 1))
        text += level_csv_line(reading);
    // The whole text is built first and written in one call; a short write or a failed flush
    // counts as failure.
    if (file.write(text) != text.size() || !file.flush()) {
        error = file.errorString();
        return false;
    }
    return true;
}

void LevelPlotWindow::Bild_speichern_Click()
{
    const QString path = m_files.file_to_save_as(QStringLiteral("Pegelverlauf als Bild speichern"), QStringLiteral("PNG-Bild (*.png)"));
    QString error;
    // An empty path saves nothing and reports nothing.
    if (!path.isEmpty() && !save_png(path, error))
        m_prompter.report_error(QStringLiteral("Pegelverlauf"), error);
}

void LevelPlotWindow::CSV_speichern_Click()
{
    const QString path = m_files.file_to_save_as(QStringLiteral("Gezeigten Zeitraum als CSV speichern"), QStringLiteral("CSV-Datei (*.csv)"));
    QString error;
    // The file's own error string does not name the file, so the path is added here; the PNG error
    // already names it.
    if (!path.isEmpty() && !save_csv(path, error))
        m_prompter.report_error(QStringLiteral("Pegelverlauf"),
                                QStringLiteral("%1 lässt sich nicht schreiben: %2").arg(path, error));
}

} // namespace zorvan
