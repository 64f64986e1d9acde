#include "app/formconfigurazione.h"

#include "app/attivazione.h"
#include "app/formdatiaziendali.h"
#include "app/formdateattrezzature.h"
#include "app/formpwd.h"
#include "app/formtestconnessione.h"
#include "common/helpers.h"
#include "instruments/connectscheda.h"
#include "platform/applicazione.h"
#include "platform/clock.h"
#include "platform/dialogosopra.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "stato/impiantoprogramma.h"
#include "stato/programma.h"
#include "store/dm.h"
#include "store/parameterstore.h"
#include "provacomune/aperturaform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>
#include <utility>

using namespace configurazione;

namespace {

const char* const kSezioneImpianto = "CaratteristicheImpianto";

// The LIMITI columns shown by the category display, with their captions.
const std::array<std::pair<const char*, const char*>, 11> kSoglie{{
    {"SOGLIAEFFSERVIZIO", "Soglia Eff. Servizio"},
    {"SOGLIAEFFFRENOSTAZ", "Soglia Eff. Staz."},
    {"SOGLIADISSSERVIZIO", "Soglia Diss. Servizio"},
    {"SOGLIADISSFRENOSTAZ", "Soglia Diss. Staz."},
    {"SOGLIADISSSOCCORSO", "Soglia Diss. Socc."},
    {"SOGLIAEFFFRENOSTAZCOMB", "Soglia Eff. Staz. Comb."},
    {"SOGLIAFORZAPEDALE", "Soglia Pedale"},
    {"SOGLIAFORZASTAZ", "Soglia Staz."},
    {"SOGLIAASSEPOSTERIORE", "Soglia Eff.A.Pos."},
    {"SOGLIAFORZALEVA", "Soglia Leva"},
    {"SOGLIAEFFSOCCORSO", "Soglia Eff. Soccorso"},
}};

// The bus addresses of the bench's boards: entry of section "Indirizzi", the value the
// start-up takes when none is stored, and the caption.
struct VoceIndirizzo {
    const char* entry;
    const char* predefinito;
    const char* didascalia;
};
const std::array<VoceIndirizzo, 7> kIndirizzi{{
    {"Indirizzomotori", "4", "Ind. motori"},
    {"Indirizzobanco1", "2", "Ind. banco 1"},
    {"Indirizzobanco2", "1", "Ind. banco 2"},
    {"Indirizzovuvived", "2", "Ind. piastre"},
    {"IndirizzopiastreSX", "2", "Ind. piastre SX"},
    {"IndirizzopiastreCX", "4", "Ind. piastre CX"},
    {"IndirizzopiastreDX", "8", "Ind. piastre DX"},
}};
const char* const kSezioneIndirizzi = "Indirizzi";

QComboBox* lista(QWidget* parent, const char* nome, const QStringList& voci, bool modificabile)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(nome);
    c->addItems(voci);
    c->setEditable(modificabile);
    c->setCurrentIndex(-1);
    return c;
}

QLineEdit* edit(QWidget* parent, const char* nome, bool solaLettura = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(nome);
    e->setReadOnly(solaLettura);
    return e;
}

QCheckBox* casella(QWidget* parent, const char* nome, const char* didascalia)
{
    auto* c = new QCheckBox(didascalia, parent);
    c->setObjectName(nome);
    return c;
}

QPushButton* bottone(QWidget* parent, const char* nome, const char* didascalia)
{
    auto* b = new QPushButton(didascalia, parent);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

// The system's short date format with the year in four digits, so the expiry date shown
// reads back in its own century.
QString formatoData()
{
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    if (!f.contains("yyyy"))
        f.replace("yy", "yyyy");
    return f;
}

// Sets an editable list's text without running its handlers.
void testo(QComboBox* c, const QString& t)
{
    const QSignalBlocker blocco(c);
    c->setCurrentIndex(c->findText(t));
    if (c->isEditable())
        c->setEditText(t);
}

} // namespace

TCartellaEdit::TCartellaEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& t) { setToolTip(QDir::toNativeSeparators(t)); });
}

QRect TCartellaEdit::rettangoloTesto() const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QMargins m = textMargins();
    // The line edit's own inner margin of two pixels on each side.
    return style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(m).adjusted(2, 0, -2, 0);
}

QString TCartellaEdit::testoMostrato() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, rettangoloTesto().width());
}

void TCartellaEdit::paintEvent(QPaintEvent* event)
{
    if (hasFocus() || text().isEmpty()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(rettangoloTesto(), Qt::AlignVCenter | Qt::AlignLeft, testoMostrato());
}

TFORMCONFIGURAZIONE::TFORMCONFIGURAZIONE(TPROGRAMMA& programma, TDM& dm, ParameterStore& store,
                                         TconnectScheda* cypress, ServiziConfigurazione servizi, QWidget* parent)
    : QDialog(parent), m_programma(programma), m_dm(dm), m_store(store), m_scheda(cypress),
      m_servizi(std::move(servizi)),
      m_impianto(std::make_unique<ImpiantoProgramma>(programma, dm.CONFIGURAZIONE, store))
{
    setObjectName("FORMCONFIGURAZIONE");
    setWindowTitle("Configurazione programma");
    buildUi();
    // Over the whole free area of its screen, as a maximised window covers it, also where
    // no window manager maximises it: at its layout's size its columns would be squeezed.
    preparaApertura(*this, kProgetto);
    apriTestConnessione = [this](const QString& modello, QString& sos, QString& der) {
        if (!m_scheda)
            return;
        TtestConnessioneForm f(*m_scheda, *this, *m_impianto, this);
        f.traduci = m_servizi.traduci;
        f.traduciForm = m_servizi.traduciForm;
        f.MODELLOPFR = modello;
        if (m_servizi.traduciForm)
            m_servizi.traduciForm(&f);
        platform::eseguiModale(f);
        sos = f.NUMSERIESOS;
        der = f.NUMSERIEDER;
    };
    // Every key of the application passes here while the form exists: ESC cancels it,
    // also from the folder picker and the connection test opened from it (which still get
    // their own ESC); any other dialog open over the form keeps its keys (eventFilter).
    qApp->installEventFilter(this);
}

TFORMCONFIGURAZIONE::~TFORMCONFIGURAZIONE()
{
    qApp->removeEventFilter(this);
}

void TFORMCONFIGURAZIONE::buildUi()
{
    auto* radice = new QVBoxLayout(this);
    pannelli = new QStackedWidget(this);
    radice->addWidget(pannelli);

    // The three column panels are placed by the form (posizionaPannelli), not by a layout.
    radice->setContentsMargins(0, radice->contentsMargins().top(), 0, radice->contentsMargins().bottom());
    PANELCONFIGURAZIONE = new QWidget(pannelli);
    PANELCONFIGURAZIONE->setObjectName("PANELCONFIGURAZIONE");
    auto* hw = new QGroupBox(PANELCONFIGURAZIONE);
    hw->setObjectName("CONFIGURAZIONEHARDWARE");
    auto* app = new QGroupBox(PANELCONFIGURAZIONE);
    app->setObjectName("DATIAPPARECCHIATURA");
    auto* mctc = new QGroupBox(PANELCONFIGURAZIONE);
    mctc->setObjectName("CONFIGURAZIONEMCTC");
    for (QGroupBox* g : {hw, app, mctc})
        g->setFixedWidth(kLarghezzaPannello);
    PANELCONFIGURAZIONE->installEventFilter(this);

    const QStringList nessuna;
    auto* fh = new QFormLayout(hw);
    CBPORTA1 = lista(hw, "CBPORTA1", nessuna, true);
    CBPORTA2 = lista(hw, "CBPORTA2", nessuna, true);
    CBBaudrate = lista(hw, "CBBaudrate", {"9600", "19200", "38400", "57600", "115200"}, true);
    fh->addRow("Porta Seriale", CBPORTA1);
    fh->addRow("Porta Pedome.", CBPORTA2);
    fh->addRow("Baud rate", CBBaudrate);
    panelSensoreSX = new QFrame(hw);
    panelSensoreDX = new QFrame(hw);
    PORTASENSORESX = lista(panelSensoreSX, "PORTASENSORESX", nessuna, true);
    PORTASENSOREDX = lista(panelSensoreDX, "PORTASENSOREDX", nessuna, true);
    for (auto [pannello, combo, didascalia] : {std::tuple{panelSensoreSX, PORTASENSORESX, "Porta Seriale Sensore SX"},
                                               std::tuple{panelSensoreDX, PORTASENSOREDX, "Porta Seriale Sensore DX"}}) {
        auto* l = new QHBoxLayout(pannello);
        // The caption is the label of its list, as in the rows of the form layout.
        auto* e = new QLabel(didascalia, pannello);
        e->setBuddy(combo);
        l->addWidget(e);
        l->addWidget(combo);
        pannello->hide();
        fh->addRow(pannello);
    }
    MODELLO = lista(hw, "MODELLO", nessuna, true);
    PEDOMETRO = lista(hw, "PEDOMETRO", {"Non installato", "GLT 57VX", "Distalo", "UniversalQTD"}, false);
    fh->addRow("Modello", MODELLO);
    fh->addRow("Pedometro", PEDOMETRO);
    panelSlittamento = new QFrame(hw);
    auto* ls = new QHBoxLayout(panelSlittamento);
    QStringList percentuali;
    for (int i = 15; i <= 30; ++i)
        percentuali << QString::number(i);
    slittamento = lista(panelSlittamento, "slittamento", percentuali, true);
    auto* lbSlittamento = new QLabel("Slittamento", panelSlittamento);
    lbSlittamento->setBuddy(slittamento);
    ls->addWidget(lbSlittamento);
    ls->addWidget(slittamento);
    fh->addRow(panelSlittamento);
    lblAttesaRefresh = edit(hw, "lblAttesaRefresh", true);
    UpDown1 = new QSpinBox(hw);
    UpDown1->setObjectName("UpDown1");
    UpDown1->setRange(0, 10);
    connect(UpDown1, &QSpinBox::valueChanged, lblAttesaRefresh,
            [this](int v) { lblAttesaRefresh->setText(QString::number(v)); });
    fh->addRow("Attesa Refresh", lblAttesaRefresh);
    fh->addRow(UpDown1);
    // Board addresses, two to a row.
    auto* griglia = new QGridLayout;
    for (std::size_t i = 0; i < kIndirizzi.size(); ++i) {
        QLineEdit* e = edit(hw, kIndirizzi[i].entry);
        e->setMaxLength(3);
        indirizzi.append({kIndirizzi[i].entry, e});
        const int r = static_cast<int>(i / 2), c = static_cast<int>(i % 2) * 2;
        auto* l = new QLabel(kIndirizzi[i].didascalia, hw);
        l->setBuddy(e);
        griglia->addWidget(l, r, c);
        griglia->addWidget(e, r, c + 1);
    }
    LATOLETTURA = lista(hw, "LATOLETTURA", {"SX", "DX"}, false);
    auto* lbLato = new QLabel("Lato lettura", hw);
    lbLato->setBuddy(LATOLETTURA);
    griglia->addWidget(lbLato, 3, 2);
    griglia->addWidget(LATOLETTURA, 3, 3);
    fh->addRow(griglia);
    testConnessioneBtn = bottone(hw, "testConnessioneBtn", "Prova connessione");
    parametriButton = bottone(hw, "parametriButton", "Upgrade FW");
    fh->addRow(testConnessioneBtn);
    fh->addRow(parametriButton);

    auto* fa = new QFormLayout(app);
    // The instrument's identity is not typed: the serial number is the one the connection
    // test read from the board (it goes into the signed exchange files), the expiry date the
    // one stored with it.
    NUMSERIE = edit(app, "NUMSERIE", true);
    fa->addRow("N° Serie", NUMSERIE);
    PANELNUMSERIE2R = new QFrame(app);
    PANELNUMSERIE2R->setObjectName("PANELNUMSERIE2R");
    NUMSERIE2R = edit(PANELNUMSERIE2R, "NUMSERIE2R");
    auto* l2r = new QHBoxLayout(PANELNUMSERIE2R);
    auto* lb2r = new QLabel("N° Serie 2R", PANELNUMSERIE2R);
    lb2r->setBuddy(NUMSERIE2R);
    l2r->addWidget(lb2r);
    l2r->addWidget(NUMSERIE2R);
    PANELNUMSERIE2R->hide();
    fa->addRow(PANELNUMSERIE2R);
    OMOLOGAZIONE = edit(app, "OMOLOGAZIONE", true);
    OMOLOGAZIONE2R = edit(app, "OMOLOGAZIONE2R", true);
    OMOLOGAZIONE34R = edit(app, "OMOLOGAZIONE34R", true);
    DATASCADENZA = edit(app, "DATASCADENZA", true);
    fa->addRow("Omologazione", OMOLOGAZIONE);
    fa->addRow("Omologazione 2 R", OMOLOGAZIONE2R);
    fa->addRow("Omologazione 3/4 R", OMOLOGAZIONE34R);
    fa->addRow("Data Scadenza", DATASCADENZA);
    NUOVAATTREZZATURA = casella(app, "NUOVAATTREZZATURA", "Release B");
    NUOVAATTREZZATURA->hide();
    DEBUG = casella(app, "DEBUG", "Debug");
    ABILITAWEBCAM = casella(app, "ABILITAWEBCAM", "Abilita RT [solo collaudi]");
    RULLI_NON_AUTOBLOCCANTI = casella(app, "RULLI_NON_AUTOBLOCCANTI", "Uscita assistita");
    CALCOLO_FORZE_ESTRAPOLATE = casella(app, "CALCOLO_FORZE_ESTRAPOLATE", "Forze Estrapolate");
    CBRULLIBLOCCATIQuilmo = casella(app, "CBRULLIBLOCCATIQuilmo", "MOTORI FRENATI");
    CBRULLIBLOCCATIQuilmo->hide();
    PROVASOSPENSIONI_PRESENTE = casella(app, "PROVASOSPENSIONI_PRESENTE", "TEST SOSPENSIONI");
    PROVADERIVA_PRESENTE = casella(app, "PROVADERIVA_PRESENTE", "TEST DERIVA");
    cbPeseIntegrate = casella(app, "cbPeseIntegrate", "PESE INTEGRATE");
    for (QCheckBox* c : {NUOVAATTREZZATURA, DEBUG, ABILITAWEBCAM, RULLI_NON_AUTOBLOCCANTI, CALCOLO_FORZE_ESTRAPOLATE,
                         CBRULLIBLOCCATIQuilmo, PROVASOSPENSIONI_PRESENTE, PROVADERIVA_PRESENTE, cbPeseIntegrate})
        fa->addRow(c);
    cbmodellosos = lista(app, "cbmodellosos", {"TV4186"}, true);
    ednumserie_sos = edit(app, "ednumserie_sos", true);
    cbmodello_der = lista(app, "cbmodello_der", {"W493"}, true);
    ednumserie_der = edit(app, "ednumserie_der", true);
    fa->addRow("Sospensione", cbmodellosos);
    fa->addRow("", ednumserie_sos);
    fa->addRow("Deriva", cbmodello_der);
    fa->addRow("", ednumserie_der);
    CBLINGUA = lista(app, "CBLINGUA", {"Italiano", "English", "Srpski", "Français", "Portugues"}, false);
    cbpaese = lista(app, "cbpaese", {"Italia", "United Kingdom", "Srbija", "Algérie", "Portugal"}, false);
    fa->addRow("Lingua", CBLINGUA);
    fa->addRow("Paese", cbpaese);
    BTNDATIRISERVATI = bottone(app, "BTNDATIRISERVATI", "Dati Riservati");
    fa->addRow(BTNDATIRISERVATI);

    auto* fm = new QFormLayout(mctc);
    // The folders in a layout of their own: their captions are short, so their boxes get the
    // width the thresholds' long captions would take.
    auto* fc = new QFormLayout;
    fc->setContentsMargins(0, 0, 0, 0);
    fc->setVerticalSpacing(2);
    fm->addRow(fc);
    auto cartella = [&](QLineEdit*& e, QPushButton*& b, const char* nome, const char* nomeBottone,
                        const char* didascalia) {
        e = new TCartellaEdit(mctc);
        e->setObjectName(nome);
        b = bottone(mctc, nomeBottone, "...");
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
        auto* riga = new QHBoxLayout;
        riga->addWidget(e);
        riga->addWidget(b);
        // The caption is the label of its box, so that the form's translation reaches it
        // through the box's name.
        auto* l = new QLabel(didascalia, mctc);
        l->setBuddy(e);
        fc->addRow(l, riga);
        QLineEdit* bersaglio = e;
        connect(b, &QPushButton::clicked, this, [this, bersaglio] { cartellaClick(bersaglio); });
    };
    // The exchange folders of cars and of motorcycles, each pair under its heading.
    auto intestazione = [&](const char* nome, const char* didascalia) {
        auto* l = new QLabel(didascalia, mctc);
        l->setObjectName(nome);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        fc->addRow(l);
    };
    intestazione("lbPercorsoAuto", "Percorso dati Auto");
    cartella(INPUTMCTC, LbButton2, "INPUTMCTC", "LbButton2", "Input Dati");
    cartella(OUTPUTMCTC, LbButton3, "OUTPUTMCTC", "LbButton3", "Output Dati");
    intestazione("lbPercorsoMoto", "Percorso dati Moto");
    cartella(INPUTMOTO, LbButton6, "INPUTMOTO", "LbButton6", "Input Dati");
    cartella(OUTPUTMOTO, LbButton7, "OUTPUTMOTO", "LbButton7", "Output Dati");
    cartella(INPUTMETEO, LbButton4, "INPUTMETEO", "LbButton4", "Input Meteo");
    cartella(OUTPUTCLK, LbButton8, "OUTPUTCLK", "LbButton8", "Input CLK");
    MODALITAMCTC = lista(mctc, "MODALITAMCTC", {"DIR", "RETE", "NORDIVA"}, true);
    VERSIONEMCTC = lista(mctc, "VERSIONEMCTC", {"100", "200"}, true);
    CKFINEPROVA = casella(mctc, "CKFINEPROVA", "Chiudi a fine prova");
    fm->addRow("Modalità", MODALITAMCTC);
    fm->addRow("Versione", VERSIONEMCTC);
    fm->addRow(CKFINEPROVA);
    CBCATEGORIA = lista(mctc, "CBCATEGORIA", nessuna, false);
    CheckBox1 = casella(mctc, "CheckBox1", "Limiti nuova normativa 2010/48/UE");
    fm->addRow("Categoria", CBCATEGORIA);
    fm->addRow(CheckBox1);
    for (const auto& [colonna, didascalia] : kSoglie) {
        QLineEdit* e = edit(mctc, colonna, true);
        soglie.append({colonna, e});
        fm->addRow(didascalia, e);
    }
    // The three columns hold many rows: close together, so they fit a 720-pixel screen.
    for (QFormLayout* f : {fh, fa, fm})
        f->setVerticalSpacing(2);
    pannelli->addWidget(PANELCONFIGURAZIONE);

    PANELINTESTAZIONE = new QGroupBox("Intestazione del centro di revisione", pannelli);
    PANELINTESTAZIONE->setObjectName("PANELINTESTAZIONE");
    auto* fi = new QFormLayout(PANELINTESTAZIONE);
    QLineEdit** aziendali[] = {&EDRAGIONESOCIALE, &EDPARTITAIVA, &EDINDIRIZZO, &EDCITTA, &EDCAP,
                               &EDPROVINCIA, &EDCODICEIMPRESA, &EDTELEFONO, &EDFAX, &EDRESPONSABILE};
    for (std::size_t i = 0; i < kDatiAziendali.size(); ++i) {
        QLineEdit* e = edit(PANELINTESTAZIONE, kDatiAziendali[i].edit);
        *aziendali[i] = e;
        fi->addRow(kDatiAziendali[i].didascalia, e);
        if (e != EDFAX)
            connect(e, &QLineEdit::textChanged, this, [this, e] { EDRAGIONESOCIALEChange(e); });
    }
    pannelli->addWidget(PANELINTESTAZIONE);

    auto* bottoni = new QHBoxLayout;
    LbButton1 = bottone(this, "LbButton1", "Intestazione");
    LbButton5 = bottone(this, "LbButton5", "Configurazione");
    OKBTN = bottone(this, "OKBTN", "Conferma");
    ANNULLABTN = bottone(this, "ANNULLABTN", "Annulla");
    for (QPushButton* b : {LbButton1, LbButton5, OKBTN, ANNULLABTN})
        bottoni->addWidget(b);
    radice->addLayout(bottoni);

    connect(OKBTN, &QPushButton::clicked, this, &TFORMCONFIGURAZIONE::OKBTNClick);
    connect(ANNULLABTN, &QPushButton::clicked, this, &QDialog::reject);
    connect(LbButton1, &QPushButton::clicked, this, &TFORMCONFIGURAZIONE::LbButton1Click);
    connect(LbButton5, &QPushButton::clicked, this, &TFORMCONFIGURAZIONE::LbButton5Click);
    connect(testConnessioneBtn, &QPushButton::clicked, this, &TFORMCONFIGURAZIONE::testConnessioneBtnClick);
    connect(parametriButton, &QPushButton::clicked, this, &TFORMCONFIGURAZIONE::parametriButtonClick);
    connect(BTNDATIRISERVATI, &QPushButton::clicked, this, &TFORMCONFIGURAZIONE::BTNDATIRISERVATIClick);
    connect(CBCATEGORIA, &QComboBox::currentIndexChanged, this, &TFORMCONFIGURAZIONE::CBCATEGORIASelect);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFORMCONFIGURAZIONE::CBCATEGORIASelect);
    // The model box completes nothing and adds nothing to its list: an inline completion
    // would put into the box (and into the saved configuration) a model the operator did
    // not choose, and act on it as soon as the focus left; a code typed and confirmed that
    // is not in the list is no model.
    MODELLO->setCompleter(nullptr);
    MODELLO->setInsertPolicy(QComboBox::NoInsert);
    // Every change of the model box's text refreshes the model data and the visibility
    // rules; the model-change action follows only the operator's choice: a model picked
    // from the list or confirmed with Enter (activated), or a code typed whole
    // (modelloDigitato). Acting on every keystroke would start the connection test of the
    // first model whose code a partly typed one matches, and the keys typed while it runs
    // would be lost.
    connect(MODELLO, &QComboBox::currentTextChanged, this, [this] { regoleModello(MODELLO->currentText()); });
    connect(MODELLO, &QComboBox::activated, this, [this] {
        m_modelloInAttesa.clear();
        MODELLOSelect();
    });
    connect(MODELLO->lineEdit(), &QLineEdit::textEdited, this, &TFORMCONFIGURAZIONE::modelloDigitato);
    // Enter on a whole code typed in other letter case: the list (which matches letter
    // case) does not take it as its item, this form does.
    connect(MODELLO->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const QString inAttesa = std::exchange(m_modelloInAttesa, QString());
        if (!inAttesa.isEmpty() && modelloIntero(MODELLO->currentText()) == inAttesa)
            sceltoDigitando(inAttesa);
    });
    for (QComboBox* c : {cbmodellosos, cbmodello_der})
        connect(c, &QComboBox::currentTextChanged, this, &TFORMCONFIGURAZIONE::MODELLOSelect);
    // Their focus-outs reach eventFilter through the application's filter.
    connect(MODALITAMCTC, &QComboBox::activated, this, &TFORMCONFIGURAZIONE::MODELLOSelect);
}

// ---- the configuration link ----

QString TFORMCONFIGURAZIONE::porta() const { return CBPORTA1->currentText(); }
void TFORMCONFIGURAZIONE::setPorta(const QString& p) { testo(CBPORTA1, p); }
QString TFORMCONFIGURAZIONE::baudrate() const { return CBBaudrate->currentText(); }
QString TFORMCONFIGURAZIONE::modello() const { return MODELLO->currentText(); }
QString TFORMCONFIGURAZIONE::numeroSerie() const { return NUMSERIE->text(); }
bool TFORMCONFIGURAZIONE::sospensioni() const { return PROVASOSPENSIONI_PRESENTE->isChecked(); }
bool TFORMCONFIGURAZIONE::deriva() const { return PROVADERIVA_PRESENTE->isChecked(); }

// ---- loading and saving ----

void TFORMCONFIGURAZIONE::CARICA_CONFIGURAZIONE()
{
    TDBTable& conf = m_dm.CONFIGURAZIONE;
    conf.open();
    auto s = [&conf](const char* c) { return conf.fieldByName(c).asString(); };
    testo(CBPORTA1, s("PORTA"));
    testo(CBPORTA2, s("PORTAPED"));
    // The rate the board runs at: a new installation stores none (0), which the program
    // runs as 115200. Shown as the number stored, it would have the connection test open
    // the board at no rate and refuse the untouched form's confirmation; confirmed, the
    // 115200 shown is stored, the rate the program already ran.
    testo(CBBaudrate, QString::number(baudDaConfigurazione(conf.fieldByName("BAUDRATE").asInteger())));
    testo(PORTASENSORESX, s("PORTAPRESSSX"));
    testo(PORTASENSOREDX, s("PORTAPRESSDX"));
    testo(MODELLO, s("TIPOPFR"));
    {
        const QSignalBlocker b(PEDOMETRO);
        const int p = conf.fieldByName("TIPOPEDOMETRO").asInteger();
        PEDOMETRO->setCurrentIndex(p >= 0 && p < PEDOMETRO->count() ? p : -1);
    }
    NUMSERIE->setText(s("NUMSERIE"));
    PANELNUMSERIE2R->setVisible(MODELLO->currentText() == "K2261 RM");
    NUMSERIE2R->setText(s("NUMSERIE2R"));
    OMOLOGAZIONE->setText(s("OMOLOGAZIONE"));
    OMOLOGAZIONE2R->setText(s("OMOLOGAZIONE2R"));
    OMOLOGAZIONE34R->setText(s("OMOLOGAZIONE34R"));
    testo(slittamento, QString::number(conf.fieldByName("SLITTAMENTO").asInteger()));
    // A date of zero (30/12/1899 at midnight, the date type's zero) is no expiry: the edit
    // stays empty, as for a date never stored.
    const QDateTime scadenza = conf.fieldByName("DATASCADENZA").asDateTime();
    const bool zero = scadenza == QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    DATASCADENZA->setText(scadenza.isValid() && !zero ? QLocale().toString(scadenza.date(), formatoData()) : QString());

    testo(MODALITAMCTC, s("MODALITAMCTC"));
    testo(VERSIONEMCTC, s("VERSIONEMCTC"));
    INPUTMCTC->setText(s("INPUTMCTC"));
    OUTPUTMCTC->setText(s("OUTPUTMCTC"));
    INPUTMOTO->setText(s("INPUTMOTO"));
    OUTPUTMOTO->setText(s("OUTPUTMOTO"));
    INPUTMETEO->setText(s("DIRMETEO"));
    OUTPUTCLK->setText(s("OUTPUTCLK"));
    CKFINEPROVA->setChecked(conf.fieldByName("CHIUDIFINEPROVA").asBoolean());

    // Company data: the row's, then the machine's key, then the user's.
    std::array<QString, 10> azienda;
    for (std::size_t i = 0; i < azienda.size(); ++i)
        azienda[i] = s(kDatiAziendali[i].colonna);
    azienda = datiAziendaliDaRegistro(azienda);
    for (std::size_t i = 0; i < azienda.size(); ++i)
        findChild<QLineEdit*>(kDatiAziendali[i].edit)->setText(azienda[i]);

    const std::pair<QCheckBox*, const char*> caselle[] = {
        {NUOVAATTREZZATURA, "NUOVAATTREZZATURA"}, {DEBUG, "DEBUG"}, {ABILITAWEBCAM, "ABILITAWEBCAM"},
        {RULLI_NON_AUTOBLOCCANTI, "RULLI_NO_BLOCK"}, {CALCOLO_FORZE_ESTRAPOLATE, "CALCOLOFORZEESTRAPOLATE"},
        {CBRULLIBLOCCATIQuilmo, "MOTORIBLOCCATIDREVAN"}, {PROVASOSPENSIONI_PRESENTE, "PROVA_SOSPENSIONI_PRESENTE"},
        {PROVADERIVA_PRESENTE, "PROVA_DERIVA_PRESENTE"}, {cbPeseIntegrate, "PESE_INTEGRATE"}};
    for (const auto& [c, colonna] : caselle)
        c->setChecked(conf.fieldByName(colonna).asBoolean());

    {
        const QSignalBlocker b1(cbpaese);
        const int paese = conf.fieldByName("PAESE").asInteger();
        cbpaese->setCurrentIndex(paese >= 0 && paese < cbpaese->count() ? paese : -1);
        caricaconf = true;
        const QSignalBlocker b2(CBLINGUA);
        CBLINGUA->setCurrentIndex(posizioneLingua(conf.fieldByName("LINGUA").asInteger()));
        caricaconf = false;
    }
    testo(cbmodellosos, s("MODELLOSOS"));
    ednumserie_sos->setText(s("NUMSERIESOS"));
    testo(cbmodello_der, s("MODELLODER"));
    ednumserie_der->setText(s("NUMSERIEDER"));
    caricaIndirizzi();
}

namespace {
const Indirizzo kCampiIndirizzo[] = {Indirizzo::Motori,    Indirizzo::Banco1,    Indirizzo::Banco2,   Indirizzo::Vuvived,
                                     Indirizzo::PiastreSX, Indirizzo::PiastreCX, Indirizzo::PiastreDX};
} // namespace

void TFORMCONFIGURAZIONE::caricaIndirizzi(bool dallaMemoria)
{
    // The addresses the program works with (read from the store at start-up), or those the
    // store holds now that a model's defaults or a search have written them. An entry the
    // store cannot read (a row that does not decrypt) shows the address the program works
    // with, or the default, and is remembered: confirming the form would otherwise write
    // that address over the stored one, which is lost data.
    const auto leggi = [this](std::size_t i, const char* entry, const QString& predefinito) {
        QString errore;
        const std::optional<QString> letto = m_store.readEntry(kSezioneIndirizzi, entry, predefinito, &errore);
        m_indirizziIlleggibili[i] = letto ? std::nullopt : std::optional<QString>(QString());
        return letto.value_or(predefinito);
    };
    for (std::size_t i = 0; i < kIndirizzi.size(); ++i) {
        const QString memoria = dallaMemoria ? QString() : m_impianto->indirizzo(kCampiIndirizzo[i]);
        const QString letto = leggi(i, kIndirizzi[i].entry, kIndirizzi[i].predefinito);
        const QString v = memoria.isEmpty() ? letto : memoria;
        indirizzi[static_cast<qsizetype>(i)].second->setText(v);
        if (m_indirizziIlleggibili[i])
            m_indirizziIlleggibili[i] = v;
    }
    const QString memoria = dallaMemoria ? QString() : m_programma.LATOLETTURA;
    const QString letto = leggi(kIndirizzi.size(), "Latolettura", "SX");
    const QString lato = memoria.isEmpty() ? letto : memoria;
    const QSignalBlocker b(LATOLETTURA);
    LATOLETTURA->setCurrentIndex(lato == "SX" ? 0 : 1);
    if (m_indirizziIlleggibili[kIndirizzi.size()])
        m_indirizziIlleggibili[kIndirizzi.size()] = LATOLETTURA->currentText();
}

QString TFORMCONFIGURAZIONE::erroreIndirizzi() const
{
    for (std::size_t i = 0; i < kIndirizzi.size(); ++i) {
        const std::optional<int> n = intero(indirizzi[static_cast<qsizetype>(i)].second->text());
        if (!n || *n < 0 || *n > 255)
            return T("Indirizzo scheda non valido:") + " " + T(kIndirizzi[i].didascalia);
    }
    return {};
}

void TFORMCONFIGURAZIONE::salvaIndirizzi()
{
    if (!erroreIndirizzi().isEmpty())
        return;
    // An entry the store could not read is written only when the operator changed its box.
    const auto nonLetta = [this](std::size_t i, const QString& testo) {
        return m_indirizziIlleggibili[i] && *m_indirizziIlleggibili[i] == testo;
    };
    for (std::size_t i = 0; i < kIndirizzi.size(); ++i) {
        const QString testo = indirizzi[static_cast<qsizetype>(i)].second->text();
        if (nonLetta(i, testo))
            continue;
        const QString valore = QString::number(*intero(testo));
        m_impianto->writeEntryValue(kSezioneIndirizzi, kIndirizzi[i].entry, valore);
        m_impianto->setIndirizzo(kCampiIndirizzo[i], valore);
    }
    if (nonLetta(kIndirizzi.size(), LATOLETTURA->currentText()))
        return;
    m_impianto->writeEntryValue(kSezioneIndirizzi, "Latolettura", LATOLETTURA->currentText());
    m_programma.LATOLETTURA = LATOLETTURA->currentText();
}

bool TFORMCONFIGURAZIONE::SALVA_CONFIGURAZIONE()
{
    const QString errore = erroreNumeri(CBBaudrate->currentText(), slittamento->currentText(),
                                        CBPORTA1->currentText(), CBPORTA2->currentText());
    if (!errore.isEmpty() || !erroreIndirizzi().isEmpty())
        return false;
    // A row the database cannot open, edit or save throws its error to the caller (SETUP logs
    // it and applies nothing of the new configuration), never taken as saved. The refused
    // values are dropped from the row: kept pending, the next save of the row by any form
    // would fail as well or write them unasked (corrupted data).
    TDBTable& conf = m_dm.CONFIGURAZIONE;
    const auto rifiutata = [&conf] {
        const QString errore = conf.lastError();
        conf.cancel();
        throw std::runtime_error(errore.toLocal8Bit().toStdString());
    };
    if (!conf.open() || !conf.edit())
        rifiutata();
    auto set = [&conf](const char* c, const QVariant& v) { conf.fieldByName(c).setValue(v); };
    set("PORTA", CBPORTA1->currentText());
    set("PORTAPED", CBPORTA2->currentText());
    set("BAUDRATE", *intero(CBBaudrate->currentText()));
    set("PORTAPRESSSX", PORTASENSORESX->currentText());
    set("PORTAPRESSDX", PORTASENSOREDX->currentText());
    set("TIPOPFR", MODELLO->currentText());
    // No item selected (a stored kind outside the list) is saved as "Non installato": a kind
    // of -1 would reach the pedal-meter set-up as a meter that does not exist.
    set("TIPOPEDOMETRO", std::max(PEDOMETRO->currentIndex(), 0));
    set("NUMSERIE", NUMSERIE->text());
    set("NUMSERIE2R", NUMSERIE2R->text());
    set("OMOLOGAZIONE", OMOLOGAZIONE->text());
    set("OMOLOGAZIONE2R", OMOLOGAZIONE2R->text());
    set("OMOLOGAZIONE34R", OMOLOGAZIONE34R->text());
    if (const std::optional<int> slip = intero(slittamento->currentText()))
        set("SLITTAMENTO", *slip);
    set("NUOVAATTREZZATURA", NUOVAATTREZZATURA->isChecked());
    set("DEBUG", DEBUG->isChecked());
    set("ABILITAWEBCAM", ABILITAWEBCAM->isChecked());
    set("RULLI_NO_BLOCK", RULLI_NON_AUTOBLOCCANTI->isChecked());
    set("CALCOLOFORZEESTRAPOLATE", CALCOLO_FORZE_ESTRAPOLATE->isChecked());
    set("MOTORIBLOCCATIDREVAN", CBRULLIBLOCCATIQuilmo->isChecked());
    set("PROVA_SOSPENSIONI_PRESENTE", PROVASOSPENSIONI_PRESENTE->isChecked());
    set("PROVA_DERIVA_PRESENTE", PROVADERIVA_PRESENTE->isChecked());
    set("PESE_INTEGRATE", cbPeseIntegrate->isChecked());
    set("OUTPUTCLK", OUTPUTCLK->text());
    set("MODELLOSOS", cbmodellosos->currentText());
    set("NUMSERIESOS", ednumserie_sos->text());
    set("MODELLODER", cbmodello_der->currentText());
    set("NUMSERIEDER", ednumserie_der->text());
    set("INPUTMCTC", INPUTMCTC->text());
    set("OUTPUTMCTC", OUTPUTMCTC->text());
    set("INPUTMOTO", INPUTMOTO->text());
    set("OUTPUTMOTO", OUTPUTMOTO->text());
    set("DIRMETEO", INPUTMETEO->text());
    set("MODALITAMCTC", MODALITAMCTC->currentText());
    set("VERSIONEMCTC", VERSIONEMCTC->currentText());
    set("CHIUDIFINEPROVA", CKFINEPROVA->isChecked());
    for (const DatoAziendale& d : kDatiAziendali)
        set(d.colonna, findChild<QLineEdit*>(d.edit)->text());
    set("NUMPORTA", *numeroPorta(CBPORTA1->currentText()));
    set("NUMPORTAPED", *numeroPorta(CBPORTA2->currentText()));
    if (!DATASCADENZA->text().isEmpty()) {
        const QDate d = QLocale().toDate(DATASCADENZA->text().trimmed(), formatoData());
        if (d.isValid())
            set("DATASCADENZA", QDateTime(d, QTime(0, 0)));
        else
            DATASCADENZA->clear();
    }
    if (const int lingua = linguaDaPosizione(CBLINGUA->currentIndex()); lingua >= 0)
        set("LINGUA", lingua);
    set("PAESE", cbpaese->currentIndex());
    if (!conf.post())
        rifiutata();

    std::array<QString, 10> azienda;
    for (std::size_t i = 0; i < azienda.size(); ++i)
        azienda[i] = conf.fieldByName(kDatiAziendali[i].colonna).asString();
    scriviDatiAziendaliRegistro(azienda);

    for (const auto& [entry, valore] : vociPiastre(conf.fieldByName("TIPOPFR").asString()))
        m_impianto->writeEntryValue(kSezioneImpianto, entry, valore);
    salvaIndirizzi();
    return true;
}

// ---- showing ----

void TFORMCONFIGURAZIONE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_mostrato) {
        m_mostrato = true;
        FormShow();
    }
}

int TFORMCONFIGURAZIONE::paeseConfigurato() const
{
    return m_dm.CONFIGURAZIONE.fieldByName("PAESE").asInteger();
}

void TFORMCONFIGURAZIONE::caricaPorte(QComboBox* combo)
{
    const QString attuale = combo->currentText();
    const QSignalBlocker b(combo);
    combo->clear();
    combo->addItems(ElencoPorteSeriali().split("\r\n", Qt::SkipEmptyParts));
    testo(combo, attuale);
}

void TFORMCONFIGURAZIONE::FormShow()
{
    if (m_servizi.traduciForm)
        m_servizi.traduciForm(this);
    const platform::IniFile cfg(m_programma.EXE_DIR + "/ImpostazioneFrenata.cfg");
    const int attesa = cfg.readInteger("ImpostazioneFrenata", "dt", 0);
    lblAttesaRefresh->setText(QString::number(attesa));
    {
        // The arrows step on from the value shown (the edit is their buddy).
        const QSignalBlocker b(UpDown1);
        UpDown1->setValue(qBound(UpDown1->minimum(), attesa, UpDown1->maximum()));
    }
    caricaPorte(CBPORTA1);
    caricaPorte(CBPORTA2);
    cambioModello = true;
    const bool camion = m_programma.TIPOIMPIANTO == "AUTOCARRO" && m_programma.TIPOPFR == 1;
    panelSensoreSX->setVisible(camion);
    panelSensoreDX->setVisible(camion);
    if (camion) {
        caricaPorte(PORTASENSORESX);
        caricaPorte(PORTASENSOREDX);
    }
    panelSlittamento->setVisible(m_programma.TIPOPFR == 1);

    // The models of the configured country.
    TDBTable& tabella = m_dm.TABELLA;
    tabella.setFilter("PAESE = ?", {paeseConfigurato()});
    tabella.setFiltered(true);
    tabella.open();
    m_modelli.clear();
    for (tabella.first(); !tabella.eof(); tabella.next())
        m_modelli << tabella.fieldByName("MODELLO").asString();
    {
        const QString attuale = MODELLO->currentText();
        const QSignalBlocker b(MODELLO);
        MODELLO->clear();
        QStringList ordinati = m_modelli;
        ordinati.sort();
        MODELLO->addItems(ordinati);
        testo(MODELLO, attuale);
    }

    {
        const QSignalBlocker b(CBCATEGORIA);
        CBCATEGORIA->clear();
        if (m_servizi.lista)
            CBCATEGORIA->addItems(m_servizi.lista("CategorieInternazionali").split(QRegularExpression("[\r\n]+"),
                                                                                    Qt::SkipEmptyParts));
        CBCATEGORIA->setCurrentIndex(CBCATEGORIA->count() > 0 ? 0 : -1);
    }
    CBCATEGORIASelect();

    pannelli->setCurrentWidget(PANELCONFIGURAZIONE);
    testo(MODALITAMCTC, m_dm.CONFIGURAZIONE.fieldByName("MODALITAMCTC").asString());

    const QString m = MODELLO->currentText();
    aggiornaDatiModello(m);
    regoleVisibilita(m);
    if (m_programma.TIPOSCHEDA == 0 && !m.contains("3340"))
        testConnessioneBtn->hide();
    BTNDATIRISERVATI->setVisible(paeseConfigurato() == 3);

    m_istantanea.cattura(m_dm, m_programma);
}

std::optional<int> TFORMCONFIGURAZIONE::aggiornaDatiModello(const QString& modello)
{
    TDBTable& tabella = m_dm.TABELLA;
    tabella.setFilter("PAESE = ?", {paeseConfigurato()});
    tabella.setFiltered(true);
    if (!tabella.open() || !tabella.locate("MODELLO", modello)) {
        OMOLOGAZIONE->clear();
        return std::nullopt;
    }
    OMOLOGAZIONE->setText(tabella.fieldByName("OMOLOGAZIONE").asString());
    OMOLOGAZIONE2R->setText(tabella.fieldByName("OMOLOGAZIONE2R").asString());
    OMOLOGAZIONE34R->setText(tabella.fieldByName("OMOLOGAZIONE34").asString());
    PANELNUMSERIE2R->setVisible(modello == "K2261 RM");
    return tabella.fieldByName("TIPOSCHEDA").asInteger();
}

void TFORMCONFIGURAZIONE::regoleVisibilita(const QString& modello)
{
    RULLI_NON_AUTOBLOCCANTI->setVisible(Copy(modello, 3, 1) == "3");
    CALCOLO_FORZE_ESTRAPOLATE->setVisible(Copy(modello, 2, 1) == "3");
    // The refresh wait's row, caption included.
    if (auto* f = qobject_cast<QFormLayout*>(lblAttesaRefresh->parentWidget()->layout())) {
        f->setRowVisible(lblAttesaRefresh, modello.contains("2247"));
        f->setRowVisible(UpDown1, modello.contains("2247"));
    }
    CBRULLIBLOCCATIQuilmo->setVisible(false);
}

// ---- the model ----

int TFORMCONFIGURAZIONE::regoleModello(const QString& modello)
{
    const int tipoScheda = aggiornaDatiModello(modello).value_or(0);
    regoleVisibilita(modello);
    testConnessioneBtn->setVisible(tipoScheda != 0 || modello.contains("3340"));
    return tipoScheda;
}

QString TFORMCONFIGURAZIONE::modelloIntero(const QString& codice) const
{
    for (const QString& m : m_modelli)
        if (m.compare(codice, Qt::CaseInsensitive) == 0)
            return m;
    return {};
}

void TFORMCONFIGURAZIONE::modelloDigitato(const QString& testo)
{
    m_modelloInAttesa.clear();
    const QString modello = modelloIntero(testo);
    if (modello.isEmpty())
        return;
    // A whole code that also begins a longer one ("K2240 RM", "K2240 RM7/6") may still be
    // typed on: it acts on Enter, or when the focus leaves the model lists.
    for (const QString& m : std::as_const(m_modelli)) {
        if (m.size() > modello.size() && m.startsWith(modello, Qt::CaseInsensitive)) {
            m_modelloInAttesa = modello;
            return;
        }
    }
    sceltoDigitando(modello);
}

void TFORMCONFIGURAZIONE::sceltoDigitando(const QString& modello)
{
    {
        // The list's own item, so that the box's end of editing finds it current and does
        // not run the handler again (it would while the connection test holds the focus).
        const QSignalBlocker b(MODELLO);
        MODELLO->setCurrentIndex(MODELLO->findText(modello, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        MODELLO->setEditText(modello);
    }
    MODELLOSelect();
}

class TFORMCONFIGURAZIONE::Scritture {
public:
    explicit Scritture(TFORMCONFIGURAZIONE& f) : m_f(f) { ++m_f.m_scrittureInCorso; }
    ~Scritture()
    {
        if (--m_f.m_scrittureInCorso == 0 && std::exchange(m_f.m_ripristinoInAttesa, false))
            m_f.ripristina();
    }
    Scritture(const Scritture&) = delete;
    Scritture& operator=(const Scritture&) = delete;

private:
    TFORMCONFIGURAZIONE& m_f;
};

void TFORMCONFIGURAZIONE::MODELLOSelect()
{
    const QString m = MODELLO->currentText();
    const int tipoScheda = regoleModello(m);
    // Only a model of the table acts: a partly typed code does nothing.
    if (!m_modelli.contains(m))
        return;
    if (!cambioModello || m == m_dm.CONFIGURAZIONE.fieldByName("TIPOPFR").asString())
        return;
    const Scritture scritture(*this);
    OKBTN->setEnabled(false);
    // A write the parameter store refuses ends the model change: its message alone goes to
    // the program log, and the confirmation stays off.
    try {
        if (tipoScheda == 0 && !m.contains("3340")) {
            m_impianto->caricaValoriDefault(m);
            caricaIndirizzi(true);
            return;
        }
        m_impianto->setVerFirmware(QString());
        const Trovato trovato = eseguiTestConnessione(m);
        NUMSERIE->setText(m_dm.CONFIGURAZIONE.fieldByName("NUMSERIE").asString());
        m_impianto->caricaValoriDefault(m);
        // Mends corrupted data: the model's defaults, loaded after the test, would put the model's
        // own board addresses back over those a search of the test found the boards at, while
        // the version the test stored is the found boards': the addresses found are stored
        // again, so that the boxes show them and a confirmation keeps address and version
        // together.
        for (const ParameterStore::Entry& v : trovato.voci)
            m_impianto->writeEntryValue(v.section, v.entry, v.value);
        caricaIndirizzi(true);
        OKBTN->setEnabled(!m_impianto->verFirmware().isEmpty());
    } catch (...) {
        logEccezione(platform::Applicazione::testoEccezione(std::current_exception()));
    }
}

void TFORMCONFIGURAZIONE::MODELLOExit()
{
    // A whole code typed that waited for more keys is the operator's choice once the focus
    // leaves: it acts before the model-change state ends.
    const QString inAttesa = std::exchange(m_modelloInAttesa, QString());
    if (!inAttesa.isEmpty() && modelloIntero(MODELLO->currentText()) == inAttesa)
        sceltoDigitando(inAttesa);
    cambioModello = false;
    MODELLOSelect();
}

bool TFORMCONFIGURAZIONE::lasciaLista(const QWidget* lista, Qt::FocusReason motivo) const
{
    // The list of a model box opening takes the focus into its popup: the operator is still
    // choosing there.
    if (motivo == Qt::PopupFocusReason)
        return false;
    // Another window took the focus (a dialog this form opened, another program, the open
    // list): the focus comes back to the list it left.
    const QWidget* dove = QApplication::focusWidget();
    if (!dove || dove->window() != this)
        return false;
    // Within the list itself (its own editor).
    if (dove == lista || lista->isAncestorOf(dove))
        return false;
    // Any other control of the form, another model list too.
    return true;
}

TFORMCONFIGURAZIONE::Trovato TFORMCONFIGURAZIONE::eseguiTestConnessione(const QString& modello)
{
    Trovato trovato;
    m_impianto->voceScritta = [&trovato](const QString& sezione, const QString& entry, const QString& valore) {
        trovato.voci.append({sezione, entry, valore});
    };
    m_impianto->indirizzoScritto = [&trovato](Indirizzo quale) {
        if (!trovato.indirizzi.contains(quale))
            trovato.indirizzi.append(quale);
    };
    QString sos, der;
    ++m_dialogiConEsc;
    try {
        apriTestConnessione(modello, sos, der);
    } catch (...) {
        logEccezione(platform::Applicazione::testoEccezione(std::current_exception()));
    }
    --m_dialogiConEsc;
    m_impianto->voceScritta = {};
    m_impianto->indirizzoScritto = {};
    if (!sos.isEmpty())
        ednumserie_sos->setText(sos);
    if (!der.isEmpty())
        ednumserie_der->setText(der);
    return trovato;
}

bool TFORMCONFIGURAZIONE::escAncheDalDialogo(const QWidget* dialogo) const
{
    // The dialogs opened by the form are its children; a message box of the connection
    // test, or a dialog of the picker, is not.
    return m_dialogiConEsc > 0 && dialogo && dialogo->parentWidget() == this;
}

void TFORMCONFIGURAZIONE::testConnessioneBtnClick()
{
    const Scritture scritture(*this);
    const QString modello = MODELLO->currentText();
    // The serial number and firmware version a test of the stored model reads are the
    // bench's own and stay when the form is cancelled: putting them back would leave a
    // serial number the test found empty again, and the official test and the verification
    // refuse to start without one. A test of another model belongs to the model change a
    // cancel undoes.
    // What a search of that test found stays with them: the program keeps talking to the
    // port and the address the boards answered at, and the configuration row and the
    // parameter store keep them for the next start, so that the version kept is always the
    // one of the port and address kept.
    QStringList lette;
    const bool modelloSalvato = modello == m_dm.CONFIGURAZIONE.fieldByName("TIPOPFR").asString();
    if (modelloSalvato)
        m_impianto->colonnaScritta = [&lette](const QString& colonna) {
            if (!lette.contains(colonna))
                lette << colonna;
        };
    const Trovato trovato = eseguiTestConnessione(modello);
    m_impianto->colonnaScritta = {};
    m_istantanea.conserva(m_dm, lette);
    if (modelloSalvato) {
        m_istantanea.conservaVoci(trovato.voci);
        m_istantanea.conservaIndirizzi(m_programma, trovato.indirizzi);
    }
    NUMSERIE->setText(m_dm.CONFIGURAZIONE.fieldByName("NUMSERIE").asString());
    // A search that found the boards stored the address it found them at.
    caricaIndirizzi(true);
    if (!m_dm.CONFIGURAZIONE.fieldByName("VERFIRMWARE").asString().isEmpty())
        OKBTN->setEnabled(true);
}

void TFORMCONFIGURAZIONE::salvaTipologiaFirmware()
{
    if (!m_scheda)
        return;
    if (const std::optional<QString> v =
            testconnessione::versioniFirmware(*m_scheda, *this, *m_impianto, m_programma.TIPOSCHEDA))
        m_impianto->setVerFirmware(*v);
}

void TFORMCONFIGURAZIONE::OKBTNClick()
{
    // A number of the form that does not convert (baud rate, slip, port number) or a board
    // address that is no bus address is told here, and the form stays open for it to be
    // corrected. Closed confirmed, the save would end at that conversion with its error in
    // the program log only and the row not saved: a failure reported as success, with the
    // operator's edits lost.
    const QString errore = erroreNumeri(CBBaudrate->currentText(), slittamento->currentText(),
                                        CBPORTA1->currentText(), CBPORTA2->currentText());
    if (!errore.isEmpty()) {
        platform::showMessage(T(errore), this);
        return;
    }
    if (const QString e = erroreIndirizzi(); !e.isEmpty()) {
        platform::showMessage(e, this);
        return;
    }
    // The button carries the confirmation: an error that ends its work (an address or the
    // firmware versions the stores refuse, the model application's error) ends it there and
    // is shown in the application's error report, and the form still closes confirmed for
    // its creator to save.
    try {
        // The firmware versions are read at the addresses typed.
        salvaIndirizzi();
        salvaTipologiaFirmware();
        if (m_servizi.applicaConfigurazione)
            m_servizi.applicaConfigurazione();
    } catch (...) {
        platform::Applicazione::rapportoErrore(platform::Applicazione::testoEccezione(std::current_exception()), this);
    }
    accept();
}

// ---- the other handlers ----

void TFORMCONFIGURAZIONE::CBCATEGORIASelect()
{
    TDBTable& limiti = m_dm.LIMITI;
    limiti.setFilter("IMMDOPO2012 = ?", {CheckBox1->isChecked()});
    limiti.setFiltered(true);
    if (!limiti.open() || !limiti.locate("CATEGORIA", CBCATEGORIA->currentText()))
        return;
    for (const auto& [colonna, e] : std::as_const(soglie)) {
        if (colonna == "SOGLIAEFFSOCCORSO")
            e->setText(QString::number(limiti.fieldByName(colonna).asFloat(), 'f', 1));
        else
            e->setText(QString::number(limiti.fieldByName(colonna).asInteger()));
    }
}

void TFORMCONFIGURAZIONE::EDRAGIONESOCIALEChange(QLineEdit* sender)
{
    sender->setStyleSheet(sender->text().isEmpty()
                              ? QStringLiteral("background-color: rgb(%1, %2, %3);")
                                    .arg(TFORMDATIAZIENDALI::kRossoR)
                                    .arg(TFORMDATIAZIENDALI::kRossoG)
                                    .arg(TFORMDATIAZIENDALI::kRossoB)
                              : QStringLiteral("background-color: white;"));
}

void TFORMCONFIGURAZIONE::LbButton1Click() { pannelli->setCurrentWidget(PANELINTESTAZIONE); }
void TFORMCONFIGURAZIONE::LbButton5Click() { pannelli->setCurrentWidget(PANELCONFIGURAZIONE); }

void TFORMCONFIGURAZIONE::cartellaClick(QLineEdit* e)
{
    // The platform's folder picker stands in for the shell folder tree: network shares are
    // folders mounted into the one tree here, so there is no "Locale"/"Rete" root to choose.
    // It opens on the edit's folder when that exists, otherwise on the root of the file
    // system (the first drive's root on a machine with drives).
    const QString inizio = !e->text().isEmpty() && QFileInfo(e->text()).isDir() ? e->text() : QDir::rootPath();
    ++m_dialogiConEsc;
    const QString scelta = platform::selectFolder(T("Selezionare la cartella  di lavoro"), inizio, this);
    --m_dialogiConEsc;
    if (!scelta.isEmpty())
        e->setText(QDir::toNativeSeparators(scelta));
}

void TFORMCONFIGURAZIONE::parametriButtonClick()
{
    if (!m_servizi.aggiornamentoFirmware) {
        platform::showMessage(T("Funzione non disponibile in questa versione."), this);
        return;
    }
    try {
        m_servizi.aggiornamentoFirmware(*this, this);
    } catch (...) {
        logEccezione(platform::Applicazione::testoEccezione(std::current_exception()));
    }
}

void TFORMCONFIGURAZIONE::BTNDATIRISERVATIClick()
{
    {
        TpwdForm pwd;
        pwd.traduci = m_servizi.traduci;
        pwd.passwordTARATURA = codiceAccesso(platform::clock().now().date());
        if (!pwd.esegui(this) || pwd.lblPassword != pwd.passwordTARATURA)
            return;
    }
    TFORM_INFORMAZIONI_APPARECCHIATURE date(this);
    date.traduci = m_servizi.traduci;
    if (m_servizi.traduciForm)
        m_servizi.traduciForm(&date);
    date.carica(m_dm.CONFIGURAZIONE, platform::clock().now().date());
    if (date.exec() != QDialog::Accepted)
        return;
    // Dates the database refuses to save are shown in the application's error report (and the
    // refused edit dropped), never taken as stored.
    if (!date.salva(m_dm.CONFIGURAZIONE)) {
        platform::Applicazione::rapportoErrore(m_dm.CONFIGURAZIONE.lastError(), this);
        return;
    }
    // The dates live only in the configuration row: confirmed here, they stay when the
    // configuration form is cancelled.
    QStringList colonne;
    for (const DataAttrezzatura& d : kDateAttrezzature)
        colonne << QString::fromLatin1(d.colonna);
    m_istantanea.conserva(m_dm, colonne);
}

void TFORMCONFIGURAZIONE::abilitaTastoConfermaExecute() { OKBTN->setEnabled(true); }

void TFORMCONFIGURAZIONE::logEccezione(const QString& messaggio) const
{
    ScriviLog(QDir::currentPath(), LOG_PROGRAMMA, messaggio);
}

// The form's layouts stand in for scaling each control's position, size and font height by
// the change of the window's size: they spread the controls over the whole (maximised)
// window at the system's font, which keeps every caption whole (the columns themselves are
// placed by posizionaPannelli).
void TFORMCONFIGURAZIONE::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    posizionaPannelli();
}

void TFORMCONFIGURAZIONE::posizionaPannelli()
{
    // Left edge of panel k = third div 2 + k * third - panel width div 2, in the form's
    // coordinates; the panels take the whole height of the configuration panel.
    const int terzo = width() / 3;
    const int origine = PANELCONFIGURAZIONE->mapTo(this, QPoint(0, 0)).x();
    int k = 0;
    for (const char* nome : {"CONFIGURAZIONEHARDWARE", "DATIAPPARECCHIATURA", "CONFIGURAZIONEMCTC"}) {
        auto* p = PANELCONFIGURAZIONE->findChild<QWidget*>(nome);
        const int sinistra = terzo / 2 + k * terzo - p->width() / 2;
        p->setGeometry(sinistra - origine, 0, p->width(), PANELCONFIGURAZIONE->height());
        ++k;
    }
}

bool TFORMCONFIGURAZIONE::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PANELCONFIGURAZIONE && event->type() == QEvent::Resize)
        posizionaPannelli();
    // Alt+Shift+Backspace enables the confirm button whatever control of the form has the
    // focus (an editable list keeps its keys from the form's shortcuts).
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        if (k->key() == Qt::Key_Backspace && (k->modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier))
                                                 == (Qt::AltModifier | Qt::ShiftModifier)
            && w && (w == this || isAncestorOf(w))) {
            abilitaTastoConfermaExecute();
            return true;
        }
    }
    // The model-change state ends when the focus leaves a model list for another control of
    // the form, another model list included: the focus-out that opening a list's popup
    // sends (and the one of the popup's own list taking the focus) would end it before the
    // model picked in that list arrives.
    if (event->type() == QEvent::FocusOut
        && (watched == MODELLO || watched == cbmodellosos || watched == cbmodello_der)
        && lasciaLista(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason()))
        MODELLOExit();
    // ESC anywhere in the program cancels the form, also in the folder picker and in the
    // connection test opened from it, whose own ESC closes them too. The firmware update
    // keeps every key for itself while it is open (its ESC stops the request under way), so
    // the form never sees it there. Any other dialog open over the form (the access prompt,
    // the equipment dates, a message box) takes its ESC for itself as well: the form and
    // what was typed into it stay. Mends lost data: an ESC meant for such a dialog also
    // cancelled the form behind it and lost the operator's edits.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && isVisible() && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        const QWidget* dialogo = platform::dialogoSopra(watched, this);
        if (!dialogo || escAncheDalDialogo(dialogo))
            ANNULLABTN->click();
    }
    return QDialog::eventFilter(watched, event);
}

void TFORMCONFIGURAZIONE::done(int r)
{
    // Cancelled: the model, the row, the parameter store and the program state go back to
    // how they were when the form was shown (but what was kept: the equipment dates, and
    // what a connection test of the stored model read). Mends corrupted data: a model
    // change writes the new model's factory parameters and board versions at once, and a
    // cancel that kept them left the configured model running on another model's cell data,
    // addresses and firmware versions.
    if (r != QDialog::Accepted) {
        if (m_scrittureInCorso > 0)
            m_ripristinoInAttesa = true;
        else
            ripristina();
    }
    parametriButton->hide();
    QDialog::done(r);
}

void TFORMCONFIGURAZIONE::ripristina()
{
    if (m_istantanea.valida())
        m_istantanea.ripristina(m_dm, m_programma, m_store);
}
