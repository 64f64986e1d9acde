#include "service/formdiagnosirulli.h"

#include "platform/dialogs.h"
#include "provacomune/aperturaform.h"
#include "service/ridimensionaform.h"
#include "service/tastiform.h"
#include "provacomune/serviziprova.h"
#include "stato/programma.h"
#include "platform/functionkeys.h"

#include <QScopeGuard>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {
int arrotonda(double v) { return static_cast<int>(std::nearbyint(v)); }
} // namespace

TFORMDIAGNOSIRULLI::TFORMDIAGNOSIRULLI(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TconnectScheda& scheda,
                                       QWidget* parent)
    : QDialog(parent), m_programma(programma), m_servizi(servizi), m_diagnosi(programma, servizi, scheda),
      m_caratteri(*this, RegoleCaratteri::Diagnosi)
{
    setObjectName(QStringLiteral("FORMDIAGNOSIRULLI"));
    setWindowTitle(QStringLiteral("Calibrazione Provafreni"));
    auto* radice = new QVBoxLayout(this);
    m_pagine = new QStackedWidget(this);
    radice->addWidget(m_pagine, 12);
    auto pagina = [&](const QString& nome) {
        auto* w = new QWidget;
        w->setObjectName(nome);
        new QGridLayout(w);
        m_pagine->addWidget(w);
        return w;
    };
    QWidget* menu = pagina(QStringLiteral("PANELMENU"));
    for (const char* n : {"statusLabel", "statusLabel2", "statusLabel3"})
        etichetta(menu, QString::fromLatin1(n), {});
    for (const auto& [n, testo, tasto] : {std::tuple{"diagnosiPesoBtn", "PESO (F8)", 8}, std::tuple{"diagnosiFrenoBtn", "FRENO (F9)", 9},
                                          std::tuple{"presenzeGiriBtn", "PRESENZE - GIRI (F10)", 10},
                                          std::tuple{"testSlittamentoBtn", "TEST SLITTAMENTO (F11)", TDIAGNOSIRULLI::kTastoTestSlittamento}})
        m_menu << pulsante(menu, QString::fromLatin1(n), QString::fromLatin1(testo), tasto);
    // The slip-test button has no key of its own: F11 toggles the double speed on every
    // page, the menu's included, whatever that button's caption names.
    platform::FunctionKeys::leaveKeyUnbound(m_menu.last());

    QWidget* peso = pagina(QStringLiteral("PANELPESO"));
    etichetta(peso, QStringLiteral("titoloLabel"), {})->setText(QStringLiteral("PESO"));
    m_etichette.value(QStringLiteral("titoloLabel"))->setProperty("testoMassimo", QStringLiteral("PESO SINISTRO"));
    etichetta(peso, QStringLiteral("pesoNEdit"), QStringLiteral("N"));
    etichetta(peso, QStringLiteral("pesoKgEdit"), QStringLiteral("kg"));
    etichetta(peso, QStringLiteral("mVPesoEdit"), QStringLiteral("mV"));
    m_lati << pulsante(peso, QStringLiteral("sinistraPesoBtn"), QStringLiteral("SX (F6)"), 6)
           << pulsante(peso, QStringLiteral("destraPesoBtn"), QStringLiteral("DX (F7)"), 7);
    QWidget* freno = pagina(QStringLiteral("PANELFRENO"));
    etichetta(freno, QStringLiteral("titoloLabelFreno"), {})->setText(QStringLiteral("FRENO SINISTRO"));
    m_etichette.value(QStringLiteral("titoloLabelFreno"))->setProperty("testoMassimo", QStringLiteral("FRENO SINISTRO"));
    etichetta(freno, QStringLiteral("frenoNedit"), QStringLiteral("N"));
    etichetta(freno, QStringLiteral("frenoKgEdit"), QStringLiteral("kg"));
    etichetta(freno, QStringLiteral("mVFrenoEdit"), QStringLiteral("mV"));
    m_lati << pulsante(freno, QStringLiteral("sinistraFrenoBtn"), QStringLiteral("SX (F6)"), 6)
           << pulsante(freno, QStringLiteral("destraFrenoBtn"), QStringLiteral("DX (F7)"), 7);

    // The signals: each left one beside its right one (pedal 1 beside pedal 2), so that
    // the rows have the height to show them.
    QWidget* segnali = pagina(QStringLiteral("PANELSEGNALIDIGITALI"));
    // A pair of values under its title: the left one (or pedal 1) beside the right one.
    const auto coppia = [&](const char* titolo, const char* sinistro, const char* destro, const char* lato1,
                            const char* lato2) {
        auto* t = new QLabel(QString::fromLatin1(titolo));
        riga(segnali, {}, t);
        etichetta(segnali, QString::fromLatin1(sinistro), QString::fromLatin1(lato1));
        etichetta(segnali, QString::fromLatin1(destro), QString::fromLatin1(lato2), true);
    };
    coppia("VELOCITA' RULLINI [Km/h]", "RULLINOSX", "RULLINODX", "SX", "DX");
    coppia("VELOCITA' RULLI [Km/h]", "RULLOSX", "RULLODX", "SX", "DX");
    bool accanto = false;
    for (const auto& [n, d] : {std::pair{"ShapeRULLINOSX", "RULLINO SX"}, std::pair{"ShapeRULLINODX", "RULLINO DX"},
                               std::pair{"ShapeRULLOSX", "RULLO SX"}, std::pair{"ShapeRULLODX", "RULLO DX"},
                               std::pair{"ShapePRESENZASX", "PRESENZA SX"}, std::pair{"ShapePRESENZADX", "PRESENZA DX"}}) {
        etichetta(segnali, QString::fromLatin1(n), QString::fromLatin1(d), accanto);
        accanto = !accanto;
    }
    coppia("PEDALOMETRO [N]", "PEDVAL1", "PEDVAL2", "1", "2");
    m_titoloPressione = new QLabel(QStringLiteral("PRESSIONE [kPa]"));
    m_titoloPressione->setObjectName(QStringLiteral("titoloPressione"));
    riga(segnali, {}, m_titoloPressione);
    auto barra = [&](const QString& nome, const QString& lato, bool aDestra) {
        auto* b = new QProgressBar;
        b->setObjectName(nome);
        b->setRange(0, 1200);
        b->setValue(0);
        b->setFormat(QStringLiteral("%v"));
        riga(segnali, lato, b, aDestra);
        return b;
    };
    m_pressioneSX = barra(QStringLiteral("PressioneSX"), QStringLiteral("SX"), false);
    m_pressioneDX = barra(QStringLiteral("PressioneDX"), QStringLiteral("DX"), true);
    // The motor panel: its buttons do what their keys do; its title over them, so that the
    // title has the panel's width to show in.
    m_pannelloMotori = new QWidget;
    m_pannelloMotori->setObjectName(QStringLiteral("PanelMotori"));
    auto* motori = new QGridLayout(m_pannelloMotori);
    motori->setContentsMargins(0, 0, 0, 0);
    auto* titoloMotori = new QLabel(QStringLiteral("COMANDO MOTORI"));
    titoloMotori->setObjectName(QStringLiteral("LBPanelMotori"));
    titoloMotori->setBuddy(m_pannelloMotori);   // the panel's title
    titoloMotori->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    motori->addWidget(titoloMotori, 0, 0, 1, 7);
    motori->setRowStretch(0, 1);
    motori->setRowStretch(1, 1);
    int colonna = 0;
    for (const auto& [n, testo, tasto] : {std::tuple{"motoreSxAvantiBtn", "SX >> (F6)", 6}, std::tuple{"motoreSxIndietroiBtn", "SX << (F7)", 7},
                                          std::tuple{"stopMotoriBtn", "STOP (F8)", 8}, std::tuple{"motoreDxAvantiBtn", "DX >> (F9)", 9},
                                          std::tuple{"motoreDxIndietroiBtn", "DX << (F10)", 10}}) {
        auto* b = new QPushButton(QString::fromLatin1(testo));
        b->setObjectName(QString::fromLatin1(n));
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        motori->setColumnStretch(colonna, 1);
        motori->addWidget(b, 1, colonna++);
        connect(b, &QPushButton::clicked, this, [this, t = tasto] { premuto(t); });
    }
    m_doppiaVelocita = new QCheckBox(QStringLiteral("Doppia velocità"));
    m_doppiaVelocita->setObjectName(QStringLiteral("doppiaVeloCheckBox"));
    m_doppiaVelocita->setFocusPolicy(Qt::NoFocus);
    // Its height from the row (a check box keeps its own height, and would hold the row
    // of buttons to it).
    m_doppiaVelocita->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_tastoDoppiaVelocita = new QLabel(QStringLiteral("F11"));
    m_tastoDoppiaVelocita->setObjectName(QStringLiteral("LBF11"));
    m_tastoDoppiaVelocita->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    motori->addWidget(m_doppiaVelocita, 1, colonna);
    // A button's width: its letters are fitted to the room they have.
    motori->setColumnStretch(colonna + 1, 1);
    motori->addWidget(m_tastoDoppiaVelocita, 1, colonna + 1);
    connect(m_doppiaVelocita, &QCheckBox::clicked, this, [this] { premuto(11); });
    riga(segnali, {}, m_pannelloMotori);
    // Two rows' height: the title's and the buttons'.
    auto* g = static_cast<QGridLayout*>(segnali->layout());
    g->setRowStretch(g->rowCount() - 1, 2);

    // The slip test: each left value beside its right one, so that the rows have the
    // height to show them.
    QWidget* sl = pagina(QStringLiteral("PANELSLITTAMENTO"));
    const std::pair<const char*, const char*> coppie[][2] = {
        {{"velRullinoSX", "RULLINO SX [Km/h]"}, {"velRullinoDX", "RULLINO DX [Km/h]"}},
        {{"RpmRullinoSX", "RULLINO SX [rpm]"}, {"RpmRullinoDX", "RULLINO DX [rpm]"}},
        {{"labelRulloSX", ""}, {"labelRulloDX", ""}},
        {{"velRulloSX", "SX [Km/h]"}, {"velRulloDX", "DX [Km/h]"}},
        {{"RpmRulloSX", "SX [rpm]"}, {"RpmRulloDX", "DX [rpm]"}},
        {{"FORZASX", "FORZA SX [N]"}, {"FORZADX", "FORZA DX [N]"}},
        {{"lblSlittamentoMisuratoSX", "SLITTAMENTO SX [%]"}, {"lblSlittamentoMisuratoDX", "SLITTAMENTO DX [%]"}},
        {{"SLITTAM_SX", "SLITTAMENTO SX"}, {"SLITTAM_DX", "SLITTAMENTO DX"}},
        {{"PSX", "PRESENZA SX"}, {"PDX", "PRESENZA DX"}},
    };
    for (const auto& coppia : coppie)
        for (int lato = 0; lato < 2; ++lato)
            etichetta(sl, QString::fromLatin1(coppia[lato].first), QString::fromLatin1(coppia[lato].second), lato == 1);
    etichetta(sl, QStringLiteral("lblSlittamentoImpostato"), QStringLiteral("SLITTAMENTO IMPOSTATO [%]"));

    auto* fondo = new QHBoxLayout;
    const std::array<std::pair<const char*, int>, 5> bottoni{{{"ZERO (F1)", 1}, {"STOP (F2)", 2}, {"ESCI (F3)", 3}, {"PREV (F4)", 4}, {"NEXT (F5)", 5}}};
    for (const auto& [testo, tasto] : bottoni) {
        auto* b = new QPushButton(QString::fromLatin1(testo), this);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        fondo->addWidget(b);
        if (tasto == 2)
            m_start = b;
        if (tasto == 4)
            m_prev = b;
        if (tasto == 5)
            m_next = b;
        connect(b, &QPushButton::clicked, this, [this, t = tasto] { premuto(t); });
    }
    static const std::array<const char*, 5> nomi{"zeroBtn", "startBtn", "esciBtn", "prevBtn", "nextBTn"};
    for (int i = 0; i < fondo->count(); ++i)
        fondo->itemAt(i)->widget()->setObjectName(QString::fromLatin1(nomi[static_cast<std::size_t>(i)]));
    radice->addLayout(fondo, 1);
    for (const char* n : {"statusLabel", "statusLabel2", "statusLabel3"})
        m_etichette.value(QString::fromLatin1(n))->setProperty("testoMassimo", QStringLiteral("Errore comunicazione scheda centrale"));

    m_diagnosi.messaggio = [this](const QString& t) { platform::showMessage(t, this); };
    m_diagnosi.mostra = [this] { aggiorna(); };
    m_servizi.Imposta_lingua_programma(this);
    aggiorna();
    senzaInvio(*this);
    preparaApertura(*this, kProgettoServizio);
}

TFORMDIAGNOSIRULLI::~TFORMDIAGNOSIRULLI()
{
    m_diagnosi.chiudi();
}

void TFORMDIAGNOSIRULLI::riga(QWidget* pagina, const QString& didascalia, QWidget* campo, bool accanto)
{
    // Every row takes an equal share of the page: the fonts follow the space, never the
    // other way round (a fitted font must not hold the window at its size).
    auto* g = static_cast<QGridLayout*>(pagina->layout());
    const int r = accanto ? g->rowCount() - 1 : g->rowCount();
    const int c = accanto ? 2 : 0;
    campo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (didascalia.isEmpty()) {
        // A row of its own spans the page; beside another, the other's width.
        g->addWidget(campo, r, c, 1, accanto ? 2 : -1);
    } else {
        auto* d = new QLabel(didascalia);
        d->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        g->addWidget(d, r, c);
        g->addWidget(campo, r, c + 1);
    }
    g->setRowStretch(r, 1);
}

QPushButton* TFORMDIAGNOSIRULLI::pulsante(QWidget* pagina, const QString& nome, const QString& testo, int tasto)
{
    auto* b = new QPushButton(testo);
    b->setObjectName(nome);
    b->setFocusPolicy(Qt::NoFocus);
    riga(pagina, {}, b);
    connect(b, &QPushButton::clicked, this, [this, tasto] { premuto(tasto); });
    return b;
}

void TFORMDIAGNOSIRULLI::premuto(int tasto)
{
    m_diagnosi.tasto(tasto);
    aggiorna();
    if (m_diagnosi.chiuso() && !m_inCiclo)
        accept();
}

QLabel* TFORMDIAGNOSIRULLI::etichetta(QWidget* pagina, const QString& nome, const QString& didascalia, bool accanto)
{
    auto* l = new QLabel;
    l->setObjectName(nome);
    l->setProperty("testoMassimo", QStringLiteral("-00000"));
    riga(pagina, didascalia, l, accanto);
    m_etichette.insert(nome, l);
    return l;
}

void TFORMDIAGNOSIRULLI::imposta(const QString& nome, const QString& testo)
{
    QLabel* l = m_etichette.value(nome);
    if (!l || l->text() == testo)
        return;
    l->setText(testo);
    // A text longer than the one the fonts were fitted to (a board's version in a status
    // line) has the fonts fitted again, so that it shows whole.
    m_caratteri.testoCambiato(*l);
}

void TFORMDIAGNOSIRULLI::lampada(const QString& nome, bool verde)
{
    if (QLabel* l = m_etichette.value(nome))
        l->setStyleSheet(verde ? QStringLiteral("background:green;") : QStringLiteral("background:red;"));
}

void TFORMDIAGNOSIRULLI::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_avviata) {
        m_avviata = true;
        QTimer::singleShot(0, this, &TFORMDIAGNOSIRULLI::esegui);
    }
}

void TFORMDIAGNOSIRULLI::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    m_caratteri.ridimensionata(e->oldSize(), e->size());
}

void TFORMDIAGNOSIRULLI::esegui()
{
    m_inCiclo = true;
    {
        // Also when an exception ends the cycle: the form may close afterwards.
        const auto fine = qScopeGuard([this] { m_inCiclo = false; });
        m_diagnosi.attiva();
        aggiorna();
        m_diagnosi.esegui({});
        m_diagnosi.scollega();
    }
    accept();
}

void TFORMDIAGNOSIRULLI::aggiorna()
{
    TDIAGNOSIRULLI& d = m_diagnosi;
    const auto tr = [this](const char* t) { return m_servizi.TRADUCI(QString::fromLatin1(t)); };
    imposta(QStringLiteral("statusLabel"), d.statusLabel);
    imposta(QStringLiteral("statusLabel2"), d.statusLabel2);
    imposta(QStringLiteral("statusLabel3"), d.statusLabel3);
    if (m_pagine->currentIndex() != static_cast<int>(d.pagina())) {
        m_pagine->setCurrentIndex(static_cast<int>(d.pagina()));
        // A page shown for the first time since the window was resized takes its fonts.
        m_caratteri.adatta();
    }
    for (QPushButton* b : std::as_const(m_menu))
        b->setEnabled(d.menuAbilitato);
    m_pannelloMotori->setVisible(d.pannelloMotori);
    // Double speed exists on truck benches only.
    const bool doppiaSulBanco = m_programma.TIPOIMPIANTO == QLatin1String("AUTOCARRO");
    m_doppiaVelocita->setVisible(doppiaSulBanco);
    m_tastoDoppiaVelocita->setVisible(doppiaSulBanco);
    m_doppiaVelocita->setChecked(d.doppiaVelocita);
    // The caption follows the reading, not only F2: a form whose activation found no
    // instrument (the reading stays off) would otherwise offer "STOP (F2)" for a reading
    // that is not running.
    m_start->setText(d.LETTURACONTINUA ? tr("STOP (F2)") : tr("START (F2)"));
    const bool destro = d.latoLettura == QLatin1String("D");
    const bool camion = m_programma.TIPOIMPIANTO == QLatin1String("AUTOCARRO");
    const bool latiPeso = camion || m_programma.PESE_SEPARATE;
    for (int i = 0; i < m_lati.size(); ++i) {
        // Left buttons disabled while the left side is read, right ones for the right side.
        const bool sinistro = i % 2 == 0;
        m_lati.at(i)->setEnabled(sinistro == destro);
        if (i < 2)
            m_lati.at(i)->setVisible(latiPeso);
    }
    const TDIAGNOSIRULLI::Pagina pg = d.pagina();
    m_prev->setEnabled(pg == TDIAGNOSIRULLI::Pagina::Freno || pg == TDIAGNOSIRULLI::Pagina::Segnali ||
                       pg == TDIAGNOSIRULLI::Pagina::Slittamento);
    m_next->setEnabled(pg == TDIAGNOSIRULLI::Pagina::Peso || pg == TDIAGNOSIRULLI::Pagina::Freno ||
                       pg == TDIAGNOSIRULLI::Pagina::Segnali);
    m_titoloPressione->setVisible(d.pressioneVisibile);
    m_pressioneSX->setVisible(d.pressioneVisibile);
    m_pressioneDX->setVisible(d.pressioneVisibile);
    // A bar holds its range: a value outside it shows at the nearest end.
    m_pressioneSX->setValue(std::clamp(arrotonda(d.PressioneSX), m_pressioneSX->minimum(), m_pressioneSX->maximum()));
    m_pressioneDX->setValue(std::clamp(arrotonda(d.PressioneDX), m_pressioneDX->minimum(), m_pressioneDX->maximum()));
    const QString mv = QString::number(m_programma.cypress ? m_programma.cypress->tensioneIngresso : 0, 'f', 0);
    switch (d.pagina()) {
    // The titles name the side read once a side button was pressed (the weight page reads
    // "PESO" until then): both pages read the one side the four side buttons choose, so a
    // title set only by its own page's buttons would name the other side after a button of
    // the other page was pressed.
    case TDIAGNOSIRULLI::Pagina::Peso: {
        const double w = !camion && !m_programma.PESE_SEPARATE ? d.dati[1] : (destro ? d.dati[2] : d.dati[1]);
        imposta(QStringLiteral("titoloLabel"), !latiPeso || !d.latoScelto ? tr("PESO")
                                               : destro                   ? tr("PESO DESTRO")
                                                                          : tr("PESO SINISTRO"));
        imposta(QStringLiteral("pesoKgEdit"), QString::number(arrotonda(w / 9.81)));
        imposta(QStringLiteral("pesoNEdit"), QString::number(arrotonda(w)));
        imposta(QStringLiteral("mVPesoEdit"), mv);
        break;
    }
    case TDIAGNOSIRULLI::Pagina::Freno: {
        const double b = destro ? d.dati[4] : d.dati[3];
        imposta(QStringLiteral("titoloLabelFreno"), destro ? tr("FRENO DESTRO") : tr("FRENO SINISTRO"));
        imposta(QStringLiteral("frenoKgEdit"), QString::number(arrotonda(b / 9.81)));
        imposta(QStringLiteral("frenoNedit"), QString::number(arrotonda(b)));
        imposta(QStringLiteral("mVFrenoEdit"), mv);
        break;
    }
    case TDIAGNOSIRULLI::Pagina::Segnali:
        imposta(QStringLiteral("RULLINODX"), QString::number(d.vel[1], 'f', 2));
        imposta(QStringLiteral("RULLINOSX"), QString::number(d.vel[2], 'f', 2));
        imposta(QStringLiteral("RULLODX"), QString::number(d.vel[3], 'f', 2));
        imposta(QStringLiteral("RULLOSX"), QString::number(d.vel[4], 'f', 2));
        lampada(QStringLiteral("ShapeRULLINOSX"), d.RULLINOSXF);
        lampada(QStringLiteral("ShapeRULLINODX"), d.RULLINODXF);
        lampada(QStringLiteral("ShapeRULLOSX"), d.RULLOSXF);
        lampada(QStringLiteral("ShapeRULLODX"), d.RULLODXF);
        lampada(QStringLiteral("ShapePRESENZASX"), d.PRESENZASXF);
        lampada(QStringLiteral("ShapePRESENZADX"), d.PRESENZADXF);
        imposta(QStringLiteral("PEDVAL1"), QString::number(arrotonda(d.dati[9])));
        imposta(QStringLiteral("PEDVAL2"), QString::number(arrotonda(d.dati[10])));
        break;
    case TDIAGNOSIRULLI::Pagina::Slittamento:
        imposta(QStringLiteral("FORZASX"), QString::number(arrotonda(d.dati[3])));
        imposta(QStringLiteral("FORZADX"), QString::number(arrotonda(d.dati[4])));
        imposta(QStringLiteral("lblSlittamentoMisuratoSX"), QString::number(d.slittamentoSX, 'f', 3));
        imposta(QStringLiteral("lblSlittamentoMisuratoDX"), QString::number(d.slittamentoDX, 'f', 3));
        imposta(QStringLiteral("lblSlittamentoImpostato"), QString::number(arrotonda(d.slittamentoImpostato)));
        imposta(QStringLiteral("velRullinoDX"), QString::number(d.vel[1], 'f', 2));
        imposta(QStringLiteral("velRullinoSX"), QString::number(d.vel[2], 'f', 2));
        imposta(QStringLiteral("velRulloDX"), QString::number(camion ? d.vel[3] : d.velocitarullinodxvuoto, 'f', 2));
        imposta(QStringLiteral("velRulloSX"), QString::number(camion ? d.vel[4] : d.velocitarullinosxvuoto, 'f', 2));
        if (camion) {
            imposta(QStringLiteral("RpmRulloDX"), QString::number(d.giriRulloDX()));
            imposta(QStringLiteral("RpmRulloSX"), QString::number(d.giriRulloSX()));
        }
        imposta(QStringLiteral("RpmRullinoDX"), QString::number(d.giriRullinoDX()));
        imposta(QStringLiteral("RpmRullinoSX"), QString::number(d.giriRullinoSX()));
        for (const auto& [nome, accesa] : {std::pair{"SLITTAM_SX", d.lampadaSlittamentoSX}, std::pair{"SLITTAM_DX", d.lampadaSlittamentoDX}}) {
            if (QLabel* l = m_etichette.value(QString::fromLatin1(nome))) {
                l->setStyleSheet(QStringLiteral("background:lime;"));
                l->setVisible(accesa);
            }
        }
        imposta(QStringLiteral("labelRulloSX"), camion ? tr("RULLO") : tr("RULLINO A VUOTO"));
        imposta(QStringLiteral("labelRulloDX"), camion ? tr("RULLO") : tr("RULLINO A VUOTO"));
        lampada(QStringLiteral("PSX"), d.PRESENZASXF);
        lampada(QStringLiteral("PDX"), d.PRESENZADXF);
        break;
    case TDIAGNOSIRULLI::Pagina::Menu:
        break;
    }
}

void TFORMDIAGNOSIRULLI::keyPressEvent(QKeyEvent* e)
{
    // Esc (like every key) acts from the form and anything inside it, not from a message
    // box open over it (the refused motor start): there it closes that box alone and the
    // form goes on. Mends a plainly wrong result: the Esc that dismissed the box also
    // closed the form, and opening it again zeroes the weight and brake cells at its
    // activation, under the vehicle that stands on the rollers (every value read
    // afterwards off by its weight).
    // A key whose button is on show presses it (key and click are one path); the others act
    // as their buttons would. The slip-test button is passed over (its key is unbound).
    if (platform::FunctionKeys::pressButtonNaming(this, *e))
        return;
    int t = 0;
    switch (e->key()) {
    case Qt::Key_F1: case Qt::Key_1: t = 1; break;
    case Qt::Key_F2: case Qt::Key_4: t = 2; break;
    case Qt::Key_F3: case Qt::Key_2: t = 3; break;
    case Qt::Key_F4: case Qt::Key_3: t = 4; break;
    case Qt::Key_F5: t = 5; break;
    case Qt::Key_F6: t = 6; break;
    case Qt::Key_F7: t = 7; break;
    case Qt::Key_F8: t = 8; break;
    case Qt::Key_F9: t = 9; break;
    case Qt::Key_F10: t = 10; break;
    case Qt::Key_F11: t = 11; break;
    case Qt::Key_Escape: t = 27; break;
    default: QDialog::keyPressEvent(e); return;
    }
    premuto(t);
}

void TFORMDIAGNOSIRULLI::reject()
{
    m_diagnosi.chiudi();
    if (!m_inCiclo)
        QDialog::reject();
}

void TFORMDIAGNOSIRULLI::closeEvent(QCloseEvent* e)
{
    m_diagnosi.chiudi();
    if (m_inCiclo) {
        // The cycle loop ends first, then the form closes.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
