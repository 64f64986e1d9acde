#pragma once
// TFORMPROVARULLISERBIA: the roller test form of the Serbian edition, which also runs the
// free single-axle test. It is the base form with the Serbian run; its force labels and
// bars always take the colour of their band (no grey for a declared mass).

#include "rollertest/formprovarullibase.h"
#include "rollertest/provarulliserbia.h"

class QProgressBar;
class TQUADRANTEOVALIZZAZIONE;

class TFORMPROVARULLISERBIA : public TFORMPROVARULLIBASE {
    Q_OBJECT
public:
    TFORMPROVARULLISERBIA(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, bool testLiberoAsse = false,
                          QWidget* parent = nullptr);

    TPROVARULLISERBIA& provaSerbia() { return static_cast<TPROVARULLISERBIA&>(prova()); }

    // The ovality panel: the gauge with the band to hold, each side's caption, force and
    // command-force bar, the braking time left and the seconds left of the hold.
    TQUADRANTEOVALIZZAZIONE* quadranteOVAL = nullptr;
    QLabel *labelOvaFrenoSX = nullptr, *labelOvaFrenoDX = nullptr;
    QLabel *valoreOvaFrenoSX = nullptr, *valoreOvaFrenoDX = nullptr;
    QProgressBar *ovalFrenoSxTrack = nullptr, *ovalFrenoDxTrack = nullptr;
    QLabel *lbsecondiovalizzazione = nullptr, *cronometro = nullptr;
    // The suspension panel's one value, the EUSAMA of the wheel just tested, beside its
    // caption.
    QLabel* labelEusama = nullptr;
    QLabel* valoreEUSAMA = nullptr;

    void impostaFondoScala(int massimo) override;
    void impostaOvalizzazione(double inizio, double fine, bool sinistro, bool destro,
                              const QString& didascaliaSX) override;
    void mostraOvalizzazione(std::optional<double> frenoSX, std::optional<double> frenoDX, double comandoSX,
                             double comandoDX, const QString& secondi, int cronometro) override;

protected:
    std::unique_ptr<TPROVARULLIBASE> creaProva() override;
    bool forzaGrigiaConMassaDichiarata() const override { return false; }
    // One wheel at a time: its value in valoreEUSAMA, no right wheel's label.
    QLabel* etichettaEusamaSinistra() const override { return valoreEUSAMA; }
    QLabel* etichettaEusamaDestra() const override { return nullptr; }
    // Numbers are shown with "." whatever the locale.
    void FormShowEdizione() override;
    // After a scaling pass: the force bars and side captions on the force labels, the dial
    // on the imbalance label, the command bars and the command icons on the command-force
    // captions.
    std::vector<std::pair<QWidget*, const QWidget*>> controlliCentrati() const override;
    // Every untagged static text (group 0) shares one font scale, slot 0 of TEXTPERMIN, so
    // the values read in one proportion; a tagged one keeps the scale it fits at.
    int scalaComune(int gruppo) const override { return gruppo == 0 ? 0 : -1; }

private:
    bool m_testLiberoAsse = false;
};
