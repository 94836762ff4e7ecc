// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;
class QWidget;

namespace zorvan {

// The window's dialogs. Injected so tests answer them without a modal box.
class Prompter {
public:
    virtual ~Prompter() = default;
    // Which answer Enter gives: a question that would throw away what the operator
    // typed leaves No as the default.
    enum class Default { Yes, No };
    // The sign a question carries: the stop sign before a station is destroyed, the
    // question mark for every other question.
    enum class Icon { Question, Stop };
    // True for Yes.
    virtual bool ask_yes_no(const QString& title, const QString& text, Default default_answer, Icon icon) = 0;
    // A question whose answers are the button texts in `answers`; gives the index of the
    // one chosen. Enter gives `default_answer`, and so does closing the box.
    virtual int ask_choice(const QString& title, const QString& text, const QStringList& answers,
                           int default_answer) = 0;
    // Tells the operator of a failure that needs attention (the station file, say).
    virtual void report_error(const QString& title, const QString& text) = 0;
    // Tells the operator how something asked for went (an import, say).
    virtual void inform(const QString& title, const QString& text) = 0;
};

// The desktop's message boxes.
class MessageBoxPrompter : public Prompter {
public:
    // Puts the box before the operator and returns once it is answered.
    using Show = std::function<void(QMessageBox&)>;

    // `show` stands in for the box's own modal loop, for a test that answers the real box.
    explicit MessageBoxPrompter(QWidget* parent, Show show = {});
    bool ask_yes_no(const QString& title, const QString& text, Default default_answer, Icon icon) override;
    int ask_choice(const QString& title, const QString& text, const QStringList& answers, int default_answer) override;
    void report_error(const QString& title, const QString& text) override;
    void inform(const QString& title, const QString& text) override;

private:
    void show(QMessageBox& box);

    QWidget* m_parent;
    Show m_show;
};

} // namespace zorvan
