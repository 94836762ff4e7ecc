// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan_window.h"

#include "file_chooser.h"
#include "frame_fields.h"
#include "key_table.h"
#include "prompter.h"
#include "qrg_text.h"
#include "receiver_control.h"
#include "scan_chart.h"
#include "scan_csv.h"
#include "scan_lists.h"
#include "schedule_table.h"
#include "schedule_watch.h"
#include "station_store.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zorvan {

namespace {

// Used as the window's object name and title, and as the heading of every error this window
// reports.
const QString title = QStringLiteral("Suchlauf");

// The choices of "Bei Signal", in the order of ScanAction.
constexpr std::array<const char*, 3> signal_choices{"anhalten", "halten", "nur messen"};
// The choices of "Bereich"; the last only while a schedule is loaded.
constexpr std::array<const char*, 3> source_choices{"Stationsliste", "Frequenzbereich", "Sendeplan jetzt"};

// The settings a first start offers, and any stored value that cannot be used.
const QString default_from = QStringLiteral("9400");
const QString default_to = QStringLiteral("9900");
const QString default_step = QStringLiteral("5");
const QString default_threshold = QStringLiteral("40");
// Index 1 of source_choices: "Frequenzbereich".
constexpr int default_source = 1;
constexpr int default_hold_s = 5;
// These limits serve both as the spin boxes' ranges and as the bounds stored_int checks stored
// values against.
constexpr int longest_hold_s = 3600;
constexpr int longest_dwell_ms = 60'000;
constexpr int most_passes = 9999;

// The found list's columns.
enum Column { Frequency, Name, Level, Time, ColumnCount };

QString state_text(Scan::State state)
{
    switch (state) {
    case Scan::State::Idle:
        return QStringLiteral("Bereit");
    case Scan::State::Running:
        return QStringLiteral("Läuft");
    case Scan::State::Stopped:
        return QStringLiteral("Angehalten");
    case Scan::State::Holding:
        return QStringLiteral("Hält auf einem Signal");
    case Scan::State::Paused:
        return QStringLiteral("Unterbrochen: die Leitung fehlt");
    }
    // Reached only for a value outside the enumerators; it gives an empty text.
    return {};
}

QString khz_of(qint64 hz) { return format_qrg(static_cast<double>(hz) / 1000.0); }

// A control the operator reaches by its caption, for the keyboard and a screen reader.
template <class Control>
Control* named(Control* control, const QString& caption)
{
    // Spaces become underscores, so the caption "Bei Signal" gives the object name "Bei_Signal".
    control->setObjectName(QString(caption).replace(' ', '_'));
    control->setAccessibleName(caption);
    return control;
}

// A stored text that is no longer a number gives way to the default.
QString stored_number(const QSettings& settings, const QString& key, const QString& fallback)
{
    const QString text = settings.value(key, fallback).toString();
    // A missing key yields the fallback text itself. A stored value that typed_number rejects,
    // such as letters left in "Von", also falls back to the default.
    return typed_number(text) ? text : fallback;
}

int stored_int(const QSettings& settings, const QString& key, int fallback, int lowest, int highest)
{
    bool ok = false;
    // A missing or non-numeric key leaves ok false. A value outside [lowest, highest] is treated
    // the same way. Either case returns the fallback.
    const int value = settings.value(key).toInt(&ok);
    return ok && value >= lowest && value <= highest ? value : fallback;
}

} // namespace

ScanWindow::ScanWindow(const Wiring& wiring, std::chrono::milliseconds minimum_dwell, QString settings_path,
                       QWidget* parent)
    : ToggleWindow(scan_window_key, parent), m_scan(wiring.scan), m_control(wiring.control), m_store(wiring.store),
      m_schedule(wiring.schedule), m_watch(wiring.watch), m_prompter(wiring.prompter), m_files(wiring.files),
      m_minimum_dwell(minimum_dwell), m_settings_path(std::move(settings_path))
{
    setObjectName(title);
    setWindowTitle(title);
    resize(920, 640);
    // The order matters. offer_schedule fills the source choices before load_settings checks the
    // stored index against their count. wire creates m_space, which state_changed then enables or
    // disables.
    build();
    offer_schedule();
    load_settings();
    wire();
    state_changed();
}

void ScanWindow::build()
{
    m_source = named(new QComboBox(this), QStringLiteral("Bereich"));
    m_from = named(new QLineEdit(this), QStringLiteral("Von"));
    m_to = named(new QLineEdit(this), QStringLiteral("Bis"));
    m_step = named(new QLineEdit(this), QStringLiteral("Schritt"));
    m_threshold = named(new QLineEdit(this), QStringLiteral("Schwelle"));
    m_dwell = named(new QSpinBox(this), QStringLiteral("Verweilzeit"));
    // The shortest dwell comes from the constructor's minimum_dwell. That value is also what
    // load_settings falls back to.
    m_dwell->setRange(static_cast<int>(m_minimum_dwell.count()), longest_dwell_ms);
    m_dwell->setAccessibleDescription(QStringLiteral("Wie lange jeder Kanal nach seiner Meldung gehört wird"));
    m_on_signal = named(new QComboBox(this), QStringLiteral("Bei Signal"));
    for (const char* action : signal_choices)
        m_on_signal->addItem(QString::fromUtf8(action));
    m_hold = named(new QSpinBox(this), QStringLiteral("Haltezeit"));
    m_hold->setRange(1, longest_hold_s);
    m_passes = named(new QSpinBox(this), QStringLiteral("Durchläufe"));
    m_passes->setRange(0, most_passes);
    // A value of 0 is shown as "endlos", meaning no limit on passes. show_progress reads the same
    // 0.
    m_passes->setSpecialValueText(QStringLiteral("endlos"));
    m_start = named(new QPushButton(QStringLiteral("Start"), this), QStringLiteral("Start"));
    m_stop = named(new QPushButton(QStringLiteral("Stopp"), this), QStringLiteral("Stopp"));
    m_stop->setAccessibleDescription(QStringLiteral("Escape hält den Suchlauf ebenso an"));
    m_resume = named(new QPushButton(QStringLiteral("Weiter"), this), QStringLiteral("Weiter"));
    m_resume->setAccessibleDescription(QStringLiteral("Die Leertaste setzt den angehaltenen Suchlauf ebenso fort"));

    const std::array<std::pair<ScanField, const char*>, 6> error_names{{{ScanField::Bereich, "Bereich"},
                                                                        {ScanField::Von, "Von"},
                                                                        {ScanField::Bis, "Bis"},
                                                                        {ScanField::Schritt, "Schritt"},
                                                                        {ScanField::Schwelle, "Schwelle"},
                                                                        {ScanField::Start, "Start"}}};
    // Each error label sits in m_errors at the index of its ScanField and is named, for example,
    // "Von_Grund". show_error and clear_errors reach the labels only through that array.
    for (const auto& [field, name] : error_names) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("%1_Grund").arg(QString::fromUtf8(name)));
        label->setStyleSheet(QStringLiteral("color: #b00000;"));
        label->setWordWrap(true);
        m_errors[static_cast<std::size_t>(field)] = label;
    }

    auto* form = new QGridLayout;
    const auto add_row = [&](const QString& caption, QWidget* field, const QString& unit, QLabel* error) {
        // Each call appends a new row below the ones already in the form. Column 0 holds the
        // caption, 1 the field, 2 the unit and 3 the error text.
        const int row = form->rowCount();
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addWidget(label, row, 0);
        form->addWidget(field, row, 1);
        if (!unit.isEmpty())
            form->addWidget(new QLabel(unit, this), row, 2);
        if (error)
            form->addWidget(error, row, 3);
    };
    const auto error = [this](ScanField field) { return m_errors[static_cast<std::size_t>(field)]; };
    add_row(QStringLiteral("Bereich"), m_source, {}, error(ScanField::Bereich));
    add_row(QStringLiteral("Von"), m_from, QStringLiteral("kHz"), error(ScanField::Von));
    add_row(QStringLiteral("Bis"), m_to, QStringLiteral("kHz"), error(ScanField::Bis));
    add_row(QStringLiteral("Schritt"), m_step, QStringLiteral("kHz"), error(ScanField::Schritt));
    add_row(QStringLiteral("Schwelle"), m_threshold, QStringLiteral("dBµV"), error(ScanField::Schwelle));
    add_row(QStringLiteral("Verweilzeit"), m_dwell, QStringLiteral("ms"), nullptr);
    add_row(QStringLiteral("Bei Signal"), m_on_signal, {}, nullptr);
    add_row(QStringLiteral("Haltezeit"), m_hold, QStringLiteral("s"), nullptr);
    add_row(QStringLiteral("Durchläufe"), m_passes, {}, nullptr);
    // Only the error column stretches, so a long reason widens its own column instead of the
    // fields.
    form->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_resume);
    buttons->addWidget(error(ScanField::Start), 1);

    m_channel = new QLabel(this);
    m_channel->setObjectName(QStringLiteral("Kanal"));
    m_channel->setAccessibleName(QStringLiteral("Kanal"));
    m_channel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("Fortschritt"));
    m_progress->setAccessibleName(QStringLiteral("Fortschritt"));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("Zustand"));
    m_state->setAccessibleName(QStringLiteral("Zustand"));
    // Both wrap rather than widen the column, and keep room for two lines, so the chart
    // beside them keeps its size while the scan runs.
    for (QLabel* label : {m_progress, m_state}) {
        label->setWordWrap(true);
        label->setMinimumHeight(2 * label->fontMetrics().lineSpacing());
    }

    auto* settings = new QVBoxLayout;
    settings->addLayout(form);
    settings->addLayout(buttons);
    settings->addWidget(m_channel);
    settings->addWidget(m_progress);
    settings->addWidget(m_state);
    settings->addStretch(1);

    m_chart = named(new ScanChart(this), QStringLiteral("Bandbelegung"));
    auto* chart_column = new QVBoxLayout;
    chart_column->addWidget(new QLabel(QStringLiteral("Bandbelegung"), this));
    chart_column->addWidget(m_chart, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(settings);
    top->addLayout(chart_column, 1);

    m_found_list = named(new QTableWidget(0, ColumnCount, this), QStringLiteral("Gefunden"));
    m_found_list->setAccessibleDescription(QStringLiteral("Belegte Kanäle; Doppelklick stimmt ab"));
    m_found_list->setHorizontalHeaderLabels(
        {QStringLiteral("kHz"), QStringLiteral("Name"), QStringLiteral("Pegel (dBµV)"), QStringLiteral("Zeit (UTC)")});
    m_found_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_found_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_found_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_found_list->verticalHeader()->hide();
    m_found_list->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    m_to_stations = named(new QPushButton(QStringLiteral("In Stationsliste"), this), QStringLiteral("In Stationsliste"));
    m_save_picture = named(new QPushButton(QStringLiteral("Bild speichern …"), this), QStringLiteral("Bild speichern …"));
    m_save_csv = named(new QPushButton(QStringLiteral("CSV speichern …"), this), QStringLiteral("CSV speichern …"));
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("Hinweis"));
    m_note->setWordWrap(true);

    auto* found_buttons = new QHBoxLayout;
    found_buttons->addWidget(m_note, 1);
    found_buttons->addWidget(m_to_stations);
    found_buttons->addWidget(m_save_picture);
    found_buttons->addWidget(m_save_csv);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addWidget(new QLabel(QStringLiteral("Gefunden"), this));
    layout->addWidget(m_found_list, 2);
    layout->addLayout(found_buttons);

    const std::array<QWidget*, 16> tab_order{m_source,   m_from,        m_to,           m_step,       m_threshold,
                                             m_dwell,    m_on_signal,   m_hold,         m_passes,     m_start,
                                             m_stop,     m_resume,      m_found_list,   m_to_stations, m_save_picture,
                                             m_save_csv};
    // Each widget is chained to the next in the list. The chart is left out and gets NoFocus, so
    // it can only be reached with the mouse.
    for (std::size_t k = 1; k < tab_order.size(); ++k)
        setTabOrder(tab_order[k - 1], tab_order[k]);
    m_chart->setFocusPolicy(Qt::NoFocus);
}

void ScanWindow::wire()
{
    connect(m_source, &QComboBox::currentIndexChanged, this, [this] { Bereich_Change(); });
    connect(m_on_signal, &QComboBox::currentIndexChanged, this, [this] { Bei_Signal_Change(); });
    connect(m_start, &QPushButton::clicked, this, [this] { Start_Click(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { Stopp_Click(); });
    connect(m_resume, &QPushButton::clicked, this, [this] { Weiter_Click(); });
    connect(m_found_list, &QTableWidget::cellDoubleClicked, this, [this](int row) { Gefunden_DblClick(row); });
    connect(m_chart, &ScanChart::channel_clicked, this, [this](int index) { Bandbelegung_Click(index); });
    connect(m_to_stations, &QPushButton::clicked, this, [this] { In_Stationsliste_Click(); });
    connect(m_save_picture, &QPushButton::clicked, this, [this] { Bild_speichern_Click(); });
    connect(m_save_csv, &QPushButton::clicked, this, [this] { CSV_speichern_Click(); });
    // Escape calls Stopp_Click in every state. It is not gated by the Stopp button being enabled.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { Stopp_Click(); });
    // Only while the scan waits for "Weiter": else Space stays the key that presses a button.
    m_space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    connect(m_space, &QShortcut::activated, this, [this] { Weiter_Click(); });

    connect(&m_scan, &Scan::state_changed, this, [this] { state_changed(); });
    connect(&m_scan, &Scan::channel_started, this, [this](int index) { channel_started(index); });
    connect(&m_scan, &Scan::reading, this, [this](const ScanReading& reading) { take_reading(reading); });
    // A message from the scan replaces the state text until the next state change writes
    // state_text over it.
    connect(&m_scan, &Scan::message, m_state, &QLabel::setText);
    // The schedule can be loaded or dropped at any time, so the "Sendeplan jetzt" choice is
    // checked again each minute.
    connect(&m_watch, &ScheduleWatch::minute_passed, this, [this] { offer_schedule(); });
    // load_settings set the combo boxes before these connections existed. These two calls bring
    // the enabled fields in line with the loaded choices.
    Bereich_Change();
    Bei_Signal_Change();
}

void ScanWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A schedule loaded while the window was hidden is offered as soon as it is shown.
    offer_schedule();
}

// "Sendeplan jetzt" is offered while a schedule is loaded.
void ScanWindow::offer_schedule()
{
    // Items are only added or removed at the end, so indexes 0 and 1 never move. For example, with
    // a schedule loaded and a count of 2, source_choices[2] is appended.
    const int wanted = m_schedule.empty() ? 2 : 3;
    while (m_source->count() > wanted)
        m_source->removeItem(m_source->count() - 1);
    while (m_source->count() < wanted)
        m_source->addItem(QString::fromUtf8(source_choices[static_cast<std::size_t>(m_source->count())]));
}

// The combo box's index maps directly onto Source, so the order of source_choices must match that
// enum.
ScanWindow::Source ScanWindow::source() const { return static_cast<Source>(m_source->currentIndex()); }

void ScanWindow::Bereich_Change()
{
    // From, to and step are used only for a frequency range. The other two sources take their
    // channels from a list.
    const bool range = source() == Source::Range;
    for (QLineEdit* box : {m_from, m_to, m_step})
        box->setEnabled(range);
}

void ScanWindow::Bei_Signal_Change()
{
    // The hold time is used only when the action on a signal is "halten".
    m_hold->setEnabled(static_cast<ScanAction>(m_on_signal->currentIndex()) == ScanAction::Hold);
}

// Each source yields a plan. An empty station list or schedule becomes an error on the "Bereich"
// field, so Start never passes an empty channel list to the scan.
ScanPlan ScanWindow::channels() const
{
    switch (source()) {
    case Source::Range:
        return range_plan(m_from->text(), m_to->text(), m_step->text());
    case Source::Stations: {
        ScanPlan plan{station_channels(m_store), std::nullopt};
        if (plan.channels.empty())
            plan.error = ScanInputError{ScanField::Bereich, QStringLiteral("Die Stationsliste hat keine Station mit Frequenz.")};
        return plan;
    }
    case Source::Schedule: {
        ScanPlan plan{schedule_channels(m_schedule, m_watch.now()), std::nullopt};
        if (plan.channels.empty())
            plan.error = ScanInputError{ScanField::Bereich, QStringLiteral("Laut Sendeplan ist jetzt nichts auf Sendung.")};
        return plan;
    }
    }
    return {};
}

void ScanWindow::clear_errors()
{
    for (QLabel* label : m_errors)
        label->clear();
}

bool ScanWindow::show_error(const ScanInputError& error)
{
    m_errors[static_cast<std::size_t>(error.field)]->setText(error.message);
    return false;
}

void ScanWindow::Start_Click()
{
    // Both the plan and the threshold are checked before returning, so the operator sees every
    // input error at once.
    clear_errors();
    ScanPlan plan = channels();
    const ThresholdInput threshold = threshold_of(m_threshold->text());
    if (plan.error)
        show_error(*plan.error);
    if (threshold.error)
        show_error(*threshold.error);
    if (plan.error || threshold.error)
        return;
    ScanSettings settings;
    settings.threshold = threshold.value;
    settings.dwell = std::chrono::milliseconds(m_dwell->value());
    settings.on_signal = static_cast<ScanAction>(m_on_signal->currentIndex());
    settings.hold = std::chrono::seconds(m_hold->value());
    settings.passes = m_passes->value();
    // A non-empty text from start means the scan refused to start. plan.channels has been moved
    // away by then, so started reads the channels back from m_scan.
    if (const QString refused = m_scan.start(std::move(plan.channels), settings); !refused.isEmpty()) {
        show_error({ScanField::Start, refused});
        return;
    }
    // Settings are stored only once a scan has actually started, so input that failed is not kept.
    save_settings();
    started(threshold.value);
}

// The last scan's results stay until a new scan has started.
void ScanWindow::started(double threshold)
{
    std::vector<qint64> hz;
    hz.reserve(m_scan.channels().size());
    for (const ScanChannel& channel : m_scan.channels())
        hz.push_back(channel.frequency_hz);
    m_chart->set_channels(hz);
    m_chart->set_threshold(threshold);
    // Station names are looked up once here for all channels. name_of then needs only a lookup in
    // memory for each busy reading.
    m_station_names = ChannelNames(m_store, m_scan.channels());
    m_found.clear();
    m_found_list->setRowCount(0);
    m_readings.clear();
    m_note->clear();
    // set_channels drops the chart's current channel, so the channel the scan is already on is
    // outlined and labelled again.
    if (m_scan.current_index() >= 0)
        channel_started(m_scan.current_index());
}

void ScanWindow::Stopp_Click() { m_scan.stop(); }

void ScanWindow::Weiter_Click()
{
    // Clicking the button, pressing Space and pressing Escape all arrive here or at Stopp_Click.
    // This check makes resume act only in the states where state_changed enabled "Weiter".
    if (m_resume->isEnabled())
        m_scan.resume();
}

void ScanWindow::state_changed()
{
    const Scan::State state = m_scan.state();
    // Stop is enabled while the scan is running, holding or paused.
    m_stop->setEnabled(state != Scan::State::Idle && state != Scan::State::Stopped);
    m_resume->setEnabled(state == Scan::State::Stopped || state == Scan::State::Holding);
    // Space resumes only a stopped scan. While holding, only the "Weiter" button resumes, and
    // Space keeps pressing the focused button.
    m_space->setEnabled(state == Scan::State::Stopped);
    m_state->setText(state_text(state));
    // When the scan becomes idle the outline is removed, but the readings stay in the chart.
    if (state == Scan::State::Idle)
        m_chart->set_current(-1);
    show_progress();
}

void ScanWindow::channel_started(int index)
{
    m_chart->set_current(index);
    const ScanChannel& channel = m_scan.channels()[static_cast<std::size_t>(index)];
    const QString khz = QStringLiteral("%1 kHz").arg(khz_of(channel.frequency_hz));
    // The channel's name follows the frequency after two spaces, as in "<kHz> kHz  <name>". With
    // no name, only the frequency is shown.
    m_channel->setText(channel.name.isEmpty() ? khz : QStringLiteral("%1  %2").arg(khz, channel.name));
    show_progress();
}

void ScanWindow::show_progress()
{
    const int count = m_scan.channel_count();
    // Before the first scan, or while the scan has no current channel, the progress line is empty.
    if (count == 0 || m_scan.current_index() < 0) {
        m_progress->clear();
        return;
    }
    // The pass number is read from the scan. The spin box only decides whether "(endlos)" is
    // added.
    const QString passes = m_passes->value() == 0 ? QStringLiteral("Durchlauf %1 (endlos)").arg(m_scan.pass())
                                                  : QStringLiteral("Durchlauf %1").arg(m_scan.pass());
    m_progress->setText(QStringLiteral("Kanal %1 von %2 · %3 Kanäle/min · %4")
                            .arg(m_scan.current_index() + 1)
                            .arg(count)
                            .arg(QString::number(m_scan.channels_per_minute(), 'f', 0), passes));
}

// Names are tried in order: the channel's own name from the station list or schedule, then the
// station file's name for that frequency, then whatever the schedule has near it at the time of
// the reading.
QString ScanWindow::name_of(const ScanReading& reading) const
{
    const auto& channels = m_scan.channels();
    if (reading.index >= 0 && reading.index < static_cast<int>(channels.size())) {
        const QString& name = channels[static_cast<std::size_t>(reading.index)].name;
        if (!name.isEmpty())
            return name;
    }
    if (QString listed = m_station_names.at(reading.frequency_hz); !listed.isEmpty())
        return listed;
    return schedule_name(m_schedule, reading.frequency_hz, reading.utc);
}

void ScanWindow::take_reading(const ScanReading& reading)
{
    // Every reading, busy or not, is kept for the CSV file. The chart also sees every reading.
    m_readings.push_back(reading);
    m_chart->show_reading(reading);
    if (!reading.busy)
        return;
    // A channel gets one row, found by its index in the scan. Later busy readings of that channel
    // only update the row.
    const auto known = std::find_if(m_found.begin(), m_found.end(),
                                    [&](const Found& found) { return found.strongest.index == reading.index; });
    if (known == m_found.end()) {
        m_found.push_back({reading, name_of(reading)});
        // The row count grows before show_found fills the row, so setItem has a row to write into.
        m_found_list->setRowCount(static_cast<int>(m_found.size()));
        show_found(static_cast<int>(m_found.size()) - 1);
        return;
    }
    // An equal level keeps the earlier reading, so the time column shows when the strongest level
    // was first reached.
    if (reading.level <= known->strongest.level)
        return;
    known->strongest = reading;
    show_found(static_cast<int>(known - m_found.begin()));
}

void ScanWindow::show_found(int row)
{
    const Found& found = m_found[static_cast<std::size_t>(row)];
    // The level is shown with one decimal and a decimal comma; for example, 42.36 becomes "42,4".
    // The time is shown in UTC.
    const std::array<QString, ColumnCount> texts{khz_of(found.strongest.frequency_hz), found.name,
                                                 QString::number(found.strongest.level, 'f', 1).replace(u'.', u','),
                                                 found.strongest.utc.toUTC().toString(QStringLiteral("HH:mm:ss"))};
    for (int column = 0; column < ColumnCount; ++column)
        m_found_list->setItem(row, column, new QTableWidgetItem(texts[static_cast<std::size_t>(column)]));
}

void ScanWindow::Gefunden_DblClick(int row)
{
    // The row comes from a table signal. It is checked against m_found before indexing.
    if (row < 0 || row >= static_cast<int>(m_found.size()))
        return;
    const ScanReading& reading = m_found[static_cast<std::size_t>(row)].strongest;
    // The receiver is tuned to the frequency of the strongest reading.
    tune_to(reading.index, reading.frequency_hz);
}

void ScanWindow::Bandbelegung_Click(int index)
{
    if (index >= 0 && index < m_scan.channel_count())
        tune_to(index, m_scan.channels()[static_cast<std::size_t>(index)].frequency_hz);
}

// Tuning there is an operator's command like any other: the scan ends and the receiver
// stays on the channel. A station of the list is tuned with its own mode and bandwidth.
void ScanWindow::tune_to(int index, qint64 hz)
{
    const auto& channels = m_scan.channels();
    m_scan.stop();
    const QString khz = khz_of(hz);
    const ScanChannel* channel =
        index >= 0 && index < static_cast<int>(channels.size()) ? &channels[static_cast<std::size_t>(index)] : nullptr;
    // The station's mode and bandwidth are used only if the index names a station-list channel
    // whose frequency matches hz. Every other case is tuned by frequency alone.
    if (channel && channel->station && channel->frequency_hz == hz) {
        m_control.tune_station(khz, channel->mode, channel->bandwidth);
        return;
    }
    m_control.tune(khz);
}

void ScanWindow::In_Stationsliste_Click()
{
    // currentRow is -1 when no row is selected. That case is reported instead of being indexed.
    const int row = m_found_list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_found.size())) {
        m_prompter.report_error(title, QStringLiteral("Kein gefundener Kanal gewählt."));
        return;
    }
    const Found& found = m_found[static_cast<std::size_t>(row)];
    const double khz = static_cast<double>(found.strongest.frequency_hz) / 1000.0;
    // The record takes the found name, the frequency in kHz, and the mode and bandwidth of the
    // strongest reading, written as key digit texts.
    const StationRecord record{found.name, khz, key_digit_text(found.strongest.mode),
                               key_digit_text(found.strongest.bandwidth)};
    std::vector<std::size_t> present;
    // A failed append reports the store's message. On success, a non-empty `present` means the
    // station was already in the list and nothing was added.
    if (const StoreStatus added = m_store.append_absent({record}, present); !added) {
        m_prompter.report_error(title, added.message);
        return;
    }
    const QString channel = QStringLiteral("%1 kHz").arg(format_qrg(khz));
    m_note->setText(present.empty() ? QStringLiteral("%1 in die Stationsliste übernommen.").arg(channel)
                                    : QStringLiteral("%1 steht schon in der Stationsliste.").arg(channel));
}

void ScanWindow::Bild_speichern_Click()
{
    const QString path = m_files.file_to_save_as(QStringLiteral("Bandbelegung als Bild speichern"), QStringLiteral("PNG-Bild (*.png)"));
    QString error;
    // An empty path means the operator cancelled the dialog, so nothing is saved or reported.
    if (!path.isEmpty() && !m_chart->save_picture(path, error))
        m_prompter.report_error(title, error);
}

void ScanWindow::CSV_speichern_Click()
{
    const QString path = m_files.file_to_save_as(QStringLiteral("Suchlauf als CSV speichern"), QStringLiteral("CSV-Datei (*.csv)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray text = scan_csv(m_readings);
    // Truncate overwrites an existing file. Success needs the open, a write of the full length and
    // a flush; any failure reports the file's error string.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() && file.flush())
        return;
    m_prompter.report_error(title, QStringLiteral("%1 lässt sich nicht schreiben: %2").arg(path, file.errorString()));
}

void ScanWindow::load_settings()
{
    const QSettings settings(m_settings_path, QSettings::IniFormat);
    // The stored index is checked against the current number of choices. A stored "Sendeplan
    // jetzt" (2) therefore falls back to 1 when no schedule is loaded and only two choices exist.
    m_source->setCurrentIndex(stored_int(settings, QStringLiteral("Bereich"), default_source, 0, m_source->count() - 1));
    m_from->setText(stored_number(settings, QStringLiteral("Von"), default_from));
    m_to->setText(stored_number(settings, QStringLiteral("Bis"), default_to));
    m_step->setText(stored_number(settings, QStringLiteral("Schritt"), default_step));
    m_threshold->setText(stored_number(settings, QStringLiteral("Schwelle"), default_threshold));
    // A dwell that is missing or out of range falls back to the shortest allowed dwell.
    m_dwell->setValue(stored_int(settings, QStringLiteral("Verweilzeit"), m_dwell->minimum(), m_dwell->minimum(),
                                 m_dwell->maximum()));
    // The default 0 is "anhalten", the first of signal_choices.
    m_on_signal->setCurrentIndex(stored_int(settings, QStringLiteral("BeiSignal"), 0, 0, m_on_signal->count() - 1));
    m_hold->setValue(stored_int(settings, QStringLiteral("Haltezeit"), default_hold_s, 1, longest_hold_s));
    // The default is a single pass. A stored 0 is kept and means no limit.
    m_passes->setValue(stored_int(settings, QStringLiteral("Durchlaeufe"), 1, 0, most_passes));
}

void ScanWindow::save_settings() const
{
    // These keys must match those read in load_settings; "Durchlaeufe" is spelt there in the same
    // way.
    QSettings settings(m_settings_path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Bereich"), m_source->currentIndex());
    settings.setValue(QStringLiteral("Von"), m_from->text());
    settings.setValue(QStringLiteral("Bis"), m_to->text());
    settings.setValue(QStringLiteral("Schritt"), m_step->text());
    settings.setValue(QStringLiteral("Schwelle"), m_threshold->text());
    settings.setValue(QStringLiteral("Verweilzeit"), m_dwell->value());
    settings.setValue(QStringLiteral("BeiSignal"), m_on_signal->currentIndex());
    settings.setValue(QStringLiteral("Haltezeit"), m_hold->value());
    settings.setValue(QStringLiteral("Durchlaeufe"), m_passes->value());
}

} // namespace zorvan
