#include "instruments/connectpiastre.h"

#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

namespace {

// The library may report from its own threads: the box is shown on the GUI thread with
// copies of the texts.
void messaggioLibreria(int kind, const char* caption, const char* text)
{
    const QString c = QString::fromUtf8(caption ? caption : "");
    const QString t = QString::fromUtf8(text ? text : "");
    const auto show = [kind, c, t] {
        platform::messageBox(t, c, QMessageBox::Ok,
                             kind == PSTR_MESSAGE_ERROR ? QMessageBox::Critical : QMessageBox::Information);
    };
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread())
        show();
    else
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
}

} // namespace

TConnectPIASTRE::TConnectPIASTRE(QObject* owner) : QObject(owner)
{
    _ImpostazioniToDefault_PstrFreniKvr(&ImpostazioniFrenata);
    ImpostazioniFrenata.lunghezzaVuvived = 0;
}

void iniziaLibreriaPiastre()
{
    _SetMessageSink_PstrFreniKvr(&messaggioLibreria);
}
