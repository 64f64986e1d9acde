#pragma once
// Keys of a dialog opened over a form. A form that watches every key of the application
// (a filter on the application object: the Esc that cancels the configuration form, the
// Esc and F5 of the roller test) also sees the keys pressed in a dialog opened over it: a
// message box, an input box, a picker, a form of its own. Each such filter asks here
// first whose key it sees. An Esc pressed in the dialog is the dialog's: it closes the
// dialog and leaves the form below as it is (taken by the form too, it would also cancel
// the form and its edits, or end its test). Which other keys stay the form's is the
// form's choice: the roller test's F5, which only stops the motors, stops them from a
// dialog too.

class QObject;
class QWidget;

namespace platform {

// The dialog on top of `form` when a key event aimed at `destinatario` (a widget, or the
// window of the display that carries the key to it) reaches a filter of the whole
// application: a modal window other than `form` is open and the key is not sent to the
// form itself. Null when the key is the form's: aimed at the form, at a list of it that is
// open, or at any window of the program while nothing is open over the form.
QWidget* dialogoSopra(const QObject* destinatario, const QWidget* form);

} // namespace platform
