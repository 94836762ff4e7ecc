// SPDX-License-Identifier: GPL-3.0-or-later
#include "prompter.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace zorvan {

// A Show callback replaces the modal exec, so a test can click a button itself.
MessageBoxPrompter::MessageBoxPrompter(QWidget* parent, Show show) : m_parent(parent), m_show(std::move(show)) {}

void MessageBoxPrompter::show(QMessageBox& box)
{
    // Without a callback, exec blocks until the operator answers.
    if (m_show)
        m_show(box);
    else
        box.exec();
}

bool MessageBoxPrompter::ask_yes_no(const QString& title, const QString& text, Default default_answer, Icon icon)
{
    // Icon::Stop shows a critical box; any other icon shows a question.
    QMessageBox box(icon == Icon::Stop ? QMessageBox::Critical : QMessageBox::Question, title, text,
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(default_answer == Default::Yes ? QMessageBox::Yes : QMessageBox::No);
    show(box);
    // Anything other than a click on Yes counts as no, including a box closed without any click.
    return box.standardButton(box.clickedButton()) == QMessageBox::Yes;
}

int MessageBoxPrompter::ask_choice(const QString& title, const QString& text, const QStringList& answers,
                                   int default_answer)
{
    // Buttons are added in the order of answers, so a button's position in buttons is the index
    // returned.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, m_parent);
    std::vector<QPushButton*> buttons;
    for (const QString& answer : answers)
        buttons.push_back(box.addButton(answer, QMessageBox::AcceptRole));
    // default_answer must index answers: at() throws std::out_of_range otherwise, and so does an
    // empty list.
    QPushButton* preset = buttons.at(static_cast<std::size_t>(default_answer));
    box.setDefaultButton(preset);
    // Escape or closing the box picks the preset answer as well.
    box.setEscapeButton(preset);
    show(box);
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    // When no listed button was clicked, the default answer is returned.
    return chosen == buttons.end() ? default_answer : static_cast<int>(chosen - buttons.begin());
}

void MessageBoxPrompter::report_error(const QString& title, const QString& text)
{
    // A warning box with a single Ok button; nothing is returned.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, m_parent);
    show(box);
}

void MessageBoxPrompter::inform(const QString& title, const QString& text)
{
    // Same as report_error, but with the information icon.
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, m_parent);
    show(box);
}

} // namespace zorvan
