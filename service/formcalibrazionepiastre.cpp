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

    // Four plates: the plates' weights under their head, then their brake forces under
    // theirs (each with its raw value), the axle and vehicle totals in kilograms and newtons
    // (decanewtons on a truck bench) under their own head, and the two pedal meters under
    // theirs. Every row has its caption; the page's texts share one font (property
    // "gruppo").
    static const char* nomi[] = {"", "Ant. SX", "Ant. DX", "Pos. SX", "Pos. DX", "Ant. CN", "Pos. CN"};
    // The plates' places as the controls' names spell them; the centre plates are those of
    // the six-plate page.
    static const char* posti[] = {"", "ANT_SX", "ANT_DX", "POS_SX", "POS_DX", "ANT_CN", "POS_CN"};
    const auto posto = [](int piastra) { return QString::fromLatin1(posti[piastra]); };
    const auto nomePiastra = [](int piastra) { return QString::fromLatin1(nomi[piastra]); };
    // The head of a value column and its raw values' column (shown with the debug option).
    const auto teste = [](QGridLayout* g, int r, int c, const QString& suffisso, const QString& nome, const QString& testo,
                          QLabel*& ppm) {
        etichetta(g, QStringLiteral("LAB") + nome + suffisso, r, c, testo);
        ppm = etichetta(g, QStringLiteral("LABPPM") + nome + suffisso, r, c + 1, QStringLiteral("PPM"));
    };
    // The four-plate page's block of the weights, or of the brake forces: its name over the
    // plates' captions, "Valore" over the values, "PPM" over the raw values.
    const auto blocco = [](QGridLayout* g, int r, const QString& nome, const QString& testo, QLabel*& ppm) {
        QLabel* titolo = etichetta(g, QStringLiteral("LAB") + nome, r, 0, testo);
        titolo->setProperty("testa", true);   // heads the column of the captions
        etichetta(g, QStringLiteral("LABVALORE") + nome, r, 1, QStringLiteral("Valore"));
        ppm = etichetta(g, QStringLiteral("LABPPM") + nome, r, 2, QStringLiteral("PPM"));
    };
    // The totals' rows under their head "Kg" and the newton column's (its text set by the
    // plant at every connection step).
    const auto totali = [](QGridLayout* g, int r, int colonnaN, const QString& suffisso, QLabel*& testaN,
                           std::array<QLabel*, 6>& t) {
        etichetta(g, QStringLiteral("LABKG") + suffisso, r, 1, QStringLiteral("Kg"));
        testaN = etichetta(g, suffisso.isEmpty() ? QStringLiteral("LbStaticText32") : QStringLiteral("LABN") + suffisso, r,
                           colonnaN, QStringLiteral("N"));
        static const char* righe[][2] = {{"PESOANT", "Asse Ant."}, {"PESOPOS", "Asse Pos."}, {"PESOTOTALE", "Totale"}};
        for (std::size_t k = 0; k < 3; ++k) {
            const QString nome = QString::fromLatin1(righe[k][0]);
            etichetta(g, QStringLiteral("LAB") + nome + suffisso, r + 1 + static_cast<int>(k), 0, QString::fromLatin1(righe[k][1]));
            t[2 * k] = etichetta(g, nome + QStringLiteral("KG") + suffisso, r + 1 + static_cast<int>(k), 1);
            t[2 * k + 1] = etichetta(g, nome + QStringLiteral("N") + suffisso, r + 1 + static_cast<int>(k), colonnaN);
        }
    };
    PANELCALIBRAZIONE = new QWidget;
    PANELCALIBRAZIONE->setObjectName(QStringLiteral("PANELCALIBRAZIONE"));
    auto* g = new QGridLayout(PANELCALIBRAZIONE);
    blocco(g, 0, QStringLiteral("PESO"), QStringLiteral("Peso"), LABPPM[0]);
    blocco(g, 5, QStringLiteral("FRENO"), QStringLiteral("Freno"), LABPPM[1]);
    for (int piastra = 1; piastra <= 4; ++piastra) {
        const auto k = static_cast<std::size_t>(piastra);
        // Weight (P...) on the plate's odd channel, brake force (F...) on the even one.
        for (const bool peso : {true, false}) {
            const QString pf = peso ? QStringLiteral("P") : QStringLiteral("F");
            const auto c = static_cast<std::size_t>(peso ? 2 * piastra - 1 : 2 * piastra);
            const int r = peso ? piastra : 5 + piastra;
            (peso ? didascaliePiastre : didascalieFreni)[k] =
                etichetta(g, QStringLiteral("LAB") + pf + QString(posto(piastra)).remove('_'), r, 0, nomePiastra(piastra));
            valore[c] = etichetta(g, pf + posto(piastra) + QStringLiteral("_VA"), r, 1, QStringLiteral("0"));
            grezzo[c] = etichetta(g, pf + posto(piastra) + QStringLiteral("_PPM"), r, 2);
        }
    }
    std::array<QLabel*, 6> t4{};
    totali(g, 10, 2, {}, LbStaticText32, t4);
    PESOANTKG = t4[0];
    PESOANTN = t4[1];
    PESOPOSKG = t4[2];
    PESOPOSN = t4[3];
    PESOTOTALEKG = t4[4];
    PESOTOTALEN = t4[5];
    PEDLAB1 = etichetta(g, "PEDLAB1", 14, 1, QStringLiteral("Pedometro 1"));
    PEDLAB2 = etichetta(g, "PEDLAB2", 14, 2, QStringLiteral("Pedometro 2"));
    etichetta(g, "LABSFORZOCOMANDO", 15, 0, QStringLiteral("Sforzo al Comando"));
    PEDVAL1 = etichetta(g, "PEDVAL1", 15, 1);
    PEDVAL2 = etichetta(g, "PEDVAL2", 15, 2);
    for (int c = 0; c < 3; ++c)
        g->setColumnStretch(c, 1);
    pagine->addWidget(PANELCALIBRAZIONE);

    // Six plates: one row per plate, front left, centre and right, then rear, with its
    // weight and brake force and their raw values under one head; the totals of the three
    // front plates, of the three rear ones and of all six; the pedal meters.
    PANELCALIBRAZIONE6PIASTRE = new QWidget;
    PANELCALIBRAZIONE6PIASTRE->setObjectName(QStringLiteral("PANELCALIBRAZIONE6PIASTRE"));
    auto* g6 = new QGridLayout(PANELCALIBRAZIONE6PIASTRE);
    const QString sei = QStringLiteral("6");
    teste(g6, 0, 1, sei, QStringLiteral("PESO"), QStringLiteral("Peso"), LABPPM[2]);
    teste(g6, 0, 3, sei, QStringLiteral("FRENO"), QStringLiteral("Freno"), LABPPM[3]);
    int r6 = 1;
    for (const int piastra : {1, 5, 2, 3, 6, 4}) {
        const auto k = static_cast<std::size_t>(piastra);
        didascaliePiastre6[k] =
            etichetta(g6, QStringLiteral("LABP") + QString(posto(piastra)).remove('_') + sei, r6, 0, nomePiastra(piastra));
        for (const bool peso : {true, false}) {
            const QString pf = peso ? QStringLiteral("P") : QStringLiteral("F");
            const auto c = static_cast<std::size_t>(peso ? 2 * piastra - 1 : 2 * piastra);
            valore6[c] = etichetta(g6, pf + posto(piastra) + QStringLiteral("_VA") + sei, r6, peso ? 1 : 3, QStringLiteral("0"));
            grezzo6[c] = etichetta(g6, pf + posto(piastra) + QStringLiteral("_PPM") + sei, r6, peso ? 2 : 4);
        }
        ++r6;
    }
    std::array<QLabel*, 6> t6{};
    totali(g6, 7, 3, sei, testaNewton6, t6);
    PESOANTKG6 = t6[0];
    PESOANTN6 = t6[1];
    PESOPOSKG6 = t6[2];
    PESOPOSN6 = t6[3];
    PESOTOTALEKG6 = t6[4];
    PESOTOTALEN6 = t6[5];
    etichetta(g6, "PEDLAB16", 11, 1, QStringLiteral("Pedometro 1"));
    etichetta(g6, "PEDLAB26", 11, 3, QStringLiteral("Pedometro 2"));
    PEDALOMETRI6 = etichetta(g6, "PEDALOMETRI6", 12, 0, QStringLiteral("Sforzo al Comando"));
    PEDVAL16 = etichetta(g6, "PEDVAL16", 12, 1);
    PEDVAL26 = etichetta(g6, "PEDVAL26", 12, 3);
    for (int c = 0; c < 5; ++c)
        g6->setColumnStretch(c, 1);
    pagine->addWidget(PANELCALIBRAZIONE6PIASTRE);

    PANELVERIFICAPERIODICA = new QWidget;
    PANELVERIFICAPERIODICA->setObjectName(QStringLiteral("PANELVERIFICAPERIODICA"));
    // One row per plate, its weight and its brake force.
    auto* vp = new QGridLayout(PANELVERIFICAPERIODICA);
    etichetta(vp, "LABVERIFICAPESO", 0, 1, QStringLiteral("Peso"));
    etichetta(vp, "LABVERIFICAFRENO", 0, 2, QStringLiteral("Freno"));
    for (int c = 1; c <= 8; ++c) {
        const int piastra = (c + 1) / 2;
        if (c % 2)
            etichetta(vp, QStringLiteral("LABVERIFICA%1").arg(piastra), piastra, 0, nomePiastra(piastra));
        valoreVerifica[static_cast<std::size_t>(c)] =
            etichetta(vp, (c % 2 ? QStringLiteral("PESO_") : QStringLiteral("FRENO_")) + QString(posto(piastra)).remove('_')
                              + QStringLiteral("_VP"),
                      piastra, c % 2 ? 1 : 2, QStringLiteral("0"));
    }
    for (int c = 0; c < 3; ++c)
        vp->setColumnStretch(c, 1);

    // Ten plates: one plate at a time, chosen by its button; the chosen plate's weight and
    // brake force and the pedal force, each in kilograms and newtons.
    auto* dieci = panelcalibrazione10piastre = new QWidget;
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
    for (QWidget* pagina : {PANELCALIBRAZIONE, PANELCALIBRAZIONE6PIASTRE, dieci, PANELVERIFICAPERIODICA})
        for (QLabel* l : pagina->findChildren<QLabel*>())
            l->setProperty("gruppo", kGruppoPagina);
    std::vector<QLabel*> valori{PEDVAL1, PEDVAL2, PEDVAL16, PEDVAL26, EDVALOREPESOTOT, EDVALOREPESOTOTN, EDVALOREFRENO,
                                EDVALOREFRENON, EDSFORZOCOMANDO, EDSFORZOCOMANDON};
    valori.insert(valori.end(), t4.begin(), t4.end());
    valori.insert(valori.end(), t6.begin(), t6.end());
    for (std::size_t c = 1; c <= 12; ++c) {
        valori.push_back(valore6[c]);
        valori.push_back(grezzo6[c]);
        if (c <= 8) {
            valori.push_back(valore[c]);
            valori.push_back(grezzo[c]);
            valori.push_back(valoreVerifica[c]);
        }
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
    connect(VERIFICAPERIODICABTN, &QPushButton::clicked, this, [this] {
        // Shown, the panel goes back to the bench's own page.
        QWidget* banco = paginaBanco();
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
    // The connection step and the reading at the first showing only: the view is modal and
    // no window of the program takes the activation from it while it is open, so there is
    // no later activation that would run them again (F1 has the activation's own loop run
    // the connection step again).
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
    // are released as the loop ends (FormActivate), never under the request. Mends input handled unsafely (a port
    // closed under a pending request, whose wait would go on reading a closed device).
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
    // The bench's page, unless the periodic-verification panel is up: it stays up over the
    // connection step that F1 runs again, as zeroing the sensors is part of a verification.
    if (pagine->currentWidget() != PANELVERIFICAPERIODICA)
        pagine->setCurrentWidget(paginaBanco());
    VERIFICAPERIODICABTN->setVisible(n != 10 && n != 6);
    // The raw values with the debug option only.
    for (QLabel* l : grezzo)
        if (l)
            l->setVisible(m_p.FLAGDEBUG);
    for (QLabel* l : grezzo6)
        if (l)
            l->setVisible(m_p.FLAGDEBUG);
    for (QLabel* l : LABPPM)
        l->setVisible(m_p.FLAGDEBUG);
    // The ten plates' selectors and the pedal force start navy; each takes green or red
    // when its board answers its version request, or does not.
    // The four and six plates' pages: the plates' and the pedal meters' captions navy too,
    // until the connection's outcome colours them.
    const QString navy = QStringLiteral("background-color:rgb(0,64,128);color:white");
    if (n == 10) {
        for (std::size_t p = 1; p <= 10; ++p)
            P[p]->setStyleSheet(navy);
        LbStaticText37->setStyleSheet(navy);
    } else if (n == 6) {
        PEDALOMETRI6->setStyleSheet(navy);
        for (std::size_t p = 1; p <= 6; ++p)
            didascaliePiastre6[p]->setStyleSheet(navy);
    } else {
        for (QLabel* l : {PEDLAB1, PEDLAB2})
            l->setStyleSheet(navy);
        for (std::size_t p = 1; p <= 4; ++p) {
            didascaliePiastre[p]->setStyleSheet(navy);
            didascalieFreni[p]->setStyleSheet(navy);
        }
    }
    // The newton columns' heads by the plant, before the texts are fitted to the page.
    LbStaticText32->setText(m_p.TIPOIMPIANTO == QLatin1String("AUTOCARRO") ? QStringLiteral("daN") : QStringLiteral("N"));
    testaNewton6->setText(LbStaticText32->text());
    m_caratteri.adatta();
    m_ultimaRisposta.clear();
    m_schedaPiastra.fill(std::nullopt);
    // The pedal meter on its own line once the plate electronics are reached, by the rule of
    // every form (pedometro.h): none without a pedal-force device (0), which mends input handled unsafely: a line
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
                // Mends input handled unsafely (requests to other boards): taken as 0 it would ask the boards at
                // addresses 1 to 5 and mark the plates by their replies.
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
    for (QLabel* l : {PEDLAB1, PEDLAB2, PEDALOMETRI6})
        colora(l, RISP == 0 || RISP == 1);
    const bool piastreMancano = RISP == 0 || RISP == 2;
    for (std::size_t p = 1; p <= 4; ++p)
        for (QLabel* l : {didascaliePiastre[p], didascalieFreni[p]})
            colora(l, piastreMancano);
    for (std::size_t p = 1; p <= 6; ++p) {
        if (piastreMancano || !m_schedaPiastra[p])
            colora(didascaliePiastre6[p], piastreMancano);
        else
            segna(didascaliePiastre6[p], *m_schedaPiastra[p]);   // its own board: green, or red
    }
}

QWidget* TFORMCALIBRAZIONEPIASTRE::paginaBanco() const
{
    const int n = m_p.NUMPIASTRETOT;
    return n == 10 ? panelcalibrazione10piastre : n == 6 ? PANELCALIBRAZIONE6PIASTRE : PANELCALIBRAZIONE;
}

void TFORMCALIBRAZIONEPIASTRE::mostra(const TVALORIVISTA& v, bool seiPiastre)
{
    const std::pair<QLabel*, int> totali[] = {
        {seiPiastre ? PESOANTKG6 : PESOANTKG, v.anteriorKg},     {seiPiastre ? PESOANTN6 : PESOANTN, v.anteriorN},
        {seiPiastre ? PESOPOSKG6 : PESOPOSKG, v.posteriorKg},    {seiPiastre ? PESOPOSN6 : PESOPOSN, v.posteriorN},
        {seiPiastre ? PESOTOTALEKG6 : PESOTOTALEKG, v.totaleKg}, {seiPiastre ? PESOTOTALEN6 : PESOTOTALEN, v.totaleN}};
    for (const auto& [l, numero] : totali)
        l->setText(QString::number(numero));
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
            // Up to four plates their eight channels on the four-plate page and the
            // periodic-verification panel; more, the twelve of the six-plate page.
            const bool sei = m_p.NUMPIASTRETOT > 4;
            for (std::size_t c = 1; c <= (sei ? 12u : 8u); ++c) {
                const QString testo = QString::number(v.canale[c]);
                (sei ? valore6[c] : valore[c])->setText(testo);
                if (!sei)
                    valoreVerifica[c]->setText(testo);
                if (m_p.FLAGDEBUG)
                    (sei ? grezzo6[c] : grezzo[c])->setText(QString::number(adc[static_cast<int>(c)]));
            }
            mostra(v, sei);
        }
    }
    const bool distalo = m_s.CONFIGURAZIONE.TIPOPEDOMETRO == 2;
    const int ped1 = distalo ? m_p.VALPED1 : m_p.ConnectPed ? m_p.ConnectPed->ped1 : 0;
    const int ped2 = distalo ? m_p.VALPED2 : m_p.ConnectPed ? m_p.ConnectPed->ped2 : 0;
    // The six-plate page shows the pedal meter's values too, not only the keypad's. Mends a
    // plainly wrong result: on a six-plate bench with a serial meter (its page the only one
    // shown) the pedal values would stay blank while the meter reads a force, as if it read
    // none.
    for (QLabel* l : {PEDVAL1, PEDVAL16})
        l->setText(QString::number(ped1));
    for (QLabel* l : {PEDVAL2, PEDVAL26})
        l->setText(QString::number(ped2));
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
    // request sent on it would. Nothing is sent on it. Mends lost data: a log that grows
    // without end, each failed send adding its error line to the plate log, four at every
    // round of a loop without pause, for as long as the view stays open, until the disk is
    // full and every file the program writes next (results, archive, configuration) fails.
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
        // The ten-plate page reads the first plate again: its caption names it. Mends a
        // plainly wrong result: a caption left on the plate chosen before F1 over the first plate's values.
        LbStaticText35->setText(P[1]->text());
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
        // Mends a plainly wrong result (a zeroing that upset the reading): pressed while a plate's request waits for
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
    // Mends a failure reported as success (a press that did nothing): pressed while a request of the view waits for its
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
