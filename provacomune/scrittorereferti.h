#pragma once
// The result files of a roller test for the inspection network (brake-test file in layouts
// 200 and 100, weighing, suspension and drift files) and for the alternate vehicle source
// (.F, .S, .R layouts and the thresholds written back into its vehicle file).
//
// Every writer reads plain records: the vehicle, thresholds and totals of the program
// state, the step results, and TDATIREFERTO for what the test form and the configuration
// hold. Outcome letters are computed from the numbers, never from shown texts. A file is
// built whole in memory and saved atomically (temporary file + rename): a failed write
// leaves the previous file intact and returns False. Numbers use "." whatever the locale;
// text is Windows-1252 with CR LF line ends.
//
// Result slots: the step results follow the test plan, axle by axle, each axle's service
// step followed by its parking step when a parking test is planned on it. Every writer
// maps axles to slots this way; an edition that lays its plan out otherwise overrides the
// mapping.

#include "instruments/risultatiasse.h"
#include "provacomune/traduci.h"
#include "stato/records.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <array>
#include <optional>
#include <vector>

struct TPROGRAMMA;

namespace platform {
class IniFile;
}

// What the files take from the configuration and from the test form besides the program
// state and the step results.
struct TDATIREFERTO {
    // configuration
    QString TIPOPFR;          // configured model code of the brake tester
    // Its print name in the model table, empty when its row has none; no value when the
    // table has no row of the model.
    std::optional<QString> MODELLOSTAMPA;
    // The same among the rows of the configured country.
    std::optional<QString> MODELLOSTAMPAPAESE;
    QString OMOLOGAZIONE, OMOLOGAZIONE2R, OMOLOGAZIONE34R;
    QString NUMSERIE, NUMSERIE2R;
    QDate DATASCADENZA;
    QString MODALITAMCTC;     // "DIR" or "RETE"
    // the limits row of the vehicle's category
    int LIMITI_SOGLIADISSFRENOSTAZ = 0;
    int LIMITI_SOGLIADISSSOCCORSO = 0;
    // the test form
    QTime finemisura;                       // end of the test (the final summary)
    std::array<int, 4> valoriEusama{};      // adhesion %: front left, front right, rear left, rear right
    std::array<int, 2> sbilanciamento{};    // left/right difference %: front, rear
    std::array<int, 2> derivaFinale{};      // drift mm: front, rear (signed)
    std::array<int, 2> derivaFinaleMKM{};   // drift m/km: front, rear (signed)
    bool MAREVOLT = false;                  // marker file present in the program folder
    int TIPOPEDOMETRO = 0;                  // configured command-force meter (2: keypad program)
    QString codiceErrore;                   // error code the test ended with ("" none)
    bool TESTPOSITIVO = false;              // the final outcome of the summary
};

class TSCRITTOREREFERTI {
public:
    TSCRITTOREREFERTI(TPROGRAMMA& programma, const TRISULTATIASSETOTALE& risultati, const TDATIREFERTO& dati);
    virtual ~TSCRITTOREREFERTI() = default;
    TSCRITTOREREFERTI(const TSCRITTOREREFERTI&) = delete;
    TSCRITTOREREFERTI& operator=(const TSCRITTOREREFERTI&) = delete;

    // Each writes DIR + "/" + the file name and returns whether the file was saved.
    virtual bool SALVA_FILE_PFR_200(const QString& DIR);   // REFERTO.PFR, layout 200
    virtual bool SALVA_FILE_PFR(const QString& DIR);       // REFERTO.PFR, layout 100
    virtual bool SALVA_FILE_PES(const QString& DIR);       // REFERTO.PES
    bool SALVA_FILE_SOS_200(const QString& DIR);   // REFERTO.SOS
    bool SALVA_FILE_DER_200(const QString& DIR);   // REFERTO.DER
    // The alternate vehicle source.
    bool SALVA_FILE_PFR_200_NORD_IVA(const QString& DIR);
    bool SALVA_FILE_PFR_200_NORD_IVA_PESANTE(const QString& DIR);
    bool SALVA_FILE_SOS_200_NORD_IVA(const QString& DIR);
    bool SALVA_FILE_DER_200_NORD_IVA(const QString& DIR);
    // Writes the thresholds used into the vehicle file, keeping everything else in it.
    bool AGGIORNA_LIMITI_CG(const QString& NOMFILE);

    // Slot of the service step and of the parking step of axle n (1..NUMASSI) by the plan;
    // 0 when the axle has no parking step.
    virtual int slotServizio(int n) const;
    virtual int slotStazionamento(int n) const;
    // Static weight W: PESOSX + PESODX over the service slots of every axle (the plan's
    // slots; an edition that keeps its results otherwise reads its own).
    virtual int pesoStatico() const;

    const TRISULTATIASSETOTALE& risultatiProva() const { return risultati; }
    const TDATIREFERTO& datiProva() const { return dati; }
    // Why the last file was not saved (a value the file cannot hold, a failed write);
    // empty after a file that was saved.
    const QString& errore() const { return m_errore; }

protected:
    // The file being written: the slot mapping of a test form may differ between them.
    enum class TFILEREFERTO { PFR200, PFR100, PES, ALTRO };
    TFILEREFERTO fileInCorso = TFILEREFERTO::ALTRO;

    // Override points of the editions and test forms.
    virtual QString marcaPfr200() const;   // "Marca" of layout 200
    virtual QString tipoPfr200() const;    // "Tipo" of layout 200
    virtual QString tipoProvaFreni() const { return "RULLI"; }
    // "PesoStatico" (and "MassaVeicolo") of layout 200.
    virtual int pesoStatico200() const { return pesoStatico(); }
    virtual QString nota200() const;
    // Layout 200 leaves "Soglia%DissFrenoStaz" empty for these vehicles (the base: the
    // international classes "L1e", "L3e" and "L4e" as written).
    virtual bool senzaSogliaDissStaz200() const;
    // Layout 100 lists "Soglia%DissFrenoStaz", empty, also where it carries no threshold
    // (a two-wheeled motorcycle); the base leaves it out there.
    virtual bool sogliaDissStazSempre100() const { return false; }
    // The axle sections (service and parking) of layout 200 and 100; an effort written as
    // 0 sets senzaSforzo.
    virtual void sezioniAssi200(platform::IniFile& ini, bool& senzaSforzo);
    virtual void sezioniAssi100(platform::IniFile& ini);
    // The parking sections of layout 200, with the effort, the motorcycle imbalance rule and
    // the pressure format a test form may change.
    void sezioniStazionamento200(platform::IniFile& ini, bool& senzaSforzo);
    virtual int sforzoStazionamento(const TRISULTATIASSE& r) const;
    virtual bool dissimmetriaStazMoto(int asse) const;
    virtual QString pressione200(double pressione) const;
    // The extrapolated forces and pressures of a heavy vehicle's section (layout 200).
    void estrapolate200(platform::IniFile& ini, const QString& s, const TRISULTATIASSE& r) const;
    // The entry a heavy vehicle's parking section of axle `asse` takes its extrapolated
    // forces and pressures from (the base: the parking entry `parcheggio` itself).
    virtual const TRISULTATIASSE& estrapolateStazionamento(int asse, const TRISULTATIASSE& parcheggio) const
    {
        (void)asse;
        return parcheggio;
    }
    // Layout 100 judges the service and secondary efficiencies also by their extrapolated
    // values (the base: every truck with extrapolated forces).
    virtual bool estrapolateNelGiudizio100() const;
    // The end of axle a's service section `s` of layout 200 (entry r): a heavy vehicle's
    // dynamic loads and extrapolated forces, the efforts, the secondary-brake mark of a car.
    void codaServizio200(platform::IniFile& ini, const QString& s, int a, const TRISULTATIASSE& r,
                         bool& senzaSforzo) const;
    // The efforts of axle a's service section `s` of layout 200 (entry r).
    void sforziServizio200(platform::IniFile& ini, const QString& s, int a, const TRISULTATIASSE& r,
                           bool& senzaSforzo) const;

    // PESOSX + PESODX over the service slots of every axle: this writer's slots
    // (slotServizio) or the plan's.
    int pesiStatici(bool slotEdizione) const;
    // The step result of slot k; a record of zeros outside 1..10.
    const TRISULTATIASSE& slot(int k) const;
    bool asseConStazionamento(int n) const;   // n's digits occur in FRENOSTAZ
    bool moto() const;
    bool autocarro() const;
    // "L1E".."L7E" family tests on the upper-cased first three characters.
    bool famigliaDueRuote() const;
    bool famigliaTreRuote() const;
    virtual bool secondarioPresente() const;   // the vehicle has a secondary brake to report
    virtual QString numOmologa200() const;
    QString numOmologa100() const;
    // The head of layout 100 and of the weighing file: brand, model, approval, serial,
    // software version, expiry.
    virtual void testata100(platform::IniFile& ini, const QString& sezione) const;
    // Saves the file unless one of its values was refused: a file missing a line is never
    // saved, and the one already in place stays as it was.
    bool salva(const platform::IniFile& ini, const QString& path);
    // "TipoCollegamento": the link the file is signed for ("3" "DIR", "4" "RETE") once the
    // signing key is chosen, else the configured mode.
    QString tipoCollegamento() const;
    // Deletes the booking file once the delivered file is in the output folder ("DIR" mode).
    virtual void cancellaPrenotazioneConsegnata() const;

    TPROGRAMMA& programma;
    const TRISULTATIASSETOTALE& risultati;
    const TDATIREFERTO& dati;
    QString m_errore;
};

// Formats shared by the files.
namespace formatireferto {
QString intero(double v);                  // "0": half away from zero
QString unDecimale(double v);              // "#0.0"
QString unDecimaleSenzaZero(double v);     // "###.0": no integer digit when it is 0 (".3", "-.3")
QString cifre(double v, int minimo);       // "000", "00000": at least `minimo` digits
int decimi(int newton);                    // tenths, halves to even
QString data(const QDate& d);              // "ddmmyyyy"
QString ora(const QTime& t);               // "hhmmss"
QString oraDaFrazione(double giorno);      // a time of day kept as a day fraction
QString adesso();                          // "ddmmyyyyhhmmss" on the program clock
QString esito(bool superato);              // "R" or "I"
}
