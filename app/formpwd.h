#pragma once
// The user-check prompt: asks for an access code until one of the two accepted codes is
// typed or the operator gives up.

#include <QString>

#include <functional>

class QWidget;

class TpwdForm {
public:
    QString password;               // not used by the prompt
    QString passwordTARATURA;
    QString passwordCALIBRAZIONE;
    // Translates the prompt's texts; unchanged when not set.
    std::function<QString(const QString&)> traduci;

    // True when an accepted code was typed; false when the prompt was closed. An empty or
    // wrong code is answered with a message and asked again. Through the dialog helper,
    // so a test scripts the typed codes.
    bool esegui(QWidget* parent = nullptr);
    // The code typed last (the edit's text after a confirmation).
    QString lblPassword;
};
