#include "rollertest/formprovarullibase.h"

#include "rollertest/forminserimentopeso.h"
#include "provacomune/aperturaform.h"
#include "provacomune/formnota.h"
#include "provacomune/fontadattato.h"
#include "provacomune/frameconfermamessaggio.h"
#include "provacomune/grafico.h"
#include "provacomune/timerchiudi.h"
#include "rollertest/graficipasso.h"
#include "rollertest/numdisplay.h"
#include "rollertest/numeri.h"

#include "instruments/connectscheda.h"
#include "platform/dialogosopra.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDial>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The controls are drawn on a sheet of 1024 x 720 pixels (the rectangles of this form's
// sources) and the form is built at its design size of 800 x 600, each rectangle taken down
// in proportion. The screens of the benches, 1024 x 768, 1024 x 720 and 1280 x 720, are
// each a whole percentage larger than 800 x 600 in both directions (28 and 28, 28 and 20,
// 60 and 20): the layout pass, which scales by whole percentages and scales nothing where
// either change rounds to 0 %, runs on every one of them, fits each text to its grown box
// and lands each control where an exact proportional layout puts it. Built at the sheet's
// own size, the form changed its width by 0 % on a 1024 x 768 screen and its height by 0 %
// on a 1280 x 720 one: the pass never ran, the values kept the small fonts they were made
// with, and the wider screen kept a 1024-pixel layout with its right quarter empty.
// (The two sizes are the form's kProgetto and kFoglio.)

// The key row: a quarter of the width wide, 19 % of that high.
int altezzaTasti(int larghezza)
{
    return static_cast<int>(std::nearbyint(larghezza / 4 * 0.19));
}

const char* const kSfondo = "background-color: rgb(0, 30, 60); color: white; font-family: Tahoma;";

int arrotonda(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

QString stileEtichetta(const QColor& sfondo, const QColor& testo)
{
    return QStringLiteral("background-color: %1; color: %2;").arg(sfondo.name(), testo.name());
}

// The pictures of the command icons: white strokes on the panel's background.
enum class Comando { Leva, Pedale, LevaStazionamento };

QPixmap disegnoComando(Comando comando)
{
    constexpr int lato = 96;
    QPixmap p(lato, lato);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPen tratto(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    g.setPen(tratto);
    switch (comando) {
    case Comando::Leva:
        // A handlebar grip with the brake lever under it, pivoting at the inner end.
        g.drawRoundedRect(QRectF(8, 22, 80, 16), 8, 8);
        g.drawEllipse(QPointF(18, 54), 6, 6);
        g.drawLine(QPointF(24, 56), QPointF(86, 70));
        break;
    case Comando::Pedale:
        // The pedal arm from its pivot and the pad at its foot.
        g.drawEllipse(QPointF(30, 14), 6, 6);
        g.drawLine(QPointF(33, 20), QPointF(52, 62));
        g.setBrush(Qt::white);
        g.drawRoundedRect(QRectF(30, 64, 52, 16), 5, 5);
        break;
    case Comando::LevaStazionamento: {
        // The parking sign "P" in its circle beside a pulled-up hand lever.
        g.drawEllipse(QPointF(30, 30), 24, 24);
        QFont f = g.font();
        f.setPixelSize(32);
        f.setBold(true);
        g.setFont(f);
        g.drawText(QRectF(6, 6, 48, 48), Qt::AlignCenter, QStringLiteral("P"));
        g.drawLine(QPointF(40, 88), QPointF(84, 50));
        g.drawEllipse(QPointF(86, 46), 5, 5);
        break;
    }
    }
    return p;
}

} // namespace

TFORMPROVARULLIBASE::TFORMPROVARULLIBASE(TPROGRAMMA& p, TSERVIZIPROVA& s, QWidget* parent)
    : QDialog(parent), programma(p), servizi(s)
{
    setObjectName(QStringLiteral("FORMPROVARULLIBASE"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setModal(true);
    // The form's typeface, in its style sheet: a font set on the form alone does not reach
    // the panels, which the style sheet gives the application's font. Where the typeface is
    // not installed the system's font matching stands in for it, and every text is fitted to
    // its box with the font it really gets.
    setStyleSheet(QString::fromLatin1(kSfondo));
    costruisci();
    caratteriDiProgetto();
    FormCreate();
    // Maximised over the screen's free area, never smaller than its design.
    preparaApertura(*this, kProgetto);
}

TFORMPROVARULLIBASE::~TFORMPROVARULLIBASE()
{
    qApp->removeEventFilter(this);
}

std::unique_ptr<TPROVARULLIBASE> TFORMPROVARULLIBASE::creaProva()
{
    return std::make_unique<TPROVARULLIBASE>(programma, servizi, *this);
}

TPROVARULLIBASE& TFORMPROVARULLIBASE::prova()
{
    if (!m_prova)
        m_prova = creaProva();
    return *m_prova;
}

// ---- construction ----

QLabel* TFORMPROVARULLIBASE::etichetta(QWidget* padre, const char* nome, const QString& testo, QRect r, int gruppo)
{
    return etichettaRiepilogo(padre, nome, testo, r, gruppo);
}

QFrame* TFORMPROVARULLIBASE::gruppo(const char* nome)
{
    auto* f = new QFrame(this);
    f->setObjectName(QString::fromLatin1(nome));
    f->setGeometry(0, 0, kProgetto.width(), kProgetto.height() - altezzaTasti(kProgetto.width()));
    f->hide();
    return f;
}

void TFORMPROVARULLIBASE::costruisci()
{
    resize(kProgetto);
    // Every rectangle drawn on the sheet lands at its place at the design size.
    impostaFattoriDisegno(this, m_fattoreFoglio.width(), m_fattoreFoglio.height());
    const auto barra = [](QWidget* padre, const char* nome, QRect r, Qt::Orientation o = Qt::Horizontal) {
        auto* b = new QProgressBar(padre);
        b->setObjectName(QString::fromLatin1(nome));
        b->setOrientation(o);
        b->setTextVisible(false);
        disegna(b, r);
        return b;
    };

    PanelTESTI = gruppo("PanelTESTI");
    PANELTESTO3D = new QFrame(PanelTESTI);
    PANELTESTO3D->setObjectName(QStringLiteral("PANELTESTO3D"));
    disegna(PANELTESTO3D, {12, 120, 1000, 420});
    TESTOCENTRALE1 = etichetta(PANELTESTO3D, "TESTOCENTRALE1", QStringLiteral("AVVIO PROVA"), {5, 60, 990, 90}, 1);
    TESTOCENTRALE2 = etichetta(PANELTESTO3D, "TESTOCENTRALE2", QStringLiteral("-"), {5, 150, 990, 90}, 1);
    TESTOCENTRALE3 = etichetta(PANELTESTO3D, "TESTOCENTRALE3", QStringLiteral("-"), {5, 255, 990, 90}, 1);
    TITOLO = etichetta(PanelTESTI, "TITOLO", QStringLiteral("PROVA FRENI A RULLI"), {12, 10, 1000, 50}, 1);
    ShapePresenzaSX = new QFrame(PanelTESTI);
    ShapePresenzaSX->setObjectName(QStringLiteral("ShapePresenzaSX"));
    disegna(ShapePresenzaSX, {40, 560, 80, 80});
    ShapePresenzaDX = new QFrame(PanelTESTI);
    ShapePresenzaDX->setObjectName(QStringLiteral("ShapePresenzaDX"));
    disegna(ShapePresenzaDX, {904, 560, 80, 80});
    PEDSX = barra(PanelTESTI, "PEDSX", {160, 580, 300, 30});
    PEDDX = barra(PanelTESTI, "PEDDX", {564, 580, 300, 30});
    for (QProgressBar* b : {PEDSX, PEDDX}) {
        b->setRange(0, 1000);
        b->hide();
    }

    PanelMISURE = gruppo("PanelMISURE");
    labelSinistra = etichetta(PanelMISURE, "labelSinistra", QStringLiteral("SX"), {60, 20, 200, 40}, 1);
    labelDestra = etichetta(PanelMISURE, "labelDestra", QStringLiteral("DX"), {764, 20, 200, 40}, 1);
    LabelFrenoSX = etichetta(PanelMISURE, "LabelFrenoSX", QStringLiteral("0000"), {40, 70, 240, 90}, 0);
    LabelFrenoDX = etichetta(PanelMISURE, "LabelFrenoDX", QStringLiteral("0000"), {744, 70, 240, 90}, 0);
    PROGRESSFRENOSX = barra(PanelMISURE, "PROGRESSFRENOSX", {120, 170, 80, 300}, Qt::Vertical);
    PROGRESSFRENODX = barra(PanelMISURE, "PROGRESSFRENODX", {824, 170, 80, 300}, Qt::Vertical);
    lblDissimetria = etichetta(PanelMISURE, "lblDissimetria", QStringLiteral("0 %"), {392, 40, 240, 60}, 0);
    NewCompass = new TQUADRANTEFORZA(PanelMISURE);
    NewCompass->setObjectName(QStringLiteral("NewCompass"));
    disegna(NewCompass, {362, 110, 300, 300});
    NewCompass->setEnabled(false);
    NewCompassAgo = new QDial(PanelMISURE);
    NewCompassAgo->setObjectName(QStringLiteral("NewCompassAgo"));
    disegna(NewCompassAgo, {437, 185, 150, 150});
    NewCompassAgo->setEnabled(false);
    lblUnita = etichetta(PanelMISURE, "lblUnita", QStringLiteral("N"), {462, 415, 100, 30}, 3);
    sforzoComandoSX = etichetta(PanelMISURE, "sforzoComandoSX", QStringLiteral("000"), {240, 480, 160, 50}, 0);
    sforzoComandoDX = etichetta(PanelMISURE, "sforzoComandoDX", QStringLiteral("000"), {624, 480, 160, 50}, 0);
    SFORZOCOMANDO_BAR_SX = barra(PanelMISURE, "SFORZOCOMANDO_BAR_SX", {240, 540, 160, 25});
    SFORZOCOMANDO_BAR_DX = barra(PanelMISURE, "SFORZOCOMANDO_BAR_DX", {624, 540, 160, 25});
    for (QProgressBar* b : {SFORZOCOMANDO_BAR_SX, SFORZOCOMANDO_BAR_DX})
        b->setRange(0, 1000);
    // The command icons stand above the command-force captions, centred on them; the step
    // shows the ones of its command.
    const auto icona = [this](const char* nome, Comando comando, const QLabel* sotto) {
        constexpr int lato = 48;
        auto* l = new QLabel(PanelMISURE);
        l->setObjectName(QString::fromLatin1(nome));
        l->setPixmap(disegnoComando(comando));
        l->setScaledContents(true);
        const QRect d = rettangoloDisegno(sotto);
        disegna(l, {d.x() + d.width() / 2 - lato / 2, d.y() - 80, lato, lato});
        l->move(sotto->x() + sotto->width() / 2 - l->width() / 2, l->y());
        l->hide();
        return l;
    };
    iconaSforzoLevaSX = icona("iconaSforzoLevaSX", Comando::Leva, sforzoComandoSX);
    iconaSforzoLevaDX = icona("iconaSforzoLevaDX", Comando::Leva, sforzoComandoDX);
    iconaSforzoPedaleSX = icona("iconaSforzoPedaleSX", Comando::Pedale, sforzoComandoSX);
    iconaSforzoPedaleDX = icona("iconaSforzoPedaleDX", Comando::Pedale, sforzoComandoDX);
    iconaSforzoLevaStazSX = icona("iconaSforzoLevaStazSX", Comando::LevaStazionamento, sforzoComandoSX);
    iconaSforzoLevaStazDX = icona("iconaSforzoLevaStazDX", Comando::LevaStazionamento, sforzoComandoDX);
    GAUGEPRESSIONESX = barra(PanelMISURE, "GAUGEPRESSIONESX", {40, 600, 300, 25});
    GAUGEPRESSIONEDX = barra(PanelMISURE, "GAUGEPRESSIONEDX", {684, 600, 300, 25});
    // Line pressures in kPa, up to what a truck's brake circuit holds; a step shows them only
    // where they replace the command forces.
    for (QProgressBar* b : {GAUGEPRESSIONESX, GAUGEPRESSIONEDX}) {
        b->setRange(0, 1000);
        b->hide();
    }
    // The seconds left, read from the driver's seat: a box as tall as the values'.
    lblSecondi = etichetta(PanelMISURE, "lblSecondi", QStringLiteral("0 s"), {412, 580, 200, 70}, 0);
    Label4 = etichetta(PanelMISURE, "Label4", QStringLiteral("NON FRENARE"), {312, 450, 400, 30}, 1);

    PanelOVALIZZAZIONE = gruppo("PanelOVALIZZAZIONE");
    panelDeriva = gruppo("panelDeriva");
    panelValoreDeriva = new TNUMDISPLAY(panelDeriva);
    panelValoreDeriva->setObjectName(QStringLiteral("panelValoreDeriva"));
    disegna(panelValoreDeriva, {362, 250, 300, 150});
    panelValoreDeriva->LbTesto->setText(QStringLiteral("Deriva [mm]"));
    RIEPILOGO_FINALE_DERIVA = gruppo("RIEPILOGO_FINALE_DERIVA");
    PanelGraficoSOS = gruppo("PanelGraficoSOS");
    Grafico1 = new TGrafico(PanelGraficoSOS);
    Grafico2 = new TGrafico(PanelGraficoSOS);
    for (auto [g, nome, x] : {std::tuple{Grafico1, "Grafico1", 10}, std::tuple{Grafico2, "Grafico2", 384}}) {
        g->setObjectName(QString::fromLatin1(nome));
        disegna(g, {x, 40, 630, 291});
        g->setAutoAdattaX(true);
        g->setAutoAdattaY(true);
        g->setLivelloSmorzamento(1);
        g->setGrigliaX(true);
        g->setGrigliaY(true);
        g->Offset = 0;
        g->setTempo(1);
        g->setDivisione(1);
    }
    disegna(Grafico2, {10, 340, 630, 291});
    RIEPILOGO_FINALE_SOS = gruppo("RIEPILOGO_FINALE_SOS");
    costruisciSospensioniDeriva();
    RIEPILOGO = gruppo("RIEPILOGO");
    RIEPILOGOFINALE = gruppo("RIEPILOGOFINALE");
    lblImpostaFrenoSoccorso = etichetta(RIEPILOGOFINALE, "lblImpostaFrenoSoccorso", QStringLiteral("SOCCORSO"),
                                        {12, 600, 200, 30}, 4);
    costruisciRiepiloghi();
    PANELIMMAGINETARGA = gruppo("PANELIMMAGINETARGA");
    IMMAGINETARGA = etichetta(PANELIMMAGINETARGA, "IMMAGINETARGA", QString(), {20, 20, 960, 460});
    etichetta(PANELIMMAGINETARGA, "LABELESITO", QStringLiteral("Esito Riconoscimento"), {20, 490, 960, 40}, 2);
    etichetta(PANELIMMAGINETARGA, "LABELINSERITA", QStringLiteral("Targa Inserita"), {20, 540, 470, 40}, 2);
    etichetta(PANELIMMAGINETARGA, "LABELRILEVATA", QStringLiteral("Targa Rilevata"), {510, 540, 470, 40}, 2);
    TARGAINSERITA = etichetta(PANELIMMAGINETARGA, "TARGAINSERITA", QString(), {20, 590, 470, 80}, 1);
    TARGARICONOSCIUTA = etichetta(PANELIMMAGINETARGA, "TARGARICONOSCIUTA", QString(), {510, 590, 470, 80}, 1);
    PANELMESSAGGICONFERMA = gruppo("PANELMESSAGGICONFERMA");
    new QVBoxLayout(PANELMESSAGGICONFERMA);
    // The step charts' panel; its charts are made when first needed.
    panelGrafico = gruppo("panelGrafico");
    panelGrafico->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
    panelGraficiFinale = gruppo("panelGraficiFinale");
    panelGraficiFinale->setStyleSheet(panelGrafico->styleSheet());
    m_pannelli = {PanelTESTI, PanelMISURE, PanelOVALIZZAZIONE, panelDeriva, RIEPILOGO_FINALE_DERIVA, PanelGraficoSOS,
                  RIEPILOGO_FINALE_SOS, RIEPILOGO, RIEPILOGOFINALE, PANELIMMAGINETARGA};

    PULSANTI = new QFrame(this);
    PULSANTI->setObjectName(QStringLiteral("PULSANTI"));
    const int altezzaPulsanti = altezzaTasti(kProgetto.width());
    PULSANTI->setGeometry(0, kProgetto.height() - altezzaPulsanti, kProgetto.width(), altezzaPulsanti);
    const char* const didascalie[] = {"F1 - ", "F2 - ", "F3 - ", "F4 - USCITA"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(didascalie[i]), PULSANTI);
        b->setObjectName(QStringLiteral("PULSANTE%1").arg(i + 1));
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(i * (kProgetto.width() / 4), 0, kProgetto.width() / 4, altezzaPulsanti);
        PULSANTE[static_cast<std::size_t>(i)] = b;
    }
    connect(PULSANTE[0], &QPushButton::clicked, this, [this] { prova().PULSANTE1Click(); });
    connect(PULSANTE[1], &QPushButton::clicked, this, [this] { prova().PULSANTE2Click(); });
    connect(PULSANTE[2], &QPushButton::clicked, this, [this] { prova().PULSANTE3Click(); });
    connect(PULSANTE[3], &QPushButton::clicked, this, [this] { prova().PULSANTE4Click(); });
    PULSANTI->hide();

    // Keys: F1..F4 and the digits act as their buttons' handlers whatever the key row shows
    // (a key's meaning is the test's state, not the caption: F3 hides the plate photo shown
    // with only "F4 - USCITA", F1 and F2 act while the motor start offers F3 and F4, and a
    // pending question takes its answer from any of the four); F3 skips the pedal-meter
    // check while it runs; F7/F8 the clamps, F9/F12 the ejector.
    const auto azione = [this](const char* nome, QList<QKeySequence> tasti, std::function<void()> f) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcuts(tasti);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, std::move(f));
        addAction(a);
    };
    // A key is a click on its button: an enabled button is clicked as the mouse would (so
    // whatever holds the button's signals holds the key too); a disabled or hidden one
    // still passes the key on through its clicked signal.
    const auto clicca = [this](int i) {
        QPushButton* b = PULSANTE[static_cast<std::size_t>(i)];
        if (b->isEnabled())
            b->click();
        else
            Q_EMIT b->clicked(false);
    };
    azione("BTNPULSANT1", {Qt::Key_F1, Qt::Key_1}, [clicca] { clicca(0); });
    azione("BTNPULSANT2", {Qt::Key_F2, Qt::Key_2}, [clicca] { clicca(1); });
    azione("BTNPULSANT3", {Qt::Key_F3, Qt::Key_3}, [this, clicca] {
        if (prova().VERIFICAPEDOMETRO)
            prova().BTNPULSANT3Execute();
        else
            clicca(2);
    });
    azione("BTNPULSANT4", {Qt::Key_F4, Qt::Key_4}, [clicca] { clicca(3); });
    azione("MorsaAnteriore", {Qt::Key_F7}, [this] { prova().MorsaAnterioreExecute(); });
    azione("MorsaPosteriore", {Qt::Key_F8}, [this] { prova().MorsaPosterioreExecute(); });
    azione("EspulsoreSU_Action", {Qt::Key_F9}, [this] { prova().EspulsoreSU_ActionExecute(); });
    azione("EspulsoreGIU_Action", {Qt::Key_F12}, [this] { prova().EspulsoreGIU_ActionExecute(); });

    Timerchiudi = creaTimerchiudi(this, [this] { TimerchiudiTimer(); });
}

// ---- handlers ----

void TFORMPROVARULLIBASE::FormCreate()
{
    // The run is made on first use, once the edition's form is complete.
    if (m_prova)
        m_prova->provaSucc = -1;
    TEXTPERMIN.fill(255);
}

void TFORMPROVARULLIBASE::FormShow()
{
    servizi.Imposta_lingua_programma(this);
    // No process-wide decimal separator is set here: the form, its run and its files write
    // numbers with QString::number and QLocale::c(), which give "." whatever the system's
    // locale, and the default locale stays the one the other forms show their dates in.
    TEXTPERMIN.fill(255);
    // The force dial shows its scale.
    NewCompass->setNotchesVisible(true);
    fotoButton->setVisible(servizi.CONFIGURAZIONE.ABILITAWEBCAM || programma.VERSIONE_FIRMWARE == 200);
    FormShowEdizione();
    // The captions as translated.
    adattaTesti(this);
}

void TFORMPROVARULLIBASE::mostraPannelloSenzaPortareAvanti(Pannello pannello)
{
    m_pannelli[static_cast<std::size_t>(pannello)]->setVisible(true);
    PULSANTI->raise();
}

void TFORMPROVARULLIBASE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_mostrata)
        return;
    m_mostrata = true;
    qApp->installEventFilter(this);
    FormShow();
    // The form's activation: the test starts once, after the first showing (FormActivate
    // says why a later activation of the window starts nothing).
    QTimer::singleShot(0, this, &TFORMPROVARULLIBASE::FormActivate);
}

void TFORMPROVARULLIBASE::FormActivate()
{
    TPROVARULLIBASE& p = prova();
    if (p.PROVATERMINATA || m_inCorso || m_corse > 0)
        return;
    eseguiProva([&p] { p.esegui(); });
}

void TFORMPROVARULLIBASE::eseguiProva(const std::function<void()>& corsa)
{
    m_inCorso = true;
    ++m_corse;
    try {
        corsa();
    } catch (...) {
        // An exception out of the run (the application catches it and closes the form):
        // the motors get their stop on the wire now, as on every way out of a run, and the
        // form may close.
        m_inCorso = false;
        if (m_prova)
            m_prova->fermaDopoEccezione();
        throw;
    }
    m_inCorso = false;
    // No close timer after a run that stopped: the timer acts only on a form that is still
    // open, and such a form does not stay open. A run that stopped after its start-up has
    // asked the form to close, which closes here; a start-up failure ends the run before
    // any timer, its message on the form until Esc. The timer is started by the final
    // summary alone.
    chiudiSeRichiesto();
}

void TFORMPROVARULLIBASE::eseguiDiNuovo(const std::function<void()>& corsa)
{
    // F1 on a finished test: the run starts again inside the key, as the first run did.
    eseguiProva(corsa);
}

void TFORMPROVARULLIBASE::abilitaTastoStampa(bool abilitato)
{
    if (!abilitato) {
        m_stampaAbilitata = PULSANTE[2]->isEnabled();
        PULSANTE[2]->setEnabled(false);
    } else {
        PULSANTE[2]->setEnabled(m_stampaAbilitata);
    }
}

bool TFORMPROVARULLIBASE::immagineTargaVisibile() const
{
    return !PANELIMMAGINETARGA->isHidden();
}

void TFORMPROVARULLIBASE::nascondiImmagineTarga()
{
    mostraPannello(Pannello::IMMAGINETARGA, false);
}

void TFORMPROVARULLIBASE::mostraFotoTarga(const QString& inserita, const QString& riconosciuta, const QColor& fondo,
                                          const QColor& testo, const QByteArray& foto)
{
    TARGAINSERITA->setText(inserita);
    TARGARICONOSCIUTA->setText(riconosciuta);
    TARGARICONOSCIUTA->setStyleSheet(QStringLiteral("background: %1; color: %2").arg(fondo.name(), testo.name()));
    QPixmap immagine;
    if (!foto.isEmpty() && immagine.loadFromData(foto))
        immagine = immagine.scaled(IMMAGINETARGA->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    IMMAGINETARGA->setPixmap(immagine);
    adattaTesti(PANELIMMAGINETARGA);
}

QString TFORMPROVARULLIBASE::chiediNota(const QString& motivo, const QString& nota)
{
    return notaStazionamento(this, motivo, nota, [this](QWidget* w) { servizi.Imposta_lingua_programma(w); },
                             [this](const QString& t) { return servizi.TRADUCI(t); });
}

void TFORMPROVARULLIBASE::nascondiTitolo()
{
    TITOLO->hide();
}

bool TFORMPROVARULLIBASE::riepilogoSosDerVisibile() const
{
    return !RIEPILOGO_FINALE_SOS->isHidden() || !RIEPILOGO_FINALE_DERIVA->isHidden();
}

void TFORMPROVARULLIBASE::nascondiRiepilogoSosDer()
{
    mostraPannello(Pannello::RIEPILOGO_FINALE_SOS, false);
    mostraPannello(Pannello::RIEPILOGO_FINALE_DERIVA, false);
}

void TFORMPROVARULLIBASE::chiudiSeRichiesto()
{
    if (m_chiusuraRichiesta && !m_inCorso) {
        qApp->removeEventFilter(this);
        // The close timer acts only on a form that is still open.
        Timerchiudi->stop();
        // Closing after the run has returned (Esc on a start-up message): motors stopped and
        // connections closed as at the end of an aborted run.
        if (m_prova)
            m_prova->fineProva();
        done(QDialog::Rejected);
    }
}

void TFORMPROVARULLIBASE::richiestaChiusura()
{
    m_chiusuraRichiesta = true;
    if (!m_inCorso)
        QTimer::singleShot(0, this, &TFORMPROVARULLIBASE::chiudiSeRichiesto);
}

void TFORMPROVARULLIBASE::annullaChiusura()
{
    m_chiusuraRichiesta = false;
}

void TFORMPROVARULLIBASE::primoPiano()
{
    // The focus stays on the form's own control; a drop-down list or a dialog the operator
    // opened from the form is left open in front of it.
    if (isActiveWindow() || QApplication::activePopupWidget())
        return;
    const QWidget* modale = QApplication::activeModalWidget();
    if (modale && modale != this)
        return;
    raise();
    activateWindow();
}

void TFORMPROVARULLIBASE::TimerchiudiTimer()
{
    Timerchiudi->stop();
    TPROVARULLIBASE& p = prova();
    if (chiusuraAutomaticaDovuta(p.codiceErrore, servizi.CONFIGURAZIONE.CHIUDIFINEPROVA))
        p.PULSANTE4Click();
    else if (p.FLAG_TEST_LIBERO_ASSE)
        richiestaChiusura();
}

void TFORMPROVARULLIBASE::reject()
{
    // Esc and the window's close go through the test: the form closes when the run has ended.
    richiestaChiusura();
}

void TFORMPROVARULLIBASE::closeEvent(QCloseEvent* event)
{
    if (m_inCorso) {
        // Closing the window during a run (the program asked to end) stops the test as Esc
        // does: the motors stop now, the form closes once the run has returned.
        event->ignore();
        m_chiusuraRichiesta = true;
        prova().chiusuraFinestra();
        return;
    }
    qApp->removeEventFilter(this);
    QDialog::closeEvent(event);
}

void TFORMPROVARULLIBASE::keyPressEvent(QKeyEvent* event)
{
    // Esc is the application filter's; the dialog's own reject must not end the modal run.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFORMPROVARULLIBASE::eventFilter(QObject* watched, QEvent* event)
{
    // While F2 or F4 archives and delivers the test, a click on the form does nothing, as
    // its keys do: the controls of the summary would open the secondary-brake dialog, or
    // the suspension, drift and photo views, over the test being delivered. Mends corrupted data:
    // the truck summary's secondary-brake label opened its dialog in the delivery's pause,
    // and a layout chosen there recomputed the summary the files were being written from.
    // The message boxes of the delivery are windows of their own, and take their clicks.
    const QEvent::Type tipo = event->type();
    if ((tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonRelease || tipo == QEvent::MouseButtonDblClick)
        && m_prova && m_prova->consegnaInCorso()) {
        const auto* w = qobject_cast<const QWidget*>(watched);
        if (w && w->window() == this)
            return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // A key event travels up to the parents of its receiver: act on it once. A held key's
        // repeats are not new presses: each would send another stop while the last one
        // waits for the board's reply (the handler runs nested in that wait, one level deeper
        // per repeat), and a held Esc would also answer at once the "PROVA INTERROTTA" keys
        // that its first press led to.
        const bool nuovo = !(k == m_ultimoTasto && k->timestamp() == m_ultimoTempoTasto && k->key() == m_ultimoCodice);
        // A dialog open over the form (the manual axle mass, a note, the secondary brake's
        // layout, a message) takes its ESC for itself: the dialog closes and the test goes
        // on. Mends lost data: the ESC that closed the dialog also ended the test behind it,
        // and the steps it had measured were lost (the vehicle to be tested again). F5,
        // which only stops the motors, stops them from there too.
        const bool escDelDialogo = k->key() == Qt::Key_Escape && platform::dialogoSopra(watched, this);
        if (nuovo && !escDelDialogo && (k->key() == Qt::Key_Escape || k->key() == Qt::Key_F5) && !k->isAutoRepeat()) {
            m_ultimoTasto = k;
            m_ultimoTempoTasto = k->timestamp();
            m_ultimoCodice = k->key();
            if (k->key() == Qt::Key_Escape)
                prova().ESC();
            else
                prova().F5();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFORMPROVARULLIBASE::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormCanResize(width(), height());
}

void TFORMPROVARULLIBASE::FormCanResize(int NewWidth, int NewHeight)
{
    resized = true;
    const QSize vecchia = m_dimensione;
    if (NewWidth == vecchia.width() && NewHeight == vecchia.height())
        return;
    m_dimensione = QSize(NewWidth, NewHeight);
    const int ph = arrotonda(double(NewHeight - vecchia.height()) / vecchia.height() * 100);
    const int pw = arrotonda(double(NewWidth - vecchia.width()) / vecchia.width() * 100);
    // The confirmation frame lays itself out.
    const auto diConferma = [this](const QWidget* w) {
        return w->parentWidget() == PANELMESSAGGICONFERMA
               || qobject_cast<TFRAMECONFERMAMESSAGGIO*>(w->parentWidget()) != nullptr;
    };
    if (ph != 0 && pw != 0) {
        const auto scala = [&](QWidget* w, bool condizionato) {
            const QRect g = w->geometry();
            const int h = arrotonda(g.height() + g.height() / 100.0 * ph);
            const int larg = arrotonda(g.width() + g.width() / 100.0 * pw);
            const int x = !condizionato || g.left() > 1 ? static_cast<int>(g.left() + g.left() / 100.0 * pw) : g.left();
            const int y = !condizionato || g.top() > 1 ? static_cast<int>(g.top() + g.top() / 100.0 * ph) : g.top();
            w->setGeometry(x, y, larg, h);
        };
        for (QWidget* w : findChildren<QWidget*>()) {
            if (diConferma(w))
                continue;
            scala(w, true);
            auto* l = qobject_cast<QLabel*>(w);
            if (!l || !testoStatico(l))
                continue;
            const int s = adattaCarattere(l);
            const int k = scalaComune(l->property("gruppo").toInt());
            if (k >= 0 && s < TEXTPERMIN[static_cast<std::size_t>(k)])
                TEXTPERMIN[static_cast<std::size_t>(k)] = s;
        }
        for (const auto& [w, sopra] : controlliCentrati())
            w->move(sopra->x() + sopra->width() / 2 - w->width() / 2, w->y());
        // What is drawn on the sheet from now on lands where the pass put what was drawn.
        m_fattoreFoglio = QSizeF(m_fattoreFoglio.width() * (1 + pw / 100.0), m_fattoreFoglio.height() * (1 + ph / 100.0));
        impostaFattoriDisegno(this, m_fattoreFoglio.width(), m_fattoreFoglio.height());
    }
    applicaScaleComuni(TEXTPERMIN);
    // The groups and the chart panels fill the window above the key row.
    const int altezzaPulsanti = altezzaTasti(NewWidth);
    PULSANTI->setGeometry(0, NewHeight - altezzaPulsanti, NewWidth, altezzaPulsanti);
    for (QFrame* p : m_pannelli)
        p->setGeometry(0, 0, NewWidth, NewHeight - altezzaPulsanti);
    for (QFrame* p : {panelGrafico, panelGraficiFinale})
        p->setGeometry(0, 0, NewWidth, NewHeight - altezzaPulsanti);
    PANELMESSAGGICONFERMA->setGeometry(0, 0, NewWidth, NewHeight - altezzaPulsanti);
    // A text shown with the run's values may be longer than the one its font was fitted to.
    adattaTesti(this);
}

bool TFORMPROVARULLIBASE::testoStatico(const QLabel* l) const
{
    return l->property("gruppo").isValid() && !l->wordWrap() && l->parentWidget() != PANELMESSAGGICONFERMA
           && qobject_cast<const TFRAMECONFERMAMESSAGGIO*>(l->parentWidget()) == nullptr;
}

int TFORMPROVARULLIBASE::adattaCarattere(QLabel* l)
{
    // The largest scale from 100 % down in steps of 2 % at which the caption fits; it stops
    // at 2 %: a caption that fits at no size (a label squeezed to a few pixels) would
    // otherwise bring the font to nothing or below. A larger scale never fits where a
    // smaller one does not, so the steps are searched by halves: the form builds and lays
    // out some hundred texts at a time.
    QFont f = l->font();
    const auto pixel = [l](int s) { return std::max(1, arrotonda(l->height() / 100.0 * s)); };
    const auto entra = [&](int s) {
        f.setPixelSize(pixel(s));
        const QFontMetrics m(f);
        return l->height() - 15 >= m.height() && l->width() - 15 >= m.horizontalAdvance(l->text());
    };
    // Steps k = 0 .. 48 are the scales 100 - 2k, from 100 % to 4 %.
    int primo = 0, ultimo = 49;   // the first step that fits lies in [primo, ultimo]; 49: none
    while (primo < ultimo) {
        const int k = (primo + ultimo) / 2;
        if (entra(100 - 2 * k))
            ultimo = k;
        else
            primo = k + 1;
    }
    const int s = 100 - 2 * primo;
    f.setPixelSize(pixel(s));
    l->setFont(f);
    l->setProperty("carattereLayout", f.pixelSize());
    return s;
}

void TFORMPROVARULLIBASE::applicaScaleComuni(const std::array<int, 31>& minimi)
{
    for (QLabel* l : findChildren<QLabel*>()) {
        if (!testoStatico(l))
            continue;
        const int k = scalaComune(l->property("gruppo").toInt());
        if (k >= 0 && minimi[static_cast<std::size_t>(k)] < 255) {
            QFont f = l->font();
            f.setPixelSize(std::max(1, arrotonda(l->height() / 100.0 * minimi[static_cast<std::size_t>(k)])));
            l->setFont(f);
            l->setProperty("carattereLayout", f.pixelSize());
        }
    }
}

void TFORMPROVARULLIBASE::caratteriDiProgetto()
{
    std::array<int, 31> minimi{};
    minimi.fill(255);
    for (QLabel* l : findChildren<QLabel*>()) {
        if (!testoStatico(l))
            continue;
        const int s = adattaCarattere(l);
        const int k = scalaComune(l->property("gruppo").toInt());
        if (k >= 0 && s < minimi[static_cast<std::size_t>(k)])
            minimi[static_cast<std::size_t>(k)] = s;
    }
    applicaScaleComuni(minimi);
}

void TFORMPROVARULLIBASE::adattaTesti(QWidget* dentro)
{
    // A text set after the layout is fitted to its box: only a text that does not fit at
    // the layout's font gets a smaller one, every other keeps it. Mends a text cut: the
    // layout fits a text's font to the caption the text has when the form takes its size,
    // and a value or a translated caption shown later, longer than that, ran past its box
    // and was cut where the operator cannot read it: on a 1024 x 768 screen the step
    // summary's secondary-brake efficiency "39.0(25.0)" needs 199 pixels of a 170-pixel box.
    QList<QLabel*> etichette = dentro->findChildren<QLabel*>();
    if (auto* l = qobject_cast<QLabel*>(dentro))
        etichette << l;
    for (QLabel* l : etichette) {
        if (!testoStatico(l) || l->text().isEmpty())
            continue;
        QFont f = l->font();
        const QVariant layout = l->property("carattereLayout");
        int px = std::max(1, layout.isValid() ? layout.toInt() : QFontInfo(f).pixelSize());
        const QRect spazio = l->contentsRect();
        for (; px > 1; --px) {
            f.setPixelSize(px);
            const QFontMetrics m(f);
            if (m.horizontalAdvance(l->text()) <= spazio.width() && m.height() <= spazio.height())
                break;
        }
        f.setPixelSize(px);
        if (l->font().pixelSize() != px)
            l->setFont(f);
    }
}

std::vector<std::pair<QWidget*, const QWidget*>> TFORMPROVARULLIBASE::controlliCentrati() const
{
    return {{PROGRESSFRENOSX, LabelFrenoSX},   {PROGRESSFRENODX, LabelFrenoDX},
            {NewCompass, lblDissimetria},      {labelSinistra, PROGRESSFRENOSX},
            {labelDestra, PROGRESSFRENODX},    {SFORZOCOMANDO_BAR_SX, sforzoComandoSX},
            {SFORZOCOMANDO_BAR_DX, sforzoComandoDX}};
}

void TFORMPROVARULLIBASE::VISUALIZZA_TITOLO(const QString& MESSAGGIO)
{
    TITOLO->setVisible(true);
    TITOLO->setText(MESSAGGIO);
    const QScreen* schermo = screen();
    const int h = arrotonda((schermo ? schermo->geometry().height() : height()) / 100.0 * 7);
    TITOLO->resize(TITOLO->width(), h);
    // Three quarters of the line's height, smaller only where the title would be wider than
    // its line: a cut title would hide the axle and side of the test it names.
    fontAdattato(TITOLO, MESSAGGIO, arrotonda(h / 100.0 * 75), 5);
    TITOLO->repaint();
}

void TFORMPROVARULLIBASE::coloraForza(QLabel* label, QProgressBar* barra, int rossa, int gialla)
{
    const int P = barra->value();
    // The bar's fill runs from its start colour to its end colour (yellow to red in the
    // yellow band, one colour in the others).
    QColor sfondo, testo, riempimento, fineRiempimento;
    if (forzaGrigiaConMassaDichiarata() && programma.VEICOLOINESAME.PORTCOMP != 0) {
        sfondo = QColor(192, 192, 192);
        testo = Qt::black;
        riempimento = QColor(128, 128, 128);
    } else if (P < rossa) {
        sfondo = QColor(255, 0, 0);
        testo = QColor(255, 255, 0);
        riempimento = sfondo;
    } else if (P < gialla) {
        sfondo = QColor(255, 255, 0);
        testo = Qt::black;
        riempimento = sfondo;
        fineRiempimento = QColor(255, 0, 0);
    } else {
        sfondo = QColor(0, 128, 0);
        testo = Qt::white;
        riempimento = sfondo;
    }
    label->setStyleSheet(stileEtichetta(sfondo, testo));
    if (!fineRiempimento.isValid()) {
        barra->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: %1; }").arg(riempimento.name()));
        return;
    }
    // From the bar's empty end to its full end.
    const bool verticale = barra->orientation() == Qt::Vertical;
    barra->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: qlineargradient(x1:0, y1:%1, x2:%2, "
                                        "y2:0, stop:0 %3, stop:1 %4); }")
                             .arg(verticale ? 1 : 0)
                             .arg(verticale ? 0 : 1)
                             .arg(riempimento.name(), fineRiempimento.name()));
}

void TFORMPROVARULLIBASE::LabelFrenoSXChange()
{
    coloraForza(LabelFrenoSX, PROGRESSFRENOSX, sogliaRossaGraficoSX, sogliaGiallaGraficoSX);
}

void TFORMPROVARULLIBASE::LabelFrenoDXChange()
{
    coloraForza(LabelFrenoDX, PROGRESSFRENODX, sogliaRossaGraficoDX, sogliaGiallaGraficoDX);
}

void TFORMPROVARULLIBASE::lblDissimetriaChange()
{
    if (NewCompass->opacitaSezione() <= 0)
        return;
    const bool rossa = NewCompass->coloreSezione() == QColor(255, 0, 0);
    lblDissimetria->setStyleSheet(rossa ? stileEtichetta(QColor(255, 0, 0), QColor(255, 255, 0))
                                        : stileEtichetta(QColor(0, 128, 0), Qt::white));
}

void TFORMPROVARULLIBASE::lblImpostaFrenoSoccorsoClick()
{
    TSoccorso dialogo(programma.VEICOLOINESAME, *this, this);
    dialogo.tipoProvafreni = QStringLiteral("RULLI");
    dialogo.traduciFinestra = [this](QWidget* w) { servizi.Imposta_lingua_programma(w); };
    dialogo.esegui();
}

// ---- the view of the run ----

void TFORMPROVARULLIBASE::mostraTesti(const QString& testo1, const QString& testo2, const QString& testo3)
{
    const int W = PANELTESTO3D->width();
    const int H = PANELTESTO3D->height();
    for (auto [label, testo] : {std::pair{TESTOCENTRALE1, testo1}, std::pair{TESTOCENTRALE2, testo2},
                                std::pair{TESTOCENTRALE3, testo3}}) {
        label->setText(testo);
        label->resize(W - 10, label->height());
        fontAdattato(label, testo, arrotonda(label->height() * 0.8), 5);
        label->move((W - label->width()) / 2, label->y());
    }
    TESTOCENTRALE2->move(TESTOCENTRALE2->x(), H / 2 - TESTOCENTRALE2->height());
    TESTOCENTRALE1->move(TESTOCENTRALE1->x(), H / 2 - TESTOCENTRALE1->height() - TESTOCENTRALE2->height());
    TESTOCENTRALE3->move(TESTOCENTRALE3->x(), H / 2 + TESTOCENTRALE3->height() / 2);
    mostraPannello(Pannello::TESTI, true);
}

void TFORMPROVARULLIBASE::mostraPulsanti(const std::array<QString, 4>& didascalie)
{
    PULSANTI->show();
    PULSANTI->raise();
    const int larghezza = width() / 4;
    const int altezza = arrotonda(larghezza * 0.19);
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = PULSANTE[static_cast<std::size_t>(i)];
        b->setGeometry(i * larghezza, 0, larghezza, altezza);
        b->setText(didascalie[static_cast<std::size_t>(i)]);
        b->setEnabled(!didascalie[static_cast<std::size_t>(i)].trimmed().isEmpty());
        fontAdattato(b, b->text(), arrotonda(altezza * 0.5), 8);
    }
}

void TFORMPROVARULLIBASE::nascondiPulsanti()
{
    PULSANTI->hide();
}

void TFORMPROVARULLIBASE::mostraPannello(Pannello pannello, bool visibile)
{
    QFrame* p = m_pannelli[static_cast<std::size_t>(pannello)];
    p->setVisible(visibile);
    if (visibile)
        p->raise();
    PULSANTI->raise();
}

namespace {

// A chart view showing `quale` before its first fill.
QChartView* vistaGrafico(TGRAFICOPASSO quale)
{
    auto* v = new QChartView;
    v->setObjectName(nomeGrafico(quale));
    v->setRenderHint(QPainter::Antialiasing);
    riempiChart(*v->chart(), nuovaCurvaGrafico(quale));
    return v;
}

// Pages of charts filling their panel. They are made the first time charts are drawn,
// often with the panel already on show: a widget added to a shown parent stays hidden
// until shown, and the panel would show its empty background.
QTabWidget* pagineGrafici(QFrame* panel, const char* nome)
{
    auto* pagine = new QTabWidget(panel);
    pagine->setObjectName(QString::fromLatin1(nome));
    // The pages follow their panel's size.
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(10, 10, 10, 10);
    l->addWidget(pagine);
    pagine->show();
    return pagine;
}

} // namespace

void TFORMPROVARULLIBASE::creaGraficiPasso()
{
    if (AdvPageControlAsseRiepilogo)
        return;
    AdvPageControlAsseRiepilogo = pagineGrafici(panelGrafico, "AdvPageControlAsseRiepilogo");
    graficoFreno1 = vistaGrafico(TGRAFICOPASSO::graficoFreno1);
    graficofreno1_dx = vistaGrafico(TGRAFICOPASSO::graficofreno1_dx);
    graficoFreno2 = vistaGrafico(TGRAFICOPASSO::graficoFreno2);
    graficoFreno3 = vistaGrafico(TGRAFICOPASSO::graficoFreno3);
    auto* pagina1 = new QWidget;
    auto* righe1 = new QHBoxLayout(pagina1);
    righe1->addWidget(graficoFreno1);
    righe1->addWidget(graficofreno1_dx);
    // The pages are made after the form was translated: their captions go through the
    // translation table here.
    AdvPageControlAsseRiepilogo->addTab(pagina1, servizi.TRADUCI(QStringLiteral("GRAFICO 1")));
    AdvPageControlAsseRiepilogo->addTab(graficoFreno2, servizi.TRADUCI(QStringLiteral("GRAFICO 2")));
    AdvTabSheet3 = graficoFreno3;
    AdvPageControlAsseRiepilogo->addTab(AdvTabSheet3, servizi.TRADUCI(QStringLiteral("GRAFICO 3")));
}

void TFORMPROVARULLIBASE::mostraGrafico(const TCURVEGRAFICO& grafico)
{
    creaGraficiPasso();
    QChartView* v = nullptr;
    switch (grafico.grafico) {
    case TGRAFICOPASSO::graficoFreno1: v = graficoFreno1; break;
    case TGRAFICOPASSO::graficofreno1_dx: v = graficofreno1_dx; break;
    case TGRAFICOPASSO::graficoFreno2: v = graficoFreno2; break;
    case TGRAFICOPASSO::graficoFreno3: v = graficoFreno3; break;
    case TGRAFICOPASSO::graficoFrenoFinale1:
    case TGRAFICOPASSO::graficoFrenoFinale2:
    case TGRAFICOPASSO::graficoFrenoFinale3:
        creaGraficiFinali();
        v = grafico.grafico == TGRAFICOPASSO::graficoFrenoFinale1   ? graficoFrenoFinale1
            : grafico.grafico == TGRAFICOPASSO::graficoFrenoFinale2 ? graficoFrenoFinale2
                                                                    : graficoFrenoFinale3;
        break;
    }
    if (v)
        riempiChart(*v->chart(), grafico);
}

void TFORMPROVARULLIBASE::mostraPannelloGrafici(bool visibile, bool veicolo4wd)
{
    panelGrafico->setVisible(visibile);
    if (!visibile)
        return;
    creaGraficiPasso();
    AdvPageControlAsseRiepilogo->setCurrentIndex(0);
    graficofreno1_dx->setVisible(veicolo4wd);
    const int pagina3 = AdvPageControlAsseRiepilogo->indexOf(AdvTabSheet3);
    AdvPageControlAsseRiepilogo->setTabEnabled(pagina3, veicolo4wd);
    AdvPageControlAsseRiepilogo->setTabVisible(pagina3, veicolo4wd);
    panelGrafico->raise();
    PULSANTI->raise();
}

bool TFORMPROVARULLIBASE::pannelloGraficiVisibile() const
{
    return !panelGrafico->isHidden();
}

void TFORMPROVARULLIBASE::creaGraficiFinali()
{
    if (AdvPageControlRiepilogoFinale)
        return;
    AdvPageControlRiepilogoFinale = pagineGrafici(panelGraficiFinale, "AdvPageControlRiepilogoFinale");
    graficoFrenoFinale1 = vistaGrafico(TGRAFICOPASSO::graficoFrenoFinale1);
    graficoFrenoFinale2 = vistaGrafico(TGRAFICOPASSO::graficoFrenoFinale2);
    graficoFrenoFinale3 = vistaGrafico(TGRAFICOPASSO::graficoFrenoFinale3);
    // The same three kinds as the step pages, captioned alike.
    AdvPageControlRiepilogoFinale->addTab(graficoFrenoFinale1, servizi.TRADUCI(QStringLiteral("GRAFICO 1")));
    AdvPageControlRiepilogoFinale->addTab(graficoFrenoFinale2, servizi.TRADUCI(QStringLiteral("GRAFICO 2")));
    AdvTabSheet6 = graficoFrenoFinale3;
    AdvPageControlRiepilogoFinale->addTab(AdvTabSheet6, servizi.TRADUCI(QStringLiteral("GRAFICO 3")));
}

void TFORMPROVARULLIBASE::apriGraficoFinale()
{
    creaGraficiFinali();
    AdvPageControlRiepilogoFinale->setCurrentIndex(0);
    panelGraficiFinale->show();
    panelGraficiFinale->raise();
    PULSANTI->raise();
}

void TFORMPROVARULLIBASE::vistaGraficoFinale(int vista)
{
    creaGraficiFinali();
    // The force/command page only for four-wheel drive.
    const bool q = programma.VEICOLOINESAME.VEICOLO4WD;
    const int pagina = AdvPageControlRiepilogoFinale->indexOf(AdvTabSheet6);
    AdvPageControlRiepilogoFinale->setTabEnabled(pagina, q);
    AdvPageControlRiepilogoFinale->setTabVisible(pagina, q);
    prova().graficoFinale(vista);
}

void TFORMPROVARULLIBASE::chiudiGraficoFinale()
{
    panelGraficiFinale->hide();
}

void TFORMPROVARULLIBASE::mostraPresenza(bool sx, bool dx)
{
    ShapePresenzaSX->setVisible(sx);
    ShapePresenzaDX->setVisible(dx);
}

void TFORMPROVARULLIBASE::coloraPresenza(bool sx, bool dx)
{
    const auto colore = [](bool presente) {
        return QStringLiteral("background-color: %1; border-radius: 40px;")
            .arg(presente ? QColor(0, 128, 0).name() : QColor(255, 0, 0).name());
    };
    ShapePresenzaSX->setStyleSheet(colore(sx));
    ShapePresenzaDX->setStyleSheet(colore(dx));
}

void TFORMPROVARULLIBASE::mostraControlliDestri(bool visibili)
{
    for (QWidget* w : std::initializer_list<QWidget*>{PROGRESSFRENODX, labelDestra, LabelFrenoDX, lblDissimetria})
        w->setVisible(visibili);
}

void TFORMPROVARULLIBASE::mostraIconeSforzo(const TICONESFORZO& icone)
{
    iconaSforzoLevaSX->setVisible(icone.iconaSforzoLevaSX);
    iconaSforzoLevaDX->setVisible(icone.iconaSforzoLevaDX);
    iconaSforzoPedaleSX->setVisible(icone.iconaSforzoPedaleSX);
    iconaSforzoPedaleDX->setVisible(icone.iconaSforzoPedaleDX);
    iconaSforzoLevaStazSX->setVisible(icone.iconaSforzoLevaStazSX);
    iconaSforzoLevaStazDX->setVisible(icone.iconaSforzoLevaStazDX);
}

void TFORMPROVARULLIBASE::mostraControlliMisure(const TCONTROLLIMISURE& c)
{
    const auto mostra = [](const std::optional<bool>& visibile, std::initializer_list<QWidget*> controlli) {
        if (!visibile)
            return;
        for (QWidget* w : controlli) {
            w->setVisible(*visibile);
            if (*visibile)
                w->raise();
        }
    };
    mostra(c.forzaSX, {PROGRESSFRENOSX, labelSinistra, LabelFrenoSX});
    mostra(c.forzaDX, {PROGRESSFRENODX, labelDestra, LabelFrenoDX});
    mostra(c.dissimetria, {lblDissimetria});
    mostra(c.comandoSX, {SFORZOCOMANDO_BAR_SX, sforzoComandoSX});
    mostra(c.comandoDX, {SFORZOCOMANDO_BAR_DX, sforzoComandoDX});
    mostra(c.pressioni, {GAUGEPRESSIONESX, GAUGEPRESSIONEDX});
}

void TFORMPROVARULLIBASE::impostaMassimoComando(int massimo)
{
    for (QProgressBar* b : {SFORZOCOMANDO_BAR_SX, SFORZOCOMANDO_BAR_DX})
        b->setMaximum(std::max(massimo, 1));   // an empty range would make it a busy bar
}

void TFORMPROVARULLIBASE::valoriPressione(int sx, std::optional<int> dx)
{
    GAUGEPRESSIONESX->setValue(std::clamp(sx, GAUGEPRESSIONESX->minimum(), GAUGEPRESSIONESX->maximum()));
    if (dx)
        GAUGEPRESSIONEDX->setValue(std::clamp(*dx, GAUGEPRESSIONEDX->minimum(), GAUGEPRESSIONEDX->maximum()));
}

void TFORMPROVARULLIBASE::azzeraLancetta()
{
    NewCompassAgo->setValue(0);
}

void TFORMPROVARULLIBASE::mostraPedometri(bool visibili)
{
    PEDSX->setVisible(visibili);
    PEDDX->setVisible(visibili);
}

void TFORMPROVARULLIBASE::valoriPedometri(int ped1, int ped2)
{
    PEDSX->setValue(std::clamp(ped1, PEDSX->minimum(), PEDSX->maximum()));
    PEDDX->setValue(std::clamp(ped2, PEDDX->minimum(), PEDDX->maximum()));
}

void TFORMPROVARULLIBASE::impostaUnita(const QString& unita)
{
    lblUnita->setText(unita);
    adattaTesti(lblUnita);
}

void TFORMPROVARULLIBASE::impostaFondoScala(int massimo)
{
    NewCompass->setMaximum(massimo);
    NewCompassAgo->setMaximum(massimo);
    PROGRESSFRENOSX->setMaximum(massimo);
    PROGRESSFRENODX->setMaximum(massimo);
}

void TFORMPROVARULLIBASE::azzeraIndicatori()
{
    NewCompass->setValue(0);
    NewCompass->impostaSezione(0, 0);
    NewCompassAgo->setValue(0);
    PROGRESSFRENOSX->setValue(0);
    PROGRESSFRENODX->setValue(0);
    GAUGEPRESSIONESX->setValue(0);
    GAUGEPRESSIONEDX->setValue(0);
    // Until the next reading the live labels are silver and the force bars red.
    lblDissimetria->setText(QStringLiteral("-"));
    LabelFrenoSX->setText(QStringLiteral("0000"));
    LabelFrenoDX->setText(QStringLiteral("0000"));
    for (QLabel* l : {LabelFrenoSX, LabelFrenoDX, lblDissimetria})
        l->setStyleSheet(stileEtichetta(QColor(192, 192, 192), Qt::black));
    for (QProgressBar* b : {PROGRESSFRENOSX, PROGRESSFRENODX})
        b->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: %1; }").arg(QColor(255, 0, 0).name()));
}

void TFORMPROVARULLIBASE::mostraSecondi(const QString& testo)
{
    lblSecondi->setText(testo);
    adattaTesti(lblSecondi);
}

void TFORMPROVARULLIBASE::mostraAvviso(const QString& testo)
{
    Label4->setText(testo);
    adattaTesti(Label4);
}

void TFORMPROVARULLIBASE::AGGIORNA_BARRA_1(double x)
{
    const int v = arrotonda(x);
    SFORZOCOMANDO_BAR_DX->setValue(std::clamp(v, SFORZOCOMANDO_BAR_DX->minimum(), SFORZOCOMANDO_BAR_DX->maximum()));
    sforzoComandoDX->setText(QString::number(v));
    LabelFrenoSXChange();
}

void TFORMPROVARULLIBASE::AGGIORNA_BARRA_2(double x)
{
    const int v = arrotonda(x);
    SFORZOCOMANDO_BAR_SX->setValue(std::clamp(v, SFORZOCOMANDO_BAR_SX->minimum(), SFORZOCOMANDO_BAR_SX->maximum()));
    sforzoComandoSX->setText(QString::number(v));
    LabelFrenoSXChange();
}

void TFORMPROVARULLIBASE::azzeraSforzoComando()
{
    for (QProgressBar* b : {SFORZOCOMANDO_BAR_SX, SFORZOCOMANDO_BAR_DX})
        b->setValue(std::clamp(0, b->minimum(), b->maximum()));
    for (QLabel* l : {sforzoComandoSX, sforzoComandoDX})
        l->setText(QStringLiteral("000"));
}

void TFORMPROVARULLIBASE::AGGIORNA_LANCETTA(int divisore, double x)
{
    const double d = divisore == 0 ? 1 : divisore;
    NewCompassAgo->setValue(arrotonda(x / d));
    LabelFrenoDX->setText(testoForza(x, divisore));
    PROGRESSFRENODX->setValue(std::clamp(arrotonda(x / d), PROGRESSFRENODX->minimum(), PROGRESSFRENODX->maximum()));
    LabelFrenoDXChange();
}

void TFORMPROVARULLIBASE::AGGIORNA_INDICATORE(int divisore, double x)
{
    const double d = divisore == 0 ? 1 : divisore;
    NewCompass->setValue(arrotonda(x / d));
    mostraForzaSinistra(divisore, x);
}

void TFORMPROVARULLIBASE::valoreQuadrante(int divisore, double x)
{
    NewCompass->setValue(arrotonda(x / (divisore == 0 ? 1 : divisore)));
}

void TFORMPROVARULLIBASE::mostraForzaSinistra(int divisore, double x)
{
    const double d = divisore == 0 ? 1 : divisore;
    LabelFrenoSX->setText(testoForza(x, divisore));
    PROGRESSFRENOSX->setValue(std::clamp(arrotonda(x / d), PROGRESSFRENOSX->minimum(), PROGRESSFRENOSX->maximum()));
    LabelFrenoSXChange();
}

void TFORMPROVARULLIBASE::testiForza(const QString& testo)
{
    LabelFrenoSX->setText(testo);
    LabelFrenoDX->setText(testo);
    LabelFrenoSXChange();
    LabelFrenoDXChange();
}

int TFORMPROVARULLIBASE::consenso_proseguire(const QString& msg1, const QString& msg2)
{
    PANELMESSAGGICONFERMA->show();
    PANELMESSAGGICONFERMA->raise();
    // Only one confirmation at a time: a second one asks nothing and answers 0, and leaves
    // the panel and the open frame to the call that shows them. Mends a crash: hiding the
    // panel and freeing the frame on the way out, the second call freed the frame the first
    // one was still waiting in.
    int risposta = 0;
    TFRAMECONFERMAMESSAGGIO* mio = nullptr;
    if (!frameConferma) {
        auto* frame = new TFRAMECONFERMAMESSAGGIO(PANELMESSAGGICONFERMA);
        frameConferma = frame;
        mio = frame;
        PANELMESSAGGICONFERMA->layout()->addWidget(frame);
        frame->lingua = servizi.CONFIGURAZIONE.LINGUA;
        frame->traduci = [this](const QString& t) { return servizi.TRADUCI(t); };
        frame->interrotto = [this] { return m_inCorso && m_prova && !m_prova->PROVAPFRATTIVA; };
        frame->show();
        // The frame's F1..F3 and digits answer; the form's own keys rest meanwhile.
        QList<QAction*> tasti;
        for (QAction* a : actions())
            if (a->objectName().startsWith(QLatin1String("BTNPULSANT")) && a->isEnabled())
                tasti << a;
        for (QAction* a : tasti)
            a->setEnabled(false);
        bool flag = false;
        risposta = frame->ShowMessageConferma(flag, msg1, msg2, true, true, false);
        for (QAction* a : tasti)
            a->setEnabled(true);
    }
    if (mio) {
        PANELMESSAGGICONFERMA->hide();
        delete mio;
    }
    return risposta;
}

bool TFORMPROVARULLIBASE::inserimentoPeso(int limiteKg, int& kg)
{
    TFORMINSERIMENTOPESO dialogo(limiteKg, this);
    dialogo.traduci = [this](const QString& t) { return servizi.TRADUCI(t); };
    servizi.Imposta_lingua_programma(&dialogo);
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    kg = dialogo.pesoKg();
    return true;
}

void TFORMPROVARULLIBASE::messaggio(const QString& testo)
{
    platform::showMessage(testo, this);
}
