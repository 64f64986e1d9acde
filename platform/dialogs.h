#pragma once
// Message boxes, input boxes and file/folder pickers in one place, so a test can script
// them: with a DialogScript installed no dialog is shown, each call takes the next
// prepared answer (or a neutral default) and is recorded.

#include <QList>
#include <QMessageBox>
#include <QString>
#include <deque>

class QWidget;

namespace platform {

struct DialogCall {
    QString kind;      // "message", "input", "folder", "open", "save"
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;  // the icon of a message box
};

class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // The next message box returns this button.
    void answer(QMessageBox::StandardButton button) { m_answers.push_back(Answer{true, button, {}, false}); }
    // The next input box or picker returns this text (`accepted` false = cancelled).
    void answerText(const QString& text, bool accepted = true) { m_answers.push_back(Answer{false, QMessageBox::NoButton, text, accepted}); }

    const QList<DialogCall>& calls() const { return m_calls; }
    QStringList texts() const;
    void clear() { m_calls.clear(); m_answers.clear(); }

private:
    friend struct DialogAccess;
    struct Answer {
        bool isButton;
        QMessageBox::StandardButton button;
        QString text;
        bool accepted;
    };
    std::deque<Answer> m_answers;
    QList<DialogCall> m_calls;
    DialogScript* m_previous;
};

// A message box; returns the button pressed. Without buttons, OK.
QMessageBox::StandardButton messageBox(const QString& text, const QString& caption = {},
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QMessageBox::Icon icon = QMessageBox::NoIcon,
                                       QWidget* parent = nullptr);
// A message with an OK button.
void showMessage(const QString& text, QWidget* parent = nullptr);
// An input box: true when confirmed, with the text in `value`.
bool inputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent = nullptr);
// An input box whose text is shown as "*" (access codes); the text is never recorded.
bool passwordQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent = nullptr);
// The entered text, or `defaultValue` when cancelled.
QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue, QWidget* parent = nullptr);
// Pickers: the chosen path, or empty when cancelled.
QString selectFolder(const QString& caption, const QString& start, QWidget* parent = nullptr);
QString openFileName(const QString& caption, const QString& folder, const QString& filter, QWidget* parent = nullptr);
QString saveFileName(const QString& caption, const QString& folder, const QString& filter, QWidget* parent = nullptr);

} // namespace platform
