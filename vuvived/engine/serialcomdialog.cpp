#include "engine/serialcomdialog.h"

#include "engine/pstrfrenikvr.h"
#include "framework/cstring.h"
#include "framework/hfile.h"
#include "framework/obj.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <cstring>

namespace vuvived {

namespace {

const char* const kChecks[11] = {
    "fBinary (binary mode, no EOF check)",  "fParity (enable parity checking)",
    "fOutxCtsFlow (CTS output flow control )", "fOutxDsrFlow  (DSR output flow control)",
    "fDsrSensitivity  (DSR sensitivity)",   "fTXContinueOnXoff  (XOFF continues Tx)",
    "fOutX        XON/XOFF out flow control ", "fInX             XON/XOFF in flow control",
    "fErrorChar           enable error replacement ", "fNull            enable null stripping",
    "fAbortOnError      abort reads/writes on error ",
};

QComboBox* lista(const QStringList& items)
{
    auto* c = new QComboBox;
    c->addItems(items);
    return c;
}

void seleziona(QComboBox* c, int i)
{
    c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
}

} // namespace

SerialComDialog::SerialComDialog(SerialCom& com, QWidget* parent) : QDialog(parent), com_(com)
{
    setWindowTitle(QStringLiteral("Configurazione parametri comunicazione"));
    QStringList porte;
    for (int i = 1; i <= 255; ++i)
        porte << QStringLiteral("COM%1").arg(i);
    QStringList baud;
    for (int b : kBaudRates)
        baud << QString::number(b);
    QStringList tempi;
    for (int t = 50; t <= 1000; t += 50)
        tempi << QString::number(t);
    porta_ = lista(porte);
    baud_ = lista(baud);
    dtr_ = lista({"DTR_CONTROL_DISABLE", "DTR_CONTROL_ENABLE", "DTR_CONTROL_HANDSHAKE"});
    rts_ = lista({"RTS_CONTROL_DISABLE", "RTS_CONTROL_ENABLE", "RTS_CONTROL_HANDSHAKE", "RTS_CONTROL_TOGGLE"});
    byteSize_ = lista({"4", "5", "6", "7", "8"});
    parity_ = lista({"EVENPARITY", "MARKPARITY", "NOPARITY", "ODDPARITY"});
    stopBits_ = lista({"1", "1.5", "2"});
    lettura_ = lista(tempi);
    scrittura_ = lista(tempi);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Porta"), porta_);
    form->addRow(QStringLiteral("Baud Rate  (dcb.BaudRate)"), baud_);
    form->addRow(QStringLiteral("fDtrControl"), dtr_);
    form->addRow(QStringLiteral("fRtsControl"), rts_);
    form->addRow(QStringLiteral("ByteSize"), byteSize_);
    form->addRow(QStringLiteral("Parity"), parity_);
    form->addRow(QStringLiteral("StopBits"), stopBits_);
    auto* timeouts = new QGroupBox(QStringLiteral(" Timeouts "));
    auto* tf = new QFormLayout(timeouts);
    tf->addRow(QStringLiteral("Lettura"), lettura_);
    tf->addRow(QStringLiteral("Scrittura"), scrittura_);
    auto* caselle = new QVBoxLayout;
    for (int i = 0; i < 11; ++i) {
        checks_[static_cast<size_t>(i)] = new QCheckBox(QString::fromLatin1(kChecks[i]));
        caselle->addWidget(checks_[static_cast<size_t>(i)]);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* annulla = new QPushButton(QStringLiteral("Annulla"));
    auto* salva = new QPushButton(QStringLiteral("Salva..."));
    auto* leggi = new QPushButton(QStringLiteral("Leggi..."));
    auto* bottoni = new QHBoxLayout;
    for (auto* b : {ok, annulla, salva, leggi})
        bottoni->addWidget(b);
    auto* colonne = new QHBoxLayout;
    auto* sinistra = new QVBoxLayout;
    sinistra->addLayout(form);
    sinistra->addWidget(timeouts);
    colonne->addLayout(sinistra);
    colonne->addLayout(caselle);
    auto* tutto = new QVBoxLayout(this);
    tutto->addLayout(colonne);
    tutto->addLayout(bottoni);

    connect(ok, &QPushButton::clicked, this, [this] { Conferma(); });
    connect(annulla, &QPushButton::clicked, this, [this] { reject(); });
    connect(salva, &QPushButton::clicked, this, [this] { Salva(); });
    connect(leggi, &QPushButton::clicked, this, [this] { Leggi(); });
    nomeSalva = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QString(),
                                            QStringLiteral("File configurazione porta *.cfp (*.cfp);;Tutti i file (*.*)"));
    };
    nomeLeggi = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            QStringLiteral("File configurazione porta *.cfp (*.cfp);;Tutti i file (*.*)"));
    };

    SerialComDialogModel m;
    m.Fill(com_);  // the object's time-out constants become 50 and 1000 here
    Riempi(m);
}

void SerialComDialog::Riempi(const SerialComDialogModel& m)
{
    seleziona(porta_, m.porta);
    seleziona(baud_, m.baud);
    seleziona(lettura_, m.lettura);
    seleziona(scrittura_, m.scrittura);
    for (size_t i = 0; i < checks_.size(); ++i)
        checks_[i]->setChecked(m.checks[i]);
    seleziona(dtr_, m.dtr);
    seleziona(rts_, m.rts);
    seleziona(byteSize_, m.byteSize);
    seleziona(parity_, m.parity);
    seleziona(stopBits_, m.stopBits);
}

SerialComDialogModel SerialComDialog::Modello() const
{
    SerialComDialogModel m;
    m.porta = porta_->currentIndex();
    m.baud = baud_->currentIndex();
    m.dtr = dtr_->currentIndex();
    m.rts = rts_->currentIndex();
    m.byteSize = byteSize_->currentIndex();
    m.parity = parity_->currentIndex();
    m.stopBits = stopBits_->currentIndex();
    m.lettura = lettura_->currentIndex();
    m.scrittura = scrittura_->currentIndex();
    for (size_t i = 0; i < checks_.size(); ++i)
        m.checks[i] = checks_[i]->isChecked();
    return m;
}

void SerialComDialog::Conferma()
{
    Modello().Read(com_);
    accept();
}

void SerialComDialog::Salva()
{
    const QString nome = nomeSalva ? nomeSalva() : QString();
    if (nome.isEmpty())
        return;
    const CString percorso = ChangeFileExt(CString(nome.toLocal8Bit().constData()), CString("cfp"));
    SerialCom prova;
    prova.Load(com_.Save());
    Modello().Read(prova);
    if (!prova.SaveToFile(percorso.c_str())) {
        CObj::ShowError(CString("Impossibile scrivere il file"));
        return;  // the object is not changed
    }
    com_.Load(prova.Save());
    salvato_ = true;
}

void SerialComDialog::Leggi()
{
    const QString nome = nomeLeggi ? nomeLeggi() : QString();
    if (nome.isEmpty())
        return;
    // The file reaches the lists only; the object takes it through OK.
    SerialCom letto;
    if (!letto.LoadFromFile(nome.toLocal8Bit().constData())) {
        CObj::ShowError(CString("Impossibile aprire il file"));
        return;
    }
    SerialComDialogModel m;
    m.Fill(letto);
    Riempi(m);
}

} // namespace vuvived

PSTR_API int _EditSerialSettings_PstrFreniKvr(const char*, unsigned char block[56])
{
    // A window needs the application's GUI thread; elsewhere the dialog counts as
    // cancelled.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!block || !app || QThread::currentThread() != app->thread())
        return 0;
    vuvived::SettingsBlock b{};
    std::memcpy(b.data(), block, b.size());
    vuvived::SerialCom com;
    com.Load(b);
    vuvived::SerialComDialog d(com);
    const bool confermato = d.exec() == QDialog::Accepted;
    // "Salva..." read the lists into the object: it keeps those values after "Annulla"
    // too, so the block goes back to the caller then as well.
    if (!confermato && !d.Salvato())
        return PSTR_DIALOGO_ANNULLATO;
    b = com.Save();
    std::memcpy(block, b.data(), b.size());
    return confermato ? PSTR_DIALOGO_OK : PSTR_DIALOGO_ANNULLATO_SALVATO;
}
