#pragma once
// The serial settings dialog ("Configurazione parametri comunicazione", template
// "SerialCommStateDlg"): the lists and check boxes of SerialComDialogModel over the
// SerialCom it edits, OK (1), "Annulla" (2), "Salva..." (22: the settings block to a .cfp
// file) and "Leggi..." (23: a .cfp file into the lists only).
//
// Control ids:
//   138 port list (label 139 "Porta")        113 baud list (label 101)
//   115 DTR list   117 RTS list   122 byte size list   125 parity list   127 stop bits list
//   118 read time-out list (label 119), 120 write time-out list (label 121), group 128
//   102..112 the DCB flag check boxes, fBinary .. fAbortOnError

#include "engine/serialcom.h"
#include "windows/dlgzembrakvr.h"

namespace vuvived {

class SerialCom::EditDlg : public DlgZembrakvr {
public:
    // Edits `com`, which it does not own.
    explicit EditDlg(SerialCom& com);
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    // True once "Salva..." has written a file: the object then holds the values read,
    // which it keeps whether the dialog ends with OK or "Annulla".
    bool Salvato() const { return salvato_; }

    // The lists and check boxes as they stand / filled from a model.
    SerialComDialogModel Modello() const;
    void Riempi(const SerialComDialogModel& m);

private:
    void Conferma();
    void Salva();
    void Leggi();

    SerialCom* com_;
    bool salvato_ = false;
};

} // namespace vuvived
