#pragma once
// A window closed while it was the active one (or a modal one closed while no window was
// active) hands the activation back to the window it was opened over (its owner), or to a
// modal window still shown, as Windows does for an owned window. On an X display without
// a window manager nothing else does it reliably: when the display is slow to deliver the
// focus events (a busy machine), the activation falls to the root window once the dialog
// is gone, no form is active, and the function keys of the form below do nothing until
// the operator clicks it. Installed once on the application.

#include <QObject>

namespace platform {

class OwnerActivation : public QObject {
    Q_OBJECT
public:
    explicit OwnerActivation(QObject* parent = nullptr) : QObject(parent) {}

    // Installs one filter on the application (owned by it); again does nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform
