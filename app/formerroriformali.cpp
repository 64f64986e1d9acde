#include "app/formerroriformali.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TFORMERRORIFORMALI::TFORMERRORIFORMALI(const TCONTESTOFORM& contesto, QWidget* parent)
    : TFORMELENCO(contesto, parent)
{
    setObjectName("FORMERRORIFORMALI");
    setWindowTitle("Errori formali riscontrati");
    auto* v = new QVBoxLayout(this);
    TABERRORI = new QTableWidget(1, 8, this);
    TABERRORI->setObjectName("TABERRORI");
    TABERRORI->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TABERRORI->setSelectionBehavior(QAbstractItemView::SelectRows);
    TABERRORI->setSelectionMode(QAbstractItemView::SingleSelection);
    // No fixed column: the grid has no column of row numbers before "File Misura".
    TABERRORI->verticalHeader()->hide();
    const int larghezze[] = {61, 174, 170, 175, 274, 186, 57, 64};
    for (int c = 0; c < 8; ++c)
        TABERRORI->setColumnWidth(c, larghezze[c]);
    v->addWidget(TABERRORI, 1);
    auto* f = new QFormLayout;
    auto edit = [&](const char* nome, const QString& etichetta) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setReadOnly(true);
        f->addRow(etichetta, e);
        return e;
    };
    auto memo = [&](const char* nome, const QString& etichetta) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(nome);
        m->setReadOnly(true);
        f->addRow(etichetta, m);
        return m;
    };
    EDFILEMISURA = edit("EDFILEMISURA", "File Misura");
    EDSEZIONE = edit("EDSEZIONE", "Sezione");
    EDENTRY = edit("EDENTRY", "Entry");
    EDVALORE = edit("EDVALORE", "Valore");
    MEMOERRORE = memo("MEMOERRORE", "Errore formale riscontrato");
    EDNUMRIGA = edit("EDNUMRIGA", "N° riga errrore");
    MEMOCAUSA = memo("MEMOCAUSA", "Causa errore formale");
    v->addLayout(f);
    // One button, "OK". The list forms' keys (F3, F4, "3", "4", Enter) are none of this
    // report's, and the pending bookings behind it take Enter to no effect: the report
    // closes with its button, or with Esc (keyPressEvent).
    Action1->setShortcuts({});
    Action2->setShortcuts({});
    OKBTN->setText("OK");
    v->addWidget(OKBTN);
    ANNULLABTN->hide();
    connect(OKBTN, &QPushButton::clicked, this, &QDialog::accept);
    connect(TABERRORI, &QTableWidget::itemSelectionChanged, this, &TFORMERRORIFORMALI::TABERRORIClick);
}

// Enter leaves the report open: the pending bookings behind it take that key, and a
// confirmation there while their own confirmation is showing this report comes to nothing.
// Esc closes the report alone and the pending bookings stay for another choice, as Esc
// keeps to any dialog open over a form. Taken by the list behind instead (the list takes
// every Esc of the application), it would press the list's "Annulla" under the report the
// operator is reading, a cancel that the list's refused close then drops, and the report
// would stay on screen until its button is pressed: the key acts on a form other than the
// one it was pressed in and does nothing where it was pressed. This mends that plainly
// wrong result.
void TFORMERRORIFORMALI::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFORMERRORIFORMALI::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFORMERRORIFORMALI::FormShow()
{
    // Every text of the dialog in the configured language (its caption, the detail labels,
    // the button and the headings); the rows are the formal check's own messages, which
    // stay the network's Italian texts.
    if (m_contesto.traduciForm)
        m_contesto.traduciForm(this);
    TABERRORI->setSortingEnabled(false);
    QStringList intestazioni;
    for (const char* t : {"File Misura", "Sezione", "Entry", "Valore Entry", "Errore", "Riga errore", "Causa Errore"})
        intestazioni << m_contesto.tr(QString::fromLatin1(t));
    intestazioni << QString();
    TABERRORI->setHorizontalHeaderLabels(intestazioni);
    if (!ELENCOERRORI.isEmpty()) {
        const QList<RIGAERRORE> righe = RIGHE_ERRORI(ELENCOERRORI);
        TABERRORI->clearContents();
        TABERRORI->setRowCount(std::max(1, static_cast<int>(righe.size())));
        for (int r = 0; r < righe.size(); ++r)
            for (int c = 0; c < 8; ++c)
                TABERRORI->setItem(r, c, new QTableWidgetItem(righe.at(r)[static_cast<size_t>(c)]));
    }
    // Sorting by a header click only: the rows first show in the order the check wrote them
    // (switching sorting on would otherwise sort them by the first column at once).
    TABERRORI->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    TABERRORI->setSortingEnabled(true);
}

void TFORMERRORIFORMALI::TABERRORIClick()
{
    const int r = TABERRORI->currentRow();
    auto cella = [this, r](int c) {
        const QTableWidgetItem* i = r >= 0 ? TABERRORI->item(r, c) : nullptr;
        return i ? i->text() : QString();
    };
    EDFILEMISURA->setText(cella(0));
    EDSEZIONE->setText(cella(1));
    EDENTRY->setText(cella(2));
    EDVALORE->setText(cella(3));
    MEMOERRORE->setPlainText(cella(4));
    EDNUMRIGA->setText(cella(5));
    MEMOCAUSA->setPlainText(cella(6));
}
