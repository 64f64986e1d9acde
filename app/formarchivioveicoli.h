#pragma once
// "Prove Archiviate": the archived tests, one row per archived vehicle with its report
// date, narrowed by plate text and a date range; "Stampa Referto" opens the report PDF of
// the row.

#include "app/formelenco.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

class TFORMARCHIVIOVEICOLI : public TFORMELENCO {
    Q_OBJECT
public:
    explicit TFORMARCHIVIOVEICOLI(const TCONTESTOFORM& contesto, QWidget* parent = nullptr);
    static constexpr QSize kProgetto{1024, 720};   // the size its texts are laid out for

    // The title and the search panel's captions, named so that the form's translation
    // reaches them: "Prove Archiviate", "Targa o telaio: ", "Da", "A".
    QLabel* TITOLO = nullptr;
    QLabel* LBRICERCA = nullptr;
    QLabel* LBDA = nullptr;
    QLabel* LBA = nullptr;
    QTableWidget* TABACC = nullptr;
    QLineEdit* ricercaText = nullptr;
    QDateEdit* CalendarPicker1 = nullptr;   // "Da"; its lowest date means no date
    QDateEdit* CalendarPicker2 = nullptr;   // "A"
    QPushButton* cercaBtn = nullptr;
    QPushButton* BTNSTAMPAPFR = nullptr;

    void FormShow();
    void Aggiorna_Veicoli();
    void TABACCClick();
    void BTNSTAMPAPFRClick();
    void ricercaTextChange();
    void cercaBtnClick();
    // The archive folder: ARCHIVIO under the program folder.
    QString cartellaArchivio() const;
    const QList<RIGAARCHIVIO>& righe() const { return m_righe; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applicaFiltro(bool attivo, bool conTesto);
    const RIGAARCHIVIO* rigaCorrente() const;
    QList<RIGAARCHIVIO> m_righe;
};
