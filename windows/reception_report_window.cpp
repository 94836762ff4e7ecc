// SPDX-License-Identifier: GPL-3.0-or-later
#include "reception_report_window.h"

#include "file_chooser.h"
#include "prompter.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QVBoxLayout>

namespace zorvan {

namespace {

const QString title = QStringLiteral("Empfangsbericht");

} // namespace

ReceptionReportWindow::ReceptionReportWindow(FileChooser& files, Prompter& prompter, QString settings_path,
                                             QWidget* parent)
    : QWidget(parent, Qt::Window), m_files(files), m_prompter(prompter), m_settings_path(std::move(settings_path))
{
    setObjectName(title);
    setWindowTitle(title);
    // build must run before load_listener, which writes into the fields build creates.
    resize(560, 560);
    build();
    load_listener();
}

void ReceptionReportWindow::build()
{
    const auto line = [this](const QString& caption) {
        auto* field = new QLineEdit(this);
        field->setObjectName(caption);
        field->setAccessibleName(caption);
        // textEdited fires only on typing, not on setText, so filling the fields in load_listener
        // does not start a refresh or a save.
        connect(field, &QLineEdit::textEdited, this, [this] { refresh(); });
        return field;
    };
    m_language = new QComboBox(this);
    m_language->setObjectName(QStringLiteral("Sprache"));
    m_language->setAccessibleName(QStringLiteral("Sprache"));
    m_language->addItems({QStringLiteral("Deutsch"), QStringLiteral("English")});
    // currentIndexChanged also fires on setCurrentIndex, so load_listener choosing English runs
    // refresh at once.
    connect(m_language, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    m_name = line(QStringLiteral("Name"));
    m_place = line(QStringLiteral("Ort"));
    m_receiver = line(QStringLiteral("Empfänger"));
    m_antenna = line(QStringLiteral("Antenne"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Bericht"));
    m_text->setAccessibleName(QStringLiteral("Bericht"));
    // The report is only ever produced by refresh from the entry and the fields; typing into it is
    // blocked so nothing edited by hand is lost on the next refresh.
    m_text->setReadOnly(true);

    auto* form = new QFormLayout;
    // Each field is cast to QWidget* so that every pair in the initializer list has the same type.
    for (auto [caption, field] : {std::pair{QStringLiteral("Sprache"), static_cast<QWidget*>(m_language)},
                                  std::pair{QStringLiteral("Name"), static_cast<QWidget*>(m_name)},
                                  std::pair{QStringLiteral("Ort"), static_cast<QWidget*>(m_place)},
                                  std::pair{QStringLiteral("Empfänger"), static_cast<QWidget*>(m_receiver)},
                                  std::pair{QStringLiteral("Antenne"), static_cast<QWidget*>(m_antenna)}}) {
        auto* label = new QLabel(caption + u':', this);
        label->setBuddy(field);
        form->addRow(label, field);
    }
    const auto button = [this](const QString& caption) {
        auto* pressed = new QPushButton(caption, this);
        pressed->setObjectName(caption);
        pressed->setAccessibleName(caption);
        return pressed;
    };
    QPushButton* copy = button(QStringLiteral("Kopieren"));
    QPushButton* save = button(QStringLiteral("Speichern …"));
    connect(copy, &QPushButton::clicked, this, [this] { Kopieren_Click(); });
    connect(save, &QPushButton::clicked, this, [this] { Speichern_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
}

void ReceptionReportWindow::load_listener()
{
    const QSettings settings(m_settings_path, QSettings::IniFormat);
    m_name->setText(settings.value(QStringLiteral("Hoerer/Name")).toString());
    m_place->setText(settings.value(QStringLiteral("Hoerer/Ort")).toString());
    m_receiver->setText(settings.value(QStringLiteral("Hoerer/Empfaenger")).toString());
    m_antenna->setText(settings.value(QStringLiteral("Hoerer/Antenne")).toString());
    // Any stored value but "en", a missing one included, gives German. The language is set last on
    // purpose: if it causes a refresh, save_listener writes back the name, place, receiver and
    // antenna already loaded rather than empty fields.
    m_language->setCurrentIndex(settings.value(QStringLiteral("Bericht/Sprache")).toString() == QLatin1String("en") ? 1 : 0);
}

void ReceptionReportWindow::save_listener() const
{
    QSettings settings(m_settings_path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Hoerer/Name"), m_name->text());
    settings.setValue(QStringLiteral("Hoerer/Ort"), m_place->text());
    settings.setValue(QStringLiteral("Hoerer/Empfaenger"), m_receiver->text());
    settings.setValue(QStringLiteral("Hoerer/Antenne"), m_antenna->text());
    // These codes are what load_listener reads back.
    settings.setValue(QStringLiteral("Bericht/Sprache"),
                      m_language->currentIndex() == 1 ? QStringLiteral("en") : QStringLiteral("de"));
}

Listener ReceptionReportWindow::listener() const
{
    return {m_name->text(), m_place->text(), m_receiver->text(), m_antenna->text()};
}

void ReceptionReportWindow::show_entry(const LogEntry& entry)
{
    // The entry is kept so that later edits to the listener fields or the language rebuild the
    // report on the same entry.
    m_entry = entry;
    refresh();
    show();
    raise();
    activateWindow();
}

QString ReceptionReportWindow::report() const { return m_text->toPlainText(); }

void ReceptionReportWindow::refresh()
{
    // Every refresh, and so every keystroke in a listener field, writes the settings file, so the
    // listener lines survive without a separate save.
    save_listener();
    const auto language = m_language->currentIndex() == 1 ? ReportLanguage::English : ReportLanguage::German;
    m_text->setPlainText(reception_report(m_entry, listener(), language));
}

void ReceptionReportWindow::Kopieren_Click() { QApplication::clipboard()->setText(report()); }

void ReceptionReportWindow::Speichern_Click()
{
    // An empty path means the chooser was cancelled; nothing is written or reported.
    const QString path = m_files.file_to_save_as(title, QStringLiteral("Text (*.txt)"));
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file at that path as it was.
    QSaveFile file(path);
    const QByteArray bytes = report().toUtf8();
    // A short write counts as a failure. The conditions stop at the first failure, so commit is
    // not reached after a failed open or write.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        m_prompter.report_error(title, QStringLiteral("„%1“ kann nicht geschrieben werden (%2).").arg(path, file.errorString()));
}

} // namespace zorvan
