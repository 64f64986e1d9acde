#include "app/formdirveicoli.h"

#include "app/formerroriformali.h"
#include "platform/dialogs.h"
#include "provacomune/aperturaform.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

TFORMDIRVEICOLI::TFORMDIRVEICOLI(const TCONTESTOFORM& contesto, QWidget* parent) : TFORMELENCO(contesto, parent)
{
    setObjectName("FORMDIRVEICOLI");
    setWindowTitle("Veicoli in attesa");
    auto* v = new QVBoxLayout(this);
    // The title is a control of its own, named, so that the form's translation reaches it.
    TITOLO = new QLabel("Veicoli in attesa", this);
    TITOLO->setObjectName("TITOLO");
    v->addWidget(TITOLO);
    TABACC = new QTableWidget(0, 4, this);
    TABACC->setObjectName("TABACC");
    TABACC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TABACC->setSelectionBehavior(QAbstractItemView::SelectRows);
    TABACC->setSelectionMode(QAbstractItemView::SingleSelection);
    TABACC->verticalHeader()->hide();
    TABACC->verticalHeader()->setDefaultSectionSize(68);
    TABACC->setIconSize(QSize(128, 68));
    disegnaTipo(TABACC, false);
    QFont f("Verdana");
    f.setPointSize(16);
    TABACC->setFont(f);
    v->addWidget(TABACC, 1);
    AGGIORNABTN = new QPushButton("Aggiorna (F1)", this);
    AGGIORNABTN->setObjectName("AGGIORNABTN");
    AGGIORNABTN->setAutoDefault(false);
    auto* bottoni = new QHBoxLayout;
    bottoni->addWidget(AGGIORNABTN);
    bottoni->addWidget(OKBTN);
    bottoni->addWidget(ANNULLABTN);
    v->addLayout(bottoni);
    Action3 = new QAction(this);
    Action3->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(Action3);
    connect(Action3, &QAction::triggered, AGGIORNABTN, &QPushButton::click);
    connect(AGGIORNABTN, &QPushButton::clicked, this, &TFORMDIRVEICOLI::Aggiorna_Veicoli);
    connect(OKBTN, &QPushButton::clicked, this, &TFORMDIRVEICOLI::OKBTNClick);
    // Modal, maximised and borderless: the list takes the whole screen, down to the
    // smallest a bench PC has.
    setWindowFlag(Qt::FramelessWindowHint);
    dimensioneProgetto(kProgetto);
    preparaApertura(*this, kProgetto);
}

int TFORMDIRVEICOLI::versione() const
{
    return m_contesto.programma ? m_contesto.programma->VERSIONE_FIRMWARE : 200;
}

void TFORMDIRVEICOLI::showEvent(QShowEvent* event)
{
    TFORMELENCO::showEvent(event);
    FormShow();
}

void TFORMDIRVEICOLI::FormShow()
{
    if (m_contesto.traduciForm)
        m_contesto.traduciForm(this);
    // The digit keys stay whatever the pedal-force device: this list has no box to type in,
    // so "3" and "4" always confirm and cancel here.
    const int lingua = m_contesto.configurazione("LINGUA").toInt();
    if (lingua == 1040) {
        TABACC->setHorizontalHeaderLabels({" ", "Targa", "Protocollo", "Marca Modello"});
        if (m_contesto.linguaForm)
            m_contesto.linguaForm(this, "ITA");
    } else if (lingua == 2057) {
        TABACC->setHorizontalHeaderLabels({" ", "Lic.Plate", "Protocol", "Brand & Model"});
        if (m_contesto.linguaForm)
            m_contesto.linguaForm(this, "ENG");
    } else {
        TABACC->setHorizontalHeaderLabels({"", "", "", ""});
    }
    Aggiorna_Veicoli();
}

void TFORMDIRVEICOLI::Aggiorna_Veicoli()
{
    const TPROGRAMMA* p = m_contesto.programma;
    m_righe = p ? ELENCO_PRENOTAZIONI(p->MCTC_DIR_IN_PFR, p->MOTO_DIR_IN_PFR, versione()) : QList<RIGAPRENOTAZIONE>{};
    // No pending booking still leaves one empty row; confirming it names no booking and is
    // refused (see OKBTNClick).
    TABACC->setRowCount(0);
    TABACC->setRowCount(std::max(1, static_cast<int>(m_righe.size())));
    for (int r = 0; r < m_righe.size(); ++r) {
        const RIGAPRENOTAZIONE& riga = m_righe.at(r);
        auto* tipo = new QTableWidgetItem(iconaTipo(riga.TIPO), riga.TIPO);
        TABACC->setItem(r, 0, tipo);
        TABACC->setItem(r, 1, new QTableWidgetItem(riga.TARGA));
        TABACC->setItem(r, 2, new QTableWidgetItem(riga.PROTOCOLLO));
        TABACC->setItem(r, 3, new QTableWidgetItem(riga.MARCAMODELLO));
    }
    TABACC->selectRow(0);
}

void TFORMDIRVEICOLI::resizeEvent(QResizeEvent* event)
{
    TFORMELENCO::resizeEvent(event);
    const int w = width() / 30;
    TABACC->setColumnWidth(0, w * 3);
    TABACC->setColumnWidth(1, w * 7);
    TABACC->setColumnWidth(2, w * 7);
    TABACC->setColumnWidth(3, std::max(0, w * 13 - 5));
}

// The booking loaded is the file the chosen row was read from, not the booking number plus
// the protocol's extension looked for again: a file named longer than its 8-character
// booking number would name another file or none, and a motorcycle booking listed from the
// car folder would be replaced by a file of the motorcycle folder, whose vehicle the row
// did not show. Either would load (and check) a vehicle other than the one confirmed. This
// mends that plainly wrong result. An empty row names no booking and is refused before any load: a file
// named by the folder and the extension alone can only be missing.
void TFORMDIRVEICOLI::OKBTNClick()
{
    const int r = TABACC->currentRow();
    const RIGAPRENOTAZIONE riga = r >= 0 && r < m_righe.size() ? m_righe.at(r) : RIGAPRENOTAZIONE{};
    PROTOCOLLO = riga.PROTOCOLLO;
    TIPOVEICOLO = riga.TIPO;
    FILEPRENOTAZIONE = riga.FILE;
    if (!m_contesto.programma)
        return;
    TPROGRAMMA& p = *m_contesto.programma;
    const TLOGSCAMBIO log{p.EXE_DIR, "mctcnet.log"};
    const ESITOPRENOTAZIONE esito = CARICA_PRENOTAZIONE(riga, versione(), m_contesto.verifica, p.VEICOLOINESAME, log);
    if (esito.accettata) {
        accept();
        return;
    }
    if (!esito.messaggio.isEmpty()) {
        platform::messageBox(m_contesto.tr(esito.messaggio), {}, QMessageBox::Ok, QMessageBox::Warning, this);
        return;
    }
    TFORMERRORIFORMALI errori(m_contesto, this);
    errori.ELENCOERRORI = esito.errori;
    errori.exec();
}
