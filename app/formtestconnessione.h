#pragma once
// The connection-test form: a view of TestConnessione. The test runs when the form is
// first shown and again after a successful search.

#include "instruments/testconnessione.h"

#include <QDialog>

#include <array>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TtestConnessioneForm : public QDialog {
    Q_OBJECT
public:
    TtestConnessioneForm(TconnectScheda& scheda, LinkConfigurazione& link, ImpiantoTestConnessione& impianto,
                         QWidget* parent = nullptr);
    ~TtestConnessioneForm() override;

    QString MODELLOPFR;
    QString NUMSERIESOS, NUMSERIEDER;
    // Translates the form's texts; unchanged when not set.
    std::function<QString(const QString&)> traduci;
    // The form's translation (the configured language), run when its opening has shown its
    // lines, as the last step of the opening.
    std::function<void(QWidget*)> traduciForm;

    std::array<QLabel*, 7> labelRigo{};   // labelRigo1 .. labelRigo6 at 1..6
    QLabel* panelTitolo = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* ricercaBtn = nullptr;
    QPushButton* ricercaBtn2 = nullptr;
    QFrame* panelNumeroSerie = nullptr;
    QLineEdit* numeroSerieLabel = nullptr;

    TestConnessione& test() { return *m_test; }
    // True once the test has run (the form is ready for the operator).
    bool eseguito() const { return m_eseguito; }

    void FormActivate();
    void okButtonClick();
    void ricercaBtnClick();
    void ricercaBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    void mostra();
    void traduciDopoApertura();
    std::unique_ptr<TestConnessione> m_test;
    bool m_eseguito = false;
    bool m_attivato = false;
};
