/*
 * Shows the program's message, input, password and file dialogs, or answers them from a script
 * without opening a window. Every dialog function tests the global script pointer first: with a
 * script installed, the call is recorded and the next queued answer stands for the operator's,
 * otherwise the Qt dialog runs modally. Answers are taken strictly in the order queued, one per
 * dialog, whatever its kind, so a script must list them in the order the code under it asks.
 */
#include "platform/dialogs.h"

#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>

#include <optional>

namespace platform {

namespace {
// The innermost script alive, or null when dialogs are really shown.
DialogScript* g_script = nullptr;
}

// Works on the current script without testing for one: record and next dereference g_script, so
// callers check it first.
struct DialogAccess {
    static DialogScript* script() { return g_script; }
    static void record(const QString& kind, const QString& caption, const QString& text,
                       QMessageBox::Icon icon = QMessageBox::NoIcon)
    {
        g_script->m_calls.append(DialogCall{kind, caption, text, icon});
    }
    static std::optional<DialogScript::Answer> next()
    {
        if (g_script->m_answers.empty())
            return std::nullopt;
        auto a = g_script->m_answers.front();
        g_script->m_answers.pop_front();
        return a;
    }
    static QMessageBox::StandardButton button(QMessageBox::StandardButtons buttons)
    {
        // An answer of the wrong kind is used up all the same, and the choice falls to the default
        // below: with Yes and No offered, that is Yes.
        if (auto a = next(); a && a->isButton)
            return a->button;
        // Unscripted: the first button offered (OK, Yes, ...), as a hurried operator would.
        for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Retry, QMessageBox::No, QMessageBox::Cancel})
            if (buttons.testFlag(b))
                return b;
        // Reached when none of the five is offered, so the result may be a button the caller did
        // not list.
        return QMessageBox::Ok;
    }
    static bool text(QString& value)
    {
        // No answer left, or a button answer in its place, counts as a cancel; value changes only
        // on an accepted text.
        if (auto a = next(); a && !a->isButton) {
            if (a->accepted)
                value = a->text;
            return a->accepted;
        }
        return false;
    }
};

// Scripts nest: the new one hides the previous, whose calls and answers stay untouched until it is
// back. They must therefore end in reverse order of creation.
DialogScript::DialogScript() : m_previous(g_script)
{
    g_script = this;
}

DialogScript::~DialogScript()
{
    g_script = m_previous;
}

QStringList DialogScript::texts() const
{
    QStringList out;
    for (const auto& c : m_calls)
        out << c.text;
    return out;
}

QMessageBox::StandardButton messageBox(const QString& text, const QString& caption,
                                       QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                       QWidget* parent)
{
    if (g_script) {
        DialogAccess::record("message", caption, text, icon);
        return DialogAccess::button(buttons);
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void showMessage(const QString& text, QWidget* parent)
{
    messageBox(text, {}, QMessageBox::Ok, QMessageBox::NoIcon, parent);
}

bool inputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent)
{
    if (g_script) {
        DialogAccess::record("input", caption, prompt);
        return DialogAccess::text(value);
    }
    bool ok = false;
    // Goes through a separate string because getText returns an empty one on cancel, which would
    // wipe the caller's value.
    const QString v = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

bool passwordQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent)
{
    if (g_script) {
        DialogAccess::record("password", caption, prompt);
        return DialogAccess::text(value);
    }
    // The code typed is emptied at every activation of the prompt: what was half typed
    // before the operator switched away is never confirmed by whoever comes back. Not once
    // the prompt is confirmed: an activation the window system delivers late, while the
    // confirmed prompt closes, would empty the code just confirmed.
    class SvuotaAllAttivazione : public QObject {
    protected:
        bool eventFilter(QObject* o, QEvent* e) override
        {
            auto* d = qobject_cast<QDialog*>(o);
            // Accepted is already the result while a confirmed prompt closes, whereas during the
            // run exec has reset it to 0; this tells a late activation from a real one.
            if (e->type() == QEvent::WindowActivate && d && d->isVisible() && d->result() != QDialog::Accepted)
                if (auto* edit = d->findChild<QLineEdit*>())
                    edit->clear();
            return QObject::eventFilter(o, e);
        }
    } svuota;
    // Declared after the filter, so destroyed before it. Unlike inputQuery, the prompt does not
    // show the incoming value.
    QInputDialog d(parent);
    d.setWindowTitle(caption);
    d.setLabelText(prompt);
    d.setTextEchoMode(QLineEdit::Password);
    // A "*" for every character typed, whatever the style's own mask character.
    d.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    d.installEventFilter(&svuota);
    if (d.exec() != QDialog::Accepted)
        return false;
    value = d.textValue();
    return true;
}

QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue, QWidget* parent)
{
    QString v = defaultValue;
    // A cancel gives the default, so the caller cannot tell it from a confirmed default; a
    // confirmed empty text comes back empty.
    return inputQuery(caption, prompt, v, parent) ? v : defaultValue;
}

// A cancel gives an empty path, as the Qt file dialogs do.
static QString scriptedPath(const char* kind, const QString& caption, const QString& text)
{
    DialogAccess::record(kind, caption, text);
    QString v;
    return DialogAccess::text(v) ? v : QString();
}

QString selectFolder(const QString& caption, const QString& start, QWidget* parent)
{
    if (g_script)
        return scriptedPath("folder", caption, start);
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

QString openFileName(const QString& caption, const QString& folder, const QString& filter, QWidget* parent)
{
    if (g_script)
        return scriptedPath("open", caption, folder);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString saveFileName(const QString& caption, const QString& folder, const QString& filter, QWidget* parent)
{
    if (g_script)
        return scriptedPath("save", caption, folder);
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

} // namespace platform
