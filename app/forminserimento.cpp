// The vehicle entry form: showing and loading, the category and type rules applied to the
// boxes, the small handlers, and the confirmation that starts the test.
#include "app/forminserimento.h"

#include "app/formlimiti.h"
#include "app/formresponsabiletecnico.h"
#include "common/helpers.h"
#include "common/numeritesto.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "platetest/pianopiastre.h"
#include "platform/applicazione.h"
#include "platform/dialogs.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "stato/datiambientali.h"
#include "store/dm.h"
#include "vehicle/ambiente.h"
#include "vehicle/conversioni.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtPrintSupport/QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace {


// A number with `decimali` fixed decimals, halves away from zero ("#0", "#0.0"): 22.5 gives
// "23", 101.25 gives "101.3"; never "-0".
QString testoArrotondato(int decimali, double v)
{
    const double scala = decimali == 0 ? 1 : 10;
    double r = std::round(v * scala) / scala;
    if (r == 0)
        r = 0;
    return QString::number(r, 'f', decimali);
}

// The palette of a box with the focus: its own with a yellow background.
QPalette paletteGialla(const QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, Qt::yellow);
    return p;
}

QLineEdit* nuovoEdit(QWidget* parent, const char* nome, const QString& testo = {})
{
    auto* e = new QLineEdit(testo, parent);
    e->setObjectName(nome);
    return e;
}

TComboBox* nuovoCombo(QWidget* parent, const char* nome)
{
    auto* c = new TComboBox(parent);
    c->setObjectName(nome);
    // The layout gives the box its width; its longest entry does not set the form's.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(10);
    return c;
}

QCheckBox* nuovoCheck(QWidget* parent, const char* nome, const QString& testo)
{
    auto* c = new QCheckBox(testo, parent);
    c->setObjectName(nome);
    return c;
}

QRadioButton* nuovoRadio(QWidget* parent, const char* nome, const QString& testo)
{
    auto* r = new QRadioButton(testo, parent);
    r->setObjectName(nome);
    return r;
}

// The caption label of `controllo`: named, so that the form translation finds it by its
// own name, and the label of its control, so that a row for the control's caption finds it
// as well.
QLabel* nuovaEtichetta(QWidget* parent, const char* nome, const QString& testo, QWidget* controllo)
{
    auto* l = new QLabel(testo, parent);
    l->setObjectName(nome);
    l->setBuddy(controllo);
    return l;
}

} // namespace

TFORMINSERIMENTO::TFORMINSERIMENTO(const TCONTESTOFORM& contesto, QWidget* parent)
    : QDialog(parent), m_contesto(contesto)
{
    setObjectName("FORMINSERIMENTO");
    setWindowTitle("Inserimento dati libretto veicolo");
    // Borderless: the form takes the whole screen (ridimensiona_controlli).
    setWindowFlag(Qt::FramelessWindowHint);
    buildUi();
    senzaCaratteriControllo(this);
}

TFORMINSERIMENTO::~TFORMINSERIMENTO() = default;

int TFORMINSERIMENTO::paese() const { return m_contesto.configurazione("PAESE").toInt(); }
int TFORMINSERIMENTO::lingua() const { return m_contesto.configurazione("LINGUA").toInt(); }
int TFORMINSERIMENTO::tipoPedometro() const { return m_contesto.configurazione("TIPOPEDOMETRO").toInt(); }

void TFORMINSERIMENTO::buildUi()
{
    auto* principale = new QVBoxLayout(this);

    // Test settings.
    Panel3 = new QFrame(this);
    Panel3->setObjectName("Panel3");
    auto* g3 = new QGridLayout(Panel3);
    // The panel's title.
    g3->addWidget(nuovaEtichetta(Panel3, "LBIMPOSTAZIONIPROVAFRENI", "Impostazioni Provafreni", Panel3), 0, 0, 1, 2);
    CBRESPONSABILETECNICO = nuovoCombo(Panel3, "CBRESPONSABILETECNICO");
    // The operator's caption above its box: the column stays narrow.
    g3->addWidget(nuovaEtichetta(Panel3, "LBOPERATORE", "Operatore", CBRESPONSABILETECNICO), 1, 0, 1, 2);
    auto* operatore = new QHBoxLayout;
    operatore->addWidget(CBRESPONSABILETECNICO, 1);
    Image2 = new QLabel("...", Panel3);
    Image2->setObjectName("Image2");
    Image2->installEventFilter(this);
    operatore->addWidget(Image2);
    g3->addLayout(operatore, 2, 0, 1, 2);
    chkOvalizzazione = nuovoCheck(Panel3, "chkOvalizzazione", "Calcolo Ovalizzazione");
    CKMODALITAQUAD = nuovoCheck(Panel3, "CKMODALITAQUAD", "Modalità QUAD");
    AVANZAMENTOMANUALE = nuovoCheck(Panel3, "AVANZAMENTOMANUALE", "Avanzamento Manuale");
    MODALITALATOPERLATO = nuovoCheck(Panel3, "MODALITALATOPERLATO", "Modalità lato per lato");
    SELRUOTAXRUOTA = nuovoCheck(Panel3, "SELRUOTAXRUOTA", "Modalità ruota per ruota");
    UTILIZZOMONOASSE = nuovoCheck(Panel3, "UTILIZZOMONOASSE", "Utilizzo Mono Asse");
    // The front/rear plate choice, with its title above the box.
    SELZINEPIASTRE = nuovoCombo(Panel3, "SELZINEPIASTRE");
    LBSELZINEPIASTRE = nuovaEtichetta(Panel3, "LBSELZINEPIASTRE", "Utilizzo Piastre", SELZINEPIASTRE);
    UTILIZZOGRUPPOASSI = nuovoCheck(Panel3, "UTILIZZOGRUPPOASSI", "Utilizzo Gruppo Assi");
    EDGRUPPOASSE1 = nuovoEdit(Panel3, "EDGRUPPOASSE1", "1");
    EDGRUPPOASSE2 = nuovoEdit(Panel3, "EDGRUPPOASSE2", "2");
    EDGRUPPOASSE1->setEnabled(false);
    EDGRUPPOASSE2->setEnabled(false);
    LBGRUPPOASSE1 = nuovaEtichetta(Panel3, "LBGRUPPOASSE1", "1°", EDGRUPPOASSE1);
    LBGRUPPOASSE2 = nuovaEtichetta(Panel3, "LBGRUPPOASSE2", "2°", EDGRUPPOASSE2);
    ckLATODESTRO = nuovoCheck(Panel3, "ckLATODESTRO", "Lato destro");
    CBPROVASOS = nuovoCheck(Panel3, "CBPROVASOS", "PROVA SOS");
    CBPROVADER = nuovoCheck(Panel3, "CBPROVADER", "PROVA DER");
    int r = 3;
    for (QWidget* w : std::initializer_list<QWidget*>{chkOvalizzazione, CKMODALITAQUAD, AVANZAMENTOMANUALE,
                                                      MODALITALATOPERLATO, SELRUOTAXRUOTA, UTILIZZOMONOASSE,
                                                      LBSELZINEPIASTRE, SELZINEPIASTRE, UTILIZZOGRUPPOASSI,
                                                      ckLATODESTRO, CBPROVASOS, CBPROVADER})
        g3->addWidget(w, r++, 0, 1, 2);
    g3->addWidget(LBGRUPPOASSE1, r, 0);
    g3->addWidget(EDGRUPPOASSE1, r++, 1);
    g3->addWidget(LBGRUPPOASSE2, r, 0);
    g3->addWidget(EDGRUPPOASSE2, r++, 1);
    g3->setRowStretch(r, 1);   // the settings stay together at the top

    // Vehicle.
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    auto* g1 = new QGridLayout(Panel1);
    int riga = 0;
    int colonna = 0;
    auto aggiungi = [&](const QString& etichetta, const char* nome, QWidget* w) {
        auto* l = nuovaEtichetta(Panel1, nome, etichetta, w);
        g1->addWidget(l, riga, colonna);
        g1->addWidget(w, riga, colonna + 1);
        // Two columns of at most 18 rows, whatever the bench shows: the form fits a
        // 1024 x 720 screen also while every row is still there.
        if (++riga > 17) {
            riga = 0;
            colonna += 2;
        }
        return l;
    };
    // A row that takes the place of the row added last (one of the two is hidden).
    auto alternativa = [&](const QString& etichetta, const char* nome, QWidget* w) {
        const int r = riga > 0 ? riga - 1 : 17;
        const int c = riga > 0 ? colonna : colonna - 2;
        auto* l = nuovaEtichetta(Panel1, nome, etichetta, w);
        g1->addWidget(l, r, c);
        g1->addWidget(w, r, c + 1);
        return l;
    };
    EDDENOMINAZIONE = nuovoEdit(Panel1, "EDDENOMINAZIONE");
    EDNOME = nuovoEdit(Panel1, "EDNOME");
    EDINDIRIZZO = nuovoEdit(Panel1, "EDINDIRIZZO");
    EDCAP = nuovoEdit(Panel1, "EDCAP");
    EDCITTA = nuovoEdit(Panel1, "EDCITTA");
    EDPROVINCIA = nuovoEdit(Panel1, "EDPROVINCIA");
    EDTARGA = nuovoEdit(Panel1, "EDTARGA");
    EDTELAIO = nuovoEdit(Panel1, "EDTELAIO");
    EDFABBRICA = nuovoEdit(Panel1, "EDFABBRICA");
    EDTIPO = nuovoEdit(Panel1, "EDTIPO");
    EDKM = nuovoEdit(Panel1, "EDKM");
    EDDATAPRIMAIMM = nuovoEdit(Panel1, "EDDATAPRIMAIMM");
    EDNUMTOTPOSTI = nuovoEdit(Panel1, "EDNUMTOTPOSTI");
    EDMASSAVEICOLO = nuovoEdit(Panel1, "EDMASSAVEICOLO");
    EDMASSCOMP = nuovoEdit(Panel1, "EDMASSCOMP");
    EDMASSARIMO = nuovoEdit(Panel1, "EDMASSARIMO");
    EDTOTASSI = nuovoEdit(Panel1, "EDTOTASSI");
    EDTOTASSI->setValidator(nullptr);
    EDTOTASSI->installEventFilter(this);
    // The owner's group title above its boxes, a row of its own.
    g1->addWidget(nuovaEtichetta(Panel1, "LBDATIPROPRIETARIO", "Dati Proprietario", nullptr), riga++, colonna,
                  1, 2);
    aggiungi("Cognome\\Denominazione", "LBDENOMINAZIONE", EDDENOMINAZIONE);
    aggiungi("Nome", "LBNOME", EDNOME);
    aggiungi("Indirizzo", "LBINDIRIZZO", EDINDIRIZZO);
    aggiungi("CAP", "LBCAP", EDCAP);
    aggiungi("Città", "LBCITTA", EDCITTA);
    aggiungi("Provincia", "LBPROVINCIA", EDPROVINCIA);
    aggiungi("Targa", "LBTARGA", EDTARGA);
    aggiungi("Telaio", "LBTELAIO", EDTELAIO);
    aggiungi("Fabbrica", "LBFABBRICA", EDFABBRICA);
    aggiungi("Tipo", "LBTIPO", EDTIPO);
    aggiungi("Km", "LBKM", EDKM);
    aggiungi("Data PRIMA Imm. (gg/mm/aaaa)", "LBDATAPRIMAIMM", EDDATAPRIMAIMM);
    aggiungi("Numero totale posti", "LBNUMTOTPOSTI", EDNUMTOTPOSTI);
    aggiungi("Tara [Kg]", "LBMASSAVEICOLO", EDMASSAVEICOLO);
    aggiungi("Massa Complessiva [Kg]", "LBMASSCOMP", EDMASSCOMP);
    aggiungi("Massa Rimorchiabile [Kg]", "LBMASSARIMO", EDMASSARIMO);
    aggiungi("Totale Assi", "LBTOTASSI", EDTOTASSI);

    auto coppia = [&](const QString& etichetta, const char* nome, QRadioButton*& si, const char* nomeSi,
                      QRadioButton*& no, const char* nomeNo) {
        auto* box = new QGroupBox(Panel1);
        box->setObjectName(QString::fromLatin1(nome).replace(0, 2, "GB"));
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);   // a row like the others
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(6, 0, 6, 0);
        si = nuovoRadio(box, nomeSi, "SI");
        no = nuovoRadio(box, nomeNo, "NO");
        h->addWidget(si);
        h->addWidget(no);
        no->setChecked(true);
        aggiungi(etichetta, nome, box);
    };
    coppia("Autorizzato al traino", "LBTRAINO", TRAINOSI, "TRAINOSI", TRAINONO, "TRAINONO");
    coppia("Veicolo 4WD", "LBIMPIANTO4WD", IMPIANTO4WDSI, "IMPIANTO4WDSI", IMPIANTO4WDNO, "IMPIANTO4WDNO");
    coppia("Impianto ABS", "LBABS", ABSSI, "ABSSI", ABSNO, "ABSNO");

    CBTIPOVEICOLO = nuovoCombo(Panel1, "CBTIPOVEICOLO");
    CBTIPOVEICOLO->setItems({"LEGGERO", "PESANTE"});
    CBCATEGORIA = nuovoCombo(Panel1, "CBCATEGORIA");
    CBDESCRIZIONEVEICOLO = nuovoCombo(Panel1, "CBDESCRIZIONEVEICOLO");
    CBTIPOVEICOLOENG = nuovoCombo(Panel1, "CBTIPOVEICOLOENG");
    CBTIPOVEICOLOENG->setItems({"LIGHT VEHICLE", "HEAVY VEHICLE"});
    CBCATEGORIAENG = nuovoCombo(Panel1, "CBCATEGORIAENG");
    CBDESCRIZIONEVEICOLOENG = nuovoCombo(Panel1, "CBDESCRIZIONEVEICOLOENG");
    CBDESCRIZIONEVEICOLOENG->setItems({"Car", "Bus", "Pick-up", "Truck", "Lorry", "Tractor unit",
                                       "Special transport vehicle ", "Special purpose vehicle ", "B-Train",
                                       "Semi-trailer truck", "Campervan, Motorhome", "Dump truck", "Trailer",
                                       "Semitrailer", "Motorbike", "Motorbike with three wheels", "Motorcycle",
                                       "Sidecar", "Three-wheeler", "Light Quadricycle", "Heavy Quadricycle", "Quad"});
    CBDESCRIZIONEVEICOLOENG->setItemIndex(0);
    // The English twins lie on the Italian boxes: one of each pair is visible.
    auto gemelli = [&](const QString& etichetta, const char* nome, TComboBox* it, TComboBox* en) {
        auto* w = new QWidget(Panel1);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(it);
        h->addWidget(en);
        en->hide();
        aggiungi(etichetta, nome, w)->setBuddy(it);
    };
    gemelli("Tipo Veicolo", "LBTIPOVEICOLO", CBTIPOVEICOLO, CBTIPOVEICOLOENG);
    gemelli("Categoria Internazionale", "LBCATEGORIA", CBCATEGORIA, CBCATEGORIAENG);
    gemelli("Descrizione Veicolo", "LBDESCRIZIONEVEICOLO", CBDESCRIZIONEVEICOLO, CBDESCRIZIONEVEICOLOENG);

    CBAZFRENOSERVIZIO = nuovoCombo(Panel1, "CBAZFRENOSERVIZIO");
    CBAZFRENOSERVIZIO->setItems({"LEVA1_LEVA2", "LEVA1_PEDALE1", "PEDALE"});
    aggiungi("Azionamento Freno Servizio", "LBAZFRENOSERVIZIO", CBAZFRENOSERVIZIO);
    const QStringList impianti = {"IDRAULICO", "PNEUMATICO", "MECCANICO", "MISTO"};
    CBIMPIANTOSERVIZO = nuovoCombo(Panel1, "CBIMPIANTOSERVIZO");
    CBIMPIANTOSERVIZO->setItems(impianti);
    aggiungi("Impianto Freno Servizio", "LBIMPIANTOSERVIZO", CBIMPIANTOSERVIZO);
    CBIMPIANTOSOCCORSO = nuovoCombo(Panel1, "CBIMPIANTOSOCCORSO");
    CBIMPIANTOSOCCORSO->setItems(impianti);
    aggiungi("Impianto Freno Soccorso", "LBIMPIANTOSOCCORSO", CBIMPIANTOSOCCORSO);
    CBTIPOSOCCORSO = nuovoCombo(Panel1, "CBTIPOSOCCORSO");
    CBTIPOSOCCORSO->setItems({"XX", "TT", "LL", "HH", "HT", "STAZIONAMENTO", "NESSUNO"});
    LBTIPOSOCCORSO = aggiungi("Schema Freno Soccorso", "LBTIPOSOCCORSO", CBTIPOSOCCORSO);
    // An L-category vehicle shows its service-brake layout in place of the secondary one.
    CBSCHEMAFRENOSEERVIZIO = nuovoCombo(Panel1, "CBSCHEMAFRENOSEERVIZIO");
    CBSCHEMAFRENOSEERVIZIO->setItems({"II", "IC", "CC", "XX", "TT"});
    LBSCHEMAFRENOSERVIZIO = alternativa("Schema Freno Servizio", "LBSCHEMAFRENOSERVIZIO", CBSCHEMAFRENOSEERVIZIO);
    CBSCHEMAFRENOSEERVIZIO->hide();
    LBSCHEMAFRENOSERVIZIO->hide();
    auto* fs = new QWidget(Panel1);
    auto* hfs = new QHBoxLayout(fs);
    hfs->setContentsMargins(0, 0, 0, 0);
    hfs->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        FSASSE[static_cast<size_t>(i)] = nuovoCheck(fs, qPrintable(QString("FSASSE%1").arg(i + 1)), QString::number(i + 1));
        FSASSE[static_cast<size_t>(i)]->setEnabled(false);
        hfs->addWidget(FSASSE[static_cast<size_t>(i)]);
        connect(FSASSE[static_cast<size_t>(i)], &QCheckBox::clicked, this, [this, i] { FSASSEClick(i); });
    }
    FSASSE[0]->setChecked(true);
    aggiungi("Assi Freno Soccorso", "LBFSASSE", fs);
    CBIMPIANTOSTAZ = nuovoCombo(Panel1, "CBIMPIANTOSTAZ");
    CBIMPIANTOSTAZ->setItems(impianti);
    CBIMPIANTOSTAZ->setText("MECCANICO");
    aggiungi("Impianto Freno Stazionamento", "LBIMPIANTOSTAZ", CBIMPIANTOSTAZ);
    CBAZSTAZ = nuovoCombo(Panel1, "CBAZSTAZ");
    CBAZSTAZ->setItems({"PEDALE", "MANO", "ELETTRICO", "NON PRESENTE"});
    aggiungi("Azionamento Freno Stazionamento", "LBAZSTAZ", CBAZSTAZ);
    auto* as = new QWidget(Panel1);
    auto* has = new QHBoxLayout(as);
    has->setContentsMargins(0, 0, 0, 0);
    has->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        ASSE[static_cast<size_t>(i)] = nuovoCheck(as, qPrintable(QString("ASSE%1").arg(i + 1)), QString::number(i + 1));
        ASSE[static_cast<size_t>(i)]->setEnabled(false);
        has->addWidget(ASSE[static_cast<size_t>(i)]);
        connect(ASSE[static_cast<size_t>(i)], &QCheckBox::clicked, this, [this, i] { ASSEClick(i); });
    }
    ASSE[1]->setChecked(true);
    aggiungi("Posizione Asse Stazionamento", "LBASSE", as);
    CBPOSRUOTASINGOLA = nuovoCombo(Panel1, "CBPOSRUOTASINGOLA");
    CBPOSRUOTASINGOLA->setItems({"Anteriore", "Posteriore"});
    LbStaticText42 = aggiungi("Posizione Ruota Singola", "LbStaticText42", CBPOSRUOTASINGOLA);
    EDPRESSIONEDISTRIBUTORE = nuovoEdit(Panel1, "EDPRESSIONEDISTRIBUTORE", "650");
    LBPRESSIONE = aggiungi("Pressione Distibutore[kPa]", "LBPRESSIONE", EDPRESSIONEDISTRIBUTORE);
    auto* conv = new QWidget(Panel1);
    auto* hconv = new QHBoxLayout(conv);
    hconv->setContentsMargins(0, 0, 0, 0);
    EDPNEUMOIDRAULICAANT = nuovoEdit(conv, "EDPNEUMOIDRAULICAANT", "20");
    EDPNEUMOIDRAULICAPOST = nuovoEdit(conv, "EDPNEUMOIDRAULICAPOST", "20");
    hconv->addWidget(EDPNEUMOIDRAULICAANT);
    hconv->addWidget(EDPNEUMOIDRAULICAPOST);
    LBCONVERTITORE = aggiungi("Fatt. Convers. Aria/Olio (ANT./POST.)", "LBCONVERTITORE", conv);
    auto* reg = new QWidget(Panel1);
    auto* hreg = new QHBoxLayout(reg);
    hreg->setContentsMargins(0, 0, 0, 0);
    EDREGOLATOREVUOTOCARICO = nuovoEdit(reg, "EDREGOLATOREVUOTOCARICO", "1");
    REGOLATOREVUOTOCARICOANT = nuovoCheck(reg, "REGOLATOREVUOTOCARICOANT", "ANT.");
    REGOLATOREVUOTOCARICOANT->setChecked(true);
    hreg->addWidget(EDREGOLATOREVUOTOCARICO);
    hreg->addWidget(REGOLATOREVUOTOCARICOANT);
    LBREGOLATORE = aggiungi("Regolatore vuoto/carico", "LBREGOLATORE", reg);

    // The boxes take the room the captions leave.
    g1->setColumnStretch(1, 1);
    g1->setColumnStretch(3, 1);

    // Environmental data: filled when shown, read on confirmation, never on screen.
    Panel4 = new QFrame(this);
    Panel4->setObjectName("Panel4");
    EDTEMPERATURA = nuovoEdit(Panel4, "EDTEMPERATURA");
    EDUMIDITA = nuovoEdit(Panel4, "EDUMIDITA");
    EDPRESSIONE = nuovoEdit(Panel4, "EDPRESSIONE");
    auto* g4 = new QGridLayout(Panel4);
    g4->addWidget(nuovaEtichetta(Panel4, "LBDATIAMBIENTALI", "Dati Ambientali", Panel4), 0, 0, 1, 2);
    g4->addWidget(nuovaEtichetta(Panel4, "LBTEMPERATURA", "Temperatura Ambiente [°C]", EDTEMPERATURA), 1, 0);
    g4->addWidget(EDTEMPERATURA, 1, 1);
    g4->addWidget(nuovaEtichetta(Panel4, "LBUMIDITA", "Umidità Relativa [%]", EDUMIDITA), 2, 0);
    g4->addWidget(EDUMIDITA, 2, 1);
    g4->addWidget(nuovaEtichetta(Panel4, "LBPRESSIONEATM", "Pressione Atmosferica [kPa]", EDPRESSIONE), 3, 0);
    g4->addWidget(EDPRESSIONE, 3, 1);
    Panel4->hide();

    auto* panel5 = new QFrame(this);
    panel5->setObjectName("Panel5");
    auto* h5 = new QHBoxLayout(panel5);
    STAMPANTE = nuovoCombo(panel5, "STAMPANTE");
    h5->addWidget(nuovaEtichetta(panel5, "LBSTAMPANTE", "Configurazione Stampante", STAMPANTE));
    h5->addWidget(STAMPANTE);

    auto* panel2 = new QFrame(this);
    panel2->setObjectName("Panel2");
    auto* h2 = new QHBoxLayout(panel2);
    OKBTN = new QPushButton("Conferma (F3)", panel2);
    OKBTN->setObjectName("OKBTN");
    ANNULLABTN = new QPushButton("Annulla (F4)", panel2);
    ANNULLABTN->setObjectName("ANNULLABTN");
    limitiBtn = new QPushButton("Limiti di riferimento", panel2);
    limitiBtn->setObjectName("limitiBtn");
    for (QPushButton* b : {OKBTN, ANNULLABTN, limitiBtn}) {
        b->setAutoDefault(false);
        h2->addWidget(b);
    }

    auto* centro = new QHBoxLayout;
    centro->addWidget(Panel3);
    centro->addWidget(Panel1, 1);
    principale->addLayout(centro, 1);
    principale->addWidget(panel5);
    principale->addWidget(panel2);

    Action1 = new QAction(this);
    Action1->setObjectName("Action1");
    Action2 = new QAction(this);
    Action2->setObjectName("Action2");
    addAction(Action1);
    addAction(Action2);
    scorciatoieCifre(true);
    connect(Action1, &QAction::triggered, OKBTN, &QPushButton::click);
    connect(Action2, &QAction::triggered, ANNULLABTN, &QPushButton::click);
    connect(OKBTN, &QPushButton::clicked, this, &TFORMINSERIMENTO::OKBTNClick);
    connect(ANNULLABTN, &QPushButton::clicked, this, &QDialog::reject);
    connect(limitiBtn, &QPushButton::clicked, this, &TFORMINSERIMENTO::limitiBtnClick);

    connect(CBCATEGORIA, &QComboBox::activated, this, &TFORMINSERIMENTO::CBCATEGORIAChange);
    connect(CBTIPOVEICOLO, &QComboBox::activated, this, [this] { tipoScelto([this] { CBTIPOVEICOLOChange(); }); });
    connect(CBCATEGORIAENG, &QComboBox::activated, this, &TFORMINSERIMENTO::CBCATEGORIAENGChange);
    connect(CBTIPOVEICOLOENG, &QComboBox::activated, this,
            [this] { tipoScelto([this] { CBTIPOVEICOLOENGChange(); }); });
    connect(CBAZSTAZ, &QComboBox::activated, this, &TFORMINSERIMENTO::CBAZSTAZChange);
    connect(EDTOTASSI, &QLineEdit::textChanged, this, &TFORMINSERIMENTO::EDTOTASSIChange);
    connect(CKMODALITAQUAD, &QCheckBox::clicked, this, &TFORMINSERIMENTO::CKMODALITAQUADClick);
    connect(UTILIZZOMONOASSE, &QCheckBox::clicked, this, &TFORMINSERIMENTO::UTILIZZOMONOASSEClick);
    connect(UTILIZZOGRUPPOASSI, &QCheckBox::clicked, this, &TFORMINSERIMENTO::UTILIZZOGRUPPOASSIClick);

    // The text boxes turn yellow while they have the focus.
    m_editCifre = {EDINDIRIZZO, EDCAP, EDCITTA, EDPROVINCIA, EDTARGA, EDTELAIO, EDDATAPRIMAIMM, EDKM,
                   EDNUMTOTPOSTI, EDMASSAVEICOLO, EDMASSCOMP, EDMASSARIMO, EDTOTASSI, EDPRESSIONEDISTRIBUTORE,
                   EDPNEUMOIDRAULICAANT, EDPNEUMOIDRAULICAPOST, EDREGOLATOREVUOTOCARICO};
    for (QLineEdit* e : m_editCifre)
        e->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{CBCATEGORIA, CBTIPOVEICOLO, CBDESCRIZIONEVEICOLO,
                                                      CBAZFRENOSERVIZIO, CBIMPIANTOSERVIZO, CBIMPIANTOSOCCORSO,
                                                      CBTIPOSOCCORSO, CBIMPIANTOSTAZ, CBAZSTAZ, CBPOSRUOTASINGOLA,
                                                      EDFABBRICA, EDDENOMINAZIONE, CBTIPOVEICOLOENG, CBCATEGORIAENG,
                                                      CBDESCRIZIONEVEICOLOENG})
        w->installEventFilter(this);
    // An open drop-down list takes the keys: Escape there cancels the form too.
    for (TComboBox* c : findChildren<TComboBox*>())
        c->view()->installEventFilter(this);
}

// The digit keys confirm and cancel unless the pedal-force device is the remote-control
// program; while a text box has the focus they type digits (the box takes them first).
// That holds for every text box, also the owner's and make boxes and the two axle-group
// boxes, which the edit enter and exit handlers do not cover: a "3" typed there would
// confirm the form, and an axle group 3 or 4 could not be typed at all. This mends that
// plainly wrong result.
void TFORMINSERIMENTO::scorciatoieCifre(bool attive)
{
    const bool cifre = attive && tipoPedometro() != 2;
    Action1->setShortcuts(cifre ? QList<QKeySequence>{QKeySequence(Qt::Key_F3), QKeySequence(Qt::Key_3)}
                                : QList<QKeySequence>{QKeySequence(Qt::Key_F3)});
    Action2->setShortcuts(cifre ? QList<QKeySequence>{QKeySequence(Qt::Key_F4), QKeySequence(Qt::Key_4)}
                                : QList<QKeySequence>{QKeySequence(Qt::Key_F4)});
}

bool TFORMINSERIMENTO::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image2 && event->type() == QEvent::MouseButtonRelease) {
        Image2Click();
        return true;
    }
    if (watched == EDTOTASSI && event->type() == QEvent::KeyPress) {
        // Only characters are judged (backspace, tab and the digits pass): the keys that
        // type none, the arrows and Delete among them, edit the box as in any other.
        const auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        const bool ammesso = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Left
                             || k->key() == Qt::Key_Right || k->key() == Qt::Key_Delete
                             || (t.size() == 1 && t.at(0).isDigit());
        if (!ammesso && !t.isEmpty())
            return true;
    }
    if (qobject_cast<QAbstractItemView*>(watched)) {
        // Escape in an open drop-down list: the form is cancelled, and the list then
        // closes as Escape closes it. The lists keep their own colours.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ANNULLABTN->click();
        return QDialog::eventFilter(watched, event);
    }
    // The box with the focus is yellow. The colour is a palette, never a style sheet: a
    // drop-down's list takes the focus while the box is still placing it, and a new style
    // sheet then would free the style the box is using.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto* w = qobject_cast<QWidget*>(watched);
        const bool dentro = event->type() == QEvent::FocusIn;
        if (w)
            w->setPalette(dentro ? paletteGialla(w) : QPalette());
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && m_editCifre.contains(e)) {
            EDITMODIFY = dentro;
            if (!dentro) {
                // The weather values are shown in their own formats, "#0" and "#0.0": halves
                // away from zero (22.5 degrees show 23), as they then go into METEO.MET and
                // the result files.
                if (!EDTEMPERATURA->text().isEmpty())
                    EDTEMPERATURA->setText(testoArrotondato(0, ConvertiInFloat(EDTEMPERATURA->text())));
                if (!EDPRESSIONE->text().isEmpty())
                    EDPRESSIONE->setText(testoArrotondato(1, ConvertiInFloat(EDPRESSIONE->text())));
                if (!EDUMIDITA->text().isEmpty())
                    EDUMIDITA->setText(testoArrotondato(0, ConvertiInFloat(EDUMIDITA->text())));
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape anywhere in the form (and in its open drop-down lists, eventFilter) presses
// "Annulla". A dialog opened over the form keeps its own Escape: a message box of a
// check, the limits or the technicians list, or a step of the test that runs over the
// form would otherwise also cancel the vehicle entry behind it, losing what was typed,
// and a test ended without results would close the form instead of leaving it open for
// another attempt. This mends lost data.
void TFORMINSERIMENTO::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        ANNULLABTN->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// An error of the showing (a booking file that cannot be read, a first-registration date
// of a heavy vehicle that is no date) leaves it: the form's modal run ends with it and its
// opener logs it.
void TFORMINSERIMENTO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_mostrato)
        return;
    m_mostrato = true;
    FormShow();
}

void TFORMINSERIMENTO::riempiTecnici()
{
    CBRESPONSABILETECNICO->clear();
    if (!m_contesto.dm)
        return;
    TDBTable& t = m_contesto.dm->RESPONSABILITECNICI;
    if (!t.active() && !t.open())
        return;
    t.refresh();
    for (t.first(); !t.eof(); t.next())
        CBRESPONSABILETECNICO->addItem(t.fieldByName("TECNICO").asString());
    CBRESPONSABILETECNICO->setItemIndex(-1);
}

// ---- showing ----

void TFORMINSERIMENTO::FormShow()
{
    TPROGRAMMA& p = *m_contesto.programma;
    if (m_contesto.traduciForm)
        m_contesto.traduciForm(this);
    scorciatoieCifre(true);
    if (QScreen* s = screen())
        ridimensiona_controlli(s->availableSize());
    riempiTecnici();

    // Fixed lists, translated.
    auto tradotte = [this](const QStringList& parole) {
        QStringList out;
        for (const QString& w : parole)
            out << T(w);
        return out;
    };
    CBAZFRENOSERVIZIO->setItems(tradotte({"LEVA1_LEVA2", "LEVA1_PEDALE1", "PEDALE"}));
    CBAZFRENOSERVIZIO->setItemIndex(2);
    for (TComboBox* c : {CBIMPIANTOSERVIZO, CBIMPIANTOSOCCORSO, CBIMPIANTOSTAZ}) {
        c->setItems(tradotte({"IDRAULICO", "PNEUMATICO", "MECCANICO", "MISTO"}));
        c->setItemIndex(0);
    }
    CBAZSTAZ->setItems(tradotte({"PEDALE", "MANO", "ELETTRICO", "NON PRESENTE"}));
    CBAZSTAZ->setItemIndex(1);
    CBTIPOSOCCORSO->setItems(QStringList{"XX", "TT", "LL", "HH", "HT"} + tradotte({"STAZIONAMENTO", "NESSUNO"}));
    CBTIPOSOCCORSO->setItemIndex(0);

    const bool rulli = p.TIPOPFR == 1;
    const bool camion = p.TIPOIMPIANTO == "AUTOCARRO";
    for (QWidget* w : std::initializer_list<QWidget*>{UTILIZZOGRUPPOASSI, EDGRUPPOASSE1, EDGRUPPOASSE2, LBGRUPPOASSE1,
                                                      LBGRUPPOASSE2})
        w->setVisible(p.impiantoMultivuvived);
    for (QWidget* w : std::initializer_list<QWidget*>{UTILIZZOMONOASSE, MODALITALATOPERLATO, SELRUOTAXRUOTA,
                                                      ckLATODESTRO, LBSELZINEPIASTRE, SELZINEPIASTRE})
        w->setVisible(!rulli);
    SELZINEPIASTRE->setItems(tradotte({"Piastre anteriore", "Piastre posteriore"}));
    SELZINEPIASTRE->setItemIndex(1);
    CKMODALITAQUAD->setVisible(rulli);
    chkOvalizzazione->setVisible(rulli && camion);

    CBCATEGORIA->setItemIndex(0);
    CBCATEGORIAENG->setItemIndex(0);
    CBCATEGORIAChange();
    EDTOTASSI->setText("2");

    for (QWidget* w : std::initializer_list<QWidget*>{LBCONVERTITORE, LBPRESSIONE, EDPNEUMOIDRAULICAANT,
                                                      EDPNEUMOIDRAULICAPOST, EDPRESSIONEDISTRIBUTORE, LBREGOLATORE,
                                                      EDREGOLATOREVUOTOCARICO, REGOLATOREVUOTOCARICOANT})
        w->setVisible(rulli && camion);

    // Environmental data from the weather folder.
    const QString meteo = platform::findFileNoCase(p.DIR_METEO, "METEO.MET");
    auto svuota = [this] {
        EDTEMPERATURA->clear();
        EDPRESSIONE->clear();
        EDUMIDITA->clear();
    };
    if (QFileInfo::exists(meteo)) {
        if (p.PROVAUFFICIALE && !camion && !DATIAMBIENTALI_VALIDI(p, meteo)) {
            svuota();
        } else if (leggiDatiAmbientali(meteo, p.DATIAMBIENTALI)) {
            EDTEMPERATURA->setText(p.DATIAMBIENTALI.TEMPERATURA);
            EDPRESSIONE->setText(p.DATIAMBIENTALI.PRESSIONE);
            EDUMIDITA->setText(p.DATIAMBIENTALI.UMIDITA);
            tagTemperatura = p.DATIAMBIENTALI.TEMPERATURA_MANUALE ? 1 : 0;
            tagPressione = p.DATIAMBIENTALI.PRESSIONE_MANUALE ? 1 : 0;
            tagUmidita = p.DATIAMBIENTALI.UMIDITA_MANUALE ? 1 : 0;
        }
    } else {
        QString altro;
        for (const char* nome : {"METEO.INI", "AMBIENTE.DAT"}) {
            const QString f = platform::findFileNoCase(p.DIR_METEO, nome);
            if (QFileInfo::exists(f)) {
                altro = f;
                break;
            }
        }
        if (!altro.isEmpty() && leggiDatiAmbientali(altro, p.DATIAMBIENTALI)) {
            EDTEMPERATURA->setText(p.DATIAMBIENTALI.TEMPERATURA);
            EDPRESSIONE->setText(p.DATIAMBIENTALI.PRESSIONE);
            EDUMIDITA->setText(p.DATIAMBIENTALI.UMIDITA);
        } else if (altro.isEmpty()) {
            svuota();
        }
    }

    const auto conf = [this](const char* c) { return m_contesto.configurazione(c).toBool(); };
    if (rulli) {
        chkOvalizzazione->setEnabled(true);
        chkOvalizzazione->setChecked(conf("OVALIZZAZIONE"));
        for (QWidget* w : std::initializer_list<QWidget*>{UTILIZZOMONOASSE, SELZINEPIASTRE, MODALITALATOPERLATO,
                                                          SELRUOTAXRUOTA})
            w->setEnabled(false);
        CBPROVASOS->setVisible(conf("PROVA_SOSPENSIONI_PRESENTE"));
        CBPROVASOS->setChecked(conf("PROVA_SOSPENSIONI_PRESENTE") && conf("PROVASOSATTIVA"));
        CBPROVADER->setVisible(conf("PROVA_DERIVA_PRESENTE"));
        CBPROVADER->setChecked(conf("PROVA_DERIVA_PRESENTE") && conf("PROVADERATTIVA"));
    } else {
        chkOvalizzazione->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{UTILIZZOMONOASSE, SELZINEPIASTRE, MODALITALATOPERLATO,
                                                          SELRUOTAXRUOTA})
            w->setEnabled(true);
    }
    AVANZAMENTOMANUALE->setEnabled(true);
    AVANZAMENTOMANUALE->setChecked(conf("AVANZAMENTOMANUALE"));

    // Vehicle types.
    if (!camion) {
        CBTIPOVEICOLO->setItems({T("LEGGERO"), T("MOTOVEICOLO")});
        CBTIPOVEICOLOENG->setItems({T("LEGGERO"), T("MOTOVEICOLO")});
        CBTIPOVEICOLO->setItemIndex(0);
        CBTIPOVEICOLOENG->setItemIndex(0);
    } else {
        CBTIPOVEICOLO->setItems({T("LEGGERO"), T("PESANTE")});
        CBTIPOVEICOLOENG->setItems({T("LEGGERO"), T("PESANTE")});
        CBTIPOVEICOLO->setItemIndex(1);
        CBTIPOVEICOLOENG->setItemIndex(1);
    }
    CBTIPOVEICOLOChange();

    // Printers.
    const QString stampante = m_contesto.configurazione("STAMPANTE").toString();
    STAMPANTE->setItems(QPrinterInfo::availablePrinterNames());
    STAMPANTE->setItemIndex(STAMPANTE->findText(stampante));

    // Description and category lists by type, in the configured edition.
    const bool pesante = CBTIPOVEICOLO->text() != T("LEGGERO") && CBTIPOVEICOLO->text() != T("MOTOVEICOLO");
    if (pesante) {
        listaDescrizioni("DescrizioneVeicolo_Pes", {}, false);
        LbStaticText42->setText(T("Pos. PRIMO impianto Freno Soccorso"));
        CBPOSRUOTASINGOLA->hide();
        // The first-registration date is read (compared with 1 January 2012 it chooses the
        // same rows either way): one that is no date ends the showing with its conversion
        // error.
        leggiDataPrimaImm();
        // Only the Italian box takes the bare codes; the English twin keeps the "code -
        // detail" entries of the type rules (same rows, same order).
        categorieDaLimiti(true, paese(), false, false);
        CBTIPOSOCCORSO->setItemIndex(1);
    } else {
        listaDescrizioni("DescrizioneVeicolo_Leg", {"QUAD"}, true);
        LbStaticText42->setText(T("Posizione Ruota Singola"));
        CBPOSRUOTASINGOLA->show();
        categorieDaLimiti(false, paese(), false);
    }
    CBCATEGORIA->setItemIndex(0);
    CBCATEGORIAENG->setItemIndex(0);
    CBDESCRIZIONEVEICOLO->setItemIndex(0);
    CBCATEGORIAChange();

    // The booking.
    const QString estensione = p.VERSIONE_FIRMWARE == 100 ? ".ACC" : ".AC2";
    // A motorcycle booked in the car folder is answered through the car folders.
    auto motoDaCartellaAuto = [&p] {
        p.MOTO_DIR_IN_PFR = p.MCTC_DIR_IN_PFR;
        p.MOTO_DIR_OUT_PFR = p.MCTC_DIR_OUT_PFR;
        p.MOTO_DIR_IN_PES = p.MCTC_DIR_IN_PES;
        p.MOTO_DIR_OUT_PES = p.MCTC_DIR_OUT_PES;
    };
    if (!protocollo.isEmpty()) {
        if (paese() == 3) {
            CARICA_VEICOLO_NORDIVA(p.VEICOLOINESAME, true);
        } else if (!FILEPRENOTAZIONE.isEmpty()) {
            // The file chosen in the pending list, the one it loaded and checked. Looked for
            // again by its booking number, a file named longer than that number would give
            // way to another booking's file of the same number, and the form would show
            // another vehicle than the one confirmed: this mends that plainly wrong result.
            // A motorcycle's that is not in the motorcycle folder came from the car folder;
            // one that is in neither folder any more is not loaded, as a motorcycle booking
            // that is not there.
            if (TIPOVEICOLO != "M") {
                CARICA_VEICOLO(FILEPRENOTAZIONE, false);
            } else if (QFileInfo::exists(FILEPRENOTAZIONE)) {
                if (p.MOTO_DIR_IN_PFR.isEmpty()
                    || !QFileInfo::exists(
                        platform::findFileNoCase(p.MOTO_DIR_IN_PFR, QFileInfo(FILEPRENOTAZIONE).fileName())))
                    motoDaCartellaAuto();
                CARICA_VEICOLO(FILEPRENOTAZIONE, false);
            }
        } else if (const QString e = platform::checkOutsideName(protocollo); !e.isEmpty()) {
            // A booking number that would name a file outside the booking folder (a path
            // separator, "..") is refused with its message and nothing is loaded: read as it
            // stands it would fill the form from any file of the disk. This mends input handled unsafely.
            platform::messageBox(e, {}, QMessageBox::Ok, QMessageBox::Warning, this);
        } else if (TIPOVEICOLO != "M") {
            CARICA_VEICOLO(platform::findFileNoCase(p.MCTC_DIR_IN_PFR, protocollo + estensione), false);
        } else {
            const QString moto = platform::findFileNoCase(p.MOTO_DIR_IN_PFR, protocollo + estensione);
            const QString auto_ = platform::findFileNoCase(p.MCTC_DIR_IN_PFR, protocollo + estensione);
            if (QFileInfo::exists(moto)) {
                CARICA_VEICOLO(moto, false);
            } else if (QFileInfo::exists(auto_)) {
                motoDaCartellaAuto();
                CARICA_VEICOLO(auto_, false);
            }
        }
    }

    // The boxes of the language in front.
    const int l = lingua();
    const bool inglese = l == 2057 || l == 2074;
    if (l == 1040 || inglese) {
        CBTIPOVEICOLO->setVisible(!inglese);
        CBCATEGORIA->setVisible(!inglese);
        CBDESCRIZIONEVEICOLO->setVisible(!inglese);
        CBTIPOVEICOLOENG->setVisible(inglese);
        CBCATEGORIAENG->setVisible(inglese);
        CBDESCRIZIONEVEICOLOENG->setVisible(inglese);
    }
}

void TFORMINSERIMENTO::ridimensiona_controlli(const QSize& schermo)
{
    // The layouts keep every control in proportion; the form takes the screen.
    if (schermo == size() || !schermo.isValid())
        return;
    resized = true;
    // The layout first takes the controls shown now (the bench's options hide some), so
    // the form's smallest size is that of what it shows.
    if (layout()) {
        layout()->activate();
        restringi(schermo);
    }
    setGeometry(0, 0, schermo.width(), schermo.height());
}

// A screen smaller than the layout at the form's fonts (800 x 600): the fonts, the spaces
// between the controls and the panels' margins shrink together until every control is on
// the screen, never below letters a bench's screen shows readably.
void TFORMINSERIMENTO::restringi(const QSize& schermo)
{
    constexpr double kPuntiMinimi = 7.0;   // letters about 9 pixels high on a 96 dpi screen
    constexpr int kPixelMinimi = 9;
    const auto scala = [](int valore, double k) { return valore > 0 ? std::max(0, static_cast<int>(valore * k)) : valore; };
    for (int giro = 0; giro < 8; ++giro) {
        const QSize minimo = layout()->totalMinimumSize();
        if (minimo.width() <= schermo.width() && minimo.height() <= schermo.height())
            return;
        const double k = std::min({1.0, static_cast<double>(schermo.width()) / std::max(1, minimo.width()),
                                   static_cast<double>(schermo.height()) / std::max(1, minimo.height())});
        QFont f = font();
        bool caratteri = false;
        if (f.pointSizeF() > 0) {
            const double punti = std::max(kPuntiMinimi, f.pointSizeF() * k);
            caratteri = punti < f.pointSizeF() - 0.05;
            f.setPointSizeF(punti);
        } else if (f.pixelSize() > 0) {
            const int pixel = std::max(kPixelMinimi, static_cast<int>(f.pixelSize() * k));
            caratteri = pixel < f.pixelSize();
            f.setPixelSize(pixel);
        }
        if (caratteri)
            setFont(f);
        bool spazi = false;
        for (QLayout* l : findChildren<QLayout*>()) {
            const QMargins m = l->contentsMargins();
            const QMargins n(scala(m.left(), k), scala(m.top(), k), scala(m.right(), k), scala(m.bottom(), k));
            spazi = spazi || n != m;
            l->setContentsMargins(n);
            if (auto* g = qobject_cast<QGridLayout*>(l)) {
                const int h = scala(g->horizontalSpacing(), k), v = scala(g->verticalSpacing(), k);
                spazi = spazi || h != g->horizontalSpacing() || v != g->verticalSpacing();
                g->setHorizontalSpacing(h);
                g->setVerticalSpacing(v);
            } else if (l->spacing() > 0) {
                spazi = spazi || scala(l->spacing(), k) != l->spacing();
                l->setSpacing(scala(l->spacing(), k));
            }
        }
        if (!caratteri && !spazi)
            return;   // as small as it reads: nothing left to shrink
        layout()->activate();
    }
}

void TFORMINSERIMENTO::listaDescrizioni(const QString& lista, const QStringList& aggiunta, bool traduciAggiunta)
{
    QStringList voci;
    if (m_contesto.getLista)
        voci = m_contesto.getLista(lista).split("\r\n", Qt::SkipEmptyParts);
    for (const QString& a : aggiunta)
        voci << (traduciAggiunta ? T(a) : a);
    if (m_contesto.programma->TIPOIMPIANTO == "MOTO" && lista == "DescrizioneVeicolo_Leg")
        voci.erase(std::remove_if(voci.begin(), voci.end(), [](const QString& v) { return !v.startsWith('L'); }),
                   voci.end());
    // The description shown stays when the new list offers it.
    const QString prima = CBDESCRIZIONEVEICOLO->text();
    CBDESCRIZIONEVEICOLO->setItems(voci);
    if (const int i = CBDESCRIZIONEVEICOLO->findText(prima); i >= 0)
        CBDESCRIZIONEVEICOLO->setItemIndex(i);
}

// The category lists from the limits table: each row of the kind and edition, with its
// detail when `conDettaglio`; on a motorcycle plant only the L categories, added to both
// boxes or to neither. Without `ancheInglese` the English box keeps its list.
void TFORMINSERIMENTO::categorieDaLimiti(bool pesante, int paeseFiltro, bool conDettaglio, bool ancheInglese)
{
    QStringList it, en;
    if (m_contesto.dm) {
        TDBTable& limiti = m_contesto.dm->LIMITI;
        const FILTROLIMITI f = FILTRO_LIMITI_TIPO(pesante, paeseFiltro);
        limiti.setFilter(f.where, f.binds);
        limiti.setFiltered(true);
        if (limiti.active() ? limiti.refresh() : limiti.open()) {
            const bool moto = m_contesto.programma->TIPOIMPIANTO == "MOTO";
            // Every row gives an entry: the Serbian edition's two rows of a category (first
            // registered before 2017 and from 2017 on) give it twice, and either entry
            // chooses the row of the vehicle's registration (by its code).
            for (limiti.first(); !limiti.eof(); limiti.next()) {
                const QString cat = limiti.fieldByName("CATEGORIA").asString();
                if (!pesante && moto && !cat.startsWith('L'))
                    continue;
                if (conDettaglio) {
                    const QString dett = limiti.fieldByName("DETTAGLIO").asString();
                    it << cat + " - " + (pesante ? dett : T(dett));
                    en << cat + " - " + limiti.fieldByName("DETTAGLIOENG").asString();
                } else {
                    it << cat;
                    en << cat;
                }
            }
        }
        limiti.setFiltered(false);
    }
    CBCATEGORIA->setItems(it);
    if (ancheInglese)
        CBCATEGORIAENG->setItems(en);
}

// ---- category and type rules ----

void TFORMINSERIMENTO::applicaCasella(TComboBox* box, const CASELLA& c, bool traduci)
{
    if (c.lista) {
        QStringList voci;
        for (const QString& v : *c.lista)
            voci << (traduci ? T(v) : v);
        box->setItems(voci);
    }
    if (c.svuota)
        box->setText({});
    if (c.indice)
        box->setItemIndex(*c.indice);
    if (c.abilitata)
        box->setEnabled(*c.abilitata);
}

void TFORMINSERIMENTO::nonPresenteStaccaAssi()
{
    if (CBAZSTAZ->text() == T("NON PRESENTE"))
        for (QCheckBox* a : ASSE)
            a->setChecked(false);
}

void TFORMINSERIMENTO::CBCATEGORIAChange()
{
    TPROGRAMMA& p = *m_contesto.programma;
    const QString codice = CODICE_CATEGORIA(CBCATEGORIA->text());
    if (m_contesto.dm) {
        const std::optional<RIGALIMITI> riga =
            CERCA_LIMITI(m_contesto.dm->LIMITI, paese(), DATA_DA_NUMERO(p.VEICOLOINESAME.DATAPRIMAIMM), codice);
        if (riga) {
            CBDESCRIZIONEVEICOLO->setText(T(riga->DESCRIZIONE));
            CBDESCRIZIONEVEICOLOENG->setText(riga->DESCRIZIONEENG);
        }
    }
    CBSCHEMAFRENOSEERVIZIO->hide();
    LBSCHEMAFRENOSERVIZIO->hide();
    CBTIPOSOCCORSO->show();
    LBTIPOSOCCORSO->show();
    LBTIPOSOCCORSO->setText(T("Schema Freno Soccorso"));

    // A booking's own brake data are never overwritten by the defaults.
    if (codice.isEmpty() || !protocollo.isEmpty())
        return;
    const bool pesante = CBTIPOVEICOLO->text() == T("PESANTE");
    const std::optional<DEFAULTFRENI> f = DEFAULT_FRENI(codice, pesante);
    if (!f)
        return;
    if (!f->listaDescrizioni.isEmpty()) {
        listaDescrizioni(f->listaDescrizioni, f->aggiuntaDescrizioni, !f->ruoteL);
        CBDESCRIZIONEVEICOLO->setEnabled(true);
    }
    if (f->ruoteL) {
        mostraSchemaServizio();
        LBSCHEMAFRENOSERVIZIO->setText(T("Schema Freno Servizio"));
    }
    applicaCasella(CBAZFRENOSERVIZIO, f->AZFRENOSERVIZIO, true);
    applicaCasella(CBSCHEMAFRENOSEERVIZIO, f->SCHEMAFRENOSERVIZIO, false);
    applicaCasella(CBIMPIANTOSOCCORSO, f->IMPIANTOSOCCORSO, true);
    applicaCasella(CBIMPIANTOSTAZ, f->IMPIANTOSTAZ, true);
    applicaCasella(CBAZSTAZ, f->AZSTAZ, true);
    nonPresenteStaccaAssi();
    applicaCasella(CBTIPOSOCCORSO, f->TIPOSOCCORSO, true);
    applicaCasella(CBPOSRUOTASINGOLA, f->POSRUOTASINGOLA, true);
}

void TFORMINSERIMENTO::CBTIPOVEICOLOChange()
{
    const QString tipo = CBTIPOVEICOLO->text();
    const bool pesante = tipo != T("LEGGERO") && tipo != T("MOTOVEICOLO");
    if (pesante) {
        listaDescrizioni("DescrizioneVeicolo_Pes", {}, false);
        LbStaticText42->setText(T("Pos. PRIMO impianto Freno Soccorso"));
        CBPOSRUOTASINGOLA->hide();
        CBIMPIANTOSERVIZO->setItemIndex(1);
        CBIMPIANTOSOCCORSO->setItemIndex(1);
        // The rows are those of every heavy vehicle of the edition, whatever the first
        // registration (compared with 1 January 2012 below, it chooses the same rows).
        categorieDaLimiti(true, paese(), true);
        CBCATEGORIA->setItemIndex(0);
        CBTIPOSOCCORSO->setItemIndex(1);
    } else {
        listaDescrizioni("DescrizioneVeicolo_Leg", {"QUAD"}, false);
        LbStaticText42->setText(T("Posizione Ruota Singola"));
        CBPOSRUOTASINGOLA->show();
        categorieDaLimiti(false, paese() == 3 ? 3 : 0, true);
        CBCATEGORIA->setItemIndex(0);
        CBCATEGORIAENG->setItemIndex(0);
    }
    CBCATEGORIAChange();
    // A heavy vehicle's first-registration date is read once its categories, descriptions
    // and brake boxes are those of the heavy type: one that is no date stops here with its
    // conversion error. Stopped where the date is compared, before the category lists,
    // the rules would leave a heavy vehicle with the light vehicles' categories and
    // description, and a confirmation would store and judge it by them. This mends that
    // plainly wrong result.
    if (pesante)
        leggiDataPrimaImm();
}

void TFORMINSERIMENTO::leggiDataPrimaImm() const
{
    const QString testo = EDDATAPRIMAIMM->text();
    if (!testo.isEmpty() && !LEGGI_DATA_INSERIMENTO(testo))
        throw std::invalid_argument(erroreData(testo).toLocal8Bit().toStdString());
}

// The type chosen by the operator: a conversion error of the rules goes to the
// application's error report, and the form stays open for the date to be corrected.
void TFORMINSERIMENTO::tipoScelto(const std::function<void()>& regole)
{
    try {
        regole();
    } catch (const std::invalid_argument& e) {
        platform::Applicazione::rapportoErrore(QString::fromLocal8Bit(e.what()), this);
    }
}

void TFORMINSERIMENTO::CBCATEGORIAENGChange()
{
    CBCATEGORIA->setItemIndex(CBCATEGORIAENG->currentIndex());
    CBCATEGORIAChange();
}

void TFORMINSERIMENTO::CBTIPOVEICOLOENGChange()
{
    CBTIPOVEICOLO->setItemIndex(CBTIPOVEICOLOENG->currentIndex());
    CBTIPOVEICOLOChange();
    CBCATEGORIAChange();
}

// ---- loading ----

void TFORMINSERIMENTO::impostaDataPrenotazione(const QString& ddmmyyyy)
{
    if (ddmmyyyy.size() == 8)
        EDDATAPRIMAIMM->setText(DATA_PRENOTAZIONE_A_TESTO(ddmmyyyy));
}

void TFORMINSERIMENTO::impostaAssiStazionamento(const QString& posizioni)
{
    if (posizioni.isEmpty())
        return;
    for (int i = 0; i < 7; ++i)
        ASSE[static_cast<size_t>(i)]->setChecked(posizioni.mid(i, 1) == "S");
}

void TFORMINSERIMENTO::CARICA_VEICOLO(const QString& file, bool sbloccato)
{
    const TPROGRAMMA& p = *m_contesto.programma;
    const platform::IniFile ini(file);
    auto leggi = [&ini](const char* sezione, const char* chiave) { return ini.readString(sezione, chiave); };
    const char* pr = "Prenotazione";
    const char* lb = "DatiLibrettoVeicolo";
    EDDENOMINAZIONE->setText(leggi(pr, "CognomeDenominazione"));
    EDNOME->setText(leggi(pr, "Nome"));
    EDINDIRIZZO->setText(leggi(pr, "Indirizzo"));
    EDCAP->setText(leggi(pr, "CAP"));
    EDCITTA->setText(leggi(pr, "Citta"));
    EDPROVINCIA->setText(leggi(pr, "Provincia"));
    CBRESPONSABILETECNICO->setText(leggi(pr, "Operatore"));
    EDTARGA->setText(leggi(lb, "Targa"));
    EDTELAIO->setText(leggi(lb, "Telaio"));
    CBTIPOVEICOLO->setText(leggi(lb, "TipoVeicolo"));
    EDFABBRICA->setText(leggi(lb, "Fabbrica"));
    EDTIPO->setText(leggi(lb, "Tipo"));
    EDKM->setText(leggi(lb, "Km"));
    if (!leggi(lb, "NumTotalePosti").isEmpty())
        EDNUMTOTPOSTI->setText(leggi(lb, "NumTotalePosti"));
    EDMASSAVEICOLO->setText(leggi(lb, "Tara"));
    EDMASSCOMP->setText(leggi(lb, "MassaComplessiva"));
    EDMASSARIMO->setText(leggi(lb, "MassaRimorchiabile"));
    (leggi(lb, "AutorizzatoTraino") == "S" ? TRAINOSI : TRAINONO)->setChecked(true);
    (leggi(lb, "Veicolo4WD") == "S" ? IMPIANTO4WDSI : IMPIANTO4WDNO)->setChecked(true);
    (leggi(lb, "ImpiantoABS") == "S" ? ABSSI : ABSNO)->setChecked(true);

    const bool pesante = CBTIPOVEICOLO->text().toUpper() == T("PESANTE");
    if (p.VERSIONE_FIRMWARE != 100) {
        CBCATEGORIA->setText(leggi(lb, "CategoriaInternazionale"));
        CBCATEGORIAChange();
        CBAZSTAZ->setText(leggi(lb, "AzionamentoFrenoStazionamento"));
        impostaDataPrenotazione(leggi(lb, "DataPrimaImm"));
        if (!leggi(lb, "NumTotaleAssi").isEmpty())
            EDTOTASSI->setText(leggi(lb, "NumTotaleAssi"));
        impostaAssiStazionamento(leggi(lb, "PosAssiStaz"));
        const QString ruota = leggi(lb, "AsseRuotaSingola");
        if (ruota == "1" || ruota == "2")
            CBPOSRUOTASINGOLA->setItemIndex(ruota.toInt() - 1);
        CBAZFRENOSERVIZIO->setText(leggi(lb, "AzionamentoFrenoServizio"));
        CBIMPIANTOSERVIZO->setText(leggi(lb, "ImpFrenanteServ"));
        if (CBCATEGORIA->text().startsWith('L')) {
            CBSCHEMAFRENOSEERVIZIO->setText(leggi(lb, "ImpiantoFrenoMoto"));
            mostraSchemaServizio();
        }
        CBIMPIANTOSOCCORSO->setText(leggi(lb, "ImpFrenanteSocc"));
        CBIMPIANTOSTAZ->setText(leggi(lb, "ImpFrenanteStaz"));
        if (pesante) {
            EDPRESSIONEDISTRIBUTORE->setText(leggi(lb, "PressioneRiferimento"));
            EDPNEUMOIDRAULICAANT->setText(leggi(lb, "FattoreConversione"));
            EDPNEUMOIDRAULICAPOST->setText(leggi(lb, "FattoreConversione"));
            CBTIPOSOCCORSO->setText(leggi(lb, "FrenoSoccorsoPesanti"));
        }
    } else {
        if (const QString anno = leggi(lb, "AnnoPrimaImm"); !anno.isEmpty())
            EDDATAPRIMAIMM->setText("01/01/" + anno);
        const QString descrizione = leggi(lb, "DescrizioneVeicolo");
        CBDESCRIZIONEVEICOLO->setText(descrizione);
        categoriaDaDescrizione(descrizione);
        CBAZSTAZ->setText(leggi(lb, "FrenoStazionamento"));
        if (CBCATEGORIA->text().startsWith('L')) {
            CBAZFRENOSERVIZIO->setItemIndex(-1);
            const QString c1 = leggi(lb, "TipoComando1Freno");
            const QString c2 = leggi(lb, "TipoComando2Freno");
            if (c1 == "LEVA" && c2 == "LEVA")
                CBAZFRENOSERVIZIO->setItemIndex(0);
            else if (c1 == "LEVA" && c2 == "PEDALE")
                CBAZFRENOSERVIZIO->setItemIndex(1);
            else if (c1 == "PEDALE")
                CBAZFRENOSERVIZIO->setItemIndex(2);
            if (CBAZFRENOSERVIZIO->currentIndex() < 0) {
                const QString modo = leggi(lb, "ModoFreno");
                CBAZFRENOSERVIZIO->setItemIndex(modo == "LEVA1_PEDALE" ? 1 : modo == "LEVA1_LEVA2" ? 0 : 2);
            }
        } else {
            const QString tipo = CBTIPOVEICOLO->text().toUpper();
            CBAZFRENOSERVIZIO->setText(tipo == T("LEGGERO") || tipo == T("PESANTE") ? "PEDALE" : QString());
            CBAZFRENOSERVIZIO->setEnabled(true);
        }
    }
    nonPresenteStaccaAssi();
    // The booking's secondary-brake layout is what the box shows (and what the
    // confirmation then stores): a booking read the other way round would hand the test
    // the form's default instead, with the panel locked against any correction.
    if (p.VEICOLOINESAME.CATEGORIA != "AUTOCARRO")
        CBTIPOSOCCORSO->setText(leggi(lb, "FrenoSoccorso"));
    if (p.VERSIONE_FIRMWARE != 100 && !sbloccato) {
        Panel1->setEnabled(false);
        CBRESPONSABILETECNICO->setEnabled(false);
    }
}

void TFORMINSERIMENTO::CARICA_VEICOLO_NORDIVA(const VEICOLO& veicolo, bool sbloccato)
{
    const VEICOLO v = veicolo;
    const TPROGRAMMA& p = *m_contesto.programma;
    EDDENOMINAZIONE->setText(v.COGNOME);
    EDNOME->setText(v.NOME);
    EDINDIRIZZO->setText(v.INDIRIZZO);
    EDCAP->setText(v.CAP);
    EDCITTA->setText(v.CITTA);
    EDPROVINCIA->setText(v.PROV);
    CBRESPONSABILETECNICO->setText(v.OPERATORE);
    EDTARGA->setText(v.TARGA);
    EDTELAIO->setText(v.TELAIO);
    CBTIPOVEICOLO->setText(v.TIPOVEICOLO);
    EDFABBRICA->setText(v.FABBRICA);
    EDTIPO->setText(v.TIPO);
    EDKM->setText(v.KM);
    if (v.NUMTOTPOSTI > 0)
        EDNUMTOTPOSTI->setText(QString::number(v.NUMTOTPOSTI));
    EDMASSAVEICOLO->setText(v.TARA);
    EDMASSCOMP->setText(QString::number(v.PORTCOMP, 'f', 0));
    EDMASSARIMO->setText(QString::number(v.PORTRIMO, 'f', 0));
    (v.AUTORIZZATOALTRAINO ? TRAINOSI : TRAINONO)->setChecked(true);
    (v.VEICOLO4WD ? IMPIANTO4WDSI : IMPIANTO4WDNO)->setChecked(true);
    (v.IMPIANTOABS ? ABSSI : ABSNO)->setChecked(true);
    if (p.VERSIONE_FIRMWARE != 100) {
        CBCATEGORIA->setText(v.CATEGORIAINT);
        CBCATEGORIAChange();
        CBAZSTAZ->setText(v.AZIONAMENTOFRENOSTAZ);
        impostaDataPrenotazione(v.DATAPRIMAIMMORIG);
        EDTOTASSI->setText(QString::number(v.NUMASSI));
        impostaAssiStazionamento(v.POSASSISTAZIONAMENTO);
        if (v.ASSERUOTASINGOLA == 1 || v.ASSERUOTASINGOLA == 2)
            CBPOSRUOTASINGOLA->setItemIndex(v.ASSERUOTASINGOLA - 1);
        CBAZFRENOSERVIZIO->setText(v.FRENOSERVIZIO);
        CBIMPIANTOSERVIZO->setText(v.IMPIANTOFRENOSERVIZIO);
        if (CBCATEGORIA->text().startsWith('L')) {
            CBSCHEMAFRENOSEERVIZIO->setText(v.IMPIANTOFRENOMOTO);
            mostraSchemaServizio();
        }
        CBIMPIANTOSOCCORSO->setText(v.IMPIANTOFRENOSOCCORSO);
        CBIMPIANTOSTAZ->setText(v.IMPIANTOFRENOSTAZIONAMENTO);
        if (CBTIPOVEICOLO->text() == T("PESANTE")) {
            EDPRESSIONEDISTRIBUTORE->setText(QString::number(v.PRESSIONEDISTRIBUTORE, 'f', 2));
            EDPNEUMOIDRAULICAANT->clear();
            EDPNEUMOIDRAULICAPOST->clear();
            CBTIPOSOCCORSO->setText({});
        }
    } else {
        if (!v.ANNOPRIMAIMM.isEmpty())
            EDDATAPRIMAIMM->setText("01/01/" + v.ANNOPRIMAIMM);
        const QString descrizione = T(v.DESCRIZIONEVEICOLO);
        CBDESCRIZIONEVEICOLO->setText(descrizione);
        categoriaDaDescrizione(descrizione);
    }
    nonPresenteStaccaAssi();
    // The record's secondary-brake layout into the box, but an empty one does not empty
    // it. The alternate source's vehicle file carries no layout (and a booking may carry
    // none), so the record's field is mostly empty: emptying the box would start every such test with no secondary-brake
    // layout, whose efficiency is then neither computed nor judged while the source's
    // result file still declares a secondary brake (a missing check passed as done). This
    // mends that failure reported as success: the box keeps the layout it shows (the form's first one, or the
    // one the category rules chose), for the operator to confirm or change (this form is
    // never locked).
    if (v.CATEGORIA != "AUTOCARRO" && !v.FRENOSOCCORSO.isEmpty())
        CBTIPOSOCCORSO->setText(v.FRENOSOCCORSO);
    if (p.VERSIONE_FIRMWARE != 100 && !sbloccato) {
        Panel1->setEnabled(false);
        CBRESPONSABILETECNICO->setEnabled(false);
    }
}

// A protocol-100 description sets the category of a two- or three-wheeler, then the
// category rules run.
void TFORMINSERIMENTO::categoriaDaDescrizione(const QString& descrizione)
{
    if (descrizione.startsWith('L'))
        CBCATEGORIA->setText(descrizione);
    const QString d = descrizione.toUpper();
    if (d == "CICLOMOTORE")
        CBCATEGORIA->setText("L1e");
    else if (d == "MOTOCICLO")
        CBCATEGORIA->setText("L3e");
    else if (d == "TRICICLO")
        CBCATEGORIA->setText("L5e");
    else if (d == "QUADRICICLO")
        CBCATEGORIA->setText("L6e");
    CBCATEGORIAChange();
}

// The service-brake layout of an L vehicle takes the place of the secondary layout.
void TFORMINSERIMENTO::mostraSchemaServizio()
{
    CBTIPOSOCCORSO->hide();
    LBTIPOSOCCORSO->hide();
    CBSCHEMAFRENOSEERVIZIO->show();
    LBSCHEMAFRENOSERVIZIO->show();
}

// ---- small handlers ----

void TFORMINSERIMENTO::EDTOTASSIChange()
{
    if (EDTOTASSI->text().isEmpty())
        return;
    bool ok = false;
    int n = EDTOTASSI->text().toInt(&ok);
    if (!ok)
        n = 0;
    for (int i = 0; i < 7; ++i) {
        ASSE[static_cast<size_t>(i)]->setEnabled(i < n);
        FSASSE[static_cast<size_t>(i)]->setEnabled(i < n);
    }
}

void TFORMINSERIMENTO::ASSEClick(int indice)
{
    const bool qualcuno = std::any_of(ASSE.begin(), ASSE.end(), [](QCheckBox* c) { return c->isChecked(); });
    if (qualcuno && CBAZSTAZ->text() == T("NON PRESENTE")) {
        platform::showMessage(T("ATTENZIONE. Selezionare prima il tipo di azionamento del freno di stazionamento"),
                              this);
        ASSE[static_cast<size_t>(indice)]->setChecked(false);
    } else if (!qualcuno) {
        CBAZSTAZ->setItemIndex(3);
    }
}

void TFORMINSERIMENTO::FSASSEClick(int indice)
{
    const auto spuntati = std::count_if(FSASSE.begin(), FSASSE.end(), [](QCheckBox* c) { return c->isChecked(); });
    // An axle count that is no number (the box emptied) has nothing to compare with: the
    // click stands, where reading it would end the handler with a conversion error.
    bool ok = false;
    const int assi = EDTOTASSI->text().toInt(&ok);
    if (ok && spuntati >= assi) {
        platform::showMessage(T("Attenzione, un singolo impianto di soccorso non può interessare TUTTI gli assi"),
                              this);
        FSASSE[static_cast<size_t>(indice)]->setChecked(false);
    }
}

void TFORMINSERIMENTO::CBAZSTAZChange() { nonPresenteStaccaAssi(); }

void TFORMINSERIMENTO::CKMODALITAQUADClick()
{
    if (CKMODALITAQUAD->isChecked())
        CBDESCRIZIONEVEICOLO->setText("QUAD");
}

void TFORMINSERIMENTO::UTILIZZOMONOASSEClick() { SELZINEPIASTRE->setEnabled(UTILIZZOMONOASSE->isChecked()); }

void TFORMINSERIMENTO::UTILIZZOGRUPPOASSIClick()
{
    EDGRUPPOASSE1->setEnabled(UTILIZZOGRUPPOASSI->isChecked());
    EDGRUPPOASSE2->setEnabled(UTILIZZOGRUPPOASSI->isChecked());
}

void TFORMINSERIMENTO::Image2Click()
{
    // An exception while the list is open or the operators are read again is swallowed:
    // the entry form stays as it was.
    try {
        {
            TFORMRESPONSABILETECNICO tecnici(m_contesto, this);
            platform::eseguiModale(tecnici);
        }
        riempiTecnici();
    } catch (const std::exception&) {
    }
}

// ---- limits ----

void TFORMINSERIMENTO::limitiBtnClick()
{
    int posti = 0;
    if (!EDNUMTOTPOSTI->text().isEmpty()) {
        bool ok = false;
        posti = EDNUMTOTPOSTI->text().toInt(&ok);
        if (!ok)
            return;
    }
    if (EDDATAPRIMAIMM->text().isEmpty()) {
        platform::showMessage(T("Immettere la data di prima immatricolazione"), this);
        return;
    }
    const std::optional<QDate> data = LEGGI_DATA_INSERIMENTO(EDDATAPRIMAIMM->text());
    if (!data) {
        platform::showMessage(T("Immettere la data di prima immatricolazione nel formato corretto"), this);
        return;
    }
    INGRESSOLIMITI in;
    in.codice = CODICE_CATEGORIA(CBCATEGORIA->text());
    in.abs = ABSSI->isChecked();
    in.traino = TRAINOSI->isChecked();
    in.leggeroOMoto = CBTIPOVEICOLO->text() == T("LEGGERO") || CBTIPOVEICOLO->text() == T("MOTOVEICOLO");
    in.soccorsoStazionamento = CBTIPOSOCCORSO->text() == T("STAZIONAMENTO");
    const QString servizio = CBAZFRENOSERVIZIO->text();
    in.servizioPedale = servizio == T("PEDALE") || servizio == T("LEVA1_PEDALE1");
    in.servizioLeva = servizio == T("LEVA1_LEVA2") || servizio == T("LEVA1_PEDALE1");
    const QString staz = CBAZSTAZ->text();
    in.azionamentoStaz = staz == T("MANO") ? "MANO" : staz == T("PEDALE") ? "PEDALE" : QString();
    in.descrizione = CBDESCRIZIONEVEICOLO->text();
    in.posti = posti;
    in.data = *data;
    std::optional<RIGALIMITI> riga;
    if (m_contesto.dm)
        riga = CERCA_LIMITI(m_contesto.dm->LIMITI, paese(), *data, in.codice);
    TLimiti dialogo(m_contesto, this);
    dialogo.mostra(TESTI_LIMITI(in, riga));
    dialogo.exec();
}

// ---- the confirmation ----

DATIINSERIMENTO TFORMINSERIMENTO::dati() const
{
    DATIINSERIMENTO d;
    d.OPERATORE = CBRESPONSABILETECNICO->text();
    d.DENOMINAZIONE = EDDENOMINAZIONE->text();
    d.NOME = EDNOME->text();
    d.INDIRIZZO = EDINDIRIZZO->text();
    d.CAP = EDCAP->text();
    d.CITTA = EDCITTA->text();
    d.PROVINCIA = EDPROVINCIA->text();
    d.TARGA = EDTARGA->text();
    d.TELAIO = EDTELAIO->text();
    d.FABBRICA = EDFABBRICA->text();
    d.TIPO = EDTIPO->text();
    d.KM = EDKM->text();
    d.DATAPRIMAIMM = EDDATAPRIMAIMM->text();
    d.NUMTOTPOSTI = EDNUMTOTPOSTI->text();
    d.MASSAVEICOLO = EDMASSAVEICOLO->text();
    d.MASSCOMP = EDMASSCOMP->text();
    d.MASSARIMO = EDMASSARIMO->text();
    d.TOTASSI = EDTOTASSI->text();
    d.TRAINO = TRAINOSI->isChecked();
    d.IMPIANTO4WD = IMPIANTO4WDSI->isChecked();
    d.ABS = ABSSI->isChecked();
    d.TIPOVEICOLO = CBTIPOVEICOLO->text();
    d.TIPOVEICOLOINDICE = CBTIPOVEICOLO->currentIndex();
    d.CATEGORIA = CBCATEGORIA->text();
    d.DESCRIZIONE = CBDESCRIZIONEVEICOLO->text();
    d.AZFRENOSERVIZIO = CBAZFRENOSERVIZIO->text();
    d.AZFRENOSERVIZIOINDICE = CBAZFRENOSERVIZIO->currentIndex();
    d.IMPIANTOSERVIZIO = CBIMPIANTOSERVIZO->text();
    d.IMPIANTOSERVIZIOINDICE = CBIMPIANTOSERVIZO->currentIndex();
    d.SCHEMAFRENOSERVIZIO = CBSCHEMAFRENOSEERVIZIO->text();
    d.IMPIANTOSOCCORSO = CBIMPIANTOSOCCORSO->text();
    d.IMPIANTOSOCCORSOINDICE = CBIMPIANTOSOCCORSO->currentIndex();
    d.TIPOSOCCORSO = CBTIPOSOCCORSO->text();
    d.TIPOSOCCORSOINDICE = CBTIPOSOCCORSO->currentIndex();
    d.TIPOSOCCORSOVOCI = CBTIPOSOCCORSO->count();
    d.IMPIANTOSTAZ = CBIMPIANTOSTAZ->text();
    d.IMPIANTOSTAZINDICE = CBIMPIANTOSTAZ->currentIndex();
    d.AZSTAZ = CBAZSTAZ->text();
    d.AZSTAZINDICE = CBAZSTAZ->currentIndex();
    for (size_t i = 0; i < 7; ++i) {
        d.ASSI[i] = ASSE[i]->isChecked();
        d.FSASSI[i] = FSASSE[i]->isChecked();
    }
    d.POSRUOTASINGOLAINDICE = CBPOSRUOTASINGOLA->currentIndex();
    d.PRESSIONEDISTRIBUTORE = EDPRESSIONEDISTRIBUTORE->text();
    d.PNEUMOIDRAULICAANT = EDPNEUMOIDRAULICAANT->text();
    d.PNEUMOIDRAULICAPOST = EDPNEUMOIDRAULICAPOST->text();
    d.REGOLATOREVUOTOCARICO = EDREGOLATOREVUOTOCARICO->text();
    d.REGOLATOREVUOTOCARICOANT = REGOLATOREVUOTOCARICOANT->isChecked();
    d.LATOPERLATO = MODALITALATOPERLATO->isChecked();
    d.MONOASSE = UTILIZZOMONOASSE->isChecked();
    d.GRUPPOASSI = UTILIZZOGRUPPOASSI->isChecked();
    d.LATODESTRO = ckLATODESTRO->isChecked();
    d.RUOTAPERUOTA = SELRUOTAXRUOTA->isChecked();
    d.PIASTREANTERIORI = SELZINEPIASTRE->currentIndex() == 0;
    return d;
}

bool TFORMINSERIMENTO::rifiuta(const ESITOCONFERMA& esito)
{
    if (esito.ok())
        return false;
    platform::showMessage(T(esito.messaggio), this);
    if (QWidget* w = findChild<QWidget*>(esito.controllo))
        w->setFocus();
    return true;
}

void TFORMINSERIMENTO::OKBTNClick()
{
    TPROGRAMMA& p = *m_contesto.programma;
    VEICOLO& v = p.VEICOLOINESAME;
    const DATIINSERIMENTO d = dati();
    CONTESTOCONFERMA c;
    c.LINGUA = lingua();
    c.PAESE = paese();
    c.TIPOIMPIANTO = p.TIPOIMPIANTO;
    c.PROVAUFFICIALE = p.PROVAUFFICIALE;
    c.FLAG_FORZE_ESTRAPOLATE = p.FLAG_FORZE_ESTRAPOLATE;
    c.traduci = m_contesto.traduci;
    c.inItaliano = m_contesto.inItaliano;
    if (rifiuta(CONTROLLI_CONFERMA(d, c, v)))
        return;

    // Test options into the configuration. A row the database cannot open, edit or save ends
    // the confirmation with the database's error in the application's error report, and no
    // test starts. The refused values are dropped from the row: kept pending, the next save
    // of the row by any form would fail as well or write them unasked (corrupted data).
    if (m_contesto.dm) {
        TDBTable& conf = m_contesto.dm->CONFIGURAZIONE;
        QString errore;
        const auto imposta = [&conf, &errore](const char* colonna, const QVariant& valore) {
            if (conf.fieldByName(colonna).setValue(valore))
                return true;
            errore = conf.hasField(colonna) ? conf.lastError()
                                            : QString("Field '%1' not found").arg(QLatin1String(colonna));
            return false;
        };
        bool salvata = (conf.active() || conf.open()) && conf.edit();
        if (!salvata)
            errore = conf.lastError();
        salvata = salvata && imposta("STAMPANTE", STAMPANTE->text())
                  && imposta("AVANZAMENTOMANUALE", AVANZAMENTOMANUALE->isChecked())
                  && imposta("PROVASOSATTIVA", CBPROVASOS->isChecked())
                  && imposta("PROVADERATTIVA", CBPROVADER->isChecked())
                  && imposta("OVALIZZAZIONE", chkOvalizzazione->isChecked());
        if (salvata && !conf.post()) {
            salvata = false;
            errore = conf.lastError();
        }
        if (!salvata) {
            conf.cancel();
            platform::Applicazione::rapportoErrore(errore, this);
            return;
        }
    }

    // Environmental data of the test into the program folder's weather file.
    auto manuale = [](int tag, const QString& testo) { return tag == 1 ? "#" + testo : testo; };
    p.DATIAMBIENTALIINS.TEMPERATURA = manuale(tagTemperatura, EDTEMPERATURA->text());
    p.DATIAMBIENTALIINS.PRESSIONE = manuale(tagPressione, EDPRESSIONE->text());
    p.DATIAMBIENTALIINS.UMIDITA = manuale(tagUmidita, EDUMIDITA->text());
    p.IDSTAMPANTE = STAMPANTE->currentIndex();
    scriviDatiAmbientali(p.EXE_DIR + "/METEO.MET", p.DATIAMBIENTALIINS);

    if (rifiuta(COMPILA_VEICOLO(d, c, v)))
        return;

    // The vehicle copy, named after the plate (or the chassis number). A vehicle with
    // neither is refused here ("Nome non valido: vuoto"), free test or not: its files
    // would all be named by an empty name (".ac2", ARCHIVIO/".PDF", ".PFR"), so two such
    // vehicles would overwrite each other's copy, report and archive, and the archive
    // could not tell them apart. This mends corrupted data; the operator types either number.
    QString errore;
    const QString copia = PERCORSO_COPIA_VEICOLO(p.EXE_DIR, v.TARGA, v.TELAIO, &errore);
    if (copia.isEmpty()) {
        platform::messageBox(T(errore), {}, QMessageBox::Ok, QMessageBox::Warning, this);
        EDTARGA->setFocus();
        return;
    }
    // A first-registration date that cannot be read, or a copy that cannot be written, ends
    // the confirmation with the conversion or write error in the application's error report;
    // the form stays open and no test starts.
    if (!SALVA_VEICOLO(copia, d, v.TIPOVEICOLO, m_contesto.traduci, &errore)) {
        platform::Applicazione::rapportoErrore(errore, this);
        return;
    }

    p.FLAG_FORZE_ESTRAPOLATE = p.TIPOIMPIANTO == "AUTOCARRO" && v.CATEGORIA == "AUTOCARRO"
                               && m_contesto.configurazione("CALCOLOFORZEESTRAPOLATE").toBool();

    // Thresholds of the category.
    const QString codice = CODICE_CATEGORIA(d.CATEGORIA);
    std::optional<RIGALIMITI> riga;
    if (m_contesto.dm)
        riga = CERCA_LIMITI(m_contesto.dm->LIMITI, c.PAESE, DATA_DA_NUMERO(v.DATAPRIMAIMM), codice);
    // A category without its limits row is refused here. Mends a plainly wrong result: the test would
    // start with the thresholds left from before (0 on a fresh start), and every
    // efficiency would pass against a limit of 0 on screen, in the signed file and on paper.
    if (!riga) {
        rifiuta({"Limiti di riferimento non presenti per la categoria selezionata", "CBCATEGORIA"});
        return;
    }
    SOGLIEPROVA s{p.SOGLIAEFFSERVIZIO, p.SOGLIAASSEPOSTERIORE, p.SOGLIAOVALIZZAZIONE, p.SOGLIAEFFFRENOSTAZ,
                  p.SOGLIADISSSERVIZIO, p.SOGLIADISSFRENOSTAZ, p.SOGLIADISSSOCCORSO, p.SOGLIAEFFFRENOSTAZCOMB,
                  p.SOGLIAFORZAPEDALE, p.SOGLIAFORZASTAZ, p.SOGLIAFORZALEVA, p.SOGLIADERIVA, p.SOGLIAEFFSOCCORSO};
    APPLICA_SOGLIE(riga, v, m_contesto.traduci, s);
    p.SOGLIAEFFSERVIZIO = s.SOGLIAEFFSERVIZIO;
    p.SOGLIAASSEPOSTERIORE = s.SOGLIAASSEPOSTERIORE;
    p.SOGLIAOVALIZZAZIONE = s.SOGLIAOVALIZZAZIONE;
    p.SOGLIAEFFFRENOSTAZ = s.SOGLIAEFFFRENOSTAZ;
    p.SOGLIADISSSERVIZIO = s.SOGLIADISSSERVIZIO;
    p.SOGLIADISSFRENOSTAZ = s.SOGLIADISSFRENOSTAZ;
    p.SOGLIADISSSOCCORSO = s.SOGLIADISSSOCCORSO;
    p.SOGLIAEFFFRENOSTAZCOMB = s.SOGLIAEFFFRENOSTAZCOMB;
    p.SOGLIAFORZAPEDALE = s.SOGLIAFORZAPEDALE;
    p.SOGLIAFORZASTAZ = s.SOGLIAFORZASTAZ;
    p.SOGLIAFORZALEVA = s.SOGLIAFORZALEVA;
    p.SOGLIADERIVA = s.SOGLIADERIVA;
    p.SOGLIAEFFSOCCORSO = s.SOGLIAEFFSOCCORSO;

    // Test-mode flags of the plate bench.
    IMPIANTO impianto{p.TIPOIMPIANTO, p.NUMPIASTRETOT, p.impiantoMultivuvived,
                      QFileInfo::exists(platform::findFileNoCase(p.EXE_DIR, "USAPIASTREPOSTERIORI.TXT"))};
    MODIPROVA m{p.LATOPERLATO, p.MONOASSE, p.GRUPPOASSI, p.LATODESTRO, p.RUOTAPERUOTA, p.ASSEANTERIORE, false};
    m = MODI_PROVA(d, codice, impianto, m);
    p.LATOPERLATO = m.LATOPERLATO;
    p.MONOASSE = m.MONOASSE;
    p.GRUPPOASSI = m.GRUPPOASSI;
    p.LATODESTRO = m.LATODESTRO;
    p.RUOTAPERUOTA = m.RUOTAPERUOTA;
    p.ASSEANTERIORE = m.ASSEANTERIORE;
    // The plates' own speed, or the one the analysis works out, for this vehicle.
    if (p.ConnectPiatsre)
        p.ConnectPiatsre->USAVELOCITAPIASTRE = m.USAVELOCITAPIASTRE;
    p.ESENZIONE_PROVA_STAZIONAMENTO = false;
    p.STAZIONAMENTO = true;

    // The controller board's plate channels for this vehicle (and the bench's plate count
    // for the multi-plate acquisition), then the sidecar and three-wheeler exceptions.
    if (p.TIPOSCHEDA == 1 && p.cypress) {
        p.cypress->impostaProvaPiastre(v.CATEGORIA, 1, v.NRUOTE, m.MONOASSE, m.ASSEANTERIORE, m.LATOPERLATO,
                                       p.NUMPIASTRETOT, codice.toUpper(), v.ASSERUOTASINGOLA == 1, p.TIPOIMPIANTO, 0);
        if (const std::optional<CANALIPIASTRE> k = CANALI_PIASTRE(codice, m, v.ASSERUOTASINGOLA, p.NUMPIASTRETOT)) {
            p.cypress->maxCanali = k->maxCanali;
            for (int i = 0; i < 12; ++i)
                p.cypress->canali[i + 1] = k->canali[static_cast<size_t>(i)];
        }
    }

    if (p.PROTOCOLLO.isEmpty() && c.LINGUA == 2057)
        p.PROTOCOLLO = v.TARGA;

    // The test form of the bench and edition.
    PARAMETRIPIASTRE piastre;
    const QString cu = codice.toUpper();
    piastre.ASSIMOTRICE = cu == "O3" || cu == "O4" ? 2 : 0;
    const FORMPROVA form = SCELTA_FORM_PROVA(p.TIPOPFR, c.PAESE);
    if (form == FORMPROVA::Nessuna)
        return;
    // The axle groups are whole numbers, passed on as typed (the plate test's plan refuses
    // groups that do not make up the vehicle): a box that holds none is an error of the plate
    // test's start, logged as its errors are with the conversion error of the first such box;
    // the test form is not shown.
    QString erroreGruppi;
    if (form == FORMPROVA::Piastre
        && !leggiGruppiAssi(EDGRUPPOASSE1->text(), EDGRUPPOASSE2->text(), piastre.GRUPPOASSI1, piastre.GRUPPOASSI2,
                            &erroreGruppi)) {
        ScriviLog(p.EXE_DIR, "TARVISK.LOG", "[std::invalid_argument] - " + erroreGruppi);
        return;
    }
    bool terminata = false;
    if (m_contesto.avviaProva) {
        try {
            terminata = m_contesto.avviaProva(form, piastre, this);
        } catch (const std::exception& e) {
            ScriviLog(p.EXE_DIR, "TARVISK.LOG", RIGA_ECCEZIONE(e));
            terminata = false;
        }
    }
    // The outcome stays here: the main form's PROVATERMINATA marks the end of the
    // command-line vehicle's test, after which its activations do nothing; a finished test
    // of a menu command must not stop them.
    // A test that ended closes the form with OK: the official test then shows the
    // pending bookings again when the configuration asks for it (VISELENCO), which it
    // does for an entry form closed with OK only. Closed with the cancel result, that
    // option would never act. This mends that plainly wrong result.
    if (terminata)
        accept();
}
