#pragma once
// The serial settings dialog ("Configurazione parametri comunicazione") as a plain Qt
// dialog: the lists and check boxes of SerialComDialogModel, OK, "Annulla", "Salva..."
// (the settings block to a .cfp file) and "Leggi..." (a .cfp file into the lists only).

#include "engine/serialcom.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;

namespace vuvived {

class SerialComDialog : public QDialog {
public:
    // Edits `com`, which it does not own.
    explicit SerialComDialog(SerialCom& com, QWidget* parent = nullptr);

    // The file names of "Salva..." and "Leggi..." (empty: cancelled); file pickers by
    // default.
    std::function<QString()> nomeSalva;
    std::function<QString()> nomeLeggi;

    QComboBox* porta() const { return porta_; }
    QComboBox* baud() const { return baud_; }
    QComboBox* parita() const { return parity_; }
    QComboBox* lettura() const { return lettura_; }
    QComboBox* scrittura() const { return scrittura_; }
    QCheckBox* casella(int i) const { return checks_[static_cast<size_t>(i)]; }

    void Conferma();  // OK
    void Salva();     // "Salva..."
    void Leggi();     // "Leggi..."
    // True once "Salva..." has written a file: the object then holds the values read,
    // which it keeps whether the dialog ends with OK or "Annulla".
    bool Salvato() const { return salvato_; }

private:
    void Riempi(const SerialComDialogModel& m);
    SerialComDialogModel Modello() const;

    SerialCom& com_;
    QComboBox* porta_;
    QComboBox* baud_;
    QComboBox* dtr_;
    QComboBox* rts_;
    QComboBox* byteSize_;
    QComboBox* parity_;
    QComboBox* stopBits_;
    QComboBox* lettura_;
    QComboBox* scrittura_;
    std::array<QCheckBox*, 11> checks_{};
    bool salvato_ = false;
};

} // namespace vuvived
