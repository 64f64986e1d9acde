#pragma once
// The function keys belong to the window. The program's forms name their keys on their
// buttons ("F4 - USCITA", "PESO (F8)", "Chiudi [F12]") and an operator presses them
// wherever the focus is; but a control with the focus takes some of them for itself: a
// drop-down opens its list on F4, a table starts editing on F2. Installed once on the
// application, FunctionKeys offers F1 to F12 (without Shift, Ctrl or Alt) to the form
// first, whatever control of it has the focus:
// - a key press aimed at a control of a form (a dialog or a main window) goes to the form
//   itself before the control; the control gets it only when the form does not take it;
// - a control cannot claim such a key ahead of the form's own shortcuts (the shortcut
//   override a text box or a drop-down may ask for).
// Any other key, and any key of a popup (an open drop-down list), travels as usual.
//
// A form whose buttons do what their keys do presses the button a key names
// (pressButtonNaming), so that key and click are one path.

#include <QObject>

class QAbstractButton;
class QKeyEvent;
class QString;
class QWidget;

namespace platform {

class FunctionKeys : public QObject {
    Q_OBJECT
public:
    explicit FunctionKeys(QObject* parent = nullptr) : QObject(parent) {}

    // Installs one filter on the application (owned by it); again does nothing.
    static void install();

    // True for F1..F12 pressed alone (the numeric keypad's modifier allowed).
    static bool isFunctionKey(const QKeyEvent& e);
    // The form that takes the function keys of `w`: its window when that is a dialog or
    // a main window; null for the form itself, a popup or any other window.
    static QWidget* formOf(QWidget* w);

    // The function key a caption names ("F4 - USCITA", "PESO (F8)", "Chiudi [F12]"), or 0.
    static int keyNamedBy(const QString& caption);
    // Marks a button whose caption names a function key that its form does not bind: the
    // key does nothing there, and buttonNaming passes the button over.
    static void leaveKeyUnbound(QAbstractButton* b);
    static bool keyUnbound(const QAbstractButton* b);
    // The first button of `form` on show and enabled whose caption names `key` (and whose
    // key is not left unbound), or null.
    static QAbstractButton* buttonNaming(QWidget* form, int key);
    // A function key `e` whose button is on show in `form`: the button is clicked, true.
    static bool pressButtonNaming(QWidget* form, const QKeyEvent& e);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform
