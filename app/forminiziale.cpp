#include "app/forminiziale.h"
#include "app/attivazione.h"
#include "app/chiusura.h"
#include "reports/loghi.h"

#include "store/dm.h"
#include "common/helpers.h"
#include "store/parameterstore.h"
#include "stato/datiambientali.h"
#include "instruments/connectped.h"
#include "platform/clock.h"
#include "platform/functionkeys.h"
#include "platform/paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QPixmap>
#include <QShowEvent>
#include <QVBoxLayout>

TFORMINIZIALE* FORMINIZIALE = nullptr;

namespace {

QPushButton* menuButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumHeight(64);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}

QFrame* menuPanel(QWidget* parent, const char* name, const QList<QPushButton*>& buttons)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    auto* layout = new QGridLayout(panel);
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setParent(panel);
        layout->addWidget(buttons[i], i / 2, i % 2);
    }
    return panel;
}

// Shares of the window's height (of their sum) of the title row, the menu's title, the
// menu, the background picture and the version line.
constexpr int kQuotaIntestazione = 8;
constexpr int kQuotaTitoloMenu = 8;
constexpr int kQuotaMenu = 54;
constexpr int kQuotaSfondo = 24;
constexpr int kQuotaVersione = 5;

} // namespace

TFORMINIZIALE::TFORMINIZIALE(QWidget* parent) : QMainWindow(parent)
{
    FORMINIZIALE = this;
    setObjectName("FORMINIZIALE");
    setWindowTitle("TARVISK");
    setWindowFlag(Qt::FramelessWindowHint);
    buildUi();
    // Creation: commands and keys, timers, and the keypad program's two messages.
    FormCreate();
}

TFORMINIZIALE::~TFORMINIZIALE()
{
    if (ConnectPed && ConnectPed->parent() == this) {
        delete ConnectPed;
        ConnectPed = nullptr;
    }
    if (FORMINIZIALE == this)
        FORMINIZIALE = nullptr;
}

void TFORMINIZIALE::buildUi()
{
    auto* central = new QWidget(this);
    central->setObjectName("central");
    central->setStyleSheet("#central { background-color: white; }");
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    // The window is laid out in proportion to its height: the title row, the menu's title,
    // the menu, the picture and the version line each take their share, and each caption's
    // font follows its label's height (adattaCarattereEtichetta).
    auto* header = new QHBoxLayout;
    LOGOORVANE = new QLabel(central);
    LOGOORVANE->setObjectName("LOGOORVANE");
    LOGOORVANE->setPixmap(disegnaLogo("ORVANE"));
    LOGOBRENVIK = new QLabel(central);
    LOGOBRENVIK->setObjectName("LOGOBRENVIK");
    LOGOBRENVIK->setPixmap(disegnaLogo("BRENVIK"));
    TITOLO = new QLabel(central);
    TITOLO->setObjectName("TITOLO");
    TITOLO->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    TITOLO2 = new QLabel(central);
    TITOLO2->setObjectName("TITOLO2");
    // A long model description is shortened to the room the window leaves (whole in its
    // tooltip) instead of widening the window.
    TITOLO2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TITOLO2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    header->addWidget(LOGOORVANE);
    header->addWidget(LOGOBRENVIK);
    header->addStretch(1);
    header->addWidget(TITOLO);
    header->addWidget(TITOLO2, 3);
    layout->addLayout(header, kQuotaIntestazione);

    TITOLO_MENU = new QLabel("Menu Principale", central);
    TITOLO_MENU->setObjectName("TITOLO_MENU");
    TITOLO_MENU->setAlignment(Qt::AlignCenter);
    TITOLO_MENU->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    QFont f = TITOLO_MENU->font();
    f.setBold(true);
    TITOLO_MENU->setFont(f);
    layout->addWidget(TITOLO_MENU, kQuotaTitoloMenu);

    Image2 = new QLabel(central);
    Image2->setObjectName("Image2");
    Image2->setAlignment(Qt::AlignCenter);
    // The picture follows the label's size, never the other way round.
    Image2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Image2->setMinimumSize(1, 1);
    Image2->installEventFilter(this);

    TESTFRENI = menuButton(central, "TESTFRENI", "TEST FRENI - (F1)");
    TESTUFFICIALE = menuButton(central, "TESTUFFICIALE", "TEST UFFICIALE - (F2)");
    SERVICE = menuButton(central, "SERVICE", "SERVICE - (F3)");
    USCITA = menuButton(central, "USCITA", "USCITA - (F4)");
    testAsseRulli = menuButton(central, "testAsseRulli", "TEST LIBERO ASSE - (F5)");
    testAsseRulli->setVisible(false);
    Panel1 = menuPanel(central, "Panel1", {TESTFRENI, TESTUFFICIALE, SERVICE, USCITA, testAsseRulli});

    SETUP = menuButton(central, "SETUP", "SETUP - (F1)");
    CALIBRAZIONE = menuButton(central, "CALIBRAZIONE", "DIAGNOSI - (F2)");
    VERIFICAPERIODICA = menuButton(central, "VERIFICAPERIODICA", "VERIFICA METROLOGICA - (F3)");
    USCITASERVICE = menuButton(central, "USCITASERVICE", "INDIETRO - (F4)");
    BTNCONTROLLI = menuButton(central, "BTNCONTROLLI", "CONTROLLI - (F5)");
    BTNCONTROLLI->setVisible(false);
    LbButton1 = menuButton(central, "LbButton1", "LIVEUPDATE - (F6)");
    BTNARCHIVIO = menuButton(central, "BTNARCHIVIO", "ARCHIVIO - (F7)");
    // F6 and F7 have no binding: these two commands are used with the pointer, whatever
    // their captions say.
    platform::FunctionKeys::leaveKeyUnbound(LbButton1);
    platform::FunctionKeys::leaveKeyUnbound(BTNARCHIVIO);
    Panel2 = menuPanel(central, "Panel2",
                       {SETUP, CALIBRAZIONE, VERIFICAPERIODICA, USCITASERVICE, BTNCONTROLLI, LbButton1, BTNARCHIVIO});

    LbButton3 = menuButton(central, "LbButton3", "ADERENZA - (F1)");
    LbButton2 = menuButton(central, "LbButton2", "ATTRITI - (F2)");
    LbButton4 = menuButton(central, "LbButton4", "MOTORE/RIDUTTORE - (F3)");
    USCITACONTROLLI = menuButton(central, "USCITACONTROLLI", "INDIETRO - (F4)");
    LbButton5 = menuButton(central, "LbButton5", "COEFFICIENTE R2 - (F5)");
    Panel3 = menuPanel(central, "Panel3", {LbButton3, LbButton2, LbButton4, USCITACONTROLLI, LbButton5});

    layout->addWidget(Panel1, kQuotaMenu);
    layout->addWidget(Panel2, kQuotaMenu);
    layout->addWidget(Panel3, kQuotaMenu);
    layout->addWidget(Image2, kQuotaSfondo);
    Panel2->setVisible(false);
    Panel3->setVisible(false);

    LABELVERSIONE = new QLabel(central);
    LABELVERSIONE->setObjectName("LABELVERSIONE");
    LABELVERSIONE->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    layout->addWidget(LABELVERSIONE, kQuotaVersione);
    for (QLabel* l : {TITOLO, TITOLO2, TITOLO_MENU, LABELVERSIONE})
        l->installEventFilter(this);

    connect(SERVICE, &QPushButton::clicked, this, &TFORMINIZIALE::SERVICEClick);
    connect(USCITASERVICE, &QPushButton::clicked, this, &TFORMINIZIALE::USCITASERVICEClick);
    connect(BTNCONTROLLI, &QPushButton::clicked, this, &TFORMINIZIALE::BTNCONTROLLIClick);
    connect(USCITACONTROLLI, &QPushButton::clicked, this, &TFORMINIZIALE::USCITACONTROLLIClick);
    connect(USCITA, &QPushButton::clicked, this, &TFORMINIZIALE::USCITAClick);
}

void TFORMINIZIALE::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_inStartup && !event->spontaneous()) {
        m_inStartup = true;
        if (!FormShow())
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        m_inStartup = false;
        // The window had its size before the start-up set the captions' common percentage
        // back to none (TEXTPERMIN 255): the captions of the menu on show are fitted again.
        for (QPushButton* b : findChildren<QPushButton*>())
            adattaCaratteriPulsanti(b);
        // The program asked to end during the start-up ends now, without an activation.
        if (m_chiudiDopoAvvio) {
            QMetaObject::invokeMethod(this, [] { chiudiProgramma(); }, Qt::QueuedConnection);
            return;
        }
        // The first activation follows the start-up also where no window manager makes the
        // window active (a screen that shows only the program).
        primaAttivazione();
    }
}

// ---- menus ----

void TFORMINIZIALE::Visualizza_Titolo_menu()
{
    if (!Panel1->isHidden())
        TITOLO_MENU->setText(TRADUCI("Menu Principale"));
    else if (!Panel2->isHidden())
        TITOLO_MENU->setText(TRADUCI("Menu Service"));
    else if (!Panel3->isHidden())
        TITOLO_MENU->setText(TRADUCI("Menu Controlli"));
}

void TFORMINIZIALE::SERVICEClick()
{
    Panel1->setVisible(false);
    Panel3->setVisible(false);
    Panel2->setVisible(true);
    Visualizza_Titolo_menu();
}

void TFORMINIZIALE::USCITASERVICEClick()
{
    // Also from the controls menu (ESC, the digit 4): one menu on screen, the one the keys
    // act on. Left showing, the controls menu would stay beside the main one, and its
    // captions' keys would start other commands (F1 under "ADERENZA - (F1)" a brake test):
    // a plainly wrong result.
    Panel2->setVisible(false);
    Panel3->setVisible(false);
    Panel1->setVisible(true);
    Visualizza_Titolo_menu();
}

void TFORMINIZIALE::BTNCONTROLLIClick()
{
    Panel1->setVisible(false);
    Panel2->setVisible(false);
    Panel3->setVisible(true);
    Visualizza_Titolo_menu();
}

void TFORMINIZIALE::USCITACONTROLLIClick()
{
    Panel2->setVisible(true);
    Panel1->setVisible(false);
    Panel3->setVisible(false);
    Visualizza_Titolo_menu();
}

void TFORMINIZIALE::USCITAClick()
{
    close();
}

int TFORMINIZIALE::arrotondamento(int numero)
{
    return ::arrotondamento(numero);
}

// ---- channel map ----

TFORMINIZIALE::MappaCanali TFORMINIZIALE::mappaCanaliAvvio(const QString& tipoImpianto, const QString& modello,
                                                          bool nuovaAttrezzatura, const QString& latoLettura,
                                                          IndirizziPiastre& a)
{
    MappaCanali m;
    auto set = [&m](std::initializer_list<int> hw, std::initializer_list<int> ind) {
        int i = 1;
        for (int v : hw)
            m.hardware[static_cast<std::size_t>(i++)] = v;
        i = 1;
        for (int v : ind)
            m.indirizzo[static_cast<std::size_t>(i++)] = v;
    };
    if (tipoImpianto == "MOTO") {
        m.changed = true;
        m.numPiastre = 2;
        const bool nuovaMoto = modello == "K1240 LD" || (modello == "K1240 RM" && nuovaAttrezzatura);
        const int p = a.P();
        if (nuovaMoto && latoLettura != "SX")
            set({3, 4, -1, -1, 7, 8, -1, -1, -1, -1, -1, -1}, {p, p, p, p, p, p, p, p, p, p, p, p});
        else
            set({1, 2, -1, -1, 5, 6, -1, -1, -1, -1, -1, -1}, {p, p, p, p, p, p, p, p, p, p, p, p});
    } else if (tipoImpianto == "AUTO") {
        m.changed = true;
        m.numPiastre = 4;
        const int p = a.P();
        set({1, 2, 3, 4, 5, 6, 7, 8, -1, -1, -1, -1}, {p, p, p, p, p, p, p, p, -1, -1, -1, -1});
        if (Copy(modello, 4, 2) == "61") {
            const int sx = a.SX(), dx = a.DX(), cx = a.CX();
            m.numPiastre = 6;
            set({1, 2, 1, 2, 5, 6, 5, 6, 1, 2, 5, 6}, {sx, sx, dx, dx, sx, sx, dx, dx, cx, cx, cx, cx});
        }
        const QString suffix = Copy(modello, 7, 3);
        if (suffix == "RMY" || suffix == "RMZ") {
            const int sx = a.SX(), dx = a.DX();
            m.numPiastre = 4;
            set({1, 2, 1, 2, 5, 6, 5, 6, -1, -1, -1, -1}, {sx, sx, dx, dx, sx, sx, dx, dx, -1, -1, -1, -1});
        }
    } else if (tipoImpianto == "AUTOCARRO") {
        m.changed = true;
        m.numPiastre = 4;
        const int p = a.P();
        set({1, 2, 3, 4, 5, 6, 7, 8, -1, -1, -1, -1}, {p, p, p, p, p, p, p, p, -1, -1, -1, -1});
    }
    return m;
}

// ---- parameter store and calibration table ----

ParameterStore& TFORMINIZIALE::store()
{
    // One store for the form's life: it keeps the derived keys.
    if (!m_store)
        m_store = std::make_unique<ParameterStore>(*DM);
    return *m_store;
}

QString TFORMINIZIALE::readEntryValue(const QString& sezione, const QString& entry, const QString& valoreDefault)
{
    QString errore;
    if (const std::optional<QString> v = store().readEntry(sezione, entry, valoreDefault, &errore)) {
        // A store that reads again has recovered: its old failure is no longer reported, and
        // a new one is logged again.
        m_erroreParametri.clear();
        return *v;
    }
    // The store cannot be read: the failure reaches the caller, never a default taken for
    // the stored value. It is logged once (not once per entry) until a read succeeds again.
    if (errore != m_erroreParametri) {
        m_erroreParametri = errore;
        ScriviLog(EXE_DIR.isEmpty() ? QDir::currentPath() : EXE_DIR, "TARVISK.LOG", "Errore parametri: " + errore);
    }
    throw ErroreParametri("Errore parametri: " + errore);
}

QString TFORMINIZIALE::writeEntryValue(const QString& sezione, const QString& entry, const QString& valore)
{
    // A write the store refuses reaches the caller, never reported as done.
    QString error;
    if (!store().writeEntryValue(sezione, entry, valore, &error))
        throw ErroreParametri("Errore parametri: " + error);
    return {};
}

// ---- the main form's operations ----

bool TFORMINIZIALE::GET_DATIAMBIENTALI(const QString& FILEMETEO, TDATIAMBIENTALI& dati)
{
    return leggiDatiAmbientali(FILEMETEO, dati);
}

bool TFORMINIZIALE::SET_DATIAMBIENTALI(const QString& FILEMETEO, const TDATIAMBIENTALI& dati)
{
    return scriviDatiAmbientali(FILEMETEO, dati);
}

bool TFORMINIZIALE::DATIAMBIENTALI_VALIDI(const QString& FILEMETEO)
{
    return ::DATIAMBIENTALI_VALIDI(*this, FILEMETEO);
}
