#pragma once
// The company data of the inspection centre: kept in the configuration row and, for the
// other programs of the centre, in the registry key Software\Orvane of the machine and of
// the user. The dialog lets the operator complete and confirm them.

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;
class QShowEvent;

// One item of the company data: configuration column, registry value, the dialog's edit
// and its caption.
struct DatoAziendale {
    const char* colonna;
    const char* valoreRegistro;
    const char* edit;
    const char* didascalia;
    bool obbligatorio;   // the fax number may stay empty
};

inline constexpr std::array<DatoAziendale, 10> kDatiAziendali{{
    {"RAGIONESOCIALE", "RagioneSociale", "EDRAGIONESOCIALE", "Ragione Sociale", true},
    {"PARTITAIVA", "PartitaIVA", "EDPARTITAIVA", "Partita IVA", true},
    {"INDIRIZZO", "Indirizzo", "EDINDIRIZZO", "Indirizzo", true},
    {"CITTA", "Citta", "EDCITTA", "Citta", true},
    {"CAP", "CAP", "EDCAP", "CAP", true},
    {"PROV", "Prov", "EDPROVINCIA", "Provincia", true},
    {"CODICEIMPRESA", "CodiceImpresa", "EDCODICEIMPRESA", "Codice Impresa", true},
    {"TELEFONO", "Telefono", "EDTELEFONO", "Telefono", true},
    {"FAX", "Fax", "EDFAX", "Fax", false},
    {"RESPONSABILE", "ResponsabileTecnico", "EDRESPONSABILE", "Responsabile Tecnico", true},
}};

// The registry key of the company data, under both roots.
inline constexpr const char* kChiaveDatiAziendali = "Software\\Orvane";

class TFORMDATIAZIENDALI : public QDialog {
    Q_OBJECT
public:
    explicit TFORMDATIAZIENDALI(QWidget* owner = nullptr);

    QLineEdit* EDRAGIONESOCIALE = nullptr;
    QLineEdit* EDPARTITAIVA = nullptr;
    QLineEdit* EDINDIRIZZO = nullptr;
    QLineEdit* EDCITTA = nullptr;
    QLineEdit* EDCAP = nullptr;
    QLineEdit* EDPROVINCIA = nullptr;
    QLineEdit* EDCODICEIMPRESA = nullptr;
    QLineEdit* EDTELEFONO = nullptr;
    QLineEdit* EDFAX = nullptr;
    QLineEdit* EDRESPONSABILE = nullptr;
    QPushButton* BTNCONFERMA = nullptr;
    QPushButton* BTNANNULLA = nullptr;

    // The edit of an item, in the order of kDatiAziendali.
    QLineEdit* edit(std::size_t i) const { return m_edits[i]; }

    // Background of an edit that still needs its value.
    static constexpr int kRossoR = 255, kRossoG = 152, kRossoB = 102;

    void FormShow();
    // An edit's text changed: white when it holds text, the warning colour when empty.
    void EDRAGIONESOCIALEChange(QLineEdit* sender);
    // On confirmation: saves the items into the configuration row and the registry, then
    // refuses to close while a required item is empty.
    bool FormCloseQuery();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QLineEdit*, 10> m_edits{};
};
