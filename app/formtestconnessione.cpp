/*
 * Shows the progress and result of a connection test whose logic lives in TestConnessione, which
 * the form owns. Showing the form starts the opening once; the test reports through a callback,
 * and mostra copies its state into the widgets. The buttons pass the operator's choices to the
 * test, after which the serial numbers are copied back for the caller. Every way of closing goes
 * through done, which lets the test finish first.
 */
#include "app/formtestconnessione.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TtestConnessioneForm::TtestConnessioneForm(TconnectScheda& scheda, LinkConfigurazione& link,
                                           ImpiantoTestConnessione& impianto, QWidget* parent)
    : QDialog(parent), m_test(std::make_unique<TestConnessione>(scheda, link, impianto))
{
    setObjectName("testConnessioneForm");
    setWindowTitle("Verifica connessione schede");
    auto* layout = new QVBoxLayout(this);
    panelTitolo = new QLabel(this);
    panelTitolo->setObjectName("panelTitolo");
    layout->addWidget(panelTitolo);
    for (int i = 1; i <= 6; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName("labelRigo" + QString::number(i));
        // Slots 1 to 6 are used, matching the numbering of the test's lines; slot 0 stays without
        // a label, which is why mostra starts at 1.
        labelRigo[static_cast<std::size_t>(i)] = l;
        layout->addWidget(l);
    }
    panelNumeroSerie = new QFrame(this);
    panelNumeroSerie->setObjectName("panelNumeroSerie");
    auto* serie = new QHBoxLayout(panelNumeroSerie);
    serie->addWidget(new QLabel("INSERISCI IL NUMERO DI SERIE DEL PROVAFRENI:", panelNumeroSerie));
    numeroSerieLabel = new QLineEdit(panelNumeroSerie);
    numeroSerieLabel->setObjectName("numeroSerieLabel");
    serie->addWidget(numeroSerieLabel);
    panelNumeroSerie->hide();
    layout->addWidget(panelNumeroSerie);
    auto* bottoni = new QHBoxLayout;
    ricercaBtn = new QPushButton("RICERCA", this);
    ricercaBtn->setObjectName("ricercaBtn");
    ricercaBtn2 = new QPushButton("RICERCA SU ", this);
    ricercaBtn2->setObjectName("ricercaBtn2");
    okButton = new QPushButton("OK", this);
    okButton->setObjectName("okButton");
    ricercaBtn->hide();
    ricercaBtn2->hide();
    bottoni->addWidget(ricercaBtn);
    bottoni->addWidget(ricercaBtn2);
    bottoni->addWidget(okButton);
    layout->addLayout(bottoni);
    okButton->setAutoDefault(false);
    connect(okButton, &QPushButton::clicked, this, &TtestConnessioneForm::okButtonClick);
    connect(ricercaBtn, &QPushButton::clicked, this, &TtestConnessioneForm::ricercaBtnClick);
    connect(ricercaBtn2, &QPushButton::clicked, this, &TtestConnessioneForm::ricercaBtn2Click);
    // The test calls this whenever its state changes, so lines appear while a step is still
    // running. Capturing this is sound because the form owns the test.
    m_test->aggiornato = [this] { mostra(); };
    // The form's translator is looked up at each call, so it can be set after construction.
    m_test->traduci = [this](const QString& s) { return traduci ? traduci(s) : s; };
}

// Defined here because destroying the unique_ptr needs the complete TestConnessione type.
TtestConnessioneForm::~TtestConnessioneForm() = default;

void TtestConnessioneForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The test runs once the form is on screen, so its lines show while the boards answer.
    if (!m_attivato) {
        // Set before the timer is started, so a second show event, such as after hiding and
        // showing the form again, does not queue another opening.
        m_attivato = true;
        QTimer::singleShot(0, this, &TtestConnessioneForm::FormActivate);
    }
}

// Redraws everything from the test's state and keeps none of its own, so it can be called at any
// point. The lines are translated here, while the title and the second search button's caption are
// set as the test supplies them.
void TtestConnessioneForm::mostra()
{
    const TestConnessione& t = *m_test;
    auto tr = [this](const QString& s) { return traduci ? traduci(s) : s; };
    for (std::size_t i = 1; i < labelRigo.size(); ++i)
        labelRigo[i]->setText(tr(t.righe[i]));
    panelTitolo->setText(t.titolo);
    ricercaBtn->setVisible(t.ricercaVisibile);
    ricercaBtn2->setVisible(t.ricerca2Visibile);
    ricercaBtn->setEnabled(t.ricercaAbilitata);
    ricercaBtn2->setEnabled(t.ricerca2Abilitata);
    ricercaBtn2->setText(t.captionRicerca2);
    panelNumeroSerie->setVisible(t.pannelloNumeroSerie);
}

void TtestConnessioneForm::traduciDopoApertura()
{
    // The opening's last step: the form in the configured language, its title and lines as
    // the opening left them.
    if (traduciForm)
        traduciForm(this);
}

void TtestConnessioneForm::FormActivate()
{
    // The model must reach the test before the opening starts, since apri runs with whatever is
    // set by then.
    m_test->MODELLOPFR = MODELLOPFR;
    m_test->apri();
    NUMSERIESOS = m_test->NUMSERIESOS;
    NUMSERIEDER = m_test->NUMSERIEDER;
    mostra();
    // Comes after mostra, which sets the texts afresh and would overwrite a translation made
    // earlier.
    traduciDopoApertura();
    m_eseguito = true;
}

void TtestConnessioneForm::okButtonClick()
{
    // The form closes only if the test accepts the typed serial number; otherwise it stays open
    // for another try.
    if (m_test->ok(numeroSerieLabel->text()))
        accept();
}

void TtestConnessioneForm::ricercaBtnClick()
{
    // Remembered before the search, because a changed count afterwards is the sign that the
    // opening ran again: 1 before and 2 after means the form has to be translated once more.
    const int aperture = m_test->aperture;
    m_test->ricerca();
    NUMSERIESOS = m_test->NUMSERIESOS;
    NUMSERIEDER = m_test->NUMSERIEDER;
    mostra();
    // A search that found the instrument ran the opening again, which ends translated.
    if (m_test->aperture != aperture)
        traduciDopoApertura();
}

void TtestConnessioneForm::ricercaBtn2Click()
{
    // Same sequence as the plain search, with the count taken before the call so that a repeated
    // opening can be told from a search that found nothing.
    const int aperture = m_test->aperture;
    m_test->ricercaSu();
    NUMSERIESOS = m_test->NUMSERIESOS;
    NUMSERIEDER = m_test->NUMSERIEDER;
    mostra();
    if (m_test->aperture != aperture)
        traduciDopoApertura();
}

// accept, reject and the window's close button all end here in Qt, so the test is closed once per
// closing without each button having to do it.
void TtestConnessioneForm::done(int r)
{
    // Closing in any way stores the typed serial number when it was asked, and closes the line.
    m_test->chiudi(numeroSerieLabel->text());
    QDialog::done(r);
}
