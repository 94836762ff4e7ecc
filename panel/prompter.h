#pragma once

#include <QString>

class QWidget;

namespace zorvan {

// The window's dialogs. Injected so tests answer them without a modal box.
class Prompter {
public:
    virtual ~Prompter() = default;
    // A critical-stop question with Yes as the default button; true for Yes.
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    // Tells the operator of a failure that needs attention (the station file, say).
    virtual void report_error(const QString& title, const QString& text) = 0;
};

class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent) : m_parent(parent) {}
    bool ask_yes_no(const QString& title, const QString& text) override;
    void report_error(const QString& title, const QString& text) override;

private:
    QWidget* m_parent;
};

} // namespace zorvan
