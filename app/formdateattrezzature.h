#pragma once
// The equipment dates: five service dates of the tester in the configuration row, edited
// after the access code of the day.

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;
class TDBTable;

class TFORM_INFORMAZIONI_APPARECCHIATURE : public QDialog {
    Q_OBJECT
public:
    explicit TFORM_INFORMAZIONI_APPARECCHIATURE(QWidget* owner = nullptr);

    QLineEdit* EDDATAMESSAINSERVIZIO = nullptr;
    QLineEdit* EDDATAULTINTERVENTO = nullptr;
    QLineEdit* EDDATAPENULTMANUTENZIONE = nullptr;
    QLineEdit* EDDATAULTMANUTENZIONE = nullptr;
    QLineEdit* EDDATAULTVERIFICA = nullptr;
    QPushButton* OKBTN = nullptr;
    QPushButton* ANNULLABTN = nullptr;
    std::function<QString(const QString&)> traduci;

    // The edits in the order the dates are checked and stored.
    const std::array<QLineEdit*, 5>& edits() const { return m_edits; }
    // Fills the edits from the row: today's date in all five when the commissioning date
    // was never set.
    void carica(const TDBTable& conf, const QDate& oggi);
    // Stores the five dates into the row; false when one is not a date or the row refuses.
    bool salva(TDBTable& conf) const;

    // On confirmation: a message per invalid date, and the form stays open.
    bool FormCloseQuery();
    void done(int r) override;

private:
    std::array<QLineEdit*, 5> m_edits{};
};
