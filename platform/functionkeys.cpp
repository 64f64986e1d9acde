#include "platform/functionkeys.h"
#include "platform/filtroapplicazione.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>

namespace platform {

void FunctionKeys::install() { installaSullApplicazione<FunctionKeys>(); }

bool FunctionKeys::isFunctionKey(const QKeyEvent& e)
{
    const Qt::KeyboardModifiers altri = e.modifiers() & ~Qt::KeypadModifier;
    return e.key() >= Qt::Key_F1 && e.key() <= Qt::Key_F12 && altri == Qt::NoModifier;
}

QWidget* FunctionKeys::formOf(QWidget* w)
{
    if (!w || w->isWindow())
        return nullptr;
    QWidget* finestra = w->window();
    if (finestra->windowType() == Qt::Popup)
        return nullptr;
    if (!qobject_cast<QDialog*>(finestra) && !qobject_cast<QMainWindow*>(finestra))
        return nullptr;
    return finestra;
}

int FunctionKeys::keyNamedBy(const QString& caption)
{
    // "F" and one to twelve, not inside a word or a longer number.
    static const QRegularExpression tasto(QStringLiteral("(?:^|[^A-Za-z0-9])F(1[0-2]|[1-9])(?![0-9])"));
    const QRegularExpressionMatch m = tasto.match(caption);
    return m.hasMatch() ? Qt::Key_F1 + m.captured(1).toInt() - 1 : 0;
}

namespace {
const char* const kTastoNonLegato = "platformFunctionKeyUnbound";
} // namespace

void FunctionKeys::leaveKeyUnbound(QAbstractButton* b)
{
    if (b)
        b->setProperty(kTastoNonLegato, true);
}

bool FunctionKeys::keyUnbound(const QAbstractButton* b)
{
    return b && b->property(kTastoNonLegato).toBool();
}

QAbstractButton* FunctionKeys::buttonNaming(QWidget* form, int key)
{
    if (!form)
        return nullptr;
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(form) && b->isEnabled() && !keyUnbound(b) && keyNamedBy(b->text()) == key)
            return b;
    return nullptr;
}

bool FunctionKeys::pressButtonNaming(QWidget* form, const QKeyEvent& e)
{
    if (!isFunctionKey(e))
        return false;
    QAbstractButton* b = buttonNaming(form, e.key());
    if (!b)
        return false;
    b->click();
    return true;
}

bool FunctionKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type tipo = event->type();
    if (tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    auto* tasto = static_cast<QKeyEvent*>(event);
    if (!w || !isFunctionKey(*tasto))
        return false;
    QWidget* form = formOf(w);
    if (!form)
        return false;
    if (tipo == QEvent::ShortcutOverride) {
        // Left unclaimed: the form's shortcuts come first. The form itself still sees it.
        tasto->ignore();
        return true;
    }
    // A press reaches the control with the focus first, then travels up its parents when
    // the control ignores it: it is offered to the form once, at the first.
    if (w != form->focusWidget())
        return false;
    QKeyEvent copia(QEvent::KeyPress, tasto->key(), tasto->modifiers(), tasto->nativeScanCode(),
                    tasto->nativeVirtualKey(), tasto->nativeModifiers(), tasto->text(), tasto->isAutoRepeat(),
                    static_cast<quint16>(tasto->count()));
    copia.setTimestamp(tasto->timestamp());
    const QPointer<QObject> guardia = watched;
    QCoreApplication::sendEvent(form, &copia);
    if (!copia.isAccepted())
        return false;
    // The form took it: the control never sees it.
    if (guardia)
        tasto->accept();
    return true;
}

} // namespace platform
