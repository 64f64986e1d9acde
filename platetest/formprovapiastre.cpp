#include "platetest/formprovapiastre.h"

#include "platetest/adattacaratteri.h"

#include "engine/pstrnotify.h"
#include "provacomune/aperturaform.h"
#include "provacomune/grafico.h"
#include "provacomune/timerchiudi.h"

#include <QAction>
#include <QApplication>

#include "provacomune/formnota.h"
#include "provacomune/frameconfermamessaggio.h"

#include "platform/dialogs.h"
#include "platform/functionkeys.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Where the secondary-brake layout opens from, on the final summary's design: below the
// car's table, left of the graph and photo buttons; on a truck's, whose totals run down
// to the bottom, right of the total mass and above the verdict. Neither covers a value.
constexpr QRect kSoccorsoAuto{460, 615, 170, 44};
constexpr QRect kSoccorsoAutocarro{590, 455, 170, 44};

} // namespace

TFORMPROVAPIASTRE::TFORMPROVAPIASTRE(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, QWidget* parent)
    : QDialog(parent), m_servizi(servizi)
{
    setObjectName(QStringLiteral("FORMPROVAPIASTRE"));
    setWindowTitle(QStringLiteral("FORMPROVAPIASTRE"));
    // A full-screen form of its own, like the roller test's: no frame around it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Modal from its first showing: the opener shows it before its modal loop, and the
    // forms beneath (the vehicle entry) take no input while the test runs.
    setModal(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(4);
    TITOLO = new QLabel(this);
    TITOLO->setObjectName("TITOLO");
    TITOLO->setAlignment(Qt::AlignCenter);
    l->addWidget(TITOLO);
    AVVIOPROVA = new QFrame(this);
    AVVIOPROVA->setObjectName("AVVIOPROVA");
    auto* avvio = new QVBoxLayout(AVVIOPROVA);
    avvio->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < 3; ++i) {
        TESTOCENTRALE[i] = new QLabel(AVVIOPROVA);
        TESTOCENTRALE[i]->setObjectName(QStringLiteral("TESTOCENTRALE%1").arg(i + 1));
        TESTOCENTRALE[i]->setAlignment(Qt::AlignCenter);
        avvio->addWidget(TESTOCENTRALE[i]);
    }
    auto* ped = new QHBoxLayout;
    PEDSX = new QLabel(AVVIOPROVA);
    PEDSX->setObjectName("PEDSX");
    PEDDX = new QLabel(AVVIOPROVA);
    PEDDX->setObjectName("PEDDX");
    ped->addWidget(PEDSX);
    ped->addWidget(PEDDX);
    avvio->addLayout(ped);
    costruisciPiattaforma();
    avvio->addWidget(PIATTAFORMA, 0, Qt::AlignHCenter);
    l->addWidget(AVVIOPROVA, 1);
    costruisciRiepilogo();
    l->addWidget(RIEPILOGO, 1);
    RIEPILOGOFINALE = new QFrame(this);
    RIEPILOGOFINALE->setObjectName("RIEPILOGOFINALE");
    RIEPILOGOFINALE->setStyleSheet(QString::fromLatin1(aspettoriepilogo::kSfondoPannello));
    RIEPILOGOFINALE->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    RIEPILOGOFINALE->installEventFilter(this);
    costruisciRiepilogoFinale(RIEPILOGOFINALE, [this](const QString& t) { return m_servizi.TRADUCI(t); });
    // The parking panel's axle number switches between the two parking axles.
    LbStaticText23 = LbStaticText26;
    LbStaticText23->setObjectName("LbStaticText23");
    LbStaticText23->setFrameShape(QFrame::Box);
    LbStaticText23->installEventFilter(this);
    // The graph icon and the photo button below the vehicle picture.
    Image1 = new QPushButton(QStringLiteral("Grafico"), RIEPILOGOFINALE);
    Image1->setObjectName("Image1");
    Image1->setFocusPolicy(Qt::NoFocus);
    disegna(Image1, {650, 615, 170, 44});
    fotoButton = new QPushButton(QStringLiteral("Foto"), RIEPILOGOFINALE);
    fotoButton->setObjectName("fotoButton");
    fotoButton->setFocusPolicy(Qt::NoFocus);
    fotoButton->hide();
    disegna(fotoButton, {840, 615, 170, 44});
    // The secondary-brake layout, beside them (placed by the summary shown).
    lblImpostaFrenoSoccorso = etichettaRiepilogo(RIEPILOGOFINALE, "lblImpostaFrenoSoccorso", QStringLiteral("SOCCORSO"),
                                                 kSoccorsoAuto);
    lblImpostaFrenoSoccorso->setFrameShape(QFrame::Box);
    azioneClic(lblImpostaFrenoSoccorso, [this] { lblImpostaFrenoSoccorsoClick(); });
    lblImpostaFrenoSoccorso->hide();
    RIEPILOGOFINALE->hide();
    l->addWidget(RIEPILOGOFINALE, 1);
    PANELIMMAGINETARGA = new QFrame(this);
    PANELIMMAGINETARGA->setObjectName("PANELIMMAGINETARGA");
    auto* foto = new QVBoxLayout(PANELIMMAGINETARGA);
    IMMAGINETARGA = new QLabel(PANELIMMAGINETARGA);
    IMMAGINETARGA->setObjectName("IMMAGINETARGA");
    TARGAINSERITA = new QLabel(PANELIMMAGINETARGA);
    TARGAINSERITA->setObjectName("TARGAINSERITA");
    TARGARICONOSCIUTA = new QLabel(PANELIMMAGINETARGA);
    TARGARICONOSCIUTA->setObjectName("TARGARICONOSCIUTA");
    foto->addWidget(IMMAGINETARGA);
    foto->addWidget(TARGAINSERITA);
    foto->addWidget(TARGARICONOSCIUTA);
    PANELIMMAGINETARGA->hide();
    l->addWidget(PANELIMMAGINETARGA);
    PANELMESSAGGICONFERMA = new QFrame(this);
    PANELMESSAGGICONFERMA->setObjectName("PANELMESSAGGICONFERMA");
    PANELMESSAGGICONFERMA->setLayout(new QVBoxLayout);
    PANELMESSAGGICONFERMA->hide();
    l->addWidget(PANELMESSAGGICONFERMA);
    PULSANTI = new QFrame(this);
    PULSANTI->setObjectName("PULSANTI");
    for (std::size_t i = 0; i < 4; ++i) {
        PULSANTE[i] = new QPushButton(PULSANTI);
        PULSANTE[i]->setObjectName(QStringLiteral("PULSANTE%1").arg(i + 1));
        PULSANTE[i]->setFocusPolicy(Qt::NoFocus);
    }
    l->addWidget(PULSANTI);
    m_prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, *this);
    Timerchiudi = creaTimerchiudi(this, [this] { TimerchiudiTimer(); });
    Timerblink = new QTimer(this);
    Timerblink->setObjectName(QStringLiteral("Timerblink"));
    Timerblink->setInterval(500);
    connect(Timerblink, &QTimer::timeout, this, [this] { TimerblinkTimer(); });
    connect(PULSANTE[0], &QPushButton::clicked, this, [this] { m_prova->PULSANTE1Click(); });
    connect(PULSANTE[1], &QPushButton::clicked, this, [this] { m_prova->PULSANTE2Click(); });
    connect(PULSANTE[2], &QPushButton::clicked, this, [this] { m_prova->BTNPULSANT3Execute(); });
    connect(PULSANTE[3], &QPushButton::clicked, this, [this] { m_prova->PULSANTE4Click(); });
    connect(Image1, &QPushButton::clicked, this, [this] { m_prova->Image1Click(); });
    connect(fotoButton, &QPushButton::clicked, this, [this] { fotoButtonClick(); });
    servizi.Imposta_lingua_programma(this);
    // Maximised over the screen's free area by itself, never smaller than its design.
    preparaApertura(*this, kProgetto);
}

namespace {

// The step summary's design: the graph with its channel labels on the left, the values on
// the right.
constexpr int kLarghezzaPasso = 1024, kAltezzaPasso = 600;
// The graph spans its row of channel labels (PANTSX on the left, FPOSDX on the right).
constexpr QRect kGrafico{10, 10, 597, 470};
constexpr QRect kGraficoLargo{10, 10, 1004, 470};
constexpr int kValoriX = 625, kValoriLarghezza = 389, kDidascaliaLarghezza = 250, kRiga = 44;
// Label groups that share one font size in a panel.
constexpr int kGruppoDidascalie = 2, kGruppoValori = 3, kGruppoCanali = 4;

} // namespace

void TFORMPROVAPIASTRE::costruisciRiepilogo()
{
    RIEPILOGO = new QFrame(this);
    RIEPILOGO->setObjectName("RIEPILOGO");
    RIEPILOGO->setStyleSheet(QString::fromLatin1(aspettoriepilogo::kSfondoPannello));
    RIEPILOGO->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    RIEPILOGO->installEventFilter(this);
    RIEPILOGO->hide();
    Grafico1 = new TGrafico(RIEPILOGO);
    Grafico1->setObjectName("Grafico1");
    disegna(Grafico1, kGrafico);
    Grafico1->setSmorzamento(true);
    Grafico1->setLivelloSmorzamento(0);
    Grafico1->installEventFilter(this);
    Grafico1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* salva = new QAction(QStringLiteral("Salva Grafico"), Grafico1);
    Grafico1->addAction(salva);
    connect(salva, &QAction::triggered, this, [this] {
        if (!m_prova->SalvaGrafico1Click())
            messaggio(m_servizi.TRADUCI(QStringLiteral("Impossibile salvare il grafico")));
    });
    Grafico1->hide();
    static const std::array<std::pair<const char*, int>, 8> kCanali{
        {{"P. Ant. SX", 2}, {"P. Ant. DX", 3}, {"F. Ant. SX", 4}, {"F. Ant. DX", 5},
         {"F. Pos. SX", 6}, {"F. Pos. DX", 7}, {"P. Pos. SX", 8}, {"P. Pos. DX", 9}}};
    static const std::array<const char*, 8> kNomi{"PANTSX", "PANTDX", "FANTSX", "FANTDX",
                                                  "FPOSSX", "FPOSDX", "PPOSSX", "PPOSDX"};
    // Their places in the row under the graph: the weights, then the brake forces, so the
    // row runs from PANTSX to FPOSDX as the graph does.
    static const std::array<int, 8> kPosti{0, 1, 4, 5, 6, 7, 2, 3};
    for (std::size_t i = 0; i < kCanali.size(); ++i) {
        QLabel* e = etichettaRiepilogo(RIEPILOGO, kNomi[i], QString::fromLatin1(kCanali[i].first),
                                       {10 + kPosti[i] * 75, 490, 72, 40}, kGruppoCanali);
        e->setProperty("Tag", kCanali[i].second);
        e->installEventFilter(this);
        e->setCursor(Qt::PointingHandCursor);
        e->hide();
        etichetteCanali[i] = e;
    }
    TITOLO_RIEPILOGO = etichettaRiepilogo(RIEPILOGO, "TITOLO_RIEPILOGO", QString(), {kValoriX, 10, kValoriLarghezza, 50});
    QFont titolo = TITOLO_RIEPILOGO->font();
    titolo.setBold(true);
    TITOLO_RIEPILOGO->setFont(titolo);
    // Caption and value of each line; the values start as the panel is designed ("0").
    const auto linea = [this](QLabel** didascalia, const char* nomeDidascalia, QLabel** valore, const char* nomeValore,
                              int y, const QString& testoValore) {
        *didascalia = etichettaRiepilogo(RIEPILOGO, nomeDidascalia, QString(), {kValoriX, y, kDidascaliaLarghezza, kRiga},
                                         kGruppoDidascalie);
        (*didascalia)->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
        *valore = etichettaRiepilogo(RIEPILOGO, nomeValore, testoValore,
                                     {kValoriX + kDidascaliaLarghezza + 6, y, kValoriLarghezza - kDidascaliaLarghezza - 6, kRiga},
                                     kGruppoValori);
        (*didascalia)->hide();
        (*valore)->hide();
    };
    linea(&LABEFFSERV, "LABEFFSERV", &EFFSERV, "EFFSERV", 70, QStringLiteral("0"));
    linea(&LABDISSANT, "LABDISSANT", &DISSANT, "DISSANT", 116, QString());
    linea(&LABEFFSOCC, "LABEFFSOCC", &EFFSOCC, "EFFSOCC", 162, QStringLiteral("0"));
    linea(&LABDISSPOS, "LABDISSPOS", &DISSPOS, "DISSPOS", 208, QString());
    linea(&LABVELOCITA, "LABVELOCITA", &VELOCITA, "VELOCITA", 260, QString());
    LABVELOCITA->setText(QStringLiteral("Velocità"));
    linea(&LABELPED1, "LABELPED1", &PED1PARZIALE, "PED1PARZIALE", 306, QString());
    linea(&LABELPED2, "LABELPED2", &PED2PARZIALE, "PED2PARZIALE", 352, QString());
    // The left and right brake force of the run on a truck bench.
    panelForzeRuoteAutocarro = riquadroRiepilogo(RIEPILOGO, "panelForzeRuoteAutocarro", {kValoriX, 404, kValoriLarghezza, kRiga});
    etichettaRiepilogo(panelForzeRuoteAutocarro, "LABFORZASXAUTOCARRO", QStringLiteral("FRENO SX"), {0, 0, 100, kRiga},
                       kGruppoDidascalie);
    forzaFrenoSXAutocarro = etichettaRiepilogo(panelForzeRuoteAutocarro, "forzaFrenoSXAutocarro", QString(),
                                               {104, 0, 90, kRiga}, kGruppoValori);
    etichettaRiepilogo(panelForzeRuoteAutocarro, "LABFORZADXAUTOCARRO", QStringLiteral("FRENO DX"), {198, 0, 100, kRiga},
                       kGruppoDidascalie);
    forzaFrenoDXAutocarro = etichettaRiepilogo(panelForzeRuoteAutocarro, "forzaFrenoDXAutocarro", QString(),
                                               {302, 0, 87, kRiga}, kGruppoValori);
    panelForzeRuoteAutocarro->hide();
    // Placed by its lines (posizionaMessaggio), not by the design.
    MESSVELOCITA = new QLabel(RIEPILOGO);
    MESSVELOCITA->setObjectName("MESSVELOCITA");
    MESSVELOCITA->setAlignment(Qt::AlignCenter);
    applicaAspetto(MESSVELOCITA, aspettoriepilogo::kNonSuperato);
    MESSVELOCITA->hide();
}

namespace {

// The plate diagram's design: its width before a bench lays it out, and its largest
// height (a small screen gives it less: its panels follow its height).
constexpr int kLarghezzaPiattaforma = 600, kAltezzaPiattaforma = 180;

} // namespace

void TFORMPROVAPIASTRE::costruisciPiattaforma()
{
    PIATTAFORMA = new QFrame(AVVIOPROVA);
    PIATTAFORMA->setObjectName("PIATTAFORMA");
    PIATTAFORMA->setFixedWidth(kLarghezzaPiattaforma);
    PIATTAFORMA->setMinimumHeight(40);
    PIATTAFORMA->setMaximumHeight(kAltezzaPiattaforma);
    PIATTAFORMA->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    PIATTAFORMA->installEventFilter(this);
    static const std::array<const char*, kPannelliPiattaforma> kNomi{"PLPANTSX", "PLPANTCX", "PLPANTDX",
                                                                     "PLPPOSSX", "PLPPOSCX", "PLPPOSDX"};
    for (std::size_t i = 0; i < kPannelliPiattaforma; ++i) {
        auto* pannello = new QFrame(PIATTAFORMA);
        pannello->setObjectName(QLatin1String(kNomi[i]));
        pannello->setFrameShape(QFrame::Box);
        pannello->hide();
        pannelliPiattaforma[i] = pannello;
        const int piastra = kPiastraDelPannello[i];
        for (int c : {2 * piastra - 1, 2 * piastra}) {
            auto* forma = new QFrame(pannello);
            forma->setObjectName(QStringLiteral("SHAPE_CANALE%1").arg(c));
            forma->setFrameShape(QFrame::Box);
            auto* etichetta = new QLabel(QStringLiteral("%1.%2").arg(c % 2 == 1 ? QLatin1Char('P') : QLatin1Char('F')).arg(piastra),
                                         forma);
            etichetta->setObjectName(QStringLiteral("LABEL_CANALE%1").arg(c));
            etichetta->setAlignment(Qt::AlignCenter);
            SHAPE_CANALE[static_cast<std::size_t>(c)] = forma;
            LABEL_CANALE[static_cast<std::size_t>(c)] = etichetta;
        }
    }
    PIATTAFORMA->hide();
}

void TFORMPROVAPIASTRE::posizionaPiattaforma()
{
    const int altezza = PIATTAFORMA->height();
    const int riga = altezza / 2;
    for (std::size_t i = 0; i < kPannelliPiattaforma; ++i) {
        QFrame* pannello = pannelliPiattaforma[i];
        const int x = m_piattaforma.colonna[i % 3];
        pannello->setVisible(m_piattaforma.visibili[i] && x >= 0);
        if (x < 0)
            continue;
        pannello->setGeometry(x, i < 3 ? 0 : riga, std::max(1, m_piattaforma.larghezzaPannello), std::max(1, riga - 2));
        // The weight shape above the brake shape, each label inside its shape.
        const int piastra = kPiastraDelPannello[i];
        const int alta = std::max(1, (pannello->height() - 6) / 2);
        const int larga = std::max(1, pannello->width() - 6);
        for (int c : {2 * piastra - 1, 2 * piastra}) {
            QFrame* forma = SHAPE_CANALE[static_cast<std::size_t>(c)];
            forma->setGeometry(3, c % 2 == 1 ? 2 : 4 + alta, larga, alta);
            LABEL_CANALE[static_cast<std::size_t>(c)]->setGeometry(2, 2, std::max(1, larga - 2), std::max(1, alta - 2));
        }
    }
}

TFORMPROVAPIASTRE::~TFORMPROVAPIASTRE()
{
    if (m_prova->ingresso.eliminaMotore)
        m_prova->ingresso.eliminaMotore();
}

void TFORMPROVAPIASTRE::FormActivate()
{
    m_prova->GRUPPOASSI1 = GRUPPOASSI1;
    m_prova->GRUPPOASSI2 = GRUPPOASSI2;
    m_prova->ASSIMOTRICE = ASSIMOTRICE;
    m_prova->esegui();
}

void TFORMPROVAPIASTRE::fineEsecuzione()
{
    QTimer::singleShot(0, this, [this] { ApplicationEvents1Idle(); });
}

void TFORMPROVAPIASTRE::ApplicationEvents1Idle()
{
    if (m_chiusa || m_prova->inEsecuzione)
        return;
    if (!m_chiudi && !m_prova->ApplicationEvents1Idle())
        return;
    m_chiusa = true;
    accept();
}

void TFORMPROVAPIASTRE::mostraGrafico(const TGRAFICOPIASTRE& copia, const TVISIBILITACANALI& visibili,
                                      const TSCALATEMPO& scala)
{
    auto x = std::make_unique<ttabvalori>();
    auto y = std::make_unique<TGrafico::TVALORI>();
    for (int c = 0; c < TGrafico::kCanali; ++c)
        for (int k = 0; k < TGrafico::kCampioni; ++k)
            (*x)[c][k] = copia.valori[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
    for (int k = 0; k < TGrafico::kCampioni; ++k)
        (*y)[k] = copia.tempo[static_cast<std::size_t>(k)];
    for (std::size_t c = 0; c < visibili.size(); ++c)
        Grafico1->Canali[c].Visible = visibili[c];
    Grafico1->setValoriXOrig(*x);
    Grafico1->setValoriYOrig(*y);
    Grafico1->setValoriX(*x);
    Grafico1->setValoriY(*y);
    m_curve = std::make_unique<TGRAFICOPIASTRE>(copia);
    m_canali = visibili;
    m_scala = scala;
    adattaScalaGrafico();
    coloraCanali();
    for (QLabel* e : etichetteCanali)
        e->show();
    Grafico1->show();
    Grafico1->update();
}

void TFORMPROVAPIASTRE::nascondiGrafico()
{
    m_curve.reset();
    Grafico1->hide();
    for (QLabel* e : etichetteCanali)
        e->hide();
}

void TFORMPROVAPIASTRE::offriGrafico(bool offerto) { Image1->setVisible(offerto); }

void TFORMPROVAPIASTRE::adattaScalaGrafico()
{
    if (!m_curve)
        return;
    const TSCALAGRAFICO s = scalaGrafico(*m_curve, m_canali, Grafico1->width(), Grafico1->height(), Grafico1->Origine(),
                                         m_scala);
    Grafico1->Offset = s.offset;
    Grafico1->setDivisione(s.divisione);
    Grafico1->setTempo(s.tempo);
    Grafico1->setInizio(s.inizio);
}

void TFORMPROVAPIASTRE::coloraCanali()
{
    // Each label has its channel's colour; the text is dark blue while the channel is shown
    // and white while it is hidden.
    const QColor blu(0, 49, 98);
    for (QLabel* e : etichetteCanali) {
        const auto c = static_cast<std::size_t>(std::clamp(e->property("Tag").toInt(), 0, TGrafico::kCanali - 1));
        applicaAspetto(e, {Grafico1->Canali[c].Color, Grafico1->Canali[c].Visible ? blu : QColor(Qt::white)});
    }
}

void TFORMPROVAPIASTRE::didascalieGrafico(const std::array<QString, 20>& testi)
{
    for (std::size_t c = 1; c <= 13; ++c) {
        Grafico1->Canali[c].Testo = testi[c];
        if (!testi[c].isEmpty())
            Grafico1->Canali[c].Penna = 3;
    }
    Grafico1->update();
}

void TFORMPROVAPIASTRE::graficoSulleEtichette()
{
    // From the left edge of PANTSX to the right edge of FPOSDX, at the graph's own height.
    const QRect sx = rettangoloDisegno(etichetteCanali[0]);
    const QRect dx = rettangoloDisegno(etichetteCanali[5]);
    QRect g = rettangoloDisegno(Grafico1);
    g.setLeft(sx.left());
    g.setRight(dx.right());
    disegna(Grafico1, g);
    adattaScalaGrafico();
}

void TFORMPROVAPIASTRE::vistaGrafico(bool attiva)
{
    // The graph view: the graph over the whole width, the summary's values hidden.
    m_vistaGrafico = attiva;
    disegna(Grafico1, attiva ? kGraficoLargo : kGrafico);
    adattaScalaGrafico();
    if (attiva) {
        RIEPILOGOFINALE->hide();
        AVVIOPROVA->hide();
        MESSVELOCITA->hide();
        RIEPILOGO->show();
        return;
    }
    RIEPILOGO->hide();
    Grafico1->hide();
    for (QLabel* e : etichetteCanali)
        e->hide();
}

bool TFORMPROVAPIASTRE::salvaGrafico(const QString& file) { return Grafico1->Salva_Grafico(file); }

void TFORMPROVAPIASTRE::attesaPulsante(int pulsante, bool inCorso)
{
    if (pulsante < 1 || pulsante > static_cast<int>(PULSANTE.size()))
        return;
    PULSANTE[static_cast<std::size_t>(pulsante - 1)]->setEnabled(!inCorso);
    if (inCorso)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool TFORMPROVAPIASTRE::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Resize && (o == RIEPILOGO || o == RIEPILOGOFINALE)) {
        scalaRiepiloghi();
        return false;
    }
    if (e->type() == QEvent::Resize && o == PIATTAFORMA) {
        posizionaPiattaforma();
        return false;
    }
    if (e->type() == QEvent::Resize && o == Grafico1) {
        adattaScalaGrafico();
        return false;
    }
    // The plate form's own handler of the parking axle's number (it comes before the panel's).
    if (o == LbStaticText23 && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        LbStaticText23Click();
        return true;
    }
    if (e->type() == QEvent::MouseButtonPress)
        for (QLabel* l : etichetteCanali)
            if (o == l) {
                m_prova->PANTSXClick(l->property("Tag").toInt());
                return true;
            }
    return QDialog::eventFilter(o, e);
}

bool TFORMPROVAPIASTRE::event(QEvent* e)
{
    if (e->type() == PstrNotifyEvent::eventType()) {
        const auto* n = static_cast<PstrNotifyEvent*>(e);
        const LetturaCelle* lettura = n->hasLettura() ? &n->lettura() : nullptr;
        const FrenataRes* risultati = n->hasRisultati() ? &n->risultati() : nullptr;
        m_prova->notifica(n->code(), lettura, risultati);
        return true;
    }
    return QDialog::event(e);
}

void TFORMPROVAPIASTRE::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_avviata)
        return;
    m_avviata = true;
    // The graph's background picture from the data folder, when there is one.
    const TPROGRAMMA& p = m_prova->programma;
    const QString sfondo = QDir(p.DATA_DIR).filePath(QStringLiteral("GRAFICO.BMP"));
    if (!p.DATA_DIR.isEmpty() && QFileInfo::exists(sfondo)) {
        const QPixmap picture(sfondo);
        if (!picture.isNull())
            Grafico1->setPicture(picture);
    }
    fotoButton->setVisible(m_servizi.CONFIGURAZIONE.ABILITAWEBCAM || p.VERSIONE_FIRMWARE == 200);
    adattaFont();
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TFORMPROVAPIASTRE::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    adattaFont();
}

void TFORMPROVAPIASTRE::adattaTitolo(int massimoPercento)
{
    // The title line is 7 % of the form's height.
    const int altezza = std::max(kCarattereMinimoPx + 4, static_cast<int>(std::lround(height() * 7 / 100.0)));
    TITOLO->setFixedHeight(altezza);
    QFont f = TITOLO->font();
    const auto pixel = [altezza](int percento) {
        return std::max(kCarattereMinimoPx, static_cast<int>(std::lround(altezza * percento / 100.0)));
    };
    int percento = massimoPercento;
    QFont prova = f;
    prova.setPixelSize(pixel(percento));
    const QFontMetrics fm(prova);
    if (fm.horizontalAdvance(TITOLO->text()) > width() - 8 || fm.height() > altezza)
        percento = std::min(percento, percentualeCarattere(f, TITOLO->text(), QSize(std::max(1, width() - 8), altezza)));
    f.setPixelSize(pixel(percento));
    TITOLO->setFont(f);
}

void TFORMPROVAPIASTRE::adattaFont()
{
    adattaTitolo();
    dimensionaPulsanti();
    adattaCaratteri({{TESTOCENTRALE[0], TESTOCENTRALE[1], TESTOCENTRALE[2]},
                     {PEDSX, PEDDX},
                     {TARGAINSERITA, TARGARICONOSCIUTA}});
    scalaRiepiloghi();
}

void TFORMPROVAPIASTRE::scalaRiepiloghi()
{
    scalaDisegno(RIEPILOGO, double(RIEPILOGO->width()) / kLarghezzaPasso, double(RIEPILOGO->height()) / kAltezzaPasso);
    scalaDisegno(RIEPILOGOFINALE, double(RIEPILOGOFINALE->width()) / kLarghezzaDisegno,
                 double(RIEPILOGOFINALE->height()) / kAltezzaDisegno);
    adattaFontPannello(RIEPILOGO);
    adattaFontPannello(RIEPILOGOFINALE);
    posizionaMessaggio();
    adattaScalaGrafico();
}

void TFORMPROVAPIASTRE::adattaFontPannello(QWidget* pannello)
{
    // The labels shown of each group share one size; a label of no group has its own.
    std::map<int, std::vector<QLabel*>> gruppi;
    std::vector<std::vector<QLabel*>> soli;
    for (QLabel* l : pannello->findChildren<QLabel*>()) {
        if (l == MESSVELOCITA || !l->isVisibleTo(pannello))
            continue;
        const int g = l->property("gruppo").toInt();
        if (g > 0)
            gruppi[g].push_back(l);
        else if (l->pixmap().isNull())
            soli.push_back({l});
    }
    for (auto& [g, etichette] : gruppi)
        soli.push_back(std::move(etichette));
    adattaCaratteri(soli);
    for (QPushButton* b : pannello->findChildren<QPushButton*>()) {
        QFont f = b->font();
        f.setPixelSize(std::max(kCarattereMinimoPx, b->height() * 2 / 5));
        b->setFont(f);
    }
}

void TFORMPROVAPIASTRE::impilaValori()
{
    // Efficiency, first imbalance, second efficiency, second-axle imbalance: the lines shown
    // stack from the efficiency line down, 2 pixels apart.
    int y = rettangoloDisegno(LABEFFSERV).y();
    for (auto [didascalia, valore] : {std::pair{LABEFFSERV, EFFSERV}, std::pair{LABDISSANT, DISSANT},
                                      std::pair{LABEFFSOCC, EFFSOCC}, std::pair{LABDISSPOS, DISSPOS}}) {
        if (didascalia->isHidden() && valore->isHidden())
            continue;
        for (QLabel* l : {didascalia, valore}) {
            QRect d = rettangoloDisegno(l);
            d.moveTop(y);
            disegna(l, d);
        }
        y += kRiga + 2;
    }
}

void TFORMPROVAPIASTRE::posizionaMessaggio()
{
    if (MESSVELOCITA->text().isEmpty())
        return;
    // Its lines at the largest size up to the values' that fits the panel's value column, the
    // label as tall as its lines plus 20 pixels, 10 pixels above the bottom of the panel.
    const double fx = double(RIEPILOGO->width()) / kLarghezzaPasso;
    const int larghezza = std::max(1, static_cast<int>(kValoriLarghezza * fx));
    const QStringList righe = MESSVELOCITA->text().split(QLatin1Char('\n'));
    QFont f = MESSVELOCITA->font();
    int px = std::max(kCarattereMinimoPx, EFFSERV->font().pixelSize());
    for (; px > kCarattereMinimoPx; --px) {
        f.setPixelSize(px);
        const QFontMetrics m(f);
        int largo = 0;
        for (const QString& r : righe)
            largo = std::max(largo, m.horizontalAdvance(r));
        if (largo + 10 <= larghezza && static_cast<int>(righe.size()) * m.height() + 20 <= RIEPILOGO->height() / 2)
            break;
    }
    f.setPixelSize(px);
    MESSVELOCITA->setFont(f);
    const int altezza = static_cast<int>(righe.size()) * QFontMetrics(f).height() + 20;
    MESSVELOCITA->setGeometry(static_cast<int>(kValoriX * fx), RIEPILOGO->height() - 10 - altezza, larghezza, altezza);
}

int TFORMPROVAPIASTRE::Conferma_Messaggio(const QString& MSG1, const QString& MSG2)
{
    return confermaNelForm(MSG1, MSG2, false);
}

void TFORMPROVAPIASTRE::fotoButtonClick()
{
    RIEPILOGOFINALE->hide();
    PANELIMMAGINETARGA->show();
    m_prova->VISUALIZZA_PULSANTI(" ", " ", " ", "F4 - USCITA");
}

void TFORMPROVAPIASTRE::LbStaticText23Click()
{
    if (LbStaticText23->isHidden())
        return;
    LbStaticText26Click();
}

void TFORMPROVAPIASTRE::lblImpostaFrenoSoccorsoClick()
{
    TSoccorso dialogo(m_prova->programma.VEICOLOINESAME, *this, this);
    dialogo.tipoProvafreni = QStringLiteral("PIASTRE");
    dialogo.traduciFinestra = [this](QWidget* w) { m_servizi.Imposta_lingua_programma(w); };
    dialogo.esegui();
}

void TFORMPROVAPIASTRE::CALCOLO_EFFICIENZA() { m_prova->CALCOLO_EFFICIENZA(); }

void TFORMPROVAPIASTRE::VISUALIZZA_RIEPILOGO_FINALE() { m_prova->VISUALIZZA_RIEPILOGO_FINALE(); }

void TFORMPROVAPIASTRE::VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO() { m_prova->VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO(); }

void TFORMPROVAPIASTRE::chiusuraAutomatica() { Timerchiudi->start(); }

void TFORMPROVAPIASTRE::TimerchiudiTimer()
{
    Timerchiudi->stop();
    m_prova->TimerchiudiTimer();
}

void TFORMPROVAPIASTRE::TimerblinkTimer()
{
    Timerblink->stop();
    const auto riavvia = qScopeGuard([this] { Timerblink->start(); });
    m_prova->TimerblinkTimer();
}

void TFORMPROVAPIASTRE::keyPressEvent(QKeyEvent* e)
{
    // Esc stops the test from the form and anything inside it (the confirmation box in the
    // form included), not from a dialog or message box open over the form (the secondary
    // brake's layout, the note, the archiving's message, the pause on the raw curves): there
    // it closes that dialog alone and the test goes on. Mends lost data: the Esc that closed
    // such a dialog also stopped the test and closed the form, so that on the final summary
    // the finished test went before F4 had written, signed and delivered its files (the
    // vehicle to be tested again), and during a run the whole test was aborted.
    // A function key whose button is on show presses it: key and click are one path.
    if (platform::FunctionKeys::pressButtonNaming(this, *e))
        return;
    switch (e->key()) {
    case Qt::Key_F1: case Qt::Key_1: m_prova->tastoCifra(1); return;
    case Qt::Key_F2: case Qt::Key_2: m_prova->tastoCifra(2); return;
    case Qt::Key_F3: case Qt::Key_3: m_prova->tastoCifra(3); return;
    case Qt::Key_F4: case Qt::Key_4: m_prova->tastoCifra(4); return;
    case Qt::Key_Escape: m_prova->ESC(); return;
    default: QDialog::keyPressEvent(e);
    }
}

void TFORMPROVAPIASTRE::closeEvent(QCloseEvent* e)
{
    // Closing the window is Esc: the running test unwinds and its motors and lines close.
    if (m_prova->inEsecuzione) {
        m_prova->ESC();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TFORMPROVAPIASTRE::mostraTesti(const QString& t1, const QString& t2, const QString& t3)
{
    const std::array<QString, 3> t{t1, t2, t3};
    for (std::size_t i = 0; i < 3; ++i)
        TESTOCENTRALE[i]->setText(t[i]);
    AVVIOPROVA->show();
    adattaCaratteri({{TESTOCENTRALE[0], TESTOCENTRALE[1], TESTOCENTRALE[2]}});
}

void TFORMPROVAPIASTRE::mostraPulsanti(const std::array<QString, 4>& d)
{
    PULSANTI->show();
    dimensionaPulsanti();
    for (std::size_t i = 0; i < 4; ++i) {
        PULSANTE[i]->setText(d[i]);
        PULSANTE[i]->setEnabled(!d[i].trimmed().isEmpty());
    }
}

void TFORMPROVAPIASTRE::nascondiPulsanti() { PULSANTI->hide(); }

void TFORMPROVAPIASTRE::dimensionaPulsanti()
{
    // Each key a quarter of the width the form gives its rows, 19 % of that high, its text
    // half the key's height.
    const QMargins m = layout()->contentsMargins();
    const int larghezza = std::max(4, width() - m.left() - m.right()) / 4;
    const int altezza = std::max(1, static_cast<int>(std::nearbyint(larghezza * 0.19)));
    PULSANTI->setFixedHeight(altezza);
    for (std::size_t i = 0; i < PULSANTE.size(); ++i) {
        QPushButton* b = PULSANTE[i];
        b->setGeometry(static_cast<int>(i) * larghezza, 0, larghezza, altezza);
        QFont f = b->font();
        f.setPixelSize(std::max(kCarattereMinimoPx, static_cast<int>(std::nearbyint(altezza * 0.5))));
        b->setFont(f);
    }
}

void TFORMPROVAPIASTRE::mostraTitolo(const QString& testo)
{
    TITOLO->setText(testo);
    TITOLO->show();
    // A new title's text is 75 % of the line's height, smaller only where the text would
    // not fit the line whole: at 75 % a long title is cut at the screen's edges (on a
    // 1024 x 768 screen "PROVA FRENO DI SERVIZIO RUOTA SINGOLA ESEGUITA" runs past both),
    // a text cut the operator cannot read.
    adattaTitolo(75);
    TITOLO->repaint();
}

void TFORMPROVAPIASTRE::coloreTitolo(TCOLORETITOLO colore)
{
    TITOLO->setStyleSheet(colore == TCOLORETITOLO::Giallo ? QStringLiteral("color: rgb(255,255,0)")
                                                          : QStringLiteral("color: rgb(255,128,0)"));
}

void TFORMPROVAPIASTRE::mostraPedometri(bool visibili)
{
    PEDSX->setVisible(visibili);
    PEDDX->setVisible(visibili);
}

void TFORMPROVAPIASTRE::valoriPedometri(int ped1, int ped2)
{
    PEDSX->setNum(ped1);
    PEDDX->setNum(ped2);
}

int TFORMPROVAPIASTRE::consenso_proseguire(const QString& msg1, const QString& msg2)
{
    return confermaNelForm(msg1, msg2, true);
}

int TFORMPROVAPIASTRE::confermaNelForm(const QString& msg1, const QString& msg2, bool siNo)
{
    if (m_conferma)
        return 0;
    PANELMESSAGGICONFERMA->show();
    auto* frame = new TFRAMECONFERMAMESSAGGIO(PANELMESSAGGICONFERMA);
    m_conferma = frame;
    PANELMESSAGGICONFERMA->layout()->addWidget(frame);
    frame->lingua = m_servizi.CONFIGURAZIONE.LINGUA;
    frame->traduci = [this](const QString& t) { return m_servizi.TRADUCI(t); };
    frame->interrotto = [this] { return !m_prova->PROVAPFRATTIVA; };
    bool flag = false;
    const int r = frame->ShowMessageConferma(flag, msg1, msg2, siNo, siNo, !siNo);
    PANELMESSAGGICONFERMA->hide();
    frame->deleteLater();
    return r;
}

void TFORMPROVAPIASTRE::messaggio(const QString& testo)
{
    platform::messageBox(testo, {}, QMessageBox::Ok, QMessageBox::Information, this);
}

void TFORMPROVAPIASTRE::richiestaChiusura()
{
    // Closed once the run is out of the test (at once when it is not in one): the loops of
    // a running test unwind first, whoever started it.
    m_chiudi = true;
    QTimer::singleShot(0, this, [this] { ApplicationEvents1Idle(); });
}

void TFORMPROVAPIASTRE::mostraRiepilogoFinale(const TRIEPILOGOFINALE& r, const QString& cartellaDati)
{
    // The final summary takes the place of the start panel and of the step summary.
    AVVIOPROVA->hide();
    RIEPILOGO->hide();
    MESSVELOCITA->hide();
    PANELIMMAGINETARGA->hide();
    if (r.autocarro) {
        dipingiRiepilogoAutocarro(r);
    } else {
        dipingiRiepilogoAuto(r, cartellaDati);
        // A second parking axle: its number switches the parking row between the two.
        LbStaticText23->setVisible(r.PANELSTAZ && r.LbStaticText26.testo == QLatin1String("2"));
    }
    Image1->show();
    disegna(lblImpostaFrenoSoccorso, r.autocarro ? kSoccorsoAutocarro : kSoccorsoAuto);
    const QString& categoria = m_prova->programma.VEICOLOINESAME.CATEGORIA;
    lblImpostaFrenoSoccorso->setVisible(categoria == QLatin1String("AUTO") || categoria == QLatin1String("AUTOCARRO"));
    RIEPILOGOFINALE->show();
    RIEPILOGOFINALE->raise();
    scalaRiepiloghi();
}

void TFORMPROVAPIASTRE::mostraPiattaforma(bool visibile, int numPiastre, int canale)
{
    if (!visibile) {
        PIATTAFORMA->hide();
        return;
    }
    if (!PIATTAFORMA->isHidden())
        return;
    // Laid out for the bench (and, on two plates, the channel whose data arrive) from its
    // initial width, then shown.
    if (dimorigpattiaforme == 0)
        dimorigpattiaforme = PIATTAFORMA->width();
    m_piattaforma = disposizionePiattaforma(numPiastre, canale, dimorigpattiaforme);
    PIATTAFORMA->setFixedWidth(std::max(1, m_piattaforma.larghezza));
    posizionaPiattaforma();
    PIATTAFORMA->show();
}

void TFORMPROVAPIASTRE::canalePiattaforma(int canale, bool ricevuto)
{
    if (canale < 1 || canale >= static_cast<int>(SHAPE_CANALE.size()))
        return;
    const auto c = static_cast<std::size_t>(canale);
    const QString aspetto = ricevuto ? QStringLiteral("background: green; color: white")
                                     : QStringLiteral("background: yellow; color: black");
    SHAPE_CANALE[c]->setStyleSheet(QStringLiteral("QFrame#%1 { %2 }").arg(SHAPE_CANALE[c]->objectName(), aspetto));
    LABEL_CANALE[c]->setStyleSheet(aspetto);
}

void TFORMPROVAPIASTRE::riepilogoInPrimoPiano()
{
    RIEPILOGO->show();
    RIEPILOGO->raise();
}

void TFORMPROVAPIASTRE::riportaRiepilogoFinale()
{
    PANELIMMAGINETARGA->hide();
    AVVIOPROVA->hide();
    RIEPILOGOFINALE->show();
    RIEPILOGOFINALE->raise();
    scalaRiepiloghi();
}

void TFORMPROVAPIASTRE::nascondiTitolo() { TITOLO->hide(); }

void TFORMPROVAPIASTRE::nascondiAvvioProva() { AVVIOPROVA->hide(); }

void TFORMPROVAPIASTRE::nascondiMessaggioVelocita() { MESSVELOCITA->hide(); }

void TFORMPROVAPIASTRE::mostraRiepilogoPasso(const TRIEPILOGOPASSOPIASTRE& r, bool visibile)
{
    m_bancoAutocarro = r.panelForzeRuoteAutocarro;
    // An invalid run asks for a repeat on the start panel; the summary stays hidden (the
    // graph view shows its graph all the same).
    if (!visibile || (!r.PROVAVALIDA && !m_vistaGrafico)) {
        RIEPILOGO->hide();
        MESSVELOCITA->hide();
        return;
    }
    // Truck benches show the command forces as they are; the others white, red when too low.
    const TTAVOLOZZA comando = m_bancoAutocarro ? TTAVOLOZZA::Giudizio : TTAVOLOZZA::Comando;
    const std::tuple<QLabel*, const TCELLA*, TTAVOLOZZA> celle[] = {
        {TITOLO_RIEPILOGO, &r.TITOLO_RIEPILOGO, TTAVOLOZZA::Giudizio},
        {LABEFFSERV, &r.LABEFFSERV, TTAVOLOZZA::Giudizio},
        {EFFSERV, &r.EFFSERV, TTAVOLOZZA::Giudizio},
        {LABDISSANT, &r.LABDISSANT, TTAVOLOZZA::Giudizio},
        {DISSANT, &r.DISSANT, TTAVOLOZZA::Giudizio},
        {LABEFFSOCC, &r.LABEFFSOCC, TTAVOLOZZA::Giudizio},
        {EFFSOCC, &r.EFFSOCC, TTAVOLOZZA::Giudizio},
        {LABDISSPOS, &r.LABDISSPOS, TTAVOLOZZA::Giudizio},
        {DISSPOS, &r.DISSPOS, TTAVOLOZZA::Giudizio},
        {LABELPED1, &r.LABELPED1, TTAVOLOZZA::Giudizio},
        {PED1PARZIALE, &r.PED1PARZIALE, comando},
        {LABELPED2, &r.LABELPED2, TTAVOLOZZA::Giudizio},
        {PED2PARZIALE, &r.PED2PARZIALE, comando},
        {forzaFrenoSXAutocarro, &r.forzaFrenoSXAutocarro, TTAVOLOZZA::Giudizio},
        {forzaFrenoDXAutocarro, &r.forzaFrenoDXAutocarro, TTAVOLOZZA::Giudizio},
        {MESSVELOCITA, &r.MESSVELOCITA, TTAVOLOZZA::Giudizio},
    };
    for (auto [l, c, tavolozza] : celle)
        dipingiCella(l, *c, tavolozza);
    // Captions: the model gives them their texts; the speed's is the panel's own.
    LABVELOCITA->setVisible(r.LABVELOCITA.visibile);
    VELOCITA->setVisible(r.VELOCITA.visibile);
    if (!r.VELOCITA.testo.isEmpty())
        VELOCITA->setText(r.VELOCITA.testo);
    panelForzeRuoteAutocarro->setVisible(r.panelForzeRuoteAutocarro);
    applicaAspetto(MESSVELOCITA, aspettoriepilogo::kNonSuperato);
    if (m_vistaGrafico) {
        // The graph view shows the graph alone.
        for (QLabel* l : {TITOLO_RIEPILOGO, LABEFFSERV, EFFSERV, LABEFFSOCC, EFFSOCC, LABDISSANT, DISSANT, LABDISSPOS,
                          DISSPOS, LABVELOCITA, VELOCITA, LABELPED1, PED1PARZIALE, LABELPED2, PED2PARZIALE, MESSVELOCITA})
            l->hide();
        panelForzeRuoteAutocarro->hide();
    } else {
        AVVIOPROVA->hide();
    }
    impilaValori();
    RIEPILOGO->show();
    RIEPILOGO->raise();
    scalaRiepiloghi();
}

void TFORMPROVAPIASTRE::nascondiRiepilogoFinale()
{
    RIEPILOGOFINALE->hide();
    AVVIOPROVA->show();
}

void TFORMPROVAPIASTRE::mostraVelocita(const QString& testo)
{
    VELOCITA->setText(testo);
}

void TFORMPROVAPIASTRE::mostraFotoTarga(const QString& targa, const QString& riconosciuta, bool ok, const QString& foto)
{
    TARGAINSERITA->setText(targa);
    TARGARICONOSCIUTA->setText(riconosciuta);
    TARGARICONOSCIUTA->setStyleSheet(ok ? QStringLiteral("background: green; color: white")
                                        : QStringLiteral("background: red; color: yellow"));
    IMMAGINETARGA->setPixmap(foto.isEmpty() ? QPixmap() : QPixmap(foto));
    // The photo takes the start panel's place.
    AVVIOPROVA->hide();
    PANELIMMAGINETARGA->show();
    raise();
    activateWindow();
}

void TFORMPROVAPIASTRE::nascondiFotoTarga() { PANELIMMAGINETARGA->hide(); }

bool TFORMPROVAPIASTRE::fotoTargaVisibile() const { return PANELIMMAGINETARGA->isVisible(); }

QString TFORMPROVAPIASTRE::chiediNota(const QString& motivo, const QString& nota)
{
    return notaStazionamento(this, motivo, nota, [this](QWidget* w) { m_servizi.Imposta_lingua_programma(w); },
                             [this](const QString& t) { return m_servizi.TRADUCI(t); });
}
