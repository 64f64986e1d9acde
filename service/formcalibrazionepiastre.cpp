#include "service/formcalibrazionepiastre.h"

#include "service/comandischedepiastre.h"
#include "service/operazionitaratura.h"
#include "service/ridimensionaform.h"
#include "service/tastiform.h"
#include "provacomune/aperturaform.h"
#include "provacomune/pedometro.h"
#include "service/servizitaratura.h"

#include "instruments/connectped.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "stato/programma.h"

#include "common/cadenza.h"
#include "common/helpers.h"
#include "platform/clock.h"
#include "platform/serialport.h"

#include "engine/pstrnotify.h"

#include <QScopeGuard>
#include <QHBoxLayout>

#include <cmath>
#include <vector>

#include <QGridLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kErrorLog = QStringLiteral("error.log");
// The shares of the window's height: the title and the key row one each, the page twelve.
constexpr int kQuotaRiga = 1;
constexpr int kQuotaPagina = 12;
const QString kErrore = QStringLiteral("ERRORE");

// The labels of the pages share one font: the group of ridimensionaCaratteri.
constexpr int kGruppoPagina = 1;

QLabel* nuova(const QString& nome, const QString& testo = {})
{
    auto* l = new QLabel(testo);
    l->setObjectName(nome);
    return l;
}

QLabel* etichetta(QGridLayout* g, const QString& nome, int r, int c, const QString& testo = {})
{
    QLabel* l = nuova(nome, testo);
    g->addWidget(l, r, c);
    return l;
}

int arrotondaIntero(double v)
{
    return std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<int>(std::nearbyint(v)) : 0;
}

} // namespace

TFORMCALIBRAZIONEPIASTRE::TFORMCALIBRAZIONEPIASTRE(TPROGRAMMA& programma, TSERVIZITARATURA& servizi, QWidget* parent)
    : QDialog(parent), m_p(programma), m_s(servizi), m_caratteri(*this, RegoleCaratteri::Vista)
{
    setObjectName(QStringLiteral("FORMCALIBRAZIONEPIASTRE"));   // as the language table names the form
    setWindowTitle(QStringLiteral("Calibrazione Provafreni"));
    if (m_p.ConnectPiatsre)
        m_piastre = std::make_unique<TCOMANDISCHEDEPIASTRE>(*m_p.ConnectPiatsre);
    auto* v = new QVBoxLayout(this);
    auto* titolo = new QLabel(QStringLiteral("Calibrazione sensori provafreni"));
    titolo->setObjectName(QStringLiteral("LbStaticText1"));
    v->addWidget(titolo, kQuotaRiga);
    pagine = new QStackedWidget;
    v->addWidget(pagine, kQuotaPagina);

    // Four and six plates: one row per plate with its weight and brake force and their raw
    // values under a head row, then the axle and vehicle totals in kilograms and newtons
    // (decanewtons on a truck bench) under their own head, and the two pedal meters under
    // theirs. Every row has its caption; the page's texts share one font (property
    // "gruppo").
    auto* piastre = new QWidget;
    piastre->setObjectName(QStringLiteral("PANELCALIBRAZIONE"));
    auto* g = new QGridLayout(piastre);
    etichetta(g, "LABPESO", 0, 1, QStringLiteral("Peso"));
    LABPPM[0] = etichetta(g, "LABPPMPESO", 0, 2, QStringLiteral("PPM"));
    etichetta(g, "LABFRENO", 0, 3, QStringLiteral("Freno"));
    LABPPM[1] = etichetta(g, "LABPPMFRENO", 0, 4, QStringLiteral("PPM"));
    static const char* nomi[] = {"", "Ant. SX", "Ant. SX", "Ant. DX", "Ant. DX", "Pos. SX", "Pos. SX",
                                 "Pos. DX", "Pos. DX", "Ant. CN", "Ant. CN", "Pos. CN", "Pos. CN"};
    // The plates' places as the controls' names spell them; the centre plates are those of
    // the six-plate plant (suffix 6).
    static const char* posti[] = {"ANT_SX", "ANT_DX", "POS_SX", "POS_DX", "ANT_CN", "POS_CN"};
    const auto posto = [](int piastra) { return QString::fromLatin1(posti[piastra - 1]); };
    const auto suffisso = [](int piastra) { return piastra > 4 ? QStringLiteral("6") : QString(); };
    for (int c = 1; c <= 12; ++c) {
        const auto i = static_cast<std::size_t>(c);
        const int piastra = (c + 1) / 2;
        const int colonna = c % 2 ? 1 : 3;
        // Weight (P...) on the odd channel, brake force (F...) on the even one.
        const QString nome = (c % 2 ? QStringLiteral("P") : QStringLiteral("F")) + posto(piastra);
        if (c % 2)
            didascaliePiastre[static_cast<std::size_t>(piastra)] =
                etichetta(g, QStringLiteral("LABP") + QString(posto(piastra)).remove('_') + suffisso(piastra), piastra, 0,
                          QString::fromLatin1(nomi[c]));
        valore[i] = etichetta(g, nome + QStringLiteral("_VA") + suffisso(piastra), piastra, colonna, QStringLiteral("0"));
        grezzo[i] = etichetta(g, nome + QStringLiteral("_PPM") + suffisso(piastra), piastra, colonna + 1);
    }
    etichetta(g, "LABKG", 7, 1, QStringLiteral("Kg"));
    LbStaticText32 = etichetta(g, "LbStaticText32", 7, 3, QStringLiteral("N"));
    etichetta(g, "LABPESOANT", 8, 0, QStringLiteral("Asse Ant."));
    PESOANTKG = etichetta(g, "PESOANTKG", 8, 1);
    PESOANTN = etichetta(g, "PESOANTN", 8, 3);
    etichetta(g, "LABPESOPOS", 9, 0, QStringLiteral("Asse Pos."));
    PESOPOSKG = etichetta(g, "PESOPOSKG", 9, 1);
    PESOPOSN = etichetta(g, "PESOPOSN", 9, 3);
    etichetta(g, "LABPESOTOTALE", 10, 0, QStringLiteral("Totale"));
    PESOTOTALEKG = etichetta(g, "PESOTOTALEKG", 10, 1);
    PESOTOTALEN = etichetta(g, "PESOTOTALEN", 10, 3);
    PEDLAB1 = etichetta(g, "PEDLAB1", 11, 1, QStringLiteral("Pedometro 1"));
    PEDLAB2 = etichetta(g, "PEDLAB2", 11, 3, QStringLiteral("Pedometro 2"));
    etichetta(g, "LABSFORZOCOMANDO", 12, 0, QStringLiteral("Sforzo al Comando"));
    PEDVAL1 = etichetta(g, "PEDVAL1", 12, 1);
    PEDVAL2 = etichetta(g, "PEDVAL2", 12, 3);
    for (int c = 0; c < 5; ++c)
        g->setColumnStretch(c, 1);
    pagine->addWidget(piastre);

    PANELVERIFICAPERIODICA = new QWidget;
    PANELVERIFICAPERIODICA->setObjectName(QStringLiteral("PANELVERIFICAPERIODICA"));
    // One row per plate, its weight and its brake force.
    auto* vp = new QGridLayout(PANELVERIFICAPERIODICA);
    etichetta(vp, "LABVERIFICAPESO", 0, 1, QStringLiteral("Peso"));
    etichetta(vp, "LABVERIFICAFRENO", 0, 2, QStringLiteral("Freno"));
    for (int c = 1; c <= 8; ++c) {
        const int piastra = (c + 1) / 2;
        if (c % 2)
            etichetta(vp, QStringLiteral("LABVERIFICA%1").arg(piastra), piastra, 0, QString::fromLatin1(nomi[c]));
        valoreVerifica[static_cast<std::size_t>(c)] =
            etichetta(vp, (c % 2 ? QStringLiteral("PESO_") : QStringLiteral("FRENO_")) + QString(posto(piastra)).remove('_')
                              + QStringLiteral("_VP"),
                      piastra, c % 2 ? 1 : 2, QStringLiteral("0"));
    }
    for (int c = 0; c < 3; ++c)
        vp->setColumnStretch(c, 1);

    // Ten plates: one plate at a time, chosen by its button; the chosen plate's weight and
    // brake force and the pedal force, each in kilograms and newtons.
    auto* dieci = new QWidget;
    dieci->setObjectName(QStringLiteral("panelcalibrazione10piastre"));
    auto* d = new QGridLayout(dieci);
    static const char* didascalie[] = {"", "P5 SX", "P5 DX", "P4 SX", "P4 DX", "P3 SX",
                                       "P3 DX", "P2 SX", "P2 DX", "P1 SX", "P1 DX"};
    for (int p = 1; p <= 10; ++p) {
        auto* b = new QPushButton(QString::fromLatin1(didascalie[p]));
        b->setObjectName(QStringLiteral("P%1").arg(p));
        // Ten in a row share the width the window has: their captions follow (resize).
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        d->addWidget(b, 0, p - 1);
        d->setColumnStretch(p - 1, 1);
        P[static_cast<std::size_t>(p)] = b;
        connect(b, &QPushButton::clicked, this, [this, p, b] {
            VUVIVEDDAVISUALIZZARE = p;
            LbStaticText35->setText(b->text());
        });
    }
    // Below the buttons: the caption over four columns, the two values over three each.
    const auto riga = [d](QLabel* didascalia, QLabel* kg, QLabel* n, int r) {
        d->addWidget(didascalia, r, 0, 1, 4);
        d->addWidget(kg, r, 4, 1, 3);
        d->addWidget(n, r, 7, 1, 3);
    };
    // The chosen plate's name over its values.
    LbStaticText35 = nuova(QStringLiteral("LbStaticText35"), QStringLiteral("P5 SX"));
    d->addWidget(LbStaticText35, 1, 0, 1, 10);
    riga(new QLabel, nuova(QStringLiteral("LABKG10"), QStringLiteral("Kg")), nuova(QStringLiteral("LABN10"), QStringLiteral("N")), 2);
    EDVALOREPESOTOT = nuova(QStringLiteral("EDVALOREPESOTOT"));
    EDVALOREPESOTOTN = nuova(QStringLiteral("EDVALOREPESOTOTN"));
    riga(nuova(QStringLiteral("LABPESO10"), QStringLiteral("Peso")), EDVALOREPESOTOT, EDVALOREPESOTOTN, 3);
    EDVALOREFRENO = nuova(QStringLiteral("EDVALOREFRENO"));
    EDVALOREFRENON = nuova(QStringLiteral("EDVALOREFRENON"));
    riga(nuova(QStringLiteral("LABFRENO10"), QStringLiteral("Freno")), EDVALOREFRENO, EDVALOREFRENON, 4);
    LbStaticText37 = nuova(QStringLiteral("LbStaticText37"), QStringLiteral("Sforzo al Comando"));
    EDSFORZOCOMANDO = nuova(QStringLiteral("EDSFORZOCOMANDO"));
    EDSFORZOCOMANDON = nuova(QStringLiteral("EDSFORZOCOMANDON"));
    riga(LbStaticText37, EDSFORZOCOMANDO, EDSFORZOCOMANDON, 5);
    pagine->addWidget(dieci);
    // Brought to the front over the readings when shown: a page of its own, after the
    // plates' pages, so that the readings keep their whole room when it is not.
    pagine->addWidget(PANELVERIFICAPERIODICA);
    // The pages' and the panel's texts in one font, fitted to the longest value they show
    // (a plate that did not answer reads "-10000").
    for (QWidget* pagina : {piastre, dieci, PANELVERIFICAPERIODICA})
        for (QLabel* l : pagina->findChildren<QLabel*>())
            l->setProperty("gruppo", kGruppoPagina);
    std::vector<QLabel*> valori{PESOANTKG, PESOANTN, PESOPOSKG, PESOPOSN, PESOTOTALEKG, PESOTOTALEN, PEDVAL1, PEDVAL2,
                                EDVALOREPESOTOT, EDVALOREPESOTOTN, EDVALOREFRENO, EDVALOREFRENON, EDSFORZOCOMANDO,
                                EDSFORZOCOMANDON};
    for (std::size_t c = 1; c <= 12; ++c) {
        valori.push_back(valore[c]);
        valori.push_back(grezzo[c]);
        if (c <= 8)
            valori.push_back(valoreVerifica[c]);
    }
    for (QLabel* l : valori)
        l->setProperty("testoMassimo", QStringLiteral("-100000"));

    auto* bottoni = new QHBoxLayout;
    ZEROSENSORI = new QPushButton(QStringLiteral("Zero Sensori (F1)"));
    VERIFICAPERIODICABTN = new QPushButton(QStringLiteral("Verifica Periodica (F2)"));
    OKBTN = new QPushButton(QStringLiteral("Chiudi (F4)"));
    ZEROSENSORI->setObjectName(QStringLiteral("ZEROSENSORI"));
    VERIFICAPERIODICABTN->setObjectName(QStringLiteral("VERIFICAPERIODICABTN"));
    OKBTN->setObjectName(QStringLiteral("OKBTN"));
    for (QPushButton* b : {ZEROSENSORI, VERIFICAPERIODICABTN, OKBTN})
        bottoni->addWidget(b);
    v->addLayout(bottoni, kQuotaRiga);
    connect(ZEROSENSORI, &QPushButton::clicked, this, [this] { ZEROSENSORIClick(); });
    connect(VERIFICAPERIODICABTN, &QPushButton::clicked, this, [this, piastre, dieci] {
        // Shown, the panel goes back to the bench's own page (ten plates, or four and six).
        QWidget* banco = m_p.NUMPIASTRETOT == 10 ? dieci : piastre;
        pagine->setCurrentWidget(PANELVERIFICAPERIODICA->isHidden() ? PANELVERIFICAPERIODICA : banco);
        m_caratteri.adatta();
    });
    connect(OKBTN, &QPushButton::clicked, this, [this] { AVVIACALIBRAZIONE = false; reject(); });
    // Every text and button takes its share of the window: the fonts follow the space,
    // never the other way round (a font fitted to a height must not change that height,
    // nor move the columns it was fitted to).
    for (QLabel* l : findChildren<QLabel*>())
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    for (QPushButton* b : {ZEROSENSORI, VERIFICAPERIODICABTN, OKBTN})
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    senzaInvio(*this);
    preparaApertura(*this, kProgettoServizio);
}

TFORMCALIBRAZIONEPIASTRE::~TFORMCALIBRAZIONEPIASTRE() = default;

void TFORMCALIBRAZIONEPIASTRE::log(const QString& testo, bool sempre)
{
    if (sempre || m_p.FLAGDEBUG)
        ScriviLog(m_p.EXE_DIR, kErrorLog, testo);
}

void TFORMCALIBRAZIONEPIASTRE::segna(QWidget* w, bool rispose)
{
    w->setStyleSheet(rispose ? QStringLiteral("background-color:green;color:white")
                             : QStringLiteral("background-color:red;color:yellow"));
}

void TFORMCALIBRAZIONEPIASTRE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_attivata) {
        m_attivata = true;
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

bool TFORMCALIBRAZIONEPIASTRE::event(QEvent* e)
{
    if (e->type() != PstrNotifyEvent::eventType())
        return QDialog::event(e);
    const auto* n = static_cast<const PstrNotifyEvent*>(e);
    switch (azioneNotifica(n->code(), m_p.TIPOSCHEDA)) {
    case AzioneNotifica::Mostra:
        if (n->hasLettura())
            Visualizza_Valori(campioneDaLettura(n->lettura()));
        break;
    case AzioneNotifica::Ferma:
        AVVIACALIBRAZIONE = false;
        reject();
        break;
    case AzioneNotifica::Nessuna:
        break;
    }
    return true;
}

void TFORMCALIBRAZIONEPIASTRE::Visualizza_Valori(const CellInfo_PstrFreniKvr& campione)
{
    const TVALORIVISTA v = valoriCampione(campione);
    for (std::size_t c = 1; c <= 8; ++c) {
        valore[c]->setText(QString::number(v.canale[c]));
        valoreVerifica[c]->setText(valore[c]->text());
    }
    PEDVAL1->setText(QString::number(v.ped1));
    PEDVAL2->setText(QString::number(v.ped2));
    mostra(v);
}

void TFORMCALIBRAZIONEPIASTRE::done(int r)
{
    AVVIACALIBRAZIONE = false;
    m_chiusa = true;
    // The plate library's engine goes with the view.
    if (m_p.ConnectPiatsre)
        m_p.ConnectPiatsre->vuvived.DeleteDll();
    if (m_p.cypress)
        m_p.cypress->stopFlag = true;
    // While the reading runs, a request of it may be waiting on the board line: the lines
    // are released as the loop ends (FormActivate), never under the request. Mends a port
    // closed under a pending request, whose wait would go on reading a closed device.
    if (!m_inCorso)
        scollega();
    QDialog::done(r);
}

void TFORMCALIBRAZIONEPIASTRE::scollega()
{
    // The board line, then the pedal meter's.
    if (m_p.cypress)
        m_p.cypress->disconnettiSeriale();
    if (m_p.ConnectPed)
        m_p.ConnectPed->disconnettiSerialePedalometro();
}

void TFORMCALIBRAZIONEPIASTRE::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F4:
    case Qt::Key_4:
        OKBTN->click();
        return;
    case Qt::Key_F1:
    case Qt::Key_1:
        ZEROSENSORI->click();
        return;
    case Qt::Key_F2:
        VERIFICAPERIODICABTN->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TFORMCALIBRAZIONEPIASTRE::connessione()
{
    // The designed captions in the configured language, at every connection step.
    m_s.Imposta_lingua_programma(this);
    const int n = m_p.NUMPIASTRETOT;
    pagine->setCurrentIndex(n == 10 ? 1 : 0);
    VERIFICAPERIODICABTN->setVisible(n != 10 && n != 6);
    // The centre plates' rows on a six-plate bench only; the raw values with the debug
    // option only.
    for (std::size_t c = 1; c <= 12; ++c) {
        const bool riga = c <= 8 || n > 4;
        if (c % 2)
            didascaliePiastre[(c + 1) / 2]->setVisible(riga);
        valore[c]->setVisible(riga);
        grezzo[c]->setVisible(riga && m_p.FLAGDEBUG);
    }
    for (QLabel* l : LABPPM)
        l->setVisible(m_p.FLAGDEBUG);
    // The ten plates' selectors and the pedal force start navy; each takes green or red
    // when its board answers its version request, or does not.
    // The four and six plates' page: the plates' and the pedal meters' captions navy too,
    // until the connection's outcome colours them.
    const QString navy = QStringLiteral("background-color:rgb(0,64,128);color:white");
    if (n == 10) {
        for (std::size_t p = 1; p <= 10; ++p)
            P[p]->setStyleSheet(navy);
        LbStaticText37->setStyleSheet(navy);
    } else {
        for (QLabel* l : {PEDLAB1, PEDLAB2})
            l->setStyleSheet(navy);
        for (std::size_t p = 1; p <= 6; ++p)
            didascaliePiastre[p]->setStyleSheet(navy);
    }
    m_caratteri.adatta();
    LbStaticText32->setText(m_p.TIPOIMPIANTO == QLatin1String("AUTOCARRO") ? QStringLiteral("daN") : QStringLiteral("N"));
    m_ultimaRisposta.clear();
    m_schedaPiastra.fill(std::nullopt);
    // The pedal meter on its own line once the plate electronics are reached, by the rule of
    // every form (pedometro.h): none without a pedal-force device (0), which mends a line
    // taken from another device (the pedal port of a bench without a meter is a number left
    // from an earlier set-up). A line that does not open is not noticed here.
    const auto pedometro = [this] {
        connettiPedometro(m_p.ConnectPed, m_s.CONFIGURAZIONE.TIPOPEDOMETRO, m_s.CONFIGURAZIONE.NUMPORTAPED);
    };
    if (m_p.TIPOSCHEDA == 0) {
        // The older plate boards on their own line.
        TConnectPIASTRE* c = m_p.ConnectPiatsre;
        if (c)
            c->OPENCOM(QStringLiteral("COM") + QString::number(m_s.CONFIGURAZIONE.NUMPORTA));
        // No version is asked of these boards: the plates count as there and the reading
        // runs; a line that did not open shows each plate's "-10000".
        RISP = 3;
        pedometro();
        coloraDidascalie();
        if (m_p.cypress)
            m_p.cypress->stopFlag = false;
        return c != nullptr;
    }
    TconnectScheda* s = m_p.cypress;
    // Another kind of board connects nothing and has nothing to read: the captions take
    // the outcome RISP keeps, and the view stays as it is until it is closed, as a reading
    // loop without reads would leave it.
    if (m_p.TIPOSCHEDA != 1 || !s) {
        coloraDidascalie();
        return false;
    }
    s->settaCom(m_p.BAUDRATE, QStringLiteral("\\\\.\\COM") + QString::number(m_s.CONFIGURAZIONE.NUMPORTA));
    s->connettiSeriale();
    s->stopFlag = false;
    m_s.importaParametri(QStringLiteral("PIASTRE"));
    bool ok = false;
    if (n == 10) {
        for (int ch = 2; ch <= 20; ch += 2) {
            m_ultimaRisposta = s->leggiVersione(QString::number(s->canaliINDIRIZZO[ch]));
            const bool rispose = m_ultimaRisposta != kErrore;
            m_rossa[static_cast<std::size_t>(ch / 2)] = !rispose;
            segna(P[static_cast<std::size_t>(ch / 2)], rispose);
            if (rispose) {
                log(QStringLiteral("PIATTAFORMA %1:%2").arg(ch / 2).arg(m_ultimaRisposta), false);
                ok = true;
            } else {
                log(QStringLiteral("ERRORE COMUNICAZIONE SCHEDA"), true);
            }
        }
        m_ultimaRisposta = s->leggiVersione(QStringLiteral("35"));
        m_pedaleRosso = m_ultimaRisposta == kErrore;
        segna(LbStaticText37, !m_pedaleRosso);
    } else {
        m_ultimaRisposta = s->leggiVersione(m_p.INDIRIZZOVUVIVED);
        ok = m_ultimaRisposta != kErrore;
        log(ok ? QStringLiteral("Scheda centrale ") + m_ultimaRisposta : QStringLiteral("ERRORE COMUNICAZIONE SCHEDA"), !ok);
        if (n == 6 && ok && m_ultimaRisposta.contains(QLatin1String("NP"))) {
            // One board a plate at consecutive addresses from the first: each is asked in
            // turn and its plate's caption shows whether it answered; the first board's
            // outcome stands for the connection, the last board's reply for the reading.
            bool numero = false;
            const int primo = m_p.INDIRIZZOVUVIVED.trimmed().toInt(&numero);
            for (int o = 2; o <= n; ++o) {
                // An address that is not a number is never made one: the request is refused.
                m_ultimaRisposta = s->leggiVersione(numero ? QString::number(primo + o - 1) : QString());
                m_schedaPiastra[static_cast<std::size_t>(o)] = m_ultimaRisposta != kErrore;
            }
        } else if (n == 6 && ok) {
            m_ultimaRisposta = s->leggiVersione(m_p.INDIRIZZOPIASTRECX);
            ok = m_ultimaRisposta != kErrore;
            if (!ok)
                log(QStringLiteral("ERRORE COMUNICAZIONE SECONDA SCHEDA (#4)"), true);
            else {
                log(QStringLiteral("Scheda centrale (4) [CENTRALE]") + m_ultimaRisposta, false);
                m_ultimaRisposta = s->leggiVersione(m_p.INDIRIZZOPIASTREDX);
                ok = m_ultimaRisposta != kErrore;
                if (!ok)
                    log(QStringLiteral("ERRORE COMUNICAZIONE TERZA SCHEDA (#8)"), true);
                else
                    log(QStringLiteral("Scheda centrale (8) [DESTRA]") + m_ultimaRisposta, false);
            }
        } else if (ok && n != 6) {
            const QString modello = m_s.CONFIGURAZIONE.TIPOPFR.mid(6, 3);
            if (modello == QLatin1String("RMZ") || modello == QLatin1String("RMY")) {
                m_ultimaRisposta = s->leggiVersione(m_p.INDIRIZZOPIASTREDX);
                ok = m_ultimaRisposta != kErrore;
                if (!ok)
                    log(QStringLiteral("ERRORE COMUNICAZIONE SECONDA SCHEDA (#8)"), true);
                else
                    log(QStringLiteral("Scheda centrale (8) [DESTRA]") + m_ultimaRisposta, false);
            }
        }
    }
    pedometro();
    const bool ped = m_s.CONFIGURAZIONE.TIPOPEDOMETRO == 2 ? m_p.distaloFlag : true;
    RISP = ok && ped ? 3 : ok ? 1 : ped ? 2 : 0;
    if (n != 10 && m_ultimaRisposta != kErrore && s->azzeramentoPiastre(n))
        log(QStringLiteral("Azzeramento celle eseguite"), false);
    m_s.sincronizzaTaratura_Matrice_Tabella();
    coloraDidascalie();
    if (RISP != 0)
        s->stopFlag = false;
    if (m_ultimaRisposta == kErrore) {
        s->stopFlag = true;
        return false;
    }
    // With neither instrument (RISP 0) the reading runs all the same: whatever answered is
    // read (on a ten-plate bench each plate and the pedal board as its mark says).
    return true;
}

void TFORMCALIBRAZIONEPIASTRE::coloraDidascalie()
{
    // The plates' and the pedal meters' captions navy with white text; those of an
    // instrument that is missing (RISP) red with yellow text.
    const auto colora = [](QLabel* l, bool manca) {
        l->setStyleSheet(manca ? QStringLiteral("background-color:red;color:yellow")
                               : QStringLiteral("background-color:rgb(0,64,128);color:white"));
    };
    for (QLabel* l : {PEDLAB1, PEDLAB2})
        colora(l, RISP == 0 || RISP == 1);
    for (std::size_t p = 1; p <= 6; ++p) {
        if (RISP == 0 || RISP == 2 || !m_schedaPiastra[p])
            colora(didascaliePiastre[p], RISP == 0 || RISP == 2);
        else
            segna(didascaliePiastre[p], *m_schedaPiastra[p]);   // its own board: green, or red
    }
}

void TFORMCALIBRAZIONEPIASTRE::mostra(const TVALORIVISTA& v)
{
    PESOANTKG->setText(QString::number(v.anteriorKg));
    PESOANTN->setText(QString::number(v.anteriorN));
    PESOPOSKG->setText(QString::number(v.posteriorKg));
    PESOPOSN->setText(QString::number(v.posteriorN));
    PESOTOTALEKG->setText(QString::number(v.totaleKg));
    PESOTOTALEN->setText(QString::number(v.totaleN));
}

void TFORMCALIBRAZIONEPIASTRE::giroScheda()
{
    TconnectScheda* s = m_p.cypress;
    if (RISP == 1 || RISP == 3) {
        Tdaticanali dati;
        TdaticanaliADC adc;
        dati.fill(0);
        adc.fill(0);
        if (s->leggiDatiPiastre(m_p.INDIRIZZOVUVIVED, dati, adc, m_p.NUMPIASTRETOT)) {
            std::array<double, 13> canali{};
            for (int c = 1; c <= 12; ++c)
                canali[static_cast<std::size_t>(c)] = dati[c];
            const TVALORIVISTA v = valoriCanaliPiastre(canali, m_p.FLAGDEBUG, m_p.NUMPIASTRETOT);
            for (int c = 1; c <= 12; ++c) {
                valore[static_cast<std::size_t>(c)]->setText(QString::number(v.canale[static_cast<std::size_t>(c)]));
                if (c <= 8 && m_p.NUMPIASTRETOT <= 4)
                    valoreVerifica[static_cast<std::size_t>(c)]->setText(valore[static_cast<std::size_t>(c)]->text());
                grezzo[static_cast<std::size_t>(c)]->setText(m_p.FLAGDEBUG ? QString::number(adc[c]) : QString());
            }
            mostra(v);
        }
    }
    const bool distalo = m_s.CONFIGURAZIONE.TIPOPEDOMETRO == 2;
    PEDVAL1->setText(QString::number(distalo ? m_p.VALPED1 : m_p.ConnectPed ? m_p.ConnectPed->ped1 : 0));
    PEDVAL2->setText(QString::number(distalo ? m_p.VALPED2 : m_p.ConnectPed ? m_p.ConnectPed->ped2 : 0));
}

void TFORMCALIBRAZIONEPIASTRE::giroDieciPiastre()
{
    TconnectScheda* s = m_p.cypress;
    const int p = std::clamp(VUVIVEDDAVISUALIZZARE, 1, 10);
    if (!m_rossa[static_cast<std::size_t>(p)]) {
        for (int ch : {2 * p - 1, 2 * p}) {
            int v = 0;
            if (!s->leggiValoreCella(QString::number(s->canaliINDIRIZZO[ch]), QString::number(s->canaliHARDWARE[ch]), v))
                continue;
            if (v > 32767)
                v -= 65536;
            const double kg = s->conversioneADC_Chili(v, s->zeriCorretti[ch], ch % 2 ? QStringLiteral("PESO")
                                                                                     : QStringLiteral("FORZA"));
            (ch % 2 ? EDVALOREPESOTOT : EDVALOREFRENO)->setText(QString::number(arrotondaIntero(kg)));
            (ch % 2 ? EDVALOREPESOTOTN : EDVALOREFRENON)->setText(QString::number(arrotondaIntero(kg * kGravita)));
        }
    }
    if (!m_pedaleRosso) {
        int v = 0;
        if (s->leggiValoreCella(QStringLiteral("35"), QStringLiteral("9"), v)) {
            EDSFORZOCOMANDO->setText(QString::number(v));
            EDSFORZOCOMANDON->setText(QString::number(arrotondaIntero(v * kGravita)));
        }
    }
}

void TFORMCALIBRAZIONEPIASTRE::giroSchedePiastre()
{
    // A plate line that is not open leaves every plate without a reply ("-10000"), as a
    // request sent on it would. Nothing is sent on it: mends a log that grows without end,
    // each failed send adding its error line to the plate log, four at every round of a
    // loop without pause, for as long as the view stays open, until the disk is full.
    const bool aperta = m_p.ConnectPiatsre->com && m_p.ConnectPiatsre->com->isOpen();
    const bool distalo = m_s.CONFIGURAZIONE.TIPOPEDOMETRO == 2;
    PEDVAL1->setText(QString::number(distalo ? m_p.VALPED1 : m_p.ConnectPed ? m_p.ConnectPed->ped1 : 0));
    PEDVAL2->setText(QString::number(distalo ? m_p.VALPED2 : m_p.ConnectPed ? m_p.ConnectPed->ped2 : 0));
    for (int i = 1; i <= 4 && AVVIACALIBRAZIONE; ++i) {
        const auto r = aperta ? m_piastre->leggi(i) : std::nullopt;
        const TPIASTRAMOSTRATA m = m_vista.aggiorna(i, r.has_value(), r ? r->first : 0, r ? r->second : 0);
        // A plate that answered gives the totals of the four last weights; one without a
        // reply leaves them as they are.
        if (r)
            mostra(m_vista.totali(m_p.TIPOIMPIANTO == QLatin1String("AUTOCARRO")));
        for (QLabel* l : {valore[static_cast<std::size_t>(2 * i - 1)], valoreVerifica[static_cast<std::size_t>(2 * i - 1)]})
            l->setText(m.peso);
        for (QLabel* l : {valore[static_cast<std::size_t>(2 * i)], valoreVerifica[static_cast<std::size_t>(2 * i)]})
            l->setText(m.freno);
    }
}

void TFORMCALIBRAZIONEPIASTRE::FormActivate()
{
    // A view that was closed connects nothing again.
    if (m_inCorso || m_chiusa)
        return;
    m_inCorso = true;
    // Also when an exception ends the reading: the form may close afterwards.
    auto fine = qScopeGuard([this] { m_inCorso = false; });
    AVVIACALIBRAZIONE = true;
    m_riavvia = true;
    // F1 ends the running loop and asks for another connection step here, never from inside
    // it: the same connection step and new loop, without one more activation nested in the
    // running loop for every press (each press deepening the stack, the outer loops left
    // waiting beneath).
    while (AVVIACALIBRAZIONE && m_riavvia) {
        m_riavvia = false;
        VUVIVEDDAVISUALIZZARE = 1;
        const bool leggi = connessione();
        // A zeroing pressed while a request of the connection step waited is done now, and
        // its connection step follows.
        zeroInSospeso();
        if (!leggi) {
            if (m_riavvia)
                continue;
            break;
        }
        TCADENZA cadenza(periodoCicloDaTesto(m_s.readEntryValue(kSezionePeriodoCiclo, kChiavePeriodoCiclo,
                                                                QString::number(kPeriodoCicloPredefinitoMs))));
        cicloLettura(cadenza, [this] { return AVVIACALIBRAZIONE && !m_riavvia; }, [this] {
            ++m_giri;
            if (m_p.TIPOSCHEDA == 0 && m_piastre)
                giroSchedePiastre();
            else if (m_p.TIPOSCHEDA == 1 && m_p.NUMPIASTRETOT == 10)
                giroDieciPiastre();
            else if (m_p.TIPOSCHEDA == 1)
                giroScheda();
            zeroInSospeso();
        });
        if (m_p.cypress)
            m_p.cypress->stopFlag = true;
    }
    fine.dismiss();
    m_inCorso = false;
    // Closed (F4, Esc, the library's zeroing error) while it read: the lines are released
    // now that no request of the loop waits on them.
    if (m_chiusa)
        scollega();
}

void TFORMCALIBRAZIONEPIASTRE::ZEROSENSORIClick()
{
    if (m_p.TIPOSCHEDA == 0) {
        if (!m_p.ConnectPiatsre)
            return;
        // Mends a zeroing that upset the reading: pressed while a plate's request waits for
        // its reply, its commands would take that reply for theirs, and their own replies
        // would come as the replies of the next requests. It is done once the request has
        // returned.
        if (m_p.ConnectPiatsre->richiestaInCorso()) {
            m_zeroRichiesto = true;
            return;
        }
        m_p.ConnectPiatsre->AZZERAMENTOSENSORI();
        return;
    }
    if (m_p.TIPOSCHEDA != 1 || !m_p.cypress)
        return;
    // Mends a press that did nothing: pressed while a request of the view waits for its
    // reply, the zeroing would run inside that wait, where the board client refuses every
    // request of its own (each channel's zeroing failing, a line in the log for every try).
    // It is done once the request has returned, between two rounds of the reading.
    if (m_p.cypress->richiestaInCorso()) {
        m_zeroRichiesto = true;
        return;
    }
    if (m_p.NUMPIASTRETOT == 10) {
        for (int sw = 1; sw <= 20; ++sw) {
            const int hw = m_p.cypress->canaliHARDWARE[sw];
            for (int n = 1; n <= 3; ++n) {
                platform::clock().wait(50);
                if (m_p.cypress->azzeramentoSingoloCanale(QString::number(m_p.cypress->canaliINDIRIZZO[sw]), hw, sw)) {
                    log(QStringLiteral("Azzeramento canale %1 eseguito dopo %2 tentativi").arg(hw).arg(n), false);
                    break;
                }
                log(QStringLiteral("Errore azzeramento canale %1 vuvived %2 tentativo n.%3").arg(hw).arg(sw).arg(n), true);
            }
        }
    }
    // The connection step again, from the activation's own loop.
    m_riavvia = true;
    if (!m_inCorso)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TFORMCALIBRAZIONEPIASTRE::zeroInSospeso()
{
    if (!m_zeroRichiesto || m_chiusa || !AVVIACALIBRAZIONE || (m_p.cypress && m_p.cypress->richiestaInCorso())
        || (m_p.ConnectPiatsre && m_p.ConnectPiatsre->richiestaInCorso()))
        return;
    m_zeroRichiesto = false;
    ZEROSENSORIClick();
}

void TFORMCALIBRAZIONEPIASTRE::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_caratteri.ridimensionata(event->oldSize(), event->size());
}
