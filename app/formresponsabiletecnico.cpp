/*
 * Keeps the technicians' table and its grid in step. Additions go through the shared table object
 * and deletions through a direct SQL query, and both end by reloading the grid. A list of record
 * IDs runs parallel to the grid rows, so that a selected row can be traced to its record. Every
 * access to the table passes through tabella, which may yield null.
 */
#include "app/formresponsabiletecnico.h"

#include "platform/dialogs.h"
#include "store/dm.h"

#include <QHeaderView>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

TFORMRESPONSABILETECNICO::TFORMRESPONSABILETECNICO(const TCONTESTOFORM& contesto, QWidget* parent)
    : QDialog(parent), m_contesto(contesto)
{
    setObjectName("FORMRESPONSABILETECNICO");
    setWindowTitle("Responsabili Tecnici");
    auto* v = new QVBoxLayout(this);
    auto* lista = new QLabel("Lista responsabili tecnici", this);
    lista->setObjectName("LBLISTARESPONSABILI");
    v->addWidget(lista);
    DBGrid1 = new QTableWidget(0, 1, this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setHorizontalHeaderLabels({"Nome Tecnico"});
    // The grid only displays; changes go through the two buttons, which know how to reach the
    // table.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    lista->setBuddy(DBGrid1);
    v->addWidget(DBGrid1);
    auto* nome = new QLabel("Nome e Cognome del responsabile tecnico", this);
    nome->setObjectName("LBRESPONSABILETECNICO");
    v->addWidget(nome);
    edresponsabiletecnico = new QLineEdit(this);
    edresponsabiletecnico->setObjectName("edresponsabiletecnico");
    nome->setBuddy(edresponsabiletecnico);
    v->addWidget(edresponsabiletecnico);
    W7SpeedButton2 = new QPushButton("Aggiungi", this);
    W7SpeedButton2->setObjectName("W7SpeedButton2");
    W7SpeedButton1 = new QPushButton("Elimina", this);
    W7SpeedButton1->setObjectName("W7SpeedButton1");
    BTNDATIVEICOLO = new QPushButton("Chiudi", this);
    BTNDATIVEICOLO->setObjectName("BTNDATIVEICOLO");
    for (QPushButton* b : {W7SpeedButton2, W7SpeedButton1, BTNDATIVEICOLO}) {
        // Buttons in a dialog are auto-default in Qt, so Enter in the name box would press one of
        // them. Turning this off leaves adding, deleting and closing to a deliberate click.
        b->setAutoDefault(false);
        v->addWidget(b);
    }
    senzaCaratteriControllo(this);
    connect(W7SpeedButton2, &QPushButton::clicked, this, &TFORMRESPONSABILETECNICO::W7SpeedButton2Click);
    connect(W7SpeedButton1, &QPushButton::clicked, this, &TFORMRESPONSABILETECNICO::W7SpeedButton1Click);
    connect(BTNDATIVEICOLO, &QPushButton::clicked, this, &TFORMRESPONSABILETECNICO::BTNDATIVEICOLOClick);
    aggiorna();
}

// Returns the shared table, open and unfiltered, or null when there is no data module or the table
// cannot be opened. The filter is cleared on each call because the table object belongs to the
// data module and may carry one set elsewhere; a leftover filter would hide names from the grid
// and from the duplicate search.
TDBTable* TFORMRESPONSABILETECNICO::tabella() const
{
    if (!m_contesto.dm)
        return nullptr;
    TDBTable& t = m_contesto.dm->RESPONSABILITECNICI;
    t.setFilter({});
    t.setFiltered(false);
    if (!t.active() && !t.open())
        return nullptr;
    return &t;
}

void TFORMRESPONSABILETECNICO::aggiorna()
{
    DBGrid1->setRowCount(0);
    // Emptied together with the grid, before the early return, so that no ID outlives its row when
    // the table is unavailable.
    m_id.clear();
    TDBTable* t = tabella();
    if (!t)
        return;
    // A deletion runs as a separate query that the table object does not see, so the rows are read
    // again before the walk.
    t->refresh();
    for (t->first(); !t->eof(); t->next()) {
        const int r = DBGrid1->rowCount();
        DBGrid1->insertRow(r);
        DBGrid1->setItem(r, 0, new QTableWidgetItem(t->fieldByName("TECNICO").asString()));
        // Appended in the same pass as the row: the ID of grid row 2 is m_id.at(2). Sorting the
        // grid on its own would break this match.
        m_id << t->fieldByName("ID").asInteger();
    }
    if (DBGrid1->rowCount() > 0)
        DBGrid1->selectRow(0);
}

void TFORMRESPONSABILETECNICO::showEvent(QShowEvent* event)
{
    if (m_contesto.traduciForm)
        m_contesto.traduciForm(this);
    // The column's title is no control of its own that the language table could name.
    DBGrid1->setHorizontalHeaderLabels({m_contesto.tr("Nome Tecnico")});
    QDialog::showEvent(event);
}

void TFORMRESPONSABILETECNICO::W7SpeedButton2Click()
{
    // The name is taken as typed, without trimming, so a name with a trailing space counts as
    // different from the same name without it.
    const QString nome = edresponsabiletecnico->text();
    if (nome.isEmpty()) {
        platform::messageBox(m_contesto.tr("Inserire il nome ed il cognome del responsabile tecnio."),
                             m_contesto.tr("Responsabile Tecnico"), QMessageBox::Ok, QMessageBox::Warning, this);
        return;
    }
    // The name becomes the operator of the result files, whose lines cannot hold it.
    if (haCaratteriControllo(nome)) {
        platform::messageBox(m_contesto.tr("Il nome contiene caratteri non ammessi."),
                             m_contesto.tr("Responsabile Tecnico"), QMessageBox::Ok, QMessageBox::Warning, this);
        return;
    }
    TDBTable* t = tabella();
    if (!t)
        return;
    // The name is a bound value: compared exactly, never part of the query text.
    if (t->locate("TECNICO", nome))
        return;
    // Reached only when the exact name is not in the table yet; a known name returns above without
    // a message and leaves the grid as it is.
    if (t->append()) {
        t->fieldByName("TECNICO").setAsString(nome);
        if (!t->post())
            platform::messageBox(t->lastError(), {}, QMessageBox::Ok, QMessageBox::Critical, this);
    }
    aggiorna();
}

void TFORMRESPONSABILETECNICO::W7SpeedButton1Click()
{
    // The row is read before the question is asked, so the answer applies to the row that was
    // current at the click.
    const int r = DBGrid1->currentRow();
    if (platform::messageBox(m_contesto.tr("Eliminare il responsabile tecnico selezionato?"),
                             m_contesto.tr("Responsabile tecnico"), QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::Question, this)
        != QMessageBox::Yes)
        return;
    TDBTable* t = tabella();
    // currentRow is -1 when the grid has no current cell, as with an empty list; the check keeps
    // that from indexing m_id.
    if (r < 0 || r >= m_id.size() || !t)
        return;
    QSqlQuery q(t->database());
    // A table name cannot be a bound value in SQL, so it is joined into the text, while the ID is
    // bound. Deleting by ID removes that one record whatever its name.
    q.prepare("DELETE FROM " + t->tableName() + " WHERE ID = ?");
    q.addBindValue(m_id.at(r));
    if (!q.exec())
        platform::messageBox(q.lastError().text(), {}, QMessageBox::Ok, QMessageBox::Critical, this);
    aggiorna();
}
