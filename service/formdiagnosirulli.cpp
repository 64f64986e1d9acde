#include "service/formdiagnosirulli.h"

#include "platform/dialogs.h"
#include "provacomune/serviziprova.h"
#include "stato/programma.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
int arrotonda(double v) { return static_cast<int>(std::nearbyint(v)); }
} // namespace

TFORMDIAGNOSIRULLI::TFORMDIAGNOSIRULLI(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TconnectScheda& scheda,
                                       QWidget* parent)
    : QDialog(parent), m_programma(programma), m_servizi(servizi), m_diagnosi(programma, servizi, scheda)
{
    setObjectName(QStringLiteral("FORMDIAGNOSIRULLI"));
    setWindowTitle(QStringLiteral("Calibrazione Provafreni"));
    auto* radice = new QVBoxLayout(this);
    m_pagine = new QStackedWidget(this);
    radice->addWidget(m_pagine, 1);
    auto pagina = [&](const QString& nome) {
        auto* w = new QWidget;
        w->setObjectName(nome);
        new QFormLayout(w);
        m_pagine->addWidget(w);
        return w;
    };
    QWidget* menu = pagina(QStringLiteral("PANELMENU"));
    for (const auto& [n, d] : {std::pair{"statusLabel", ""}, std::pair{"statusLabel2", ""}, std::pair{"statusLabel3", ""}})
        etichetta(menu, QString::fromLatin1(n), QString::fromLatin1(d));
    static_cast<QFormLayout*>(menu->layout())
        ->addRow(new QLabel(QStringLiteral("PESO (F8)   FRENO (F9)   PRESENZE - GIRI (F10)   TEST SLITTAMENTO (F5)")));
    QWidget* peso = pagina(QStringLiteral("PANELPESO"));
    etichetta(peso, QStringLiteral("titoloLabel"), {});
    etichetta(peso, QStringLiteral("pesoNEdit"), QStringLiteral("N"));
    etichetta(peso, QStringLiteral("pesoKgEdit"), QStringLiteral("kg"));
    etichetta(peso, QStringLiteral("mVPesoEdit"), QStringLiteral("mV"));
    QWidget* freno = pagina(QStringLiteral("PANELFRENO"));
    etichetta(freno, QStringLiteral("titoloLabelFreno"), {});
    etichetta(freno, QStringLiteral("frenoNedit"), QStringLiteral("N"));
    etichetta(freno, QStringLiteral("frenoKgEdit"), QStringLiteral("kg"));
    etichetta(freno, QStringLiteral("mVFrenoEdit"), QStringLiteral("mV"));
    QWidget* segnali = pagina(QStringLiteral("PANELSEGNALIDIGITALI"));
    for (const char* n : {"RULLINOSX", "RULLINODX", "RULLOSX", "RULLODX", "ShapeRULLINOSX", "ShapeRULLINODX", "ShapeRULLOSX",
                          "ShapeRULLODX", "ShapePRESENZASX", "ShapePRESENZADX", "PEDVAL1", "PEDVAL2"})
        etichetta(segnali, QString::fromLatin1(n), QString::fromLatin1(n));
    m_pannelloMotori = new QLabel(QStringLiteral("COMANDO MOTORI  F6/F7 SX  F9/F10 DX  F8 STOP  F11 Doppia velocità"));
    static_cast<QFormLayout*>(segnali->layout())->addRow(m_pannelloMotori);
    QWidget* sl = pagina(QStringLiteral("PANELSLITTAMENTO"));
    for (const char* n : {"velRullinoSX", "RpmRullinoSX", "velRullinoDX", "RpmRullinoDX", "velRulloSX", "RpmRulloSX", "velRulloDX",
                          "RpmRulloDX", "FORZASX", "FORZADX", "lblSlittamentoMisuratoSX", "lblSlittamentoMisuratoDX",
                          "lblSlittamentoImpostato", "SLITTAM_SX", "SLITTAM_DX", "PSX", "PDX"})
        etichetta(sl, QString::fromLatin1(n), QString::fromLatin1(n));

    auto* barra = new QHBoxLayout;
    const std::array<std::pair<const char*, int>, 5> bottoni{{{"ZERO (F1)", 1}, {"STOP (F2)", 2}, {"ESCI (F3)", 3}, {"PREV (F4)", 4}, {"NEXT (F5)", 5}}};
    for (const auto& [testo, tasto] : bottoni) {
        auto* b = new QPushButton(QString::fromLatin1(testo), this);
        b->setFocusPolicy(Qt::NoFocus);
        barra->addWidget(b);
        if (tasto == 2)
            m_start = b;
        connect(b, &QPushButton::clicked, this, [this, t = tasto] { m_diagnosi.tasto(t); aggiorna(); });
    }
    radice->addLayout(barra);

    m_diagnosi.messaggio = [this](const QString& t) { platform::showMessage(t, this); };
    m_diagnosi.mostra = [this] { aggiorna(); };
    m_servizi.Imposta_lingua_programma(this);
}

TFORMDIAGNOSIRULLI::~TFORMDIAGNOSIRULLI()
{
    m_diagnosi.chiudi();
}

QLabel* TFORMDIAGNOSIRULLI::etichetta(QWidget* pagina, const QString& nome, const QString& didascalia)
{
    auto* l = new QLabel;
    l->setObjectName(nome);
    static_cast<QFormLayout*>(pagina->layout())->addRow(didascalia, l);
    m_etichette.insert(nome, l);
    return l;
}

void TFORMDIAGNOSIRULLI::imposta(const QString& nome, const QString& testo)
{
    if (QLabel* l = m_etichette.value(nome))
        l->setText(testo);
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

void TFORMDIAGNOSIRULLI::esegui()
{
    m_inCiclo = true;
    m_diagnosi.attiva();
    aggiorna();
    m_diagnosi.esegui({});
    m_diagnosi.scollega();
    m_inCiclo = false;
    accept();
}

void TFORMDIAGNOSIRULLI::aggiorna()
{
    TDIAGNOSIRULLI& d = m_diagnosi;
    imposta(QStringLiteral("statusLabel"), d.statusLabel);
    imposta(QStringLiteral("statusLabel2"), d.statusLabel2);
    imposta(QStringLiteral("statusLabel3"), d.statusLabel3);
    m_pagine->setCurrentIndex(static_cast<int>(d.pagina()));
    m_pannelloMotori->setVisible(d.pannelloMotori);
    m_start->setText(d.LETTURACONTINUA ? QStringLiteral("STOP (F2)") : QStringLiteral("START (F2)"));
    const bool destro = d.latoLettura == QLatin1String("D");
    const bool camion = m_programma.TIPOIMPIANTO == QLatin1String("AUTOCARRO");
    const QString mv = QString::number(m_programma.cypress ? m_programma.cypress->tensioneIngresso : 0, 'f', 0);
    switch (d.pagina()) {
    case TDIAGNOSIRULLI::Pagina::Peso: {
        const double w = !camion && !m_programma.PESE_SEPARATE ? d.dati[1] : (destro ? d.dati[2] : d.dati[1]);
        imposta(QStringLiteral("titoloLabel"), destro ? QStringLiteral("PESO DESTRO") : QStringLiteral("PESO SINISTRO"));
        imposta(QStringLiteral("pesoKgEdit"), QString::number(arrotonda(w / 9.81)));
        imposta(QStringLiteral("pesoNEdit"), QString::number(arrotonda(w)));
        imposta(QStringLiteral("mVPesoEdit"), mv);
        break;
    }
    case TDIAGNOSIRULLI::Pagina::Freno: {
        const double b = destro ? d.dati[4] : d.dati[3];
        imposta(QStringLiteral("titoloLabelFreno"), destro ? QStringLiteral("FRENO DESTRO") : QStringLiteral("FRENO SINISTRO"));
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
        lampada(QStringLiteral("SLITTAM_SX"), d.lampadaSlittamentoSX);
        lampada(QStringLiteral("SLITTAM_DX"), d.lampadaSlittamentoDX);
        lampada(QStringLiteral("PSX"), d.PRESENZASXF);
        lampada(QStringLiteral("PDX"), d.PRESENZADXF);
        break;
    case TDIAGNOSIRULLI::Pagina::Menu:
        break;
    }
}

void TFORMDIAGNOSIRULLI::keyPressEvent(QKeyEvent* e)
{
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
    m_diagnosi.tasto(t);
    aggiorna();
    if (m_diagnosi.chiuso() && !m_inCiclo)
        accept();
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
