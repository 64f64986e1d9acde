/*
 * Builds the operator's dialog for four roller-bench checks (adhesion, friction, motor/gearbox
 * hold and the R2 coefficient) and shows the page of the check chosen at construction. The checks
 * themselves run in m_controlli, which writes back through this form: labels are found by object
 * name in m_etichette, message lines by the number of the check. Buttons, function keys and digit
 * keys meet in tasto(), which hands the operator's choices to the control and then calls it. F3
 * runs a check inside that call, so m_inEsecuzione marks it as still on the stack, and every way
 * of closing the form waits for it to return.
 */
#include "service/formcontrolli.h"

#include "provacomune/aperturaform.h"
#include "provacomune/serviziprova.h"
#include "service/ridimensionaform.h"
#include "service/tastiform.h"
#include "platform/functionkeys.h"

#include <QScopeGuard>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The longest message a control shows: the message lines are fitted to it.
const QString kMessaggioPiuLungo = QStringLiteral("AZZERAMENTO SENSORI NON SALIRE SUI RULLI");
// The message sits on this row on every page, below all other content: the fullest page reaches
// row 9. Since each row up to it gets the same stretch, the message keeps its place whatever rows
// a page uses.
constexpr int kRigaMessaggio = 12;

QString stile(TVISTACONTROLLI::Aspetto a)
{
    switch (a) {
    case TVISTACONTROLLI::Aspetto::Superato: return QStringLiteral("background:rgb(0,174,0);color:white;");
    case TVISTACONTROLLI::Aspetto::Fallito: return QStringLiteral("background:rgb(255,51,51);color:yellow;");
    case TVISTACONTROLLI::Aspetto::Normale: break;
    }
    // An empty sheet takes away the colours of an earlier verdict, so a label goes back to its
    // plain look.
    return {};
}
} // namespace

// Here modo is the number of the check, 1 to 4. The order of the steps matters: pages, labels and
// buttons have to exist and carry their names before the translation looks for them and before
// attiva() lets the control write to them.
TFORMCONTROLLI::TFORMCONTROLLI(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TconnectScheda& scheda, int modo,
                               QWidget* parent)
    : QDialog(parent), m_controlli(programma, servizi, scheda, *this), m_caratteri(*this, RegoleCaratteri::Controlli)
{
    setObjectName(QStringLiteral("FORMCONTROLLI"));
    m_controlli.TIPOTEST = static_cast<quint8>(modo);
    auto* radice = new QVBoxLayout(this);
    m_pannelli = new QStackedWidget(this);
    radice->addWidget(m_pannelli, 1);
    // The rows share each panel: the fonts follow the space (layout scaling), never the
    // other way round.

    // A row: its caption, then the left and right value (a single value when there is no
    // right one) with its designed text.
    struct Riga {
        QString didascalia, sx, dx, testo = QStringLiteral("0");
    };
    // Builds one page and appends it to the stack and its message line to m_messaggi. The order of
    // the four calls below is therefore the numbering of the checks: page and message of check n
    // both have index n - 1. The grid is returned so that a page can add controls of its own.
    auto pannello = [&](const QString& nome, const QString& titolo, const QList<Riga>& righe, bool intestazione,
                        const QString& lampSX, const QString& lampDX, const QString& messaggio) {
        auto* w = new QWidget;
        w->setObjectName(nome);
        auto* g = new QGridLayout(w);
        auto* t = etichetta(nome + QStringLiteral("Titolo"), titolo);
        // An invalid QVariant removes the property, so the title does not keep the sample text
        // "-00000" that etichetta() gives to every label.
        t->setProperty("testoMassimo", QVariant());
        t->setBuddy(w);   // the panel's title
        g->addWidget(t, 0, 0, 1, 3);
        int riga = 1;
        if (intestazione) {
            g->addWidget(didascaliaScalata(QStringLiteral("SX"), nullptr, nome + QStringLiteral("TitoloSX")), riga, 1);
            g->addWidget(didascaliaScalata(QStringLiteral("DX"), nullptr, nome + QStringLiteral("TitoloDX")), riga, 2);
            ++riga;
        }
        for (const Riga& r : righe) {
            // Named after its value, so that the form's translation reaches it.
            if (!r.didascalia.isEmpty())
                g->addWidget(didascaliaScalata(r.didascalia, nullptr, QStringLiteral("LB") + r.sx), riga, 0);
            // A row without a right value lets its single label span both value columns, as
            // forzaR2 does.
            if (r.dx.isEmpty()) {
                g->addWidget(etichetta(r.sx, r.testo), riga, 1, 1, 2);
            } else {
                g->addWidget(etichetta(r.sx, r.testo), riga, 1);
                g->addWidget(etichetta(r.dx, r.testo), riga, 2);
            }
            ++riga;
        }
        // The two lamp names come as a pair: an empty left name leaves out the whole row, as on
        // the R2 page.
        if (!lampSX.isEmpty()) {
            g->addWidget(etichetta(lampSX, QStringLiteral("SX")), riga, 1);
            g->addWidget(etichetta(lampDX, QStringLiteral("DX")), riga, 2);
            ++riga;
        }
        auto* m = etichetta(messaggio, QStringLiteral("Premere START per iniziare"));
        m->setProperty("testoMassimo", kMessaggioPiuLungo);
        m_messaggi << m;
        g->addWidget(m, kRigaMessaggio, 0, 1, 3);
        for (int r = 0; r <= kRigaMessaggio; ++r)
            g->setRowStretch(r, 1);
        m_pannelli->addWidget(w);
        return g;
    };
    const QString forza = QStringLiteral("Forza Frenante");
    pannello(QStringLiteral("Panel1"), QStringLiteral("Controllo Aderenza"),
             {{QStringLiteral("Peso"), QStringLiteral("LBPESOSX"), QStringLiteral("LBPESODX"), QStringLiteral("0000")},
              {forza, QStringLiteral("LBFRENOSX"), QStringLiteral("LBFRENODX"), QStringLiteral("0000")},
              {QStringLiteral("Coefficiente"), QStringLiteral("LBCOEFFICIENTESX"), QStringLiteral("LBCOEFFICIENTEDX"), QStringLiteral("0.00")}},
             true, QStringLiteral("SHAPEPRESENZASX"), QStringLiteral("SHAPEPRESENZADX"), QStringLiteral("MESSAGGIOOPERATORE"));
    pannello(QStringLiteral("Panel2"), QStringLiteral("Controllo Attrito"),
             {{QStringLiteral("Forza Frenante <=500 N"), QStringLiteral("FORZASXATTRITO"), QStringLiteral("FORZADXATTRITO")}},
             false, QStringLiteral("PSX"), QStringLiteral("PDX"), QStringLiteral("MESSAGGIOOPERATOREATTRITO"));
    // The generated rows of this page end with the lamps on row 4 (title 0, values 1 to 3), so
    // rows 8 and 9 are free for the choices added below.
    QGridLayout* g3 = pannello(QStringLiteral("Panel3"), QStringLiteral("Test mantenimento Motore/riduttore"),
             {{forza, QStringLiteral("FORZASXTEST"), QStringLiteral("FORZADXTEST")},
              {QStringLiteral("rpm riferimento"), QStringLiteral("RPMRIFSX"), QStringLiteral("RPMRIFDX")},
              {QStringLiteral("rpm rullo max"), QStringLiteral("RPMRULLOSX"), QStringLiteral("RPMRULLODX")}},
             false, QStringLiteral("ShapeP_SX"), QStringLiteral("ShapeP_DX"), QStringLiteral("MESSAGGIOOPERATORETEST"));
    m_chkSX = new QCheckBox(QStringLiteral("SX"));
    m_chkSX->setObjectName(QStringLiteral("ChkBoxSX"));
    m_chkDX = new QCheckBox(QStringLiteral("DX"));
    m_chkDX->setObjectName(QStringLiteral("ChkBoxDX"));
    m_chkSX->setChecked(true);
    m_chkDX->setChecked(true);
    m_tipoVerifica = new QComboBox;
    m_tipoVerifica->setObjectName(QStringLiteral("tipoVerificaRadioGroup"));
    // The order of the items is part of the data: leggiScelte() passes the bare index on, 0 for
    // INIZIALE and 1 for PERIODICA.
    m_tipoVerifica->addItems({QStringLiteral("INIZIALE"), QStringLiteral("PERIODICA")});
    g3->addWidget(m_chkSX, 8, 1);
    g3->addWidget(m_chkDX, 8, 2);
    g3->addWidget(didascaliaScalata(QStringLiteral("TIPO VERIFICA "), m_tipoVerifica), 9, 0);
    g3->addWidget(m_tipoVerifica, 9, 1, 1, 2);
    // Title and two values take rows 0 to 2 here; the lamp goes on 3, the side on 5 and the memo
    // on 6 to 9, clear of the message on 12.
    QGridLayout* g4 = pannello(QStringLiteral("Panel4"), QStringLiteral("CONTROLLO COEFFICIENTE R2"),
             {{forza, QStringLiteral("forzaR2"), {}}, {QStringLiteral("Pressione"), QStringLiteral("pressioneR2"), {}}},
             false, {}, {}, QStringLiteral("messaggioR2"));
    m_latoMotore = new QComboBox;
    m_latoMotore->setObjectName(QStringLiteral("latoMotore"));
    // Index 0 has to stay the left side: leggiScelte() reads any other index as the right one.
    m_latoMotore->addItems({QStringLiteral("Sinistro"), QStringLiteral("Destro")});
    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    // The R2 panel's one lamp: no control drives it (the R2 control's drive-on wait shows no
    // side lamps), so it keeps its plain look.
    QLabel* lampadaR2 = etichetta(QStringLiteral("AdvShape1"), {});
    lampadaR2->setFrameShape(QFrame::Box);
    g4->addWidget(lampadaR2, 3, 1, 1, 2);
    g4->addWidget(didascaliaScalata(QStringLiteral("LATO "), m_latoMotore), 5, 0);
    g4->addWidget(m_latoMotore, 5, 1, 1, 2);
    g4->addWidget(m_memo, 6, 0, 4, 3);
    // The choices share the rows like the labels do.
    for (QWidget* w : std::initializer_list<QWidget*>{m_chkSX, m_chkDX, m_tipoVerifica, m_latoMotore})
        w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);

    auto* barra = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_pulsanti[static_cast<std::size_t>(i)] = new QPushButton(this);
        m_pulsanti[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("PULSANTE%1").arg(i + 1));
        // Without focus, a click on a button leaves the keyboard where it was.
        m_pulsanti[static_cast<std::size_t>(i)]->setFocusPolicy(Qt::NoFocus);
        barra->addWidget(m_pulsanti[static_cast<std::size_t>(i)]);
        connect(m_pulsanti[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { tasto(i + 1); });
    }
    radice->addLayout(barra);

    // A number outside 1 to 4 has no page, so the whole stack is hidden and only the button bar is
    // left.
    m_pannelli->setVisible(modo >= 1 && modo <= 4);
    if (modo >= 1 && modo <= 4)
        m_pannelli->setCurrentIndex(modo - 1);
    // Whatever the control writes from attiva() on lands over the translated texts, not under
    // them.
    servizi.Imposta_lingua_programma(this);
    m_controlli.attiva();
    senzaInvio(*this);
    preparaApertura(*this, kProgettoServizio);
    // The keys "2", "3", "4" are the form's before any of its controls': a drop-down with
    // the focus would take them for a search of its items.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

// Covers a form that goes away without a close event; after closeEvent() this is a further call of
// chiudi().
TFORMCONTROLLI::~TFORMCONTROLLI()
{
    m_controlli.chiudi();
}

// Creates a label and registers it under its name, which is the only way valore() and lampada()
// reach it. Names must be unique across all four pages, since a second label with the same name
// would replace the first in the map.
QLabel* TFORMCONTROLLI::etichetta(const QString& nome, const QString& testo)
{
    // Values, lamps, titles and message lines are fitted one by one (Tag 1).
    auto* l = new QLabel(testo);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    // With the size hint ignored, a long text cannot widen the page or push the other rows aside.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    l->setProperty("Tag", 1);
    // Sample text for a value; titles and message lines replace or remove it after this call.
    l->setProperty("testoMassimo", QStringLiteral("-00000"));
    m_etichette.insert(nome, l);
    return l;
}

// Captions are not entered in m_etichette, so the control cannot change them through valore().
QLabel* TFORMCONTROLLI::didascaliaScalata(const QString& testo, QWidget* controllo, const QString& nome)
{
    // A caption: all of them share one scale (Tag 0). The caption of a choice is the label
    // of its box, so that the form translation finds it through the box's name; any other
    // caption has a name of its own, for the same translation.
    auto* l = new QLabel(testo);
    l->setObjectName(nome);
    if (controllo) {
        // The box's name is read at this moment, so it must be set before the call: latoMotore
        // gives LBlatoMotore. It replaces any name passed in.
        l->setObjectName(QStringLiteral("LB") + controllo->objectName());
        l->setBuddy(controllo);
    }
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return l;
}

void TFORMCONTROLLI::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    dimensionaPulsanti();
    if (m_caratteri.ridimensionata(e->oldSize(), e->size())) {
        TEXTPERMIN = m_caratteri.scalaComune();
        resized = true;
    }
}

void TFORMCONTROLLI::dimensionaPulsanti()
{
    // A quarter of the width each, 19 % of that high, the caption at half the height (and
    // never wider than its button).
    const int w = width() / 4;
    // For a form 800 wide, w is 200, the height 38 and the first font size 19 pixels, with 184
    // left for the caption. The lower bound of 1 covers a form with no width yet.
    const int h = std::max(1, static_cast<int>(std::lround(w / 100.0 * 19)));
    for (QPushButton* b : m_pulsanti) {
        b->setFixedHeight(h);
        QFont f = b->font();
        int pixel = std::max(kMinimoPixelFont, static_cast<int>(std::lround(h / 100.0 * 50)));
        // The loop header does all the work: it sets a size, measures the caption and goes down
        // one pixel at a time until the text fits. At kMinimoPixelFont it stops even if the
        // caption is still too wide.
        for (f.setPixelSize(pixel); pixel > kMinimoPixelFont && QFontMetrics(f).horizontalAdvance(b->text()) > w - 16;
             f.setPixelSize(--pixel)) {
        }
        b->setFont(f);
    }
}

void TFORMCONTROLLI::messaggio(const QString& testo)
{
    // TIPOTEST 0 gives -1 here, and the text is dropped like that of any number without a page.
    const int i = m_controlli.TIPOTEST - 1;
    if (i >= 0 && i < m_messaggi.size())
        m_messaggi.at(i)->setText(testo);
}

// Caption i belongs to the button that calls tasto(i + 1). With two captions, buttons 3 and 4 stay
// visible but blank and disabled; an empty list hides the whole bar.
void TFORMCONTROLLI::pulsanti(const QStringList& didascalie)
{
    for (std::size_t i = 0; i < m_pulsanti.size(); ++i) {
        const QString d = static_cast<qsizetype>(i) < didascalie.size() ? didascalie.at(static_cast<qsizetype>(i)) : QString();
        m_pulsanti[i]->setText(d);
        m_pulsanti[i]->setEnabled(!d.trimmed().isEmpty());
        m_pulsanti[i]->setVisible(!didascalie.isEmpty());
    }
    // New captions may need another font size than the old ones, so the fitting runs again without
    // waiting for a resize.
    dimensionaPulsanti();
}

// A name that is not registered is ignored. The style is rewritten on each call, so a verdict's
// colour lasts only until the next value written with another aspect.
void TFORMCONTROLLI::valore(const QString& nome, const QString& testo, Aspetto aspetto)
{
    if (QLabel* l = m_etichette.value(nome)) {
        l->setText(testo);
        l->setStyleSheet(stile(aspetto));
    }
}

void TFORMCONTROLLI::lampada(const QString& nome, bool verde)
{
    if (QLabel* l = m_etichette.value(nome))
        l->setStyleSheet(verde ? QStringLiteral("background:green;color:white;") : QStringLiteral("background:red;color:white;"));
}

void TFORMCONTROLLI::rigaMemo(const QString& riga)
{
    m_memo->appendPlainText(riga);
}

// Copies the choices into the control's configuration. It runs only on key 3, so a box changed
// during a run has no effect until that key is pressed again.
void TFORMCONTROLLI::leggiScelte()
{
    TCONFIGCONTROLLI& c = m_controlli.config;
    c.motoreSX = m_chkSX->isChecked();
    c.motoreDX = m_chkDX->isChecked();
    c.tipoVerifica = m_tipoVerifica->currentIndex();
    c.latoDestro = m_latoMotore->currentIndex() != 0;
}

// While F3() runs a check, further presses arrive here as nested calls. These find m_inEsecuzione
// set and skip the closing at the end; the outer call makes that test again once the check has
// returned.
void TFORMCONTROLLI::tasto(int n)
{
    switch (n) {
    case 2: m_controlli.F2(); break;
    case 3:
        leggiScelte();
        if (m_inEsecuzione) {
            // A press during a run only stops it.
            m_controlli.F3();
            break;
        }
        {
            // Also when an exception ends the control: the form may close afterwards.
            m_inEsecuzione = true;
            // The guard ends with the inner block, so the flag is already cleared when the closing
            // is tested below.
            const auto fine = qScopeGuard([this] { m_inEsecuzione = false; });
            m_controlli.F3();
        }
        break;
    case 4: m_controlli.F4(); break;
    default: break;
    }
    // The form closes once the running control has returned.
    if (m_controlli.chiusuraRichiesta() && !m_inEsecuzione)
        QTimer::singleShot(0, this, &QDialog::accept);
}

// Installed on the application, so it sees the events of every object. It takes only plain digits
// meant for a child of this window; keys sent to the form itself go on to keyPressEvent().
// Returning true consumes the key, so one press calls tasto() once.
bool TFORMCONTROLLI::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || watched == this)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // The open list of a drop-down is a window of its own, so its keys pass through untouched.
    if (!w || w->window() != this)
        return false;
    const auto* e = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out so that the digits of the number pad count too; with Shift,
    // Ctrl or Alt the key is left alone.
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (e->key()) {
    case Qt::Key_2: tasto(2); return true;
    case Qt::Key_3: tasto(3); return true;
    case Qt::Key_4: tasto(4); return true;
    default: return false;
    }
}

void TFORMCONTROLLI::keyPressEvent(QKeyEvent* e)
{
    // A key whose button is on show presses it.
    if (platform::FunctionKeys::pressButtonNaming(this, *e))
        return;
    switch (e->key()) {
    case Qt::Key_F2: case Qt::Key_2: tasto(2); return;
    case Qt::Key_F3: case Qt::Key_3: tasto(3); return;
    case Qt::Key_F4: case Qt::Key_4: tasto(4); return;
    case Qt::Key_Escape:
        // The control hears of Esc even during a run. The form then stays open, and tasto() closes
        // it after the check has returned if the control asks for it.
        m_controlli.ESC();
        if (!m_inEsecuzione)
            QTimer::singleShot(0, this, &QDialog::accept);
        return;
    default: QDialog::keyPressEvent(e);
    }
}

// During a run this only passes ESC() to the control: the dialog must not finish while F3() is
// still on the stack.
void TFORMCONTROLLI::reject()
{
    m_controlli.ESC();
    if (!m_inEsecuzione)
        QDialog::reject();
}

void TFORMCONTROLLI::closeEvent(QCloseEvent* e)
{
    // Called before the test of the flag, so that a running check also learns that the form is to
    // close.
    m_controlli.chiudi();
    if (m_inEsecuzione) {
        // The control returns first; the form closes afterwards.
        e->ignore();
        return;
    }
    // For a visible dialog Qt's handler calls reject(), so the control also gets ESC() after
    // chiudi().
    QDialog::closeEvent(e);
}
