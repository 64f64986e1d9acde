#pragma once
// Keys of a dialog opened over a form. A form that watches every key of the application
// (a filter on the application object: the Esc that cancels the configuration form, the
// Esc and F5 of the roller test) also sees the keys pressed in a dialog opened over it: a
// message box, an input box, a picker, a form of its own. Those keys are the dialog's:
// Esc closes the dialog and leaves the form below as it is, the function keys act in the
// dialog alone. Each such filter asks here first whose key it sees.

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
