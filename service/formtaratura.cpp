#include "service/formtaratura.h"

#include "provacomune/aperturaform.h"
#include "provacomune/numerobit.h"
#include "service/comandischedepiastre.h"
#include "service/operazionitaratura.h"
#include "service/ridimensionaform.h"
#include "service/tastiform.h"
#include "service/servizitaratura.h"
#include "service/tabellataratura.h"

#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "stato/programma.h"

#include "common/cadenza.h"
#include "common/helpers.h"
#include "common/numeritesto.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/serialport.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString kErrorLog = QStringLiteral("error.log");

QPushButton* bottone(QGridLayout* g, const QString& nome, const QString& testo, int r, int c, bool attivo = true)
{
    auto* b = new QPushButton(testo);
    b->setObjectName(nome);
    b->setEnabled(attivo);
    g->addWidget(b, r, c);
    return b;
}

// The height a text of the form keeps whatever its font: a row of buttons'.
int altezzaRiga()
{
    return QPushButton(QStringLiteral("0")).sizeHint().height();
}

// A text whose font follows its room (RegoleCaratteri::Taratura: the room less 10 pixels):
// the room never follows the font, or every fitting would shrink it by those pixels.
QLabel* etichetta(QGridLayout* g, const QString& nome, const QString& testo, int r, int c, int colonne = 1)
{
    auto* l = new QLabel(testo);
    l->setObjectName(nome);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    l->setMinimumHeight(altezzaRiga() + 10);
    g->addWidget(l, r, c, 1, colonne);
    return l;
}

QLineEdit* casella(QGridLayout* g, const QString& nome, int r, int c, int lunghezza = 5)
{
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    e->setMaxLength(lunghezza);
    g->addWidget(e, r, c);
    return e;
}

void colora(QLabel* l, const char* sfondo, const char* testo)
{
    l->setStyleSheet(QStringLiteral("background-color:%1;color:%2").arg(sfondo, testo));
}

int intero(const QLineEdit* e)
{
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The whole number of a box whose value goes to a plate board. A text that is none is
// refused as its conversion refuses it, with the conversion's message, and nothing goes to
// the board: read as 0, an empty box would write a reference of 0 N into the plate's
// calibration, or send a new address to board 0.
std::optional<int> interoPerScheda(const QLineEdit* e, QWidget* padre)
{
    int v = 0;
    QString errore;
    if (leggiIntero(e->text(), &v, &errore))
        return v;
    platform::messageBox(errore, {}, QMessageBox::Ok, QMessageBox::Critical, padre);
    return std::nullopt;
}

} // namespace

TFORMTARATURAPIASTRE::TFORMTARATURAPIASTRE(TPROGRAMMA& programma, TSERVIZITARATURA& servizi, QWidget* parent)
    : QDialog(parent), m_p(programma), m_s(servizi), m_modo(modoTaratura(programma.TIPOPFR, programma.TIPOSCHEDA)),
      m_caratteri(*this, RegoleCaratteri::Taratura)
{
    setObjectName(QStringLiteral("FORMTARATURAPIASTRE"));   // as the language table names the form
    setWindowFlag(Qt::FramelessWindowHint);
    if (TDBTable* t = m_s.tabellaTaratura())
        m_tabella = std::make_unique<TTABELLATARATURA>(*t);
    if (m_p.ConnectPiatsre)
        m_piastre = std::make_unique<TCOMANDISCHEDEPIASTRE>(*m_p.ConnectPiatsre);

    auto* v = new QVBoxLayout(this);
    Label1 = new QLabel(T(QStringLiteral("Taratura sensori piattaforma")));
    Label1->setObjectName(QStringLiteral("Label1"));
    // The title's room is its own (a title bar's height), its font follows it.
    Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Label1->setFixedHeight(2 * altezzaRiga());
    v->addWidget(Label1);
    pannelli = new QStackedWidget;
    v->addWidget(pannelli, 2);
    auto* rulli = panelTaraturaRulli = new QWidget;
    rulli->setObjectName(QStringLiteral("panelTaraturaRulli"));
    auto* schede = new QWidget;
    schede->setObjectName(QStringLiteral("Panel1"));
    TARATURAPIASTREXARN = new QWidget;
    TARATURAPIASTREXARN->setObjectName(QStringLiteral("TARATURAPIASTREXARN"));
    costruisciRulli(rulli);
    costruisciSchedePiastre(schede);
    costruisciPiattaforma(TARATURAPIASTREXARN);
    pannelli->addWidget(rulli);
    pannelli->addWidget(schede);
    pannelli->addWidget(TARATURAPIASTREXARN);
    // The detail view takes the platform panel's place while it is shown, the drift panel
    // the roller panel's.
    pannelli->addWidget(panelDettaglio);
    pannelli->addWidget(panelDeriva);
    PanelZoom = new QWidget;
    PanelZoom->setObjectName(QStringLiteral("PanelZoom"));
    auto* z = new QGridLayout(PanelZoom);
    titoloZoom = etichetta(z, "titoloZoom", {}, 0, 0);
    zoomChili = etichetta(z, "zoomChili", QStringLiteral("0"), 1, 0);
    zoomNewton = etichetta(z, "zoomNewton", QStringLiteral("0"), 1, 1);
    zoomMillivolt = etichetta(z, "zoomMillivolt", QStringLiteral("0"), 1, 2);
    for (QLabel* l : {zoomChili, zoomNewton, zoomMillivolt}) {
        QFont f = l->font();
        f.setPixelSize(48);
        l->setFont(f);
    }
    // The large display takes a third of the window below the panel: its texts follow that
    // room (fitted when it is shown), never the other way round.
    for (QLabel* l : {titoloZoom, zoomChili, zoomNewton, zoomMillivolt})
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    PanelZoom->hide();
    v->addWidget(PanelZoom, 1);
    // "Zero Sensori" serves the roller and the plate-board panels: below both.
    auto* fondo = new QHBoxLayout;
    ZEROSENSORI = new QPushButton(T(QStringLiteral("Zero Sensori [F3]")));
    ZEROSENSORI->setObjectName(QStringLiteral("ZEROSENSORI"));
    // The buttons whose work asks the controller board go through sullaScheda: a press that
    // comes while a request waits for its reply is done once that request has returned.
    connect(ZEROSENSORI, &QPushButton::clicked, this, [this] { sullaScheda([this] { ZEROSENSORIClick(); }); });
    fondo->addWidget(ZEROSENSORI);
    // The drift plate is the roller bench's.
    btnDeriva->setVisible(m_modo == ModoTaratura::Rulli);
    fondo->addWidget(btnDeriva);
    esciBtn = new QPushButton(T(QStringLiteral("Chiudi [F12]")));
    esciBtn->setObjectName(QStringLiteral("esciBtn"));
    // "Chiudi" stops a running reading through its START/STOP button first (the roller
    // reading's, or the platform's on a plate bench); then the form closes. Inside a
    // request's wait the closing ends that wait instead. Mends a plainly wrong result (a false board error): there
    // the board client refuses the button's switch of the inputs (a second request on the
    // line would take the first one's reply), and the refusal is logged as a failed switch.
    connect(esciBtn, &QPushButton::clicked, this, [this] {
        if (!richiestaInCorso())
            fermaLetturaCon(m_modo == ModoTaratura::Rulli ? letturaCanaleRulliBtn : AVVIOSTOPMISURA);
        accept();
    });
    fondo->addWidget(esciBtn);
    v->addLayout(fondo);
    pannelli->setCurrentIndex(static_cast<int>(m_modo));
    senzaInvio(*this);
    preparaApertura(*this, kProgettoServizio);
}

TFORMTARATURAPIASTRE::~TFORMTARATURAPIASTRE() = default;

QString TFORMTARATURAPIASTRE::T(const QString& s) const
{
    return m_s.TRADUCI(s);
}

void TFORMTARATURAPIASTRE::messaggio(const QString& testo)
{
    // A message is shown as written; the few the form translates pass through T first.
    if (!testo.isEmpty())
        platform::showMessage(testo, this);
}

bool TFORMTARATURAPIASTRE::chiedi(const QString& testo, const QString& titolo)
{
    return platform::messageBox(testo, titolo, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, this)
           == QMessageBox::Yes;
}

int TFORMTARATURAPIASTRE::periodo() const
{
    return periodoCicloDaTesto(m_s.readEntryValue(kSezionePeriodoCiclo, kChiavePeriodoCiclo,
                                                  QString::number(kPeriodoCicloPredefinitoMs)));
}

TBANCORULLI TFORMTARATURAPIASTRE::banco() const
{
    TBANCORULLI b;
    b.indirizzo1 = m_p.INDIRIZZOBANCO1;
    b.indirizzo2 = m_p.INDIRIZZOBANCO2;
    b.autocarro = m_p.TIPOIMPIANTO == QLatin1String("AUTOCARRO");
    b.tipoScheda = m_p.TIPOSCHEDA;
    b.peseSeparate = m_p.PESE_SEPARATE;
    b.debug = m_p.FLAGDEBUG;
    b.logFolder = m_p.EXE_DIR;
    b.letturaPeso = [this] { return LETTURAPESO; };
    return b;
}

bool TFORMTARATURAPIASTRE::richiestaInCorso() const
{
    return (m_p.cypress && m_p.cypress->richiestaInCorso()) || (m_p.ConnectPiatsre && m_p.ConnectPiatsre->richiestaInCorso());
}

void TFORMTARATURAPIASTRE::sullaScheda(const std::function<void()>& lavoro)
{
    // Mends a failure reported as success (a press that did nothing): a press made while a request of the form waits for
    // its reply runs inside that wait, where the board client refuses every request of its
    // own (a zeroing, a reading, a switch of the inputs would fail without a word). Mends a
    // failure reported as success too: a plate board's command sent while the reading's
    // request waits would take that request's reply for its own (a zeroing or a write the
    // board refused shown as done). It is done once the request has returned: between two
    // rounds of the reading, or when the work in progress is over.
    // A press made between the form's showing and the end of its activation (the board's
    // version reads and the start-up zeroing included) waits for that end too, then acts,
    // in the order the presses came. Mends a plainly wrong result (a lost press): a reading started before the
    // activation would have its state reset by it (its button left on "STOP" with no
    // reading running). Mends corrupted data (a corrupted zero): a press made between two of the
    // activation's requests would run beneath it ("Zero Sensori" switching the board to
    // the weight inputs between the steps of the start-up brake zeroing, whose cells would
    // then be zeroed on the wrong inputs).
    if (richiestaInCorso() || m_avvioInCorso) {
        m_sospesi.push_back(lavoro);
        return;
    }
    lavoro();
    lavoriInSospeso();
}

void TFORMTARATURAPIASTRE::lavoriInSospeso()
{
    while (!m_sospesi.empty() && !m_chiusa && !richiestaInCorso()) {
        const std::function<void()> lavoro = m_sospesi.front();
        m_sospesi.erase(m_sospesi.begin());
        lavoro();
    }
}

void TFORMTARATURAPIASTRE::ciclo(TCADENZA& cadenza, const std::function<bool()>& continua,
                                 const std::function<void()>& giro)
{
    cicloLettura(cadenza, continua, [&] {
        giro();
        lavoriInSospeso();
    });
    lavoriInSospeso();
}

// ---- layout ----

void TFORMTARATURAPIASTRE::costruisciRulli(QWidget* p)
{
    auto* g = new QGridLayout(p);
    radioGroupCanaliRulli = new QComboBox;
    radioGroupCanaliRulli->setObjectName(QStringLiteral("radioGroupCanaliRulli"));
    g->addWidget(radioGroupCanaliRulli, 0, 0);
    rgUnitaMisura = new QComboBox;
    rgUnitaMisura->setObjectName(QStringLiteral("rgUnitaMisura"));
    rgUnitaMisura->addItems({QStringLiteral("Kg"), QStringLiteral("N")});
    g->addWidget(rgUnitaMisura, 0, 1);
    labelUM = etichetta(g, "labelUM", QStringLiteral("Kg"), 0, 2);
    taraCanaleBtn = bottone(g, "taraCanaleBtn", T("Calibra"), 1, 0, false);
    valorePesoScrittoRulli = casella(g, "valorePesoScrittoRulli", 1, 1);
    valorePesoScrittoRulli->setEnabled(false);
    scriviPesoRulliBtn = bottone(g, "scriviPesoRulliBtn", T("Scrivi"), 1, 2, false);
    zeroPesoRulliBtn = bottone(g, "zeroPesoRulliBtn", T("Zero sensori"), 1, 3, false);
    visualizzaPuntiTaraturaRulliBtn = bottone(g, "visualizzaPuntiTaraturaRulliBtn", T("Visualizza punti"), 2, 0);
    cancellaPuntiTaraturaRulliBtn = bottone(g, "cancellaPuntiTaraturaRulliBtn", T("Cancella punti"), 2, 1, false);
    letturaCanaleRulliBtn = bottone(g, "letturaCanaleRulliBtn", QStringLiteral("START [F4]"), 2, 2);
    // The reading takes the room the rows leave.
    g->setRowStretch(3, 1);
    lblPesoKg = etichetta(g, "lblPesoKg", "0", 3, 0);
    lblPesoN = etichetta(g, "lblPesoN", "0", 3, 1);
    lblTensione = etichetta(g, "lblTensione", "0", 3, 2);
    lblValoreAllaCellaKg = etichetta(g, "lblValoreAllaCellaKg", {}, 3, 3);
    lblValoreAllaCellaN = etichetta(g, "lblValoreAllaCellaN", {}, 3, 4);
    lblValoreAllaCellaN->hide();
    // Where the brake value refers to: a line of its own, the panel's width.
    labelMoltiplicatore = etichetta(g, "labelMoltiplicatore", {}, 7, 0, 4);
    labelMoltiplicatore->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    labelMoltiplicatore->setProperty("testoMassimo", QStringLiteral("[VALORE ALLA PERIFERIA DEL RULLO]"));
    posizioneBtn = bottone(g, "posizioneBtn", QStringLiteral("RULLO [F8]"), 4, 1);
    posizioneBtn->hide();
    // The same switch beside the written value, with its own line saying the reference.
    cambioPosizioneBtn = bottone(g, "cambioPosizioneBtn", QStringLiteral("RULLO [F8]"), 4, 0);
    cambioPosizioneBtn->hide();
    labelPosizioneLettura = etichetta(g, "labelPosizioneLettura", {}, 8, 0, 4);
    labelPosizioneLettura->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    labelPosizioneLettura->hide();
    // The drift panel's switch stays at the foot of the form (the constructor places it):
    // the drift panel takes this panel's place, and the switch must be there to bring it back.
    btnDeriva = new QPushButton(T("DERIVA"));
    btnDeriva->setObjectName(QStringLiteral("btnDeriva"));
    zoomRulli = bottone(g, "zoomRulli", QStringLiteral("ZOOM [F5]"), 4, 3);
    connect(zoomRulli, &QPushButton::clicked, this, [this] { zoomMisura(true); });
    lbvassoio = etichetta(g, "lbvassoio", {}, 6, 0);
    edkgvassoio = casella(g, "edkgvassoio", 6, 1);
    Label11 = etichetta(g, "Label11", {}, 6, 2);
    edmoltiplicatore = casella(g, "edmoltiplicatore", 6, 3, 12);
    for (QWidget* w : std::initializer_list<QWidget*>{lbvassoio, edkgvassoio, Label11, edmoltiplicatore})
        w->hide();

    panelDeriva = new QWidget;
    panelDeriva->setObjectName(QStringLiteral("panelDeriva"));
    auto* d = new QGridLayout(panelDeriva);
    zeroDeriva = bottone(d, "zeroDeriva", QStringLiteral("ZERO"), 0, 0);
    startDeriva = bottone(d, "startDeriva", QStringLiteral("START"), 0, 1);
    mVZero = etichetta(d, "mVZero", "0", 1, 0);
    tensioneDeriva = etichetta(d, "tensioneDeriva", "0", 1, 1);
    diffTensioneDeriva = etichetta(d, "diffTensioneDeriva", "0", 1, 2);
    mmDeriva = etichetta(d, "mmDeriva", "0", 1, 3);
    edMMCalibSX = casella(d, "edMMCalibSX", 2, 0);
    setRapportoSX = bottone(d, "setRapportoSX", QStringLiteral("SET SX"), 2, 1);
    rapportoVoltMM = casella(d, "rapportoVoltMM", 2, 2, 12);
    edMMCalibDX = casella(d, "edMMCalibDX", 3, 0);
    setRapportoDX = bottone(d, "setRapportoDX", QStringLiteral("SET DX"), 3, 1);
    rapportoVoltMM2 = casella(d, "rapportoVoltMM2", 3, 2, 12);
    panelDeriva->hide();

    connect(radioGroupCanaliRulli, &QComboBox::activated, this, [this] { radioGroupCanaliRulliClick(); });
    connect(rgUnitaMisura, &QComboBox::activated, this, [this](int voce) {
        labelUM->setText(voce == 1 ? QStringLiteral("N") : QStringLiteral("Kg"));
    });
    connect(edkgvassoio, &QLineEdit::textChanged, this, [this] { edkgvassoioChange(); });
    connect(taraCanaleBtn, &QPushButton::clicked, this, [this] { taraCanaleBtnClick(); });
    connect(scriviPesoRulliBtn, &QPushButton::clicked, this, [this] { sullaScheda([this] { scriviPesoRulliBtnClick(); }); });
    connect(zeroPesoRulliBtn, &QPushButton::clicked, this, [this] { sullaScheda([this] { zeroPesoRulliBtnClick(); }); });
    connect(visualizzaPuntiTaraturaRulliBtn, &QPushButton::clicked, this, [this] {
        visualizzaPunti(canaleRulli,
                        QStringLiteral("Non sono ancora stati configurati dei punti di taratura per il") + nomeCanale);
    });
    connect(cancellaPuntiTaraturaRulliBtn, &QPushButton::clicked, this, [this] {
        cancellaPunti(canaleRulli, "Sei sicuro di voler cancellare tutti i punti di taratura per questo canale?",
                      "Tutti i punti di taratura sono stati cancellati");
    });
    connect(letturaCanaleRulliBtn, &QPushButton::clicked, this, [this] { sullaScheda([this] { letturaCanaleRulliBtnClick(); }); });
    connect(posizioneBtn, &QPushButton::clicked, this, [this] { posizioneBtnClick(); });
    connect(cambioPosizioneBtn, &QPushButton::clicked, this, [this] { posizioneBtnClick(); });
    connect(btnDeriva, &QPushButton::clicked, this, [this] { sullaScheda([this] { btnDerivaClick(); }); });
    connect(zeroDeriva, &QPushButton::clicked, this, [this] { sullaScheda([this] { zeroDerivaClick(); }); });
    connect(startDeriva, &QPushButton::clicked, this, [this] { sullaScheda([this] { startDerivaClick(); }); });
    connect(setRapportoSX, &QPushButton::clicked, this, [this] { setRapporto(true); });
    connect(setRapportoDX, &QPushButton::clicked, this, [this] { setRapporto(false); });
}

void TFORMTARATURAPIASTRE::costruisciSchedePiastre(QWidget* p)
{
    auto* g = new QGridLayout(p);
    for (int b = 1; b <= 4; ++b) {
        const auto i = static_cast<std::size_t>(b);
        VUVIVED[i] = etichetta(g, QStringLiteral("VUVIVED%1").arg(b), QStringLiteral("----------"), b, 0);
        // Fitted to the longest state it shows.
        VUVIVED[i]->setProperty("testoMassimo", QStringLiteral("Vuvived non collegata"));
        DIVISIONE[i] = etichetta(g, QStringLiteral("DIVISIONE%1").arg(b), {}, b, 1);
        FLAGDIVISO10[i] = etichetta(g, QStringLiteral("FLAGDIVISO10%1").arg(b), {}, b, 2);
        filtroconvertitore[i] = etichetta(g, QStringLiteral("filtroconvertitore%1").arg(b), {}, b, 3);
    }
    EDINDVUVIVED = new QSpinBox;
    EDINDVUVIVED->setObjectName(QStringLiteral("EDINDVUVIVED"));
    EDINDVUVIVED->setRange(1, 6);
    g->addWidget(EDINDVUVIVED, 5, 0);
    LbButton2 = bottone(g, "LbButton2", T("Aggiorna"), 5, 1);
    LbButton2->hide();
    BTNTARAVUVIVED = bottone(g, "BTNTARAVUVIVED", T("Tara Vuvived"), 5, 2, false);
    LbButton1 = bottone(g, "LbButton1", QStringLiteral("START [F4]"), 5, 3);
    BTNZEROPESO = bottone(g, "BTNZEROPESO", T("Zero Peso"), 6, 0, false);
    BTNZEROFRENO = bottone(g, "BTNZEROFRENO", T("Zero Freno"), 6, 1, false);
    EDSCRIVIPESO = casella(g, "EDSCRIVIPESO", 7, 0);
    BTNSCRIVIPESO = bottone(g, "BTNSCRIVIPESO", T("Scrivi Peso"), 7, 1, false);
    EDSCRIVIFRENO = casella(g, "EDSCRIVIFRENO", 7, 2);
    BTNSCRIVIFRENO = bottone(g, "BTNSCRIVIFRENO", T("Scrivi Freno"), 7, 3, false);
    EDVECCHIOIND = casella(g, "EDVECCHIOIND", 8, 0, 3);
    EDNUOVOIND = casella(g, "EDNUOVOIND", 8, 1, 3);
    BTNINVIAINDIRIZZO = bottone(g, "BTNINVIAINDIRIZZO", T("Invia Indirizzo"), 8, 2, false);
    zoomPesoPiastreButton = bottone(g, "zoomPesoPiastreButton", QStringLiteral("ZOOM PESO (F5)"), 11, 0);
    zoomFrenoPiastreButton = bottone(g, "zoomFrenoPiastreButton", QStringLiteral("ZOOM FRENO (F6)"), 11, 1);
    connect(zoomPesoPiastreButton, &QPushButton::clicked, this, [this] { zoomMisura(true); });
    connect(zoomFrenoPiastreButton, &QPushButton::clicked, this, [this] { zoomMisura(false); });
    puntiTaraPesoBtn = bottone(g, "puntiTaraPesoBtn", T("Punti"), 10, 0, false);
    puntiTaraFrenoBtn = bottone(g, "puntiTaraFrenoBtn", T("Punti"), 10, 1, false);
    cancellaPuntiPeso = bottone(g, "cancellaPuntiPeso", T("Cancella punti"), 10, 2, false);
    cancellaPuntiFreno = bottone(g, "cancellaPuntiFreno", T("Cancella punti"), 10, 3, false);
    EDPESO = etichetta(g, "EDPESO", {}, 9, 0);
    EDFRENO = etichetta(g, "EDFRENO", {}, 9, 1);
    EDPESON = etichetta(g, "EDPESON", {}, 9, 2);
    EDFRENON = etichetta(g, "EDFRENON", {}, 9, 3);

    const auto zero = [this](bool peso) {
        if (m_piastre)
            messaggio(peso ? m_piastre->zeroPeso(EDINDVUVIVED->value()) : m_piastre->zeroFreno(EDINDVUVIVED->value()));
    };
    const auto scrivi = [this](bool peso) {
        if (!m_piastre)
            return;
        const std::optional<int> chili = interoPerScheda(peso ? EDSCRIVIPESO : EDSCRIVIFRENO, this);
        if (chili)
            messaggio(peso ? m_piastre->scriviPeso(EDINDVUVIVED->value(), *chili)
                           : m_piastre->scriviFreno(EDINDVUVIVED->value(), *chili));
    };
    // The calibration-table rows of the plate's channels: 2b-1 weight, 2b brake.
    const auto punti = [this](bool peso) {
        visualizzaPunti(2 * EDINDVUVIVED->value() - (peso ? 1 : 0),
                        QStringLiteral("Non sono ancora stati configurati dei punti di taratura"));
    };
    const auto cancella = [this](bool peso) {
        cancellaPunti(2 * EDINDVUVIVED->value() - (peso ? 1 : 0),
                      "Sei sicuro di voler cancellare tutti i punti di taratura per questo canale?",
                      "Tutti i punti di taratura sono stati cancellati");
    };
    connect(puntiTaraPesoBtn, &QPushButton::clicked, this, [punti] { punti(true); });
    connect(puntiTaraFrenoBtn, &QPushButton::clicked, this, [punti] { punti(false); });
    connect(cancellaPuntiPeso, &QPushButton::clicked, this, [cancella] { cancella(true); });
    connect(cancellaPuntiFreno, &QPushButton::clicked, this, [cancella] { cancella(false); });
    // The commands to the plate boards go through sullaScheda as the controller board's do.
    connect(LbButton2, &QPushButton::clicked, this, [this] { sullaScheda([this] { rileva(); }); });
    connect(BTNTARAVUVIVED, &QPushButton::clicked, this, [this] { BTNTARAVUVIVEDClick(); });
    connect(LbButton1, &QPushButton::clicked, this, [this] { sullaScheda([this] { LbButton1Click(); }); });
    connect(BTNZEROPESO, &QPushButton::clicked, this, [this, zero] { sullaScheda([zero] { zero(true); }); });
    connect(BTNZEROFRENO, &QPushButton::clicked, this, [this, zero] { sullaScheda([zero] { zero(false); }); });
    connect(BTNSCRIVIPESO, &QPushButton::clicked, this, [this, scrivi] { sullaScheda([scrivi] { scrivi(true); }); });
    connect(BTNSCRIVIFRENO, &QPushButton::clicked, this, [this, scrivi] { sullaScheda([scrivi] { scrivi(false); }); });
    connect(BTNINVIAINDIRIZZO, &QPushButton::clicked, this, [this] {
        sullaScheda([this] {
            if (!m_piastre)
                return;
            const std::optional<int> vecchio = interoPerScheda(EDVECCHIOIND, this);
            const std::optional<int> nuovo = vecchio ? interoPerScheda(EDNUOVOIND, this) : std::nullopt;
            if (vecchio && nuovo)
                messaggio(m_piastre->cambiaIndirizzo(*vecchio, *nuovo));
        });
    });
}

void TFORMTARATURAPIASTRE::costruisciPiattaforma(QWidget* p)
{
    auto* g = new QGridLayout(p);
    INDIRIZZOPIATTAFORMA = new QSpinBox;
    INDIRIZZOPIATTAFORMA->setObjectName(QStringLiteral("INDIRIZZOPIATTAFORMA"));
    INDIRIZZOPIATTAFORMA->setRange(1, 10);
    // The plate number is chosen by its arrows only.
    if (auto* testo = INDIRIZZOPIATTAFORMA->findChild<QLineEdit*>())
        testo->setReadOnly(true);
    g->addWidget(INDIRIZZOPIATTAFORMA, 0, 0);
    descrizionePiattaforma = etichetta(g, "descrizionePiattaforma", {}, 0, 1);
    radioGroupUnitaMisura = new QComboBox;
    radioGroupUnitaMisura->setObjectName(QStringLiteral("radioGroupUnitaMisura"));
    radioGroupUnitaMisura->addItems({QStringLiteral("CHILOGRAMMI"), QStringLiteral("NEWTON")});
    g->addWidget(radioGroupUnitaMisura, 0, 2);
    labelUnita = etichetta(g, "labelUnita", QStringLiteral("Kg"), 0, 3);
    modalitaPesoBtn = bottone(g, "modalitaPesoBtn", QStringLiteral("PESO [F1]"), 1, 0);
    modalitaFrenoBtn = bottone(g, "modalitaFrenoBtn", QStringLiteral("FRENO [F2]"), 1, 1);
    AVVIOSTOPMISURA = bottone(g, "AVVIOSTOPMISURA", QStringLiteral("START [F4]"), 1, 2);
    AzzeramentoVuvivedBtn = bottone(g, "AzzeramentoVuvivedBtn", QStringLiteral("ZERO [F3]"), 1, 3, false);
    calibraPiattaforma = bottone(g, "calibraPiattaforma", QStringLiteral("CALIBRA"), 2, 0, false);
    valoreCalibrazione = casella(g, "valoreCalibrazione", 2, 1);
    valoreCalibrazione->setEnabled(false);
    scriviBtn = bottone(g, "scriviBtn", QStringLiteral("SCRIVI [F7]"), 2, 2, false);
    visualizzaPuntiBtn = bottone(g, "visualizzaPuntiBtn", QStringLiteral("LISTA PUNTI"), 2, 3, false);
    cancellaPuntiBtn = bottone(g, "cancellaPuntiBtn", T("Cancella punti"), 2, 4, false);
    VALORECHILI = etichetta(g, "VALORECHILI", {}, 3, 0);
    VALORENEWTON = etichetta(g, "VALORENEWTON", {}, 3, 1);
    VALOREMILLIVOLT = etichetta(g, "VALOREMILLIVOLT", {}, 3, 2);
    dettaglioBtn = bottone(g, "dettaglioBtn", QStringLiteral("DETTAGLIO [F5]"), 3, 3);
    dettaglioBtn->hide();

    PIATTAFORMA = new QWidget;
    PIATTAFORMA->setObjectName(QStringLiteral("PIATTAFORMA"));
    static const char* piastre[] = {"", "PLPANTSX", "PLPANTDX", "PLPPOSSX", "PLPPOSDX", "PLPANTCX", "PLPPOSCX"};
    for (int q = 1; q <= 6; ++q) {
        auto* piastra = new QWidget(PIATTAFORMA);
        piastra->setObjectName(QString::fromLatin1(piastre[q]));
        pannelloPiastra[static_cast<std::size_t>(q)] = piastra;
        for (int c : {2 * q - 1, 2 * q}) {
            auto* forma = new QFrame(piastra);
            forma->setObjectName(QStringLiteral("SHAPE_CANALE%1").arg(c));
            forma->setFrameShape(QFrame::Box);
            auto* testo = new QLabel(QStringLiteral("%1.%2").arg(c % 2 ? "P" : "F").arg(q), piastra);
            testo->setObjectName(QStringLiteral("LABEL_CANALE%1").arg(c));
            testo->setAlignment(Qt::AlignCenter);
            SHAPE_CANALE[static_cast<std::size_t>(c)] = forma;
            LABEL_CANALE[static_cast<std::size_t>(c)] = testo;
        }
    }
    PIATTAFORMA->hide();
    g->addWidget(PIATTAFORMA, 5, 0, 1, 5);

    // The detail view, a page of its own (the constructor adds it beside this panel).
    panelDettaglio = new QWidget;
    panelDettaglio->setObjectName(QStringLiteral("panelDettaglio"));
    auto* d = new QGridLayout(panelDettaglio);
    labelTitoloVuvived = etichetta(d, "labelTitoloVuvived", {}, 0, 0, 4);
    editIndirizzoVuvived = casella(d, "editIndirizzoVuvived", 0, 4, 2);
    editIndirizzoVuvived->setReadOnly(true);
    static const char* celle[] = {"AnterioreSX", "AnterioreDX", "PosterioreSX", "PosterioreDX"};
    for (int i = 0; i < 4; ++i) {
        voltDettaglio[static_cast<std::size_t>(i)] = etichetta(d, QStringLiteral("volt%1").arg(celle[i]), {}, 1, i);
        pesoDettaglio[static_cast<std::size_t>(i)] = etichetta(d, QStringLiteral("peso%1").arg(celle[i]), {}, 2, i);
    }
    // The one brake cell of a board without single cells.
    panelFreno = new QWidget;
    panelFreno->setObjectName(QStringLiteral("panelFreno"));
    auto* f = new QGridLayout(panelFreno);
    f->setContentsMargins(0, 0, 0, 0);
    voltDettaglio[4] = etichetta(f, "voltFrenoUnico", {}, 0, 0);
    pesoDettaglio[4] = etichetta(f, "frenoUnico", {}, 1, 0);
    d->addWidget(panelFreno, 1, 4, 2, 1);
    labelPesoMedia = etichetta(d, "labelPesoMedia", T(QStringLiteral("PESO TOTALE")), 0, 5);
    labelPesoMedia->setProperty("testoMassimo", T(QStringLiteral("FRENO TOTALE")));
    voltDettaglio[5] = etichetta(d, "mediaMvTotale", {}, 1, 5);
    pesoDettaglio[5] = etichetta(d, "pesoTotaleEdit", {}, 2, 5);
    indirizzoAttualeEdit = casella(d, "indirizzoAttualeEdit", 3, 0, 3);
    newAddressEdit = casella(d, "newAddressEdit", 3, 1, 3);
    impostaIndirizzoBtn = bottone(d, "impostaIndirizzoBtn", QStringLiteral("IMPOSTA INDIRIZZO"), 3, 2);
    startBtnDettaglio = bottone(d, "startBtnDettaglio", QStringLiteral("START"), 4, 0);
    zeroBtnDettaglio = bottone(d, "zeroBtnDettaglio", QStringLiteral("ZERO [F3]"), 4, 1);
    // The weight and brake switch of a board with single cells.
    panelPesoFrenoSwitch = new QWidget;
    panelPesoFrenoSwitch->setObjectName(QStringLiteral("panelPesoFrenoSwitch"));
    auto* sw = new QHBoxLayout(panelPesoFrenoSwitch);
    sw->setContentsMargins(0, 0, 0, 0);
    pesoBtnSwitch = new QPushButton(QStringLiteral("PESO"));
    pesoBtnSwitch->setObjectName(QStringLiteral("pesoBtnSwitch"));
    frenoBtnSwitch = new QPushButton(QStringLiteral("FRENO"));
    frenoBtnSwitch->setObjectName(QStringLiteral("frenoBtnSwitch"));
    sw->addWidget(pesoBtnSwitch);
    sw->addWidget(frenoBtnSwitch);
    panelPesoFrenoSwitch->hide();
    d->addWidget(panelPesoFrenoSwitch, 4, 2, 1, 2);
    indietroBtn = bottone(d, "indietroBtn", QStringLiteral("INDIETRO [F5]"), 4, 4);

    // The mode changes the channel shown; SCRIVI and the clearing stay as they are (only a
    // new platform number asks for CALIBRA again).
    const auto modoMisura = [this](const QString& m) {
        modalitaMisura = m;
        const bool peso = m == QLatin1String("P");
        const QString scelto = QStringLiteral("background-color:green;color:lime");
        const QString altro = QStringLiteral("background-color:rgb(0,64,128);color:skyblue");
        modalitaPesoBtn->setStyleSheet(peso ? scelto : altro);
        modalitaFrenoBtn->setStyleSheet(peso ? altro : scelto);
        AZZERA_PIATTAFORMA();
        AGGIORNA_PIATTAFORMA();
    };
    connect(INDIRIZZOPIATTAFORMA, &QSpinBox::valueChanged, this, [this] { INDIRIZZOPIATTAFORMAChange(); });
    connect(radioGroupUnitaMisura, &QComboBox::activated, this, [this](int voce) {
        labelUnita->setText(voce == 1 ? QStringLiteral("N") : QStringLiteral("Kg"));
    });
    // The same handler serves the detail view's plate and new-address boxes.
    for (QLineEdit* e : {editIndirizzoVuvived, newAddressEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { INDIRIZZOPIATTAFORMAChange(); });
    connect(modalitaPesoBtn, &QPushButton::clicked, this, [modoMisura] { modoMisura(QStringLiteral("P")); });
    connect(modalitaFrenoBtn, &QPushButton::clicked, this, [modoMisura] { modoMisura(QStringLiteral("F")); });
    connect(AVVIOSTOPMISURA, &QPushButton::clicked, this, [this] { sullaScheda([this] { AVVIOSTOPMISURAClick(); }); });
    connect(AzzeramentoVuvivedBtn, &QPushButton::clicked, this, [this] { sullaScheda([this] { AzzeramentoVuvivedBtnClick(); }); });
    connect(calibraPiattaforma, &QPushButton::clicked, this, [this] { calibraPiattaformaClick(); });
    connect(scriviBtn, &QPushButton::clicked, this, [this] { sullaScheda([this] { scriviBtnClick(); }); });
    connect(visualizzaPuntiBtn, &QPushButton::clicked, this, [this] {
        visualizzaPunti(canalePiattaformaScelto(),
                        QStringLiteral("Non sono ancora stati configurati dei punti di calibrazione"));
    });
    connect(cancellaPuntiBtn, &QPushButton::clicked, this, [this] {
        cancellaPunti(canalePiattaformaScelto(),
                      "Sei sicuro di voler cancellare tutti i punti di calibrazione per questo canale?",
                      "Tutti i punti di calibrazione sono stati cancellati");
    });
    connect(dettaglioBtn, &QPushButton::clicked, this, [this] { dettaglioBtnClick(); });
    connect(indietroBtn, &QPushButton::clicked, this, [this] { indietroBtnClick(); });
    connect(startBtnDettaglio, &QPushButton::clicked, this, [this] { sullaScheda([this] { startBtnDettaglioClick(); }); });
    connect(zeroBtnDettaglio, &QPushButton::clicked, this, [this] { sullaScheda([this] { zeroBtnDettaglioClick(); }); });
    connect(impostaIndirizzoBtn, &QPushButton::clicked, this, [this] { sullaScheda([this] { impostaIndirizzoBtnClick(); }); });
    connect(pesoBtnSwitch, &QPushButton::clicked, this, [this] { modoDettaglio(QStringLiteral("P")); });
    connect(frenoBtnSwitch, &QPushButton::clicked, this, [this] { modoDettaglio(QStringLiteral("F")); });
}

// ---- activation ----

void TFORMTARATURAPIASTRE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_attivata) {
        m_attivata = true;
        m_avvioInCorso = true;
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TFORMTARATURAPIASTRE::FormActivate()
{
    // The whole start-up, its board requests and zeroing included, is in progress: a press
    // made meanwhile waits for its end (sullaScheda).
    m_avvioInCorso = true;
    struct Fine {
        bool& inCorso;
        ~Fine() { inCorso = false; }
    };
    {
        const Fine fine{m_avvioInCorso};
        avvio();
    }
    // What was asked for while the start-up ran, in the order it was asked.
    lavoriInSospeso();
}

void TFORMTARATURAPIASTRE::avvio()
{
    const QString modello = m_s.CONFIGURAZIONE.TIPOPFR;
    if (m_modo == ModoTaratura::Rulli) {
        taraCanaleBtn->setEnabled(tecnicoAbilitatoOrvane);
        posizioneCalibraFreno = visualizzazionePosCalibraFreno = posizioneFreno(modello);
        lblValoreAllaCellaKg->setVisible(posizioneCalibraFreno == QLatin1String("RULLO"));
        labelMoltiplicatore->setText(posizioneCalibraFreno == QLatin1String("RULLO")
                                         ? QStringLiteral("[VALORE ALLA PERIFERIA DEL RULLO]")
                                         : T(QStringLiteral("[VALORE SULLA CELLA DI CARICO]")));
        if (const std::optional<TVASSOIO> v = vassoioModello(modello)) {
            lbvassoio->setText(v->etichetta);
            edmoltiplicatore->setText(v->moltiplicatore);
            for (QWidget* w : std::initializer_list<QWidget*>{lbvassoio, edkgvassoio, Label11, edmoltiplicatore})
                w->show();
        }
        m_quattroVoci = m_p.TIPOIMPIANTO == QLatin1String("AUTOCARRO") || m_p.PESE_SEPARATE;
        radioGroupCanaliRulli->clear();
        if (m_quattroVoci)
            radioGroupCanaliRulli->addItems({T("Peso sinistro"), T("Peso destro"), T("Freno sinistro"), T("Freno destro")});
        else
            radioGroupCanaliRulli->addItems({T("Peso"), T("Freno sinistro"), T("Freno destro")});
        Label1->setText(T(QStringLiteral("VERIFICA METROLOGICA RULLI")));
        LETTURAPESO = false;
        cicloContinuo = false;
        rapportoVoltMM->setText(testoDecimaliLocali(m_s.CONFIGURAZIONE.RAPPORTOVOLTMM, 3));
        rapportoVoltMM2->setText(testoDecimaliLocali(m_s.CONFIGURAZIONE.RAPPORTOVOLTMM2, 3));
    } else {
        dettaglioBtn->setVisible(m_p.flagNuovaSchedaPiastre);
        calibraPiattaforma->setEnabled(tecnicoAbilitatoOrvane);
        INDIRIZZOPIATTAFORMAChange();
        if (m_modo == ModoTaratura::Piattaforma)
            disponiPiattaforma();
    }
    // "Zero Sensori" on the roller and plate-board panels; the platform zeroes one channel
    // (F3, "ZERO [F3]").
    ZEROSENSORI->setVisible(m_modo != ModoTaratura::Piattaforma);
    // The plate boards' zeroing needs their line: enabled by a survey that found it open.
    ZEROSENSORI->setEnabled(m_modo != ModoTaratura::SchedePiastre);
    m_s.Imposta_lingua_programma(this);
    const std::optional<bool> centrale = percorsoSchedaCentrale(m_p.TIPOSCHEDA, m_p.TIPOPFR, m_p.TIPOIMPIANTO);
    if (centrale && *centrale)
        connettiSchedaCentrale();
    else if (centrale)
        connettiSchedePiastre();
    if (m_modo == ModoTaratura::Rulli) {
        // The channel follows the item shown (the first): on the three-item list that is
        // the weight channel of the parameters, as the parameter import set it. On the
        // four-item list taking that channel instead would write the points of "Peso
        // sinistro" into the right side's row when the weight parameter names the right.
        radioGroupCanaliRulliClick();
        // The name as the activation gives it: translated (a choice later takes it as
        // the item's own).
        nomeCanale = T(nomeCanale);
    }
}

void TFORMTARATURAPIASTRE::connettiSchedaCentrale()
{
    // The plate library's engine is not used here: the board is read directly.
    if (m_p.ConnectPiatsre)
        m_p.ConnectPiatsre->vuvived.DeleteDll();
    TconnectScheda* s = m_p.cypress;
    if (!s)
        return;
    s->settaCom(m_p.BAUDRATE, QStringLiteral("\\\\.\\COM") + QString::number(m_s.CONFIGURAZIONE.NUMPORTA));
    s->connettiSeriale();
    const QString insieme = insiemeParametri(m_p.TIPOPFR, m_p.TIPOIMPIANTO);
    if (m_p.FLAGDEBUG)
        ScriviLog(m_p.EXE_DIR, kErrorLog, QStringLiteral("Tipo impianto ") + insieme);
    m_s.importaParametri(insieme);
    s->stopFlag = false;
    const bool autocarro = m_p.TIPOIMPIANTO == QLatin1String("AUTOCARRO");
    QString versione = versioneERisoluzione(*s, m_p.INDIRIZZOBANCO1, m_s.CONFIGURAZIONE.TIPOPFR, [&](int n) {
        m_s.writeEntryValue(sezioneNumeroBit(autocarro), QStringLiteral("NUMEROBIT"), QString::number(n));
    });
    if (versione == QLatin1String("ERRORE"))
        ScriviLog(m_p.EXE_DIR, kErrorLog, QStringLiteral("ERRORE COMUNICAZIONE SCHEDA"));
    else if (m_p.FLAGDEBUG)
        ScriviLog(m_p.EXE_DIR, kErrorLog, QStringLiteral("Scheda centrale ") + versione);
    if (autocarro && m_p.TIPOSCHEDA == 1 && m_p.TIPOPFR == 1 && versione != QLatin1String("ERRORE")) {
        versione = s->leggiVersione(m_p.INDIRIZZOBANCO2);
        if (versione == QLatin1String("ERRORE"))
            ScriviLog(m_p.EXE_DIR, kErrorLog, QStringLiteral("ERRORE COMUNICAZIONE SECONDA SCHEDA"));
        else if (m_p.FLAGDEBUG)
            ScriviLog(m_p.EXE_DIR, kErrorLog, QStringLiteral("Scheda centrale ") + versione);
    }
    if (m_modo == ModoTaratura::Rulli && versione != QLatin1String("ERRORE")) {
        letturaCanaleRulliBtn->setEnabled(false);
        Label1->setText(T(QStringLiteral("AZZERAMENTO IN CORSO - ATTENDERE")));
        // Each zeroing ends with the calibration copy taken again.
        azzeramentoFrenoRulli(*s, banco());
        m_s.sincronizzaTaratura_Matrice_Tabella();
        azzeramentoPesoRulli(*s, banco());
        m_s.sincronizzaTaratura_Matrice_Tabella();
        letturaCanaleRulliBtn->setEnabled(true);
        Label1->setText(T(QStringLiteral("VERIFICA METROLOGICA RULLI")));
    }
    if (m_p.TIPOPFR == 0) {
        if (!s->azzeramentoPiastre(m_p.NUMPIASTRETOT))
            ScriviLog(m_p.EXE_DIR, kErrorLog, QStringLiteral("ERRORE AZZERAMENTO CELLE"));
        else if (m_p.FLAGDEBUG)
            ScriviLog(m_p.EXE_DIR, kErrorLog, QStringLiteral("Azzeramento celle eseguite"));
        BTNTARAVUVIVED->setEnabled(true);
        INIZIOLETTURA = true;
        for (int b = 1; b <= 4; ++b) {
            VUVIVED[static_cast<std::size_t>(b)]->setText(QStringLiteral("----------"));
            colora(VUVIVED[static_cast<std::size_t>(b)], "white", "black");
        }
    }
    m_s.sincronizzaTaratura_Matrice_Tabella();
}

void TFORMTARATURAPIASTRE::connettiSchedePiastre()
{
    LbButton2->show();
    TConnectPIASTRE* c = m_p.ConnectPiatsre;
    // The plate library's engine would share the plate line: stopped and deleted first.
    if (c) {
        c->vuvived.StopDll();
        c->vuvived.DeleteDll();
    }
    for (int b = 1; b <= 4; ++b) {
        VUVIVED[static_cast<std::size_t>(b)]->setText(T(QStringLiteral("Attesa collegamento")));
        colora(VUVIVED[static_cast<std::size_t>(b)], "white", "black");
    }
    // The platform's port tells a failed opening by its result, never by an exception:
    // the message once.
    if (!c || !c->OPENCOM(m_s.CONFIGURAZIONE.PORTA)) {
        messaggio(QStringLiteral("Errore durante la connessione alla porta: ") + m_s.CONFIGURAZIONE.PORTA);
        return;
    }
    rileva();
}

void TFORMTARATURAPIASTRE::rileva()
{
    TConnectPIASTRE* c = m_p.ConnectPiatsre;
    if (!c || !c->com || !c->com->isOpen() || !m_piastre) {
        messaggio(QStringLiteral("Errore durante la connessione alla porta: ") + m_s.CONFIGURAZIONE.PORTA);
        return;
    }
    INIZIOLETTURA = true;
    for (QPushButton* b : {BTNTARAVUVIVED, ZEROSENSORI, BTNINVIAINDIRIZZO})
        b->setEnabled(true);
    // The survey at activation hides the points buttons ("Tara Vuvived" only enables them);
    // "Aggiorna" leaves them as they are.
    if (!m_rilevata)
        for (QPushButton* b : {puntiTaraPesoBtn, puntiTaraFrenoBtn, cancellaPuntiPeso, cancellaPuntiFreno})
            b->hide();
    m_rilevata = true;
    vuvivedattiva.fill(false);
    // Each plate's state is shown as its replies come, before the next plate is asked.
    const auto attesa = [this](int b) {
        VUVIVED[static_cast<std::size_t>(b)]->setText(QStringLiteral("Attesa collegamento"));
    };
    const auto esito = [this](int b, const TSTATOPIASTRA& s) {
        const auto i = static_cast<std::size_t>(b);
        vuvivedattiva[i] = s.attiva;
        VUVIVED[i]->setText(s.attiva ? QStringLiteral("Vuvived collegata") : QStringLiteral("Vuvived non collegata"));
        if (s.attiva)
            colora(VUVIVED[i], "green", "white");
        else
            colora(VUVIVED[i], "red", "yellow");
        if (s.divisioneLetta)
            DIVISIONE[i]->setText(QString::number(s.divisione));
        if (s.diviso10Letto)
            FLAGDIVISO10[i]->setText(QString::number(s.diviso10));
        if (s.filtroLetto)
            filtroconvertitore[i]->setText(QString::fromLatin1(s.filtro));
    };
    m_piastre->rileva(m_p.TIPOIMPIANTO != QLatin1String("AUTO"), attesa, esito);
}

void TFORMTARATURAPIASTRE::fermaLetture()
{
    LETTURAPESO = false;
    letturaContinuaDettaglio = false;
    letturaContinuaDeriva = false;
}

void TFORMTARATURAPIASTRE::done(int r)
{
    // Closed: nothing more goes to the boards.
    m_chiusa = true;
    m_sospesi.clear();
    fermaLetture();
    INIZIOLETTURA = false;
    if (m_p.cypress)
        m_p.cypress->stopFlag = true;
    if (m_p.ConnectPiatsre) {
        m_p.ConnectPiatsre->CLOSECOM();
        m_p.ConnectPiatsre->vuvived.DeleteDll();
    }
    QDialog::done(r);
}

void TFORMTARATURAPIASTRE::keyPressEvent(QKeyEvent* event)
{
    // A key presses a disabled button no more than a click does. Mends corrupted data (a corrupted zero): the
    // reading button is disabled while the roller cells are zeroed, and a reading started
    // by its key inside the zeroing's waits would switch the board to the reading
    // channel's inputs between the zeroing's steps, which would then zero the cells on the
    // wrong inputs. (The plate-board panel's "Zero Sensori" is disabled only while no
    // survey found the line open, where its commands would find no board.) The reading's
    // key during the activation is the exception: like every press made then, it waits for
    // the activation's end and acts then, so nothing reaches the board inside the zeroing.
    // Mends a plainly wrong result (a lost press): a STOP pressed while the start-up zeroes, after a START pressed
    // as the form opened, would be dropped, and the reading would start once the zeroing
    // is over with no press left to stop it.
    const auto clic = [this](QPushButton* b) {
        if (b && b->isEnabled())
            b->click();
        else if (b && b == letturaCanaleRulliBtn && m_avvioInCorso)
            sullaScheda([this] { letturaCanaleRulliBtnClick(); });
    };
    // F1 to F6 belong to a known bench kind: on any other they press nothing, whatever
    // panel is up.
    if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F6 && m_p.TIPOPFR != 0 && m_p.TIPOPFR != 1)
        return;
    // The key table alone decides, whatever a caption on show names: "DETTAGLIO [F5]" and
    // "INDIETRO [F5]" are pressed by the mouse, F5 of the platform starts or stops its
    // reading; "ZERO [F3]" of the detail view by the mouse, F3 zeroes the platform channel,
    // whether or not "CALIBRA" has enabled its button (the zero touches no calibration
    // point).
    const bool rulli = m_modo == ModoTaratura::Rulli, schede = m_modo == ModoTaratura::SchedePiastre;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Esc closes the form from the form and anything inside it, not from a message box
        // open over it (a question of a write, of a reset or of a clearing, a list of
        // points, an error): there it closes that box alone and the form goes on. Mends a
        // plainly wrong result: the Esc that dismissed such a box also closed the form, and
        // opening it again zeroes the bench at its activation, under the reference load the
        // technician had put on the cells for the points (every later reading and point of
        // those channels then off by that load).
        reject();
        return;
    case Qt::Key_F1:
        if (!rulli && !schede)
            clic(modalitaPesoBtn);
        return;
    case Qt::Key_F2:
        clic(rulli ? letturaCanaleRulliBtn : schede ? nullptr : modalitaFrenoBtn);
        return;
    case Qt::Key_F3:
        if (rulli || schede)
            clic(ZEROSENSORI);
        else
            sullaScheda([this] { AzzeramentoVuvivedBtnClick(); });
        return;
    case Qt::Key_F4:
        clic(rulli ? letturaCanaleRulliBtn : schede ? LbButton1 : AVVIOSTOPMISURA);
        return;
    case Qt::Key_F5:
        clic(rulli ? zoomRulli : schede ? zoomPesoPiastreButton : AVVIOSTOPMISURA);
        return;
    case Qt::Key_F6:
        if (rulli)
            zoomMisura(false);
        else if (schede)
            clic(zoomFrenoPiastreButton);
        return;
    case Qt::Key_F7:
        clic(scriviBtn);
        return;
    case Qt::Key_F8:
        clic(posizioneBtn);
        return;
    case Qt::Key_F12:
        clic(esciBtn);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// ---- roller ----

void TFORMTARATURAPIASTRE::radioGroupCanaliRulliClick()
{
    const int voce = std::max(0, radioGroupCanaliRulli->currentIndex());
    const int pesoTOT = m_p.cypress ? m_p.cypress->canalePesoTOT.trimmed().toInt() : 1;
    canaleRulli = ::canaleRulli(voce, m_quattroVoci, pesoTOT);
    static const QStringList quattro = {"Peso sinistro", "Peso destro", "Freno sinistro", "Freno destro"};
    static const QStringList tre = {"Peso", "Freno sinistro", "Freno destro"};
    nomeCanale = (m_quattroVoci ? quattro : tre).value(voce);
    tipoCanale = canaleRulli <= 2 ? QStringLiteral("P") : QStringLiteral("F");
    zeroPesoRulliBtn->setText(T("Zero sensori") + " " + T(nomeCanale));
    scriviPesoRulliBtn->setText(T("Scrivi") + " " + T(nomeCanale));
    // A weight channel hides where a brake value refers to; a brake channel leaves it as
    // it is (F8 switches it whether shown or not).
    if (canaleRulli <= 2) {
        for (QWidget* w : std::initializer_list<QWidget*>{posizioneBtn, labelMoltiplicatore, cambioPosizioneBtn,
                                                          labelPosizioneLettura})
            w->hide();
    }
}

void TFORMTARATURAPIASTRE::edkgvassoioChange()
{
    const std::optional<int> v = valoreVassoio(edkgvassoio->text(), edmoltiplicatore->text());
    if (v)
        Label11->setText(QStringLiteral("X"));
    valorePesoScrittoRulli->setText(v ? QString::number(*v) : QString());
}

void TFORMTARATURAPIASTRE::taraCanaleBtnClick()
{
    resetCanale(T("La CALIBRAZIONE dello strumento comporta il reset dei parametri e la cancellazione dei punti di "
                  "calibrazione del canale selezionato. Sei sicuro di proseguire?"),
                {zeroPesoRulliBtn, scriviPesoRulliBtn, visualizzaPuntiTaraturaRulliBtn, cancellaPuntiTaraturaRulliBtn,
                 valorePesoScrittoRulli},
                canaleRulli);
}

void TFORMTARATURAPIASTRE::resetCanale(const QString& domanda, std::initializer_list<QWidget*> abilita, int ch)
{
    if (!chiedi(domanda))
        return;
    m_s.carica_valori_default(m_s.CONFIGURAZIONE.TIPOPFR);
    for (QWidget* w : abilita)
        w->setEnabled(true);
    if (!m_tabella || !m_tabella->cancella(ch))
        messaggio(QStringLiteral("Canale di taratura non presente nella tabella"));
}

void TFORMTARATURAPIASTRE::fermaLetturaCon(QPushButton* avvioStop)
{
    // The reading is stopped through its START/STOP button's own work: the calibration copy
    // taken again, and for the roller reading the second for the board and the switch to
    // the inputs of the channel now chosen, which the zeroing or the write that follows
    // then works on. The wait for the reading's loop to end is not taken. Mends a hang
    // that ends the program (a crash to the technician): the press that stops the reading
    // here came through the reading's own loop, which waits beneath this handler and can
    // only end once the handler has returned, so that wait would never end and the form
    // would answer nothing more until the program was killed. The caller's board work goes
    // on between two of the loop's rounds, and the loop ends at its next check.
    if (!LETTURAPESO)
        return;
    if (avvioStop == letturaCanaleRulliBtn)
        letturaCanaleRulliBtnClick();
    else
        AVVIOSTOPMISURAClick();
}

void TFORMTARATURAPIASTRE::scriviPunto(const QLineEdit* casellaValore, QPushButton* avvioStop,
                                       const std::function<TESITO(int, const std::function<bool()>&)>& scrivi)
{
    const int valore = intero(casellaValore);
    if (valore < 1) {
        messaggio(QStringLiteral("Inserire un valore > 0"));
        return;
    }
    fermaLetturaCon(avvioStop);
    if (!m_p.cypress || !m_tabella)
        return;
    const TESITO e = scrivi(valore, [this] {
        return chiedi(T("Punto già presente sovrascrivere il punto precedente?"), T("Scrittura punto calibrazione"));
    });
    if (e.ok)
        m_s.sincronizzaTaratura_Matrice_Tabella();
    messaggio(e.messaggio);
}

void TFORMTARATURAPIASTRE::scriviPesoRulliBtnClick()
{
    scriviPunto(valorePesoScrittoRulli, letturaCanaleRulliBtn, [this](int valore, const std::function<bool()>& conferma) {
        TVALORERULLI v;
        v.valore = valore;
        v.testo = valorePesoScrittoRulli->text();
        v.cella = posizioneCalibraFreno == QLatin1String("CELLA");
        v.modello = m_s.CONFIGURAZIONE.TIPOPFR;
        v.newton = rgUnitaMisura->currentIndex() == 1;
        return scriviPuntoRulli(*m_p.cypress, *m_tabella, banco(), canaleRulli, nomeCanale, v, conferma);
    });
}

void TFORMTARATURAPIASTRE::visualizzaPunti(int ch, const QString& nessuno)
{
    TPUNTITARATURA punti;
    if (!m_tabella || !m_tabella->leggi(ch, punti)) {
        messaggio(QStringLiteral("Canale di taratura non presente nella tabella"));
        return;
    }
    const QString elenco = elencoPunti(punti);
    platform::showMessage(elenco.isEmpty() ? nessuno : elenco, this);
}

void TFORMTARATURAPIASTRE::cancellaPunti(int ch, const QString& domanda, const QString& fatto)
{
    if (!chiedi(T(domanda)))
        return;
    messaggio(m_tabella && m_tabella->cancella(ch) ? fatto : QStringLiteral("Canale di taratura non presente nella tabella"));
}

void TFORMTARATURAPIASTRE::letturaCanaleRulliBtnClick()
{
    if (!m_p.cypress)
        return;
    // Every press, START or STOP: the calibration copy taken again, a second for the
    // board (and for a reading being stopped to end its round), the channel's inputs.
    m_s.sincronizzaTaratura_Matrice_Tabella();
    LETTURAPESO = !LETTURAPESO;
    letturaCanaleRulliBtn->setText(LETTURAPESO ? QStringLiteral("STOP [F4]") : QStringLiteral("START [F4]"));
    Attendi(1000);
    // A board that refuses the switch is only logged: the reading follows.
    commutaCanaleRulli(*m_p.cypress, banco(), canaleRulli);
    // A reading that runs already (beneath this press, in its wait) goes on by the flag.
    if (!LETTURAPESO || cicloContinuo)
        return;
    // The reading reads the channel chosen, in each round, wherever the board's inputs
    // serve it: a channel of the same kind (weight or brake) on the same board as the one
    // read (the left brake and the right one of a car bench, the two weights of separate
    // scales) is read from the next round on. A channel of the other kind, or on the other
    // board of a truck bench, is read from the next START or "Zero Sensori" (each switches
    // its board to that channel's inputs). Mends a plainly wrong value: such a channel read
    // now would be read on the inputs the board was switched to for the first (a brake
    // channel on the weight inputs), or on a board never switched, and shown as its own.
    m_canaleLettura = canaleRulli;
    m_nuovaMedia = false;
    int letto = 0;
    std::optional<TLETTORERULLI> lettore;
    const auto giro = [&] {
        const TBANCORULLI b = banco();
        if (canaleRulli != m_canaleLettura && canaleRulli >= 1 && canaleRulli <= 4
            && (canaleRulli <= 2) == (m_canaleLettura <= 2)
            && b.indirizzoCanale(canaleRulli) == b.indirizzoCanale(m_canaleLettura))
            m_canaleLettura = canaleRulli;
        // A new channel, or a new zero, starts its own mean of fifteen readings. Mends a
        // plainly wrong value: a mean holding readings of the channel read before would be
        // shown as the new channel's.
        if (letto != m_canaleLettura || m_nuovaMedia) {
            m_nuovaMedia = false;
            letto = m_canaleLettura;
            lettore.emplace(*m_p.cypress, banco().indirizzoCanale(letto), letto);
        }
        const TLETTURARULLI r = lettore->leggi();
        if (r.errore) {
            for (QLabel* l : {lblPesoKg, lblPesoN, zoomNewton, zoomChili, zoomMillivolt})
                l->setText(QStringLiteral("ERRORE"));
            return;
        }
        if (!r.pronta)
            return;
        lblPesoKg->setText(QString::number(r.kg));
        lblPesoN->setText(QString::number(r.newton));
        lblTensione->setText(QString::number(r.millivolt));
        zoomChili->setText(lblPesoKg->text());
        zoomNewton->setText(lblPesoN->text());
        zoomMillivolt->setText(lblTensione->text());
        // The values at the cell with a brake channel; none with a weight channel.
        lblValoreAllaCellaKg->setVisible(r.cella);
        lblValoreAllaCellaN->setVisible(r.cella);
        if (r.cella) {
            lblValoreAllaCellaKg->setText(QString::number(r.cellaKg));
            lblValoreAllaCellaN->setText(QString::number(r.cellaN));
        }
    };
    cicloContinuo = true;
    // 35 ms before each round, the application's events processed meanwhile; after each
    // round the work asked for while its request waited.
    while (LETTURAPESO) {
        platform::clock().wait(35, [this] { return !LETTURAPESO; });
        if (LETTURAPESO)
            giro();
        lavoriInSospeso();
    }
    cicloContinuo = false;
}

void TFORMTARATURAPIASTRE::ZEROSENSORIClick()
{
    if (m_modo == ModoTaratura::SchedePiastre) {
        if (m_piastre)
            for (const QString& m : m_piastre->zeroSensori(EDINDVUVIVED->value()))
                messaggio(m);
        return;
    }
    if (!m_p.cypress)
        return;
    // The reading is asked to stop. Its loop, when one runs, is the one this press came
    // through (its round waits beneath this handler): waiting here for it to end would
    // never end, so the zeroing goes on at once, between two of its rounds. A reading whose
    // STOP was pressed already (its loop not yet at its check) is not one that goes on.
    const bool inLettura = cicloContinuo && LETTURAPESO;
    LETTURAPESO = false;
    letturaCanaleRulliBtn->setText(LETTURAPESO ? QStringLiteral("STOP [F4]") : QStringLiteral("START [F4]"));
    letturaCanaleRulliBtn->setEnabled(false);
    Label1->setText(QStringLiteral("AZZERAMENTO IN CORSO - ATTENDERE"));
    // A board that does not switch its inputs is only logged: the cells are zeroed all the
    // same, and nothing is shown.
    if (canaleRulli > 2)
        azzeramentoFrenoRulli(*m_p.cypress, banco());
    else
        azzeramentoPesoRulli(*m_p.cypress, banco());
    m_s.sincronizzaTaratura_Matrice_Tabella();
    Label1->setText(QStringLiteral("VERIFICA METROLOGICA RULLI"));
    letturaCanaleRulliBtn->setEnabled(true);
    // The reading goes on after the zeroing: the loop that waits beneath goes on reading
    // the channel chosen now (the zeroing left the inputs of its channel's kind) and its
    // button says so. With no loop the flag stays clear, so that START starts a reading
    // rather than only clearing a flag that no reading would see. Mends a plainly wrong result (a lost press): a
    // STOP pressed before the zeroing, or an Esc or "Chiudi" pressed during it, ends the
    // reading; set again, the flag would have the reading go on (a closed form's reading
    // then holding the program inside it).
    const bool continua = inLettura && !m_chiusa;
    if (continua) {
        m_canaleLettura = canaleRulli;
        // Mends a plainly wrong value: the mean the loop was making holds readings taken
        // on the zero before this one, and would be shown as a reading on the new zero.
        m_nuovaMedia = true;
    }
    LETTURAPESO = continua;
    letturaCanaleRulliBtn->setText(LETTURAPESO ? QStringLiteral("STOP [F4]") : QStringLiteral("START [F4]"));
}

void TFORMTARATURAPIASTRE::zeroPesoRulliBtnClick()
{
    fermaLetturaCon(letturaCanaleRulliBtn);
    // On the inputs as they are; the outcome goes to the log only.
    if (m_p.cypress)
        azzeramentoCanaleRulli(*m_p.cypress, banco(), canaleRulli, nomeCanale);
}

void TFORMTARATURAPIASTRE::posizioneBtnClick()
{
    // Only a roller bench's brake values have a reference ("RULLO" or "CELLA"): with any
    // other value F8 changes nothing.
    if (visualizzazionePosCalibraFreno != QLatin1String("RULLO") && visualizzazionePosCalibraFreno != QLatin1String("CELLA"))
        return;
    const bool rullo = visualizzazionePosCalibraFreno == QLatin1String("RULLO");
    visualizzazionePosCalibraFreno = rullo ? QStringLiteral("CELLA") : QStringLiteral("RULLO");
    const QString riferimento =
        rullo ? QStringLiteral("[VALORE SULLA CELLA DI CARICO]") : QStringLiteral("[VALORE ALLA PERIFERIA DEL RULLO]");
    labelMoltiplicatore->setText(riferimento);
    labelPosizioneLettura->setText(riferimento);
    for (QPushButton* b : {posizioneBtn, cambioPosizioneBtn})
        b->setText(rullo ? QStringLiteral("CELLA [F8]") : QStringLiteral("RULLO [F8]"));
}

void TFORMTARATURAPIASTRE::zoomMisura(bool peso)
{
    if (m_modo == ModoTaratura::Rulli) {
        titoloZoom->setText(nomeCanale);
        labelMoltiplicatore->hide();
        posizioneBtn->hide();
    } else if (m_modo == ModoTaratura::SchedePiastre) {
        titoloZoom->setText(T(nomeZoom(EDINDVUVIVED->value(), peso)));
    }
    zoomPesoPiastre = peso;
    if (!PanelZoom->isHidden()) {
        PanelZoom->hide();
        PanelZoom->lower();
    } else {
        PanelZoom->raise();
        PanelZoom->show();
        m_caratteri.adatta();
    }
}

void TFORMTARATURAPIASTRE::btnDerivaClick()
{
    // The switch only changes the panel on show. A drift reading that runs goes on behind
    // the roller panel: back on the drift panel its value still follows the plate and its
    // button still reads "STOP" for it, so the next press stops it.
    if (pannelli->currentWidget() == panelDeriva) {
        pannelli->setCurrentWidget(panelTaraturaRulli);
        btnDeriva->setText(T("DERIVA"));
        return;
    }
    pannelli->setCurrentWidget(panelDeriva);
    m_caratteri.adatta();
    zeroDerivaClick();
    btnDeriva->setText(T("PESE/FRENI"));
}

void TFORMTARATURAPIASTRE::zeroDerivaClick()
{
    if (!m_p.cypress)
        return;
    if (const std::optional<int> v = leggiPotenziometro(*m_p.cypress, m_p.INDIRIZZOMOTORI)) {
        valoreZeroDeriva = *v;
        mVZero->setText(QString::number(*v));
    }
}

void TFORMTARATURAPIASTRE::startDerivaClick()
{
    if (letturaContinuaDeriva || !m_p.cypress) {
        letturaContinuaDeriva = false;
        startDeriva->setText(QStringLiteral("START"));
        return;
    }
    startDeriva->setText(QStringLiteral("STOP"));
    letturaContinuaDeriva = true;
    double sx = m_s.CONFIGURAZIONE.RAPPORTOVOLTMM, dx = m_s.CONFIGURAZIONE.RAPPORTOVOLTMM2;
    // The rounds pump the application's events in the idle wait of the bench's cycle.
    TCADENZA cadenza(periodo());
    ciclo(cadenza, [this] { return letturaContinuaDeriva; }, [&] {
        // The ratios as their boxes hold them, ',' or '.' either, taken with a good reading;
        // a box that is empty or holds no number keeps the ratio it gave last.
        const std::optional<double> nuovoSX = rapportoDaTesto(rapportoVoltMM->text());
        const std::optional<double> nuovoDX = rapportoDaTesto(rapportoVoltMM2->text());
        const auto d = leggiDeriva(*m_p.cypress, m_p.INDIRIZZOMOTORI, valoreZeroDeriva, nuovoSX.value_or(sx),
                                   nuovoDX.value_or(dx));
        if (!d)
            return;
        sx = nuovoSX.value_or(sx);
        dx = nuovoDX.value_or(dx);
        tensioneDeriva->setText(QString::number(d->millivolt));
        valoreDerivaMilliVolt = d->differenza;
        diffTensioneDeriva->setText(QString::number(d->differenza));
        mmDeriva->setText(testoMillimetri(d->millimetri));
    });
}

void TFORMTARATURAPIASTRE::setRapporto(bool sx)
{
    const EsitoRapporto r = rapportoDeriva((sx ? edMMCalibSX : edMMCalibDX)->text(), valoreDerivaMilliVolt);
    if (!r.rapporto) {
        messaggio(T(r.messaggio));
        return;
    }
    const double nuovoSX = sx ? *r.rapporto : m_s.CONFIGURAZIONE.RAPPORTOVOLTMM;
    const double nuovoDX = sx ? m_s.CONFIGURAZIONE.RAPPORTOVOLTMM2 : *r.rapporto;
    // The row first: mends a failure reported as success, a ratio that the configuration
    // row did not take being shown and used for the rest of the session as if stored, and
    // lost at the next start. Stored, the main form and the box take it.
    if (!m_s.salvaRapportiDeriva(nuovoSX, nuovoDX)) {
        messaggio(QStringLiteral("Errore durante il salvataggio del rapporto"));
        return;
    }
    (sx ? m_p.rapportoMillivoltMillimetri : m_p.rapportoMillivoltMillimetri2) = *r.rapporto;
    (sx ? rapportoVoltMM : rapportoVoltMM2)->setText(testoRapporto(*r.rapporto));
}

// ---- plate boards ----

void TFORMTARATURAPIASTRE::BTNTARAVUVIVEDClick()
{
    // The points buttons are enabled, not shown: the survey hid them, and these boards keep
    // their calibration in the boards themselves.
    for (QWidget* w : std::initializer_list<QWidget*>{BTNZEROPESO, BTNZEROFRENO, BTNSCRIVIPESO, BTNSCRIVIFRENO,
                                                      EDSCRIVIPESO, EDSCRIVIFRENO, puntiTaraPesoBtn, puntiTaraFrenoBtn,
                                                      cancellaPuntiPeso, cancellaPuntiFreno})
        w->setEnabled(true);
}

void TFORMTARATURAPIASTRE::LbButton1Click()
{
    if (!m_piastre || !m_p.ConnectPiatsre || !m_p.ConnectPiatsre->com->isOpen())
        return;
    LETTURAPESO = !LETTURAPESO;
    LbButton1->setText(LETTURAPESO ? QStringLiteral("STOP [F4]") : QStringLiteral("START [F4]"));
    // Whatever happened, the plate's zero and write buttons are there once the press is
    // done.
    const auto abilita = [this] {
        for (QPushButton* b : {BTNZEROPESO, BTNZEROFRENO, BTNSCRIVIPESO, BTNSCRIVIFRENO})
            b->setEnabled(true);
    };
    if (!LETTURAPESO || cicloContinuo) {
        abilita();
        return;
    }
    cicloContinuo = true;
    TCADENZA cadenza(periodo());
    ciclo(cadenza, [this] { return LETTURAPESO && INIZIOLETTURA; }, [this] {
        const auto r = m_piastre->leggi(EDINDVUVIVED->value());
        if (!r) {
            EDPESO->setText(QStringLiteral("Errore"));
            EDFRENO->setText(QStringLiteral("Errore"));
            return;
        }
        EDPESO->setText(QString::number(chiliDaNewton(r->first)));
        EDFRENO->setText(QString::number(chiliDaNewton(r->second)));
        EDPESON->setText(QString::number(r->first));
        EDFRENON->setText(QString::number(r->second));
        zoomChili->setText((zoomPesoPiastre ? EDPESO : EDFRENO)->text());
        zoomNewton->setText((zoomPesoPiastre ? EDPESON : EDFRENON)->text());
        zoomMillivolt->setText(QStringLiteral("-"));
    });
    cicloContinuo = false;
    abilita();
}

// ---- platform ----

int TFORMTARATURAPIASTRE::canalePiattaformaScelto() const
{
    return canalePiattaforma(INDIRIZZOPIATTAFORMA->value(), modalitaMisura);
}

void TFORMTARATURAPIASTRE::disponiPiattaforma()
{
    // The drawing in the width the platform panel leaves it (inside its margins), rows 200
    // high around a strip of 20. The drawing follows the window; it never widens it.
    const QMargins margini = PIATTAFORMA->parentWidget()->layout()->contentsMargins();
    const int spazio = pannelli->width() - margini.left() - margini.right() - 2;
    const TDISEGNOPIATTAFORMA d = disegnoPiattaforma(m_p.NUMPIASTRETOT, std::max(300, spazio), 200, 20);
    PIATTAFORMA->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PIATTAFORMA->setMinimumHeight(200);
    for (int q = 1; q <= 6; ++q) {
        const auto i = static_cast<std::size_t>(q);
        const TRETTANGOLO& r = d.piastra[i];
        pannelloPiastra[i]->setGeometry(r.x, r.y, r.larghezza, r.altezza);
        pannelloPiastra[i]->setVisible(d.visibile[i] && !m_p.impiantoMultivuvived);
        for (std::size_t c : {2 * i - 1, 2 * i}) {
            const TRETTANGOLO& f = d.forma[c];
            const TRETTANGOLO& e = d.etichetta[c];
            SHAPE_CANALE[c]->setGeometry(f.x, f.y, f.larghezza, f.altezza);
            LABEL_CANALE[c]->setGeometry(e.x, e.y, e.larghezza, e.altezza);
        }
    }
    AZZERA_PIATTAFORMA();
    AGGIORNA_PIATTAFORMA();
    PIATTAFORMA->show();
}

void TFORMTARATURAPIASTRE::coloraCanale(int canale, const TCOLORE& colore)
{
    if (canale < 1 || canale > 12)
        return;
    const auto c = static_cast<std::size_t>(canale);
    SHAPE_CANALE[c]->setStyleSheet(QStringLiteral("background-color:%1").arg(colore.sfondo));
    LABEL_CANALE[c]->setStyleSheet(QStringLiteral("background-color:%1;color:%2").arg(colore.sfondo, colore.testo));
}

void TFORMTARATURAPIASTRE::AZZERA_PIATTAFORMA()
{
    for (int c = 1; c <= 12; ++c)
        coloraCanale(c, coloreCanale(c, 0, modalitaMisura));
}

void TFORMTARATURAPIASTRE::AGGIORNA_PIATTAFORMA()
{
    const int ch = canalePiattaformaScelto();
    coloraCanale(ch, coloreCanale(ch, INDIRIZZOPIATTAFORMA->value(), modalitaMisura));
}

void TFORMTARATURAPIASTRE::INDIRIZZOPIATTAFORMAChange()
{
    descrizionePiattaforma->setText(T(nomePiattaforma(INDIRIZZOPIATTAFORMA->value(), m_p.impiantoMultivuvived)));
    AZZERA_PIATTAFORMA();
    AGGIORNA_PIATTAFORMA();
    scriviBtn->setEnabled(false);
    cancellaPuntiBtn->setEnabled(false);
}

void TFORMTARATURAPIASTRE::calibraPiattaformaClick()
{
    const QString testo = QStringLiteral("La CALIBRAZIONE comporta il reset dei parametri e la cancellazione dei punti "
                                         "di calibrazione del canale %1 della piattaforma selezionata. Sei sicuro di "
                                         "proseguire?")
                              .arg(modalitaMisura == QLatin1String("P") ? "PESO" : "FRENO");
    resetCanale(T(testo), {AzzeramentoVuvivedBtn, scriviBtn, valoreCalibrazione, visualizzaPuntiBtn, cancellaPuntiBtn},
                canalePiattaformaScelto());
}

void TFORMTARATURAPIASTRE::scriviBtnClick()
{
    scriviPunto(valoreCalibrazione, AVVIOSTOPMISURA, [this](int valore, const std::function<bool()>& conferma) {
        const double P = radioGroupUnitaMisura->currentIndex() == 1 ? valore / kGravita : valore;
        return scriviPuntoPiattaforma(*m_p.cypress, *m_tabella, canalePiattaformaScelto(), P, conferma);
    });
}

void TFORMTARATURAPIASTRE::AVVIOSTOPMISURAClick()
{
    // Every press, START or STOP, takes the calibration copy again.
    m_s.sincronizzaTaratura_Matrice_Tabella();
    LETTURAPESO = !LETTURAPESO;
    AVVIOSTOPMISURA->setText(LETTURAPESO ? QStringLiteral("STOP [F4]") : QStringLiteral("START [F4]"));
    if (!LETTURAPESO || cicloContinuo || !m_p.cypress)
        return;
    m_p.cypress->stopFlag = false;
    INDIRIZZOPIATTAFORMA->setEnabled(false);
    cicloContinuo = true;
    // The channel read is green while the reading runs, yellow once it stops.
    coloraCanale(canalePiattaformaScelto(), TCOLORE{"green", "white"});
    const int ch = canalePiattaformaScelto();
    TLETTOREPIATTAFORMA lettore(*m_p.cypress, ch);
    TCADENZA cadenza(periodo());
    ciclo(cadenza, [this] { return LETTURAPESO && INIZIOLETTURA; }, [&] {
        TconnectScheda& s = *m_p.cypress;
        const bool traccia = s.logFlag && ch >= 1 && ch <= 40;
        if (traccia) {
            ScriviLog(m_p.EXE_DIR, kErrorLog, QStringLiteral("*************** VALORE ************"));
            ScriviLog(m_p.EXE_DIR, kErrorLog, QStringLiteral("Indirizzo scheda: ") + QString::number(s.canaliINDIRIZZO[ch]));
            ScriviLog(m_p.EXE_DIR, kErrorLog, QStringLiteral("Canale : ") + QString::number(s.canaliHARDWARE[ch]));
            ScriviLog(m_p.EXE_DIR, kErrorLog, QStringLiteral("Lettura dati canale: ") + QString::number(ch));
        }
        const TLETTURAPIATTAFORMA r = lettore.leggi();
        if (traccia && !r.errore)
            ScriviLog(m_p.EXE_DIR, kErrorLog, QStringLiteral("Lettura dati eseguita"));
        if (r.errore) {
            for (QLabel* l : {VALORECHILI, VALORENEWTON, VALOREMILLIVOLT})
                l->setText(QStringLiteral("ERRORE"));
            return;
        }
        if (!r.pronta)
            return;
        VALORECHILI->setText(QString::number(r.kg));
        VALORENEWTON->setText(QString::number(r.newton));
        VALOREMILLIVOLT->setText(QString::number(r.millivolt));
    });
    cicloContinuo = false;
    m_p.cypress->stopFlag = true;
    coloraCanale(canalePiattaformaScelto(), TCOLORE{"yellow", "black"});
    INDIRIZZOPIATTAFORMA->setEnabled(true);
}

void TFORMTARATURAPIASTRE::AzzeramentoVuvivedBtnClick()
{
    if (m_p.cypress)
        messaggio(azzeramentoCanalePiattaforma(*m_p.cypress, canalePiattaformaScelto()).messaggio);
}

void TFORMTARATURAPIASTRE::dettaglioBtnClick()
{
    fermaLetturaCon(AVVIOSTOPMISURA);
    // The detail view in the platform panel's place, titled by the plate.
    pannelli->setCurrentWidget(panelDettaglio);
    labelTitoloVuvived->setText(descrizionePiattaforma->text());
    editIndirizzoVuvived->setText(QString::number(INDIRIZZOPIATTAFORMA->value()));
    const int base = m_p.cypress ? m_p.cypress->canaliINDIRIZZO[1] : 1;
    indirizzoAttualeEdit->setText(QString::number(INDIRIZZOPIATTAFORMA->value() + base - 1));
    static const QStringList celleSingole = {"K3240", "K2253 RM", "K2247 RM", "K2261 RM"};
    schedaCelleSingole = m_p.impiantoMultivuvived
                         || (m_s.CONFIGURAZIONE.VERFIRMWARE.contains(QLatin1String("NP"))
                             && celleSingole.contains(m_s.CONFIGURAZIONE.TIPOPFR));
    // Single cells: no one brake cell, a switch between the weight and the brake cells
    // instead, on the weight first.
    panelFreno->setVisible(!schedaCelleSingole);
    panelPesoFrenoSwitch->setVisible(schedaCelleSingole);
    if (schedaCelleSingole) {
        panelPesoFrenoSwitch->raise();
        modalitaMisuraDettaglio = QStringLiteral("P");
        coloraSwitchDettaglio(true);
    }
    m_caratteri.adatta();
}

void TFORMTARATURAPIASTRE::indietroBtnClick()
{
    // A running detail reading ends as its own button ends it.
    if (letturaContinuaDettaglio)
        startBtnDettaglioClick();
    pannelli->setCurrentWidget(TARATURAPIASTREXARN);
}

void TFORMTARATURAPIASTRE::coloraSwitchDettaglio(bool peso)
{
    const QString scelto = QStringLiteral("background-color:green;color:lime");
    const QString altro = QStringLiteral("background-color:rgb(0,64,128);color:skyblue");
    pesoBtnSwitch->setStyleSheet(peso ? scelto : altro);
    frenoBtnSwitch->setStyleSheet(peso ? altro : scelto);
}

void TFORMTARATURAPIASTRE::modoDettaglio(const QString& modo)
{
    modalitaMisuraDettaglio = modo;
    const bool peso = modo == QLatin1String("P");
    coloraSwitchDettaglio(peso);
    labelPesoMedia->setText(peso ? QStringLiteral("PESO TOTALE") : QStringLiteral("FRENO TOTALE"));
}

void TFORMTARATURAPIASTRE::startBtnDettaglioClick()
{
    const bool freno = schedaCelleSingole && modalitaMisuraDettaglio == QLatin1String("F");
    labelPesoMedia->setText(T(freno ? QStringLiteral("FRENO TOTALE") : QStringLiteral("PESO TOTALE")));
    if (letturaContinuaDettaglio || !m_p.cypress) {
        letturaContinuaDettaglio = false;
        startBtnDettaglio->setText(QStringLiteral("START"));
        return;
    }
    startBtnDettaglio->setText(QStringLiteral("STOP"));
    letturaContinuaDettaglio = true;
    m_p.cypress->stopFlag = false;
    TCADENZA cadenza(periodo());
    ciclo(cadenza, [this] { return letturaContinuaDettaglio; }, [this] {
        const auto celle = leggiDettaglio(*m_p.cypress, indirizzoAttualeEdit->text(), schedaCelleSingole,
                                          modalitaMisuraDettaglio != QLatin1String("F"), vettoreZeri);
        for (std::size_t i = 0; i < celle.size(); ++i) {
            if (!celle[i].letta)
                continue;
            voltDettaglio[i]->setText(testoQuattroCifre(qRound(celle[i].millivolt)));
            if (celle[i].fuoriScala)
                colora(voltDettaglio[i], "red", "white");
            else
                colora(voltDettaglio[i], "white", "black");
            pesoDettaglio[i]->setText(QString::number(celle[i].kg));
        }
    });
    m_p.cypress->stopFlag = true;
}

void TFORMTARATURAPIASTRE::zeroBtnDettaglioClick()
{
    if (!m_p.cypress)
        return;
    // The zeroing pumps messages while it waits: no way out of the view and no reading
    // until it is done.
    for (QPushButton* b : {indietroBtn, startBtnDettaglio, zeroBtnDettaglio})
        b->setEnabled(false);
    zeroDettaglio(*m_p.cypress, indirizzoAttualeEdit->text(), vettoreZeri);
    for (QPushButton* b : {indietroBtn, startBtnDettaglio, zeroBtnDettaglio})
        b->setEnabled(true);
}

void TFORMTARATURAPIASTRE::impostaIndirizzoBtnClick()
{
    if (!m_p.cypress)
        return;
    const QString vecchio = indirizzoAttualeEdit->text().trimmed(), nuovo = newAddressEdit->text().trimmed();
    if (m_p.cypress->impostaIndirizzo(vecchio, nuovo) == QLatin1String("OK"))
        messaggio(QStringLiteral("Indirizzo modificato"));
}

void TFORMTARATURAPIASTRE::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_caratteri.ridimensionata(event->oldSize(), event->size());
}
