/*
 * Builds and runs the modal dialog that edits the secondary-brake layout of one vehicle record.
 * esegui calls FormShow, which fills the list and the axle boxes from the record, and then shows
 * the dialog; the change and click handlers keep the boxes consistent while the operator works.
 * The "SET" button writes the choice back and has the test recalculate and redraw before the
 * dialog closes. The flagShowing member is shared by FormShow and the handlers, so that filling
 * the controls is not taken for an operator's edit.
 */
#include "provacomune/soccorso.h"

#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TSoccorso::TSoccorso(VEICOLO& veicolo, TPROVACONRIEPILOGO& prova, QWidget* owner)
    : QDialog(owner), m_veicolo(veicolo), m_prova(prova)
{
    setObjectName(QStringLiteral("Soccorso"));
    setWindowTitle(QStringLiteral("Impostazioni"));
    auto* g = new QGridLayout(this);
    LbStaticText2 = new QLabel(QStringLiteral("Impianto freno di soccorso"), this);
    LbStaticText2->setObjectName(QStringLiteral("LbStaticText2"));
    CBTIPOSOCCORSO = new QComboBox(this);
    CBTIPOSOCCORSO->setObjectName(QStringLiteral("CBTIPOSOCCORSO"));
    LbStaticText2->setBuddy(CBTIPOSOCCORSO);
    labelSchemaTT = new QLabel(QStringLiteral("Posizione primo impianto freno di soccorso"), this);
    labelSchemaTT->setObjectName(QStringLiteral("labelSchemaTT"));
    g->addWidget(LbStaticText2, 0, 0, 1, 7);
    g->addWidget(CBTIPOSOCCORSO, 1, 0, 1, 7);
    g->addWidget(labelSchemaTT, 2, 0, 1, 7);
    for (int i = 1; i <= 7; ++i) {
        auto* box = new QCheckBox(QString::number(i), this);
        box->setObjectName(QStringLiteral("FSASSE%1").arg(i));
        FSASSE[static_cast<std::size_t>(i)] = box;
        g->addWidget(box, 3, i - 1);
        // Connected to clicked, which setChecked does not emit, so FSASSE1Click can put a box back
        // without calling itself again.
        connect(box, &QCheckBox::clicked, this, [this, box] { FSASSE1Click(box); });
    }
    OKBTN = new QPushButton(QStringLiteral("SET"), this);
    OKBTN->setObjectName(QStringLiteral("OKBTN"));
    g->addWidget(OKBTN, 4, 0, 1, 7);
    connect(CBTIPOSOCCORSO, &QComboBox::currentTextChanged, this, [this] { CBTIPOSOCCORSOChange(); });
    connect(OKBTN, &QPushButton::clicked, this, &TSoccorso::OKBTNClick);
}

// Boxes beyond the vehicle's axle count stay visible but greyed: with three axles, 1 to 3 can be
// pressed and 4 to 7 cannot.
void TSoccorso::mostraAssi(bool visibili)
{
    labelSchemaTT->setVisible(visibili);
    for (int i = 1; i <= 7; ++i) {
        QCheckBox* box = FSASSE[static_cast<std::size_t>(i)];
        box->setVisible(visibili);
        if (visibili)
            box->setEnabled(i <= m_veicolo.NUMASSI);
    }
}

bool TSoccorso::FormShow()
{
    if (traduciFinestra)
        traduciFinestra(this);
    // Clearing and filling the combo box emits currentTextChanged; the flag makes
    // CBTIPOSOCCORSOChange ignore it until the controls match the record.
    flagShowing = true;
    QStringList voci;
    // For a truck, "XX", "LL" and "HT" are offered with exactly two axles; with three the list is
    // "TT", "HH", "STAZIONAMENTO", "NESSUNO".
    const bool dueAssi = m_veicolo.NUMASSI == 2;
    if (m_veicolo.CATEGORIA == QLatin1String("AUTOCARRO")) {
        if (dueAssi)
            voci << QStringLiteral("XX");
        voci << QStringLiteral("TT");
        if (dueAssi)
            voci << QStringLiteral("LL");
        voci << QStringLiteral("HH");
        if (dueAssi)
            voci << QStringLiteral("HT");
        voci << QStringLiteral("STAZIONAMENTO") << QStringLiteral("NESSUNO");
    } else if (m_veicolo.CATEGORIA == QLatin1String("AUTO")) {
        voci = {QStringLiteral("XX"), QStringLiteral("TT"), QStringLiteral("LL"), QStringLiteral("HH"),
                QStringLiteral("HT"), QStringLiteral("STAZIONAMENTO"), QStringLiteral("NESSUNO")};
    } else {
        flagShowing = false;
        return false;
    }
    CBTIPOSOCCORSO->clear();
    CBTIPOSOCCORSO->addItems(voci);
    // A stored layout missing from the list gives index -1: nothing is selected, the current text
    // is empty and the axle boxes are hidden.
    CBTIPOSOCCORSO->setCurrentIndex(CBTIPOSOCCORSO->findText(m_veicolo.FRENOSOCCORSO));
    if (CBTIPOSOCCORSO->currentText() == QLatin1String("TT")) {
        for (int i = 1; i <= 7; ++i)
            FSASSE[static_cast<std::size_t>(i)]->setChecked(false);
        mostraAssi(true);
        // The axles are stored as a string of digits: "13" ticks boxes 1 and 3. Characters outside
        // 1 to 7 are skipped, which also keeps the array index in range.
        for (const QChar c : m_veicolo.POSFRENOSOCCORSO) {
            const int n = c.digitValue();
            if (n >= 1 && n <= 7)
                FSASSE[static_cast<std::size_t>(n)]->setChecked(true);
        }
    } else {
        mostraAssi(false);
    }
    flagShowing = false;
    return true;
}

void TSoccorso::CBTIPOSOCCORSOChange()
{
    if (flagShowing)
        return;
    mostraAssi(CBTIPOSOCCORSO->currentText() == QLatin1String("TT"));
}

void TSoccorso::FSASSE1Click(QCheckBox* box)
{
    if (flagShowing)
        return;
    int spuntati = 0;
    for (int i = 1; i <= 7; ++i)
        spuntati += FSASSE[static_cast<std::size_t>(i)]->isChecked() ? 1 : 0;
    // The click has already changed the box, so the count includes it. With two axles, ticking the
    // second gives 2 >= 2 and that box is cleared again; unticking the last one gives 0 and it is
    // ticked again.
    if (spuntati >= m_veicolo.NUMASSI) {
        platform::showMessage(
            QStringLiteral("Attenzione, un singolo impianto di soccorso non può interessare TUTTI gli assi"), this);
        box->setChecked(false);
    } else if (spuntati == 0) {
        platform::showMessage(
            QStringLiteral("Attenzione, un singolo impianto di soccorso deve interessare almeno un asse"), this);
        box->setChecked(true);
    }
}

void TSoccorso::OKBTNClick()
{
    m_veicolo.FRENOSOCCORSO = CBTIPOSOCCORSO->currentText();
    QString assi;
    for (int i = 1; i <= 7; ++i)
        if (FSASSE[static_cast<std::size_t>(i)]->isChecked())
            assi += QString::number(i);
    m_veicolo.POSFRENOSOCCORSO = assi;
    // The record is updated before this call, and the summary is drawn after it, so the redraw
    // follows the recalculation for the new layout.
    m_prova.CALCOLO_EFFICIENZA();
    if (m_veicolo.CATEGORIA == QLatin1String("AUTOCARRO"))
        m_prova.VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO();
    else
        m_prova.VISUALIZZA_RIEPILOGO_FINALE();
    accept();
}

int TSoccorso::esegui()
{
    if (!FormShow())
        return QDialog::Rejected;
    return exec();
}
