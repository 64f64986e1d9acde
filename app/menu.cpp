// The commands of the three menus, their keys, and the scaling of the button captions.
//
// Keys: F1..F4 and the digits 1..4 act on the main menu while it is shown and on the
// service menu otherwise (the controls menu has none of its own); F5 works only on a
// visible TEST LIBERO ASSE or CONTROLLI button of the panel shown. ESC steps back: to the
// main menu from the service or controls menu, out of the program from the main menu.
#include "app/comandiveicolo.h"
#include "app/formdatiaziendali.h"
#include "app/controlliapp.h"
#include "app/forminiziale.h"
#include "app/taraturaapp.h"

#include "store/dm.h"
#include "common/helpers.h"
#include "platform/applicazione.h"
#include "platform/dialogs.h"
#include "platform/functionkeys.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

#include <cmath>

namespace {

// Main-panel buttons light up under the pointer; the others keep their colour.
// The captions' bold font is the buttons' own (a font in a style sheet would take the place
// of the size each caption is fitted to).
const char* const kStileMenuPrincipale =
    "QPushButton { background-color: rgb(0,64,128); color: white; }"
    "QPushButton:hover { background-color: rgb(0,106,213); }";
const char* const kStileAltriMenu = "QPushButton { background-color: rgb(0,64,128); color: white; }";

// Smallest font percentage of a button caption: below it a caption is left to clip.
constexpr int kPercentualeMinima = 5;

// A command that lets an exception of its form pass: the form is freed on the way out and
// the application's error report shows the exception. Once the report is closed, the main
// form's activation runs, as after any window closed over it.
template <class Comando>
void comandoConRapporto(TFORMINIZIALE& f, Comando comando)
{
    try {
        comando();
    } catch (...) {
        platform::Applicazione::segnala(std::current_exception());
    }
    f.FormActivate();
}

} // namespace

void TFORMINIZIALE::creaComandi()
{
    struct Binding {
        QAction** action;
        const char* name;
        QList<QKeySequence> keys;
        void (TFORMINIZIALE::*execute)();
    };
    const Binding bindings[] = {
        {&Action1, "Action1", {QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_1)}, &TFORMINIZIALE::Action1Execute},
        {&Action2, "Action2", {QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_2)}, &TFORMINIZIALE::Action2Execute},
        {&Action3, "Action3", {QKeySequence(Qt::Key_F3), QKeySequence(Qt::Key_3)}, &TFORMINIZIALE::Action3Execute},
        {&Action4, "Action4", {QKeySequence(Qt::Key_F4), QKeySequence(Qt::Key_4)}, &TFORMINIZIALE::Action4Execute},
        {&Action5, "Action5", {QKeySequence(Qt::Key_F5)}, &TFORMINIZIALE::Action5Execute},
    };
    for (const Binding& b : bindings) {
        // The keys are read by the form's key handler (keyPressEvent), which also serves
        // the keypad's digits; the actions are not added to a widget, so no shortcut
        // fires twice.
        auto* a = new QAction(this);
        a->setObjectName(b.name);
        a->setShortcuts(b.keys);
        connect(a, &QAction::triggered, this, b.execute);
        *b.action = a;
    }

    const std::pair<QPushButton*, void (TFORMINIZIALE::*)()> clicks[] = {
        {TESTFRENI, &TFORMINIZIALE::TESTFRENIClick},
        {TESTUFFICIALE, &TFORMINIZIALE::TESTUFFICIALEClick},
        {testAsseRulli, &TFORMINIZIALE::testAsseRulliClick},
        {SETUP, &TFORMINIZIALE::SETUPClick},
        {CALIBRAZIONE, &TFORMINIZIALE::CALIBRAZIONEClick},
        {VERIFICAPERIODICA, &TFORMINIZIALE::VERIFICAPERIODICAClick},
        {LbButton1, &TFORMINIZIALE::LbButton1Click},
        {BTNARCHIVIO, &TFORMINIZIALE::BTNARCHIVIOClick},
        {LbButton3, &TFORMINIZIALE::LbButton3Click},
        {LbButton2, &TFORMINIZIALE::LbButton2Click},
        {LbButton4, &TFORMINIZIALE::LbButton4Click},
        {LbButton5, &TFORMINIZIALE::LbButton5Click},
    };
    for (const auto& [button, slot] : clicks)
        connect(button, &QPushButton::clicked, this, [this, esegui = slot] { comando(esegui); });

    for (QPushButton* b : findChildren<QPushButton*>())
        b->installEventFilter(this);
    for (QPushButton* b : Panel1->findChildren<QPushButton*>())
        b->setStyleSheet(kStileMenuPrincipale);
    for (QFrame* panel : {Panel2, Panel3})
        for (QPushButton* b : panel->findChildren<QPushButton*>())
            b->setStyleSheet(kStileAltriMenu);
}

// ---- keys ----

void TFORMINIZIALE::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // ESC is read here, among the main form's own keys. Read from every key press of the
    // application, it would also step this menu back, or end the program from the main
    // menu, when the operator presses it in an open form (a test, a dialog) to leave that
    // form alone: the program would end under the test, its results lost.
    if (key == Qt::Key_Escape) {
        if (!Panel1->isHidden())
            USCITA->click();
        else
            USCITASERVICE->click();
        event->accept();
        return;
    }
    // A function key presses the button that names it in the menu on show: the main menu,
    // the service menu, or the controls menu, whose captions name keys of its own that it
    // answers (its digits and ESC stay those of the service menu). F6 and F7 are left
    // unbound (see the service menu's buttons).
    QWidget* const menu = !Panel1->isHidden() ? Panel1 : !Panel2->isHidden() ? Panel2 : Panel3;
    if (platform::FunctionKeys::pressButtonNaming(menu, *event)) {
        event->accept();
        return;
    }
    // Digits of the main keyboard and of the numeric keypad alike.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    for (QAction* a : {Action1, Action2, Action3, Action4, Action5}) {
        for (const QKeySequence& seq : a->shortcuts()) {
            if (seq[0].key() == key) {
                event->accept();
                a->trigger();
                return;
            }
        }
    }
    QMainWindow::keyPressEvent(event);
}

void TFORMINIZIALE::Action1Execute()
{
    if (!Panel1->isHidden())
        TESTFRENI->click();
    else
        SETUP->click();
}

void TFORMINIZIALE::Action2Execute()
{
    if (!Panel1->isHidden())
        TESTUFFICIALE->click();
    else
        CALIBRAZIONE->click();
}

void TFORMINIZIALE::Action3Execute()
{
    if (!Panel1->isHidden())
        SERVICE->click();
    else
        VERIFICAPERIODICA->click();
}

void TFORMINIZIALE::Action4Execute()
{
    if (!Panel1->isHidden())
        USCITA->click();
    else
        USCITASERVICE->click();
}

void TFORMINIZIALE::Action5Execute()
{
    if (!testAsseRulli->isHidden() && !Panel1->isHidden())
        testAsseRulli->click();
    else if (!BTNCONTROLLI->isHidden() && !Panel2->isHidden())
        BTNCONTROLLI->click();
}

// ---- commands ----

void TFORMINIZIALE::comando(void (TFORMINIZIALE::*esegui)())
{
    // A command asked for while the main form's activation runs (its update check lets
    // events through with the menu on screen: a click, or a key where the display leaves the
    // menu active) acts once the activation is over. Run at once, its form opened before the
    // activation had set the model's board flags, the board parameters and the board's rate:
    // at the first start a test then drove the board at no rate, a plainly wrong result.
    if (m_attivazioniInCorso > 0) {
        if (!m_comandoRinviato)
            m_comandoRinviato = esegui;
        return;
    }
    (this->*esegui)();
}

void TFORMINIZIALE::funzioneNonDisponibile()
{
    platform::messageBox(TRADUCI("Funzione non disponibile in questa versione."), {}, QMessageBox::Ok,
                         QMessageBox::Information, this);
}

void TFORMINIZIALE::TESTFRENIClick()
{
    PROVAUFFICIALE = false;
    // An error reading the vehicle before its entry form opens reaches the error report.
    comandoConRapporto(*this, [this] { apriTestFreni(*this); });
}

bool TFORMINIZIALE::datiProvaUfficialePresenti()
{
    const TDBTable* conf = DM && DM->CONFIGURAZIONE.active() ? &DM->CONFIGURAZIONE : nullptr;
    if (!conf || conf->fieldByName("NUMSERIE").asString().isEmpty()) {
        platform::messageBox(TRADUCI("Eseguire il setup del Provafreni per eseguire una prova ufficiale."),
                             TRADUCI("Verifica Provafreni"), QMessageBox::Ok, QMessageBox::Information, this);
        return false;
    }
    if (!datiAziendaliCompleti()) {
        platform::messageBox(TRADUCI("Inserire i dati aziendali mancanti."), TRADUCI("Verifica Provafreni"),
                             QMessageBox::Ok, QMessageBox::Information, this);
        return false;
    }
    return true;
}

void TFORMINIZIALE::TESTUFFICIALEClick()
{
    // A datum missing: its dialog closed gives the activation back to this form, whose
    // activation runs as after every command.
    if (!datiProvaUfficialePresenti()) {
        FormActivate();
        return;
    }
    // The pending bookings and the company data form let an exception pass to the error
    // report; the entry form's are logged where it is opened.
    bool fine = false;
    try {
        const QString errore = ControllaPIVA(DM->CONFIGURAZIONE.fieldByName("PARTITAIVA").asString());
        if (!errore.isEmpty()) {
            platform::messageBox(errore, {}, QMessageBox::Ok, QMessageBox::NoIcon, this);
            TFORMDATIAZIENDALI datiAziendali(this);
            platform::eseguiModale(datiAziendali);
        } else {
            fine = apriTestUfficiale(*this);
        }
    } catch (...) {
        platform::Applicazione::segnala(std::current_exception());
    }
    if (fine) {
        close();
        return;
    }
    FormActivate();
}

void TFORMINIZIALE::testAsseRulliClick()
{
    // The free single-axle test runs in the Serbian roller form, whatever the edition.
    comandoConRapporto(*this, [this] {
        if (!apriProvaRulli(true))
            funzioneNonDisponibile();
    });
}

void TFORMINIZIALE::CALIBRAZIONEClick()
{
    // Roller diagnostics (TIPOPFR 1) or the live plate view.
    comandoProtetto(*this, [this] {
        if (TIPOPFR == 1)
            apriDiagnosiRulli(*this);
        else
            apriVistaPiastre(*this);
    });
    FormActivate();
}

void TFORMINIZIALE::VERIFICAPERIODICAClick()
{
    // The marker file switches the command off.
    if (QFileInfo::exists(EXE_DIR + "/dino.dino"))
        return;
    if (!datiProvaUfficialePresenti()) {
        FormActivate();
        return;
    }
    comandoProtetto(*this, [this] { apriTaratura(*this); });
    FormActivate();
}

void TFORMINIZIALE::LbButton1Click()
{
    comandoConRapporto(*this, [this] { VERIFICA_AGGIORNAMENTO_MODULO(true); });
}

void TFORMINIZIALE::LbButton3Click()
{
    comandoConRapporto(*this, [this] { apriControlli(*this, 1); });   // ADERENZA
}

void TFORMINIZIALE::LbButton2Click()
{
    comandoConRapporto(*this, [this] { apriControlli(*this, 2); });   // ATTRITI
}

void TFORMINIZIALE::LbButton4Click()
{
    comandoConRapporto(*this, [this] { apriControlli(*this, 3); });   // MOTORE/RIDUTTORE
}

void TFORMINIZIALE::LbButton5Click()
{
    comandoConRapporto(*this, [this] { apriControlli(*this, 4); });   // COEFFICIENTE R2
}

void TFORMINIZIALE::BTNARCHIVIOClick()
{
    comandoConRapporto(*this, [this] { apriArchivio(*this); });
}

// ---- caption scaling ----

bool TFORMINIZIALE::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (auto* b = qobject_cast<QPushButton*>(watched)) {
            adattaCaratteriPulsanti(b);
        } else if (watched == Image2) {
            adattaSfondo();
        } else if (auto* l = qobject_cast<QLabel*>(watched)) {
            adattaCarattereEtichetta(l);
            if (l == TITOLO2)
                adattaDescrizioneModello();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

int TFORMINIZIALE::altezzaCarattere(QSize dimensione)
{
    return static_cast<int>(std::nearbyint(dimensione.height() < dimensione.width() ? dimensione.height() * 70 / 100.0
                                                                                    : dimensione.width() * 30 / 100.0));
}

// A caption's font follows its label: its height, from the top of the tallest letters to
// the bottom of the lowest with the line's own leading (the font's line height), is 70 % of
// the label's height (30 % of its width for a label taller than wide), recomputed whenever
// the label changes size. Whether the label is wider than high is judged on its size after
// the change: for a label scaled in proportion it is the same as before, and a label that
// the layout first gave a narrow box would otherwise keep a font for a width it no longer
// has.
void TFORMINIZIALE::adattaCarattereEtichetta(QLabel* l)
{
    if (l->height() <= 0 || l->width() <= 0)
        return;
    QSize dimensione = l->size();
    // The model code's label is as wide as its caption, which an empty or not yet fitted
    // caption would make narrower than high: it stands in the title row, whose width it is
    // judged by.
    if (l == TITOLO && l->parentWidget())
        dimensione.setWidth(std::max(dimensione.width(), l->parentWidget()->width()));
    const int altezza = std::max(1, altezzaCarattere(dimensione));
    QFont f = l->font();
    // The pixel size whose line height is `altezza`, from the font's own proportion.
    QFont campione = f;
    campione.setPixelSize(100);
    const int lineaCampione = std::max(1, QFontMetrics(campione).height());
    int px = std::max(1, static_cast<int>(std::nearbyint(altezza * 100.0 / lineaCampione)));
    f.setPixelSize(px);
    while (px > 1 && QFontMetrics(f).height() > altezza)
        f.setPixelSize(--px);
    if (f != l->font())
        l->setFont(f);
}

void TFORMINIZIALE::mostraSfondo(const QPixmap& sfondo)
{
    m_sfondo = sfondo;
    adattaSfondo();
}

void TFORMINIZIALE::mostraDescrizioneModello(const QString& descrizione)
{
    m_descrizioneModello = descrizione;
    TITOLO2->setToolTip(descrizione);
    adattaDescrizioneModello();
}

void TFORMINIZIALE::adattaDescrizioneModello()
{
    // Before the window is laid out the label has no width of its own yet.
    const int spazio = TITOLO2->isVisible() ? TITOLO2->contentsRect().width() : 0;
    TITOLO2->setText(spazio > 0 ? TITOLO2->fontMetrics().elidedText(m_descrizioneModello, Qt::ElideRight, spazio)
                                : m_descrizioneModello);
}

void TFORMINIZIALE::adattaSfondo()
{
    if (m_sfondo.isNull() || Image2->width() <= 0 || Image2->height() <= 0)
        return;
    Image2->setPixmap(m_sfondo.width() <= Image2->width() && m_sfondo.height() <= Image2->height()
                          ? m_sfondo
                          : m_sfondo.scaled(Image2->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The layouts place and size the controls in proportion to the window; the captions
// follow: a button's font starts at its height and shrinks in steps of 5 percent until
// the caption fits with 10 pixels to spare. The smallest percentage reached (TEXTPERMIN)
// is then used by every button, so all menus share one font size.
int TFORMINIZIALE::percentualeCarattere(const QPushButton& b)
{
    int percentuale = 100;
    QFont f = b.font();
    f.setPixelSize(std::max(1, b.height()));
    while (percentuale > kPercentualeMinima) {
        const QFontMetrics fm(f);
        if (fm.height() <= b.height() - 10 && fm.horizontalAdvance(b.text()) <= b.width() - 10)
            break;
        percentuale -= 5;
        f.setPixelSize(std::max(1, static_cast<int>(std::nearbyint(b.height() / 100.0 * percentuale))));
    }
    return percentuale;
}

void TFORMINIZIALE::adattaCaratteriPulsanti(QPushButton* button)
{
    // A button of a menu not on show (or one hidden) has no size of its own: the layout sizes
    // it when its menu is shown, and its caption is fitted then. Measured now, it would set
    // every caption to the size of a box nobody sees.
    if (button->height() <= 0 || button->width() <= 0 || !button->isVisibleTo(this))
        return;
    const int percentuale = percentualeCarattere(*button);
    const bool nuovoMinimo = percentuale < TEXTPERMIN;
    if (nuovoMinimo)
        TEXTPERMIN = static_cast<quint8>(percentuale);
    auto applica = [this](QPushButton* b) {
        QFont f = b->font();
        const int px = std::max(1, static_cast<int>(std::nearbyint(b->height() / 100.0 * TEXTPERMIN)));
        if (f.pixelSize() != px) {
            f.setPixelSize(px);
            b->setFont(f);
        }
    };
    if (nuovoMinimo)
        for (QPushButton* b : findChildren<QPushButton*>())
            applica(b);
    else
        applica(button);
}
