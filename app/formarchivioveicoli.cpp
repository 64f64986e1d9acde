#include "app/formarchivioveicoli.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QDate kNessunaData(1899, 12, 30);

// A cell that sorts by the value it carries rather than by its text (the date column).
class CellaOrdinata : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& altro) const override
    {
        const QVariant a = data(Qt::UserRole + 1);
        const QVariant b = altro.data(Qt::UserRole + 1);
        if (a.isValid() && b.isValid())
            return QVariant::compare(a, b) < 0;
        return QTableWidgetItem::operator<(altro);
    }
};

QDate dataScelta(const QDateEdit* e) { return e->date() > e->minimumDate() ? e->date() : QDate(); }

} // namespace

TFORMARCHIVIOVEICOLI::TFORMARCHIVIOVEICOLI(const TCONTESTOFORM& contesto, QWidget* parent)
    : TFORMELENCO(contesto, parent)
{
    setObjectName("FORMARCHIVIOVEICOLI");
    setWindowTitle("Prove Archiviate");
    auto* v = new QVBoxLayout(this);
    // Each caption a named control of its own, beside the control it names, so that the
    // form's translation reaches it.
    const auto didascalia = [this](const char* nome, const QString& testo) {
        auto* l = new QLabel(testo, this);
        l->setObjectName(nome);
        return l;
    };
    TITOLO = didascalia("TITOLO", "Prove Archiviate");
    v->addWidget(TITOLO);
    auto* ricerca = new QHBoxLayout;
    LBRICERCA = didascalia("LBRICERCA", "Targa o telaio: ");
    ricerca->addWidget(LBRICERCA);
    // The search box and the date pickers take the digits typed in them, "3" and "4" too:
    // with the digit keys of "Conferma" and "Annulla" in force there, a plate or a date with
    // a 3 or a 4 could not be typed, and typing it would close the archive. This mends that
    // plainly wrong result; outside them the digit keys confirm and cancel.
    ricercaText = new QLineEdit(this);
    ricercaText->setObjectName("ricercaText");
    LBRICERCA->setBuddy(ricercaText);
    ricerca->addWidget(ricercaText);
    auto picker = [&](const char* nome, QLabel* etichetta) {
        ricerca->addWidget(etichetta);
        auto* d = new QDateEdit(this);
        etichetta->setBuddy(d);
        d->setObjectName(nome);
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd/MM/yyyy");
        d->setMinimumDate(kNessunaData);
        d->setSpecialValueText(" ");
        d->setDate(kNessunaData);
        ricerca->addWidget(d);
        return d;
    };
    LBDA = didascalia("LBDA", "Da");
    CalendarPicker1 = picker("CalendarPicker1", LBDA);
    LBA = didascalia("LBA", "A");
    CalendarPicker2 = picker("CalendarPicker2", LBA);
    cercaBtn = new QPushButton("Cerca", this);
    cercaBtn->setObjectName("cercaBtn");
    cercaBtn->setAutoDefault(false);
    ricerca->addWidget(cercaBtn);
    v->addLayout(ricerca);

    TABACC = new QTableWidget(0, 5, this);
    TABACC->setObjectName("TABACC");
    TABACC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TABACC->setSelectionBehavior(QAbstractItemView::SelectRows);
    TABACC->setSelectionMode(QAbstractItemView::SingleSelection);
    TABACC->verticalHeader()->hide();
    TABACC->verticalHeader()->setDefaultSectionSize(40);
    TABACC->setIconSize(QSize(64, 34));
    disegnaTipo(TABACC, true);
    // Headers are set by language when the form is shown; a language without its own
    // headers leaves them empty.
    TABACC->setHorizontalHeaderLabels({"", "", "", "", ""});
    v->addWidget(TABACC, 1);

    BTNSTAMPAPFR = new QPushButton("Stampa Referto", this);
    BTNSTAMPAPFR->setObjectName("BTNSTAMPAPFR");
    BTNSTAMPAPFR->setAutoDefault(false);
    BTNSTAMPAPFR->setEnabled(false);
    auto* bottoni = new QHBoxLayout;
    bottoni->addWidget(BTNSTAMPAPFR);
    bottoni->addWidget(OKBTN);
    bottoni->addWidget(ANNULLABTN);
    v->addLayout(bottoni);

    connect(OKBTN, &QPushButton::clicked, this, &QDialog::accept);
    connect(TABACC, &QTableWidget::itemSelectionChanged, this, &TFORMARCHIVIOVEICOLI::TABACCClick);
    connect(BTNSTAMPAPFR, &QPushButton::clicked, this, &TFORMARCHIVIOVEICOLI::BTNSTAMPAPFRClick);
    connect(ricercaText, &QLineEdit::textChanged, this, &TFORMARCHIVIOVEICOLI::ricercaTextChange);
    connect(cercaBtn, &QPushButton::clicked, this, &TFORMARCHIVIOVEICOLI::cercaBtnClick);
    // Opened at the size its texts are laid out for; a resize from there scales them.
    resize(kProgetto);
    dimensioneProgetto(kProgetto);
}

QString TFORMARCHIVIOVEICOLI::cartellaArchivio() const
{
    return (m_contesto.programma ? m_contesto.programma->EXE_DIR : QString()) + "/ARCHIVIO";
}

void TFORMARCHIVIOVEICOLI::showEvent(QShowEvent* event)
{
    TFORMELENCO::showEvent(event);
    FormShow();
}

void TFORMARCHIVIOVEICOLI::FormShow()
{
    const int lingua = m_contesto.configurazione("LINGUA").toInt();
    const QStringList italiane = {" ", "Targa", "Protocollo", "Marca Modello", "Data referto"};
    QString codice;
    QStringList intestazioni;
    switch (lingua) {
    case 1040:
        codice = "ITA";
        intestazioni = italiane;
        break;
    case 2057:
        codice = "ENG";
        intestazioni = {" ", "Lic.Plate", "Protocol", "Brand & Model", "Report date"};
        break;
    case 1036:
    case 2070:
    case 2074:
        codice = lingua == 1036 ? "FRA" : lingua == 2070 ? "POR" : "SRP";
        for (const QString& t : italiane)
            intestazioni << m_contesto.tr(t);
        break;
    default:
        break;
    }
    if (!codice.isEmpty() && m_contesto.linguaForm)
        m_contesto.linguaForm(this, codice);
    if (!intestazioni.isEmpty())
        TABACC->setHorizontalHeaderLabels(intestazioni);
    impostaCifre();
    Aggiorna_Veicoli();
}

void TFORMARCHIVIOVEICOLI::Aggiorna_Veicoli()
{
    const int paese = m_contesto.configurazione("PAESE").toInt();
    // Pending events are let through before each file: a large archive does not freeze
    // the screen while it is read.
    m_righe = ELENCO_ARCHIVIO(cartellaArchivio(), paese, m_contesto.tr("LEGGERO"),
                              [] { QCoreApplication::processEvents(); });
    TABACC->setSortingEnabled(false);
    TABACC->setRowCount(0);
    TABACC->setRowCount(static_cast<int>(m_righe.size()));
    for (int r = 0; r < m_righe.size(); ++r) {
        const RIGAARCHIVIO& riga = m_righe.at(r);
        auto* tipo = new QTableWidgetItem(iconaTipo(riga.TIPO), riga.TIPO);
        tipo->setData(Qt::UserRole, r);   // the row of m_righe, whatever the sorting
        TABACC->setItem(r, 0, tipo);
        TABACC->setItem(r, 1, new QTableWidgetItem(riga.NOME));
        TABACC->setItem(r, 2, new QTableWidgetItem(QString()));
        TABACC->setItem(r, 3, new QTableWidgetItem(riga.MARCAMODELLO));
        auto* data = new CellaOrdinata(TESTO_DATA_ARCHIVIO(riga.DATA));
        data->setData(Qt::UserRole + 1, riga.DATA);
        TABACC->setItem(r, 4, data);
        // Every cell's hint shows its whole text.
        for (int c = 0; c < 5; ++c)
            TABACC->item(r, c)->setToolTip(TABACC->item(r, c)->text());
    }
    TABACC->setSortingEnabled(true);
    TABACC->sortByColumn(4, Qt::AscendingOrder);
}

void TFORMARCHIVIOVEICOLI::resizeEvent(QResizeEvent* event)
{
    TFORMELENCO::resizeEvent(event);
    // Thirtieths of the form's width: 2, 6, 3 and 15 of them, and 4 less 5 pixels for the
    // date. Within the form's margins the table shows a little less than that: the date
    // column's right edge lies past the visible part, its title and dates whole.
    const int w = width() / 30;
    const int larghezze[] = {w * 2, w * 6, w * 3, w * 15, std::max(0, w * 4 - 5)};
    for (int c = 0; c < 5; ++c)
        TABACC->setColumnWidth(c, larghezze[c]);
}

const RIGAARCHIVIO* TFORMARCHIVIOVEICOLI::rigaCorrente() const
{
    const int r = TABACC->currentRow();
    const QTableWidgetItem* i = r >= 0 ? TABACC->item(r, 0) : nullptr;
    if (!i)
        return nullptr;
    const int indice = i->data(Qt::UserRole).toInt();
    return indice >= 0 && indice < m_righe.size() ? &m_righe.at(indice) : nullptr;
}

void TFORMARCHIVIOVEICOLI::TABACCClick()
{
    const RIGAARCHIVIO* r = rigaCorrente();
    BTNSTAMPAPFR->setEnabled(r && HA_RISULTATO(cartellaArchivio(), r->NOME));
}

void TFORMARCHIVIOVEICOLI::BTNSTAMPAPFRClick()
{
    const RIGAARCHIVIO* r = rigaCorrente();
    if (!r)
        return;
    // Only the archive's own PDF of a plain name; opened by the desktop, never by a shell.
    // A vehicle whose report was never saved as PDF has none: the click does nothing.
    const QString pdf = PDF_REFERTO(cartellaArchivio(), r->NOME);
    if (pdf.isEmpty())
        return;
    // No program to show PDF files: the user is told so and where the report is. This
    // stands in for the platform's own answer to a file no program opens (the system's
    // "open" action asks which program to use); a click that silently opened nothing would
    // pass for a report that does not exist.
    if (!m_contesto.apriDocumento || !m_contesto.apriDocumento(pdf))
        platform::messageBox(m_contesto.tr("Impossibile aprire il referto: nessun programma per i file PDF") + "\n"
                                 + QDir::toNativeSeparators(pdf),
                             {}, QMessageBox::Ok, QMessageBox::Warning, this);
}

void TFORMARCHIVIOVEICOLI::applicaFiltro(bool attivo, bool conTesto)
{
    FILTROARCHIVIO f;
    if (conTesto)
        f.testo = ricercaText->text().toUpper();
    f.da = dataScelta(CalendarPicker1);
    f.a = dataScelta(CalendarPicker2);
    TABACC->setUpdatesEnabled(false);
    for (int r = 0; r < TABACC->rowCount(); ++r) {
        const QTableWidgetItem* i = TABACC->item(r, 0);
        const int indice = i ? i->data(Qt::UserRole).toInt() : -1;
        const bool visibile = !attivo || indice < 0 || indice >= m_righe.size() || RIGA_VISIBILE(m_righe.at(indice), f);
        TABACC->setRowHidden(r, !visibile);
    }
    TABACC->setUpdatesEnabled(true);
}

void TFORMARCHIVIOVEICOLI::ricercaTextChange()
{
    // Clearing the text removes the whole filter, dates included.
    applicaFiltro(!ricercaText->text().isEmpty(), true);
}

void TFORMARCHIVIOVEICOLI::cercaBtnClick() { applicaFiltro(true, !ricercaText->text().isEmpty()); }
