#include "prompter.h"

#include <QMessageBox>

namespace zorvan {

bool MessageBoxPrompter::ask_yes_no(const QString& title, const QString& text)
{
    const auto answer = QMessageBox::critical(m_parent, title, text,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return answer == QMessageBox::Yes;
}

void MessageBoxPrompter::report_error(const QString& title, const QString& text)
{
    QMessageBox::warning(m_parent, title, text);
}

} // namespace zorvan
