#include "app/formbootloader.h"

#include "common/helpers.h"
#include "instruments/connectscheda.h"
#include "platform/dialogosopra.h"
#include "platform/dialogs.h"
#include "platform/serialport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Every control carries its name, so that the form translation finds it.
template <typename W>
W* nominato(W* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}
QLabel* etichetta(QWidget* pagina, QVBoxLayout* l, const char* nome)
{
    auto* e = nominato(new QLabel(pagina), nome);
    l->addWidget(e);
    return e;
}
QProgressBar* barra(QWidget* pagina, QVBoxLayout* l, int massimo, const char* nome)
{
    auto* b = nominato(new QProgressBar(pagina), nome);
    b->setRange(0, massimo);
    l->addWidget(b);
    return b;
}
// The version text without its last 15 characters when it has 16 or more.
QString versioneFirmware(const QString& r)
{
    return r.size() >= 16 ? r.left(r.size() - 15) : r;
}
} // namespace

TformBootloader::TformBootloader(ImpostazioniBootloader imp, QWidget* parent) : QDialog(parent), m_imp(std::move(imp))
{
    setObjectName(QStringLiteral("formBootloader"));
    setWindowTitle(QStringLiteral("Bootloader"));
    auto* layout = new QVBoxLayout(this);
    intestazioneLbl = nominato(new QLabel(QStringLiteral("Aggiornamento firmware"), this), "intestazioneLbl");
    layout->addWidget(intestazioneLbl);
    pagine = nominato(new QStackedWidget(this), "pagine");
    layout->addWidget(pagine);

    pagina0 = nominato(new QWidget(pagine), "pagina0");
    auto* l0 = new QVBoxLayout(pagina0);
    impiantoLbl = etichetta(pagina0, l0, "impiantoLbl");
    marcaLbl = etichetta(pagina0, l0, "marcaLbl");
    modelloLbl = etichetta(pagina0, l0, "modelloLbl");
    numSerieLbl = etichetta(pagina0, l0, "numSerieLbl");
    firmwareLbl = etichetta(pagina0, l0, "firmwareLbl");

    pagina1 = nominato(new QWidget(pagine), "pagina1");
    auto* l1 = new QVBoxLayout(pagina1);
    stato1Lbl = etichetta(pagina1, l1, "stato1Lbl");
    totale1 = barra(pagina1, l1, 100, "totale1");
    parziale1 = barra(pagina1, l1, 8, "parziale1");

    pagina2 = nominato(new QWidget(pagine), "pagina2");
    auto* l2 = new QVBoxLayout(pagina2);
    stato2Lbl = etichetta(pagina2, l2, "stato2Lbl");
    totale2 = barra(pagina2, l2, 100, "totale2");
    parziale2 = barra(pagina2, l2, 8, "parziale2");
    portaCombo = nominato(new QComboBox(pagina2), "portaCombo");
    l2->addWidget(portaCombo);
    baudCombo = nominato(new QComboBox(pagina2), "baudCombo");
    l2->addWidget(baudCombo);
    indirizzoEdit = nominato(new QLineEdit(pagina2), "indirizzoEdit");
    l2->addWidget(indirizzoEdit);
    percorsoEdit = nominato(new QLineEdit(pagina2), "percorsoEdit");
    l2->addWidget(percorsoEdit);
    sfogliaBtn = nominato(new QPushButton(QStringLiteral("..."), pagina2), "sfogliaBtn");
    l2->addWidget(sfogliaBtn);

    pagina3 = nominato(new QWidget(pagine), "pagina3");
    auto* l3 = new QVBoxLayout(pagina3);
    finaleLbl = etichetta(pagina3, l3, "finaleLbl");
    marca3Lbl = etichetta(pagina3, l3, "marca3Lbl");
    modello3Lbl = etichetta(pagina3, l3, "modello3Lbl");
    firmware3Lbl = etichetta(pagina3, l3, "firmware3Lbl");
    numSerie3Lbl = etichetta(pagina3, l3, "numSerie3Lbl");

    for (QWidget* p : {pagina0, pagina1, pagina2, pagina3})
        pagine->addWidget(p);

    annullaBtn = nominato(new QPushButton(QStringLiteral("ANNULLA"), this), "annullaBtn");
    avantiBtn = nominato(new QPushButton(QStringLiteral("AVANTI"), this), "avantiBtn");
    layout->addWidget(annullaBtn);
    layout->addWidget(avantiBtn);
    connect(annullaBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(avantiBtn, &QPushButton::clicked, this, &TformBootloader::avantiBtnClick);
    connect(sfogliaBtn, &QPushButton::clicked, this, &TformBootloader::sfogliaBtnClick);
    boot.logFolder = m_imp.cartella;
    boot.traduci = m_imp.traduci;
}

TformBootloader::~TformBootloader()
{
    qApp->removeEventFilter(this);
}

void TformBootloader::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_attivato) {
        m_attivato = true;
        qApp->installEventFilter(this);
        FormActivate();
    }
}

void TformBootloader::keyPressEvent(QKeyEvent* e)
{
    // ESC stops the request under way (eventFilter); it does not close the wizard.
    if (e->key() == Qt::Key_Escape) {
        boot.stopBoot = true;
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TformBootloader::eventFilter(QObject* watched, QEvent* event)
{
    // ESC anywhere in the wizard, an open list of it too, sets the stop of the request under
    // way. The forms below it leave the keys of a dialog open over them to that dialog
    // (platform/dialogosopra.h), which keeps the configuration form from seeing them while
    // the wizard is open; a dialog over the wizard (a message, the image picker) takes its
    // own keys in the same way.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && isVisible() && !platform::dialogoSopra(watched, this))
        boot.stopBoot = true;
    return QDialog::eventFilter(watched, event);
}

void TformBootloader::stato(const QString& testo)
{
    stato1Lbl->setText(testo);
    stato2Lbl->setText(testo);
}

void TformBootloader::progressoTotale(int percento)
{
    totale1->setValue(percento);
    totale2->setValue(percento);
}

void TformBootloader::progressoParziale(int parte)
{
    parziale1->setValue(parte);
    parziale2->setValue(parte);
}

void TformBootloader::FormActivate()
{
    avantiBtn->setText(T(QStringLiteral("AVANTI")));
    avantiBtn->setEnabled(false);
    pagine->setCurrentWidget(pagina0);
    portaCombo->clear();
    portaCombo->addItems(ElencoPorteSeriali().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // No port is chosen until the operator chooses one: the list would take its first port
    // by itself, and page 2 would never ask for one.
    portaCombo->setCurrentIndex(-1);
    // The form in the configured language: its design texts, then the rows the language
    // table holds for it.
    intestazioneLbl->setText(T(QStringLiteral("Aggiornamento firmware")));
    annullaBtn->setText(T(QStringLiteral("ANNULLA")));
    if (m_imp.traduciForm)
        m_imp.traduciForm(this);
    else
        setWindowTitle(T(QStringLiteral("Bootloader")));
    indirizzoScheda = m_imp.indirizzoScheda;
    stato(T(QStringLiteral("Connessione in corso...")));
    if (m_imp.linkPrincipale)
        m_imp.linkPrincipale->disconnettiSeriale();
    cypress = new TconnectScheda(this);
    cypress->logFolder = m_imp.cartella;
    portaBoot = m_imp.porta;
    baudRateBoot = m_imp.baud;
    cypress->stopFlag = false;
    cypress->logFlag = true;
    cypress->settaCom(baudRateBoot, portaBoot);
    cypress->connettiSeriale();
    // The form's own port takes the line and its rate but is connected by the update's
    // first bootloader request: the board client holds the line now, and a serial device
    // opens once (a second open of it is refused), so opening it here would fail.
    boot.portaSeriale->setPort(portaBoot);
    boot.portaSeriale->setBaudRate(static_cast<qint32>(baudRateBoot));
    baudCombo->clear();
    for (const quint32 b : {9600u, 19200u, 38400u, 57600u, 115200u, 230400u, 460800u})
        baudCombo->addItem(QString::number(b));
    baudCombo->setCurrentText(QString::number(baudRateBoot));
    indirizzoEdit->setText(indirizzoScheda);
    const QString r = cypress->leggiVersione(indirizzoScheda);
    if (r != QLatin1String("ERRORE")) {
        impiantoLbl->setText(T(m_imp.piastre ? QStringLiteral("IMPIANTO PROVA FRENI A PIATTAFORME")
                                             : QStringLiteral("IMPIANTO PROVA FRENI A RULLI")));
        percorsoFile = QDir(m_imp.cartella).filePath(immagineFirmware(m_imp.piastre, m_imp.modello, true));
        marcaLbl->setText(QStringLiteral("Orvane s.r.l."));
        modelloLbl->setText(m_imp.modello);
        firmwareLbl->setText(versioneFirmware(r));
    } else {
        percorsoFile = QDir(m_imp.cartella).filePath(immagineFirmware(m_imp.piastre, m_imp.modello, false));
        impiantoLbl->setText(T(QStringLiteral("CONNESSIONE NON RIUSCITA...PREMERE AVANTI SE STRUMENTO GIA' IN BOOTLOAD MODE")));
    }
    percorsoEdit->setText(percorsoFile);
    numSerieLbl->setText(m_imp.numeroSerie);
    avantiBtn->setEnabled(true);
}

void TformBootloader::aggiorna(bool paginaPiastre)
{
    avantiBtn->setEnabled(false);
    stato(T(QStringLiteral("AGGIORNAMENTO IN CORSO...")));
    const bool ok = boot.bootloader(*cypress, indirizzoScheda, portaBoot, percorsoFile, *this);
    if (!ok) {
        avantiBtn->setText(T(QStringLiteral("RIPROVA")));
        platform::messageBox(T(QStringLiteral("Errore durante l'avvio del bootloader.")));
        avantiBtn->setEnabled(true);
        if (paginaPiastre)
            portaCombo->setVisible(true);
        return;
    }
    avantiBtn->setText(paginaPiastre ? QStringLiteral("CHIUDI") : T(QStringLiteral("CHIUDI")));
    pagine->setCurrentWidget(pagina3);
    avantiBtn->setEnabled(true);
    finaleLbl->setText(T(QStringLiteral("Aggiornamento completato.")));
    if (paginaPiastre) {
        portaCombo->setVisible(false);
        baudCombo->setVisible(false);
    }
    // The link is taken up again at the configured rate, not at the bootloader's 57600: the
    // board's application answers at its own rate, and at 57600 a board just updated would
    // be reported as silent ("Strumento non risponde").
    boot.portaSeriale->setBaudRate(static_cast<qint32>(baudRateBoot));
    cypress->stopFlag = false;
    Attendi(1000);
    cypress->settaCom(baudRateBoot, portaBoot);
    cypress->connettiSeriale();
    stato(T(QStringLiteral("Verifica dati strumento...")));
    Attendi(2000);
    const QString r = cypress->leggiVersione(indirizzoScheda);
    if (r != QLatin1String("ERRORE")) {
        stato(T(QStringLiteral("Verifica dati strumento...OK")));
        marca3Lbl->setText(QStringLiteral("Orvane s.r.l."));
        modello3Lbl->setText(m_imp.modello);
        // The reply without its last 15 characters, and the serial number among them: the
        // 5 characters that start 13 from the end (a shorter reply gives what it has).
        firmware3Lbl->setText(Copy(r, 1, static_cast<int>(r.size()) - 15));
        numSerie3Lbl->setText(Copy(r, static_cast<int>(r.size()) - 12, 5));
    } else {
        platform::messageBox(T(QStringLiteral("Strumento non risponde")));
    }
}

void TformBootloader::avantiBtnClick()
{
    QWidget* p = pagine->currentWidget();
    if (p == pagina0) {
        avantiBtn->setText(T(QStringLiteral("AVANTI")));
        pagine->setCurrentWidget(m_imp.piastre ? pagina2 : pagina1);
        portaCombo->setVisible(m_imp.piastre);
        baudCombo->setVisible(m_imp.piastre);
    } else if (p == pagina1) {
        aggiorna(false);
    } else if (p == pagina2) {
        if (portaCombo->currentIndex() < 0) {
            platform::messageBox(T(QStringLiteral("Selezionare porta seriale 232 per eseguire aggiornamento")));
            return;
        }
        aggiorna(true);
    } else {
        accept();
    }
}

void TformBootloader::sfogliaBtnClick()
{
    const QString f = platform::openFileName(QString(), m_imp.cartella, QStringLiteral("cyacd file (*.cyacd)"), this);
    if (!f.isEmpty())
        percorsoEdit->setText(f);
}
