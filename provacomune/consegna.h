#pragma once
// The files at the end of a roller test: writing the result files into the work folder,
// archiving them with the vehicle file and the PDF report, signing the brake-test file and
// delivering it to the inspection network's output folder (or, for the alternate vehicle
// source, copying its files there unsigned).
//
// Rules every flow keeps:
// - plate, chassis and booking numbers are checked before they become part of a path; a
//   bad one is refused with a message and nothing is written or deleted;
// - a file a writer refused (a value it cannot hold) stops the flow with a message before
//   anything is archived, signed or delivered;
// - a delivery cleans up (the booking file, the work copy) only after its own copy
//   succeeded; a missing output folder, a missing key, a failed signature or copy keeps
//   every file, shows "Impossibile salvare il referto del provafreni" with the reason and
//   delivers nothing; a free test (no booking number) is archived and delivered under its
//   plate, and no booking file is touched;
// - copies are written whole (temporary file + rename) and overwrite their target.

#include "provacomune/scrittorereferti.h"
#include "stato/records.h"

#include <QString>
#include <QStringList>

#include <functional>

struct TPROGRAMMA;

// The records a test hands the truck report (axles 1 to 6) in the order that report walks
// them: each axle's service record, then its parking record where the test has one.
struct TRISULTATICAMION {
    TRISULTATIASSETOTALE risultati;   // entries 1..10
    QString FRENOSTAZ;                // the axles (digits) whose parking record follows their service record
    bool estrapolate = true;          // the extrapolated forces stand on a measured line pressure
};

// What the report of a test is made from: the program state, the step results, the test's
// own data (final outcome, suspension and drift values) and the work folder, which holds
// the vehicle file <TARGA>.AC2 and the brake-test file REFERTO.PFR the report reads.
struct TPROVAREFERTO {
    const TPROGRAMMA& programma;
    const TRISULTATIASSETOTALE& risultati;
    const TDATIREFERTO& dati;
    QString cartellaLavoro;
    // The run's brake-chart graph store (three graphs per plan step) and its point counts;
    // null when the run recorded none.
    const telencodatigrafico* datigraficofreno = nullptr;
    const tindicielencodatigrafico* indicielencodatigrafico = nullptr;
    // A plate test's vehicle that its own report cannot hold: the truck report, from these
    // records (no roller measurements). Null: the report the edition chooses.
    const TRISULTATICAMION* camionPiastre = nullptr;
};

// The report of the test, as the end-of-test keys use it (the reports library joins it
// through the main window).
class IREFERTOPROVA {
public:
    virtual ~IREFERTOPROVA() = default;
    // Saves the report as PDF at `pdf`; False when it could not be made.
    virtual bool esportaPdf(const TPROVAREFERTO& prova, const QString& pdf) = 0;
    // Prints the report on the selected printer.
    virtual bool stampa(const TPROVAREFERTO& prova) = 0;
    // Prints the suspension-test report on the selected printer (none: False).
    virtual bool stampaSospensioni(const TPROVAREFERTO& /*prova*/) { return false; }
};

// The main form's key look-up (GET_IDCHIAVE): the current key of an approval number and
// link ("RETE" or "DIR"); False when there is none.
using TCERCACHIAVE = std::function<bool(const QString& omologazione, const QString& collegamento, QString& idChiave,
                                        QString& dataRegChiave)>;

// Configuration and places the flows read besides the program state.
struct TIMPOSTAZIONICONSEGNA {
    QString CARTELLALAVORO;          // work folder W; the archive is W/ARCHIVIO
    QString MODALITAMCTC;            // "DIR" or "RETE"
    int PAESE = 0;                   // 3: the alternate vehicle source
    bool PROVASOSATTIVA = false;
    bool PROVADERATTIVA = false;
    QString OMOLOGAZIONE, OMOLOGAZIONE2R, OMOLOGAZIONE34R;   // configuration approval numbers
};

class TCONSEGNA {
public:
    TCONSEGNA(TPROGRAMMA& programma, TSCRITTOREREFERTI& scrittore, const TIMPOSTAZIONICONSEGNA& impostazioni,
              IREFERTOPROVA& referto, TCERCACHIAVE cercaChiave);
    virtual ~TCONSEGNA() = default;
    TCONSEGNA(const TCONSEGNA&) = delete;
    TCONSEGNA& operator=(const TCONSEGNA&) = delete;

    // F2 on a finished test: save, archive, report to PDF and (protocol 200) signed delivery.
    virtual void archivia();
    // F3 on a finished test: the brake-test file and the printed report (and its PDF in the
    // archive where the test keeps one); True when the report was printed.
    virtual bool stampa();
    // F4: the files of a test that ends. `completa`: an official, finished test (or any
    // finished test on a truck plant); otherwise only the optional brake file is made.
    void fileUscita(bool completa);
    // F2's archive or F4's files are being made. Their waits let the window's messages run,
    // so the keys stay live: a call made meanwhile (a second F2 or F4) does nothing, and
    // the keys that end the test or archive it check this first.
    bool inCorso() const { return m_inCorso; }

    // The approval number and the signing key of this vehicle and link mode; without a
    // current key the identity is emptied, so nothing is signed.
    void omologazioneEChiave();
    // Signs W/REFERTO.PFR and delivers it as <PROTOCOLLO>.PFR, a free test as <TARGA>.PFR;
    // True when it reached the output folder.
    bool consegnaFirmata();

    QString cartellaArchivio() const;

    // The run's graph store the report charts; it must outlive this object.
    void impostaGrafici(const telencodatigrafico& dati, const tindicielencodatigrafico& indici);

    // Where the flows' messages go: the running test's screen (a message box when none
    // is given).
    std::function<void(const QString&)> messaggio;

protected:
    // Override points of the editions.
    // F4 on a complete test in protocol 200 makes the alternate vehicle source's files.
    virtual bool fileSorgenteAlternativa() const { return imp.PAESE == 3; }
    // Before the optional brake file of an unofficial test is written and signed (the base
    // signs with the signing fields as they stand).
    virtual void primaDelFileFacoltativo() {}
    // Before the files of a complete test in protocol 200 are written.
    virtual void primaDeiFile200() {}
    // After the protocol-100 files are written, before they are archived and delivered.
    virtual void dopoFile100() {}
    // After F4 put the protocol-100 files and the vehicle file into the archive, before
    // their delivery.
    virtual void dopoArchivio100() {}
    // After the protocol-100 delivery put both files in place and cleaned the work folder.
    virtual void dopoConsegna100() {}
    // Protocol 200's F2 exports the PDF report into the archive (with the vehicle file
    // refreshed for it first).
    virtual bool pdfInArchivio() const { return true; }
    // Protocol 200's F2 makes its report last: it archives the vehicle file and the
    // brake-test file, then (dopoArchiviazione200) refreshes the vehicle file and exports
    // the report (the plate test). Otherwise the report comes first, after a 500 ms pause
    // once the file is written (the roller test).
    virtual bool refertoDopoArchiviazione() const { return false; }
    // Protocol 200's F2, once the vehicle file and the brake-test file are in the archive.
    virtual void dopoArchiviazione200() {}
    // F3 also exports the printed report into the archive as <TARGA>.PDF (the plate test).
    virtual bool pdfConStampa() const { return false; }
    // F2 archives the protocol-100 files (layout 100 and the weighing file) when the network
    // protocol in use is 100; otherwise, and always where this is False, the layout-200 file
    // with the PDF report.
    virtual bool archiviazione100() const;
    // The instrument's approval number for this vehicle (the base: the two-wheel number
    // for two wheels, the three/four-wheel number for a three- or four-wheeled
    // motorcycle, the instrument's own otherwise).
    virtual QString omologazioneVeicolo() const;
    // Protocol 200's F2 also signs and delivers the brake-test file (the plate test leaves
    // delivery to F4).
    virtual bool consegnaInArchiviazione() const { return true; }
    // The folder whose <NOMEFILE>.AC2 refreshes the report's vehicle file: the output folder
    // of the vehicle's category.
    virtual QString cartellaCopiaVeicolo() const;
    // The folder holding the booking file (.AC2 or .ACC) that a delivery consumes, for a
    // vehicle delivered to the motorcycle folders (`moto`) or not, of the brake-test file
    // or (`pes`) of the weights file: the network's input folder.
    virtual QString cartellaPrenotazione(bool moto, bool pes) const;
    // Whether protocol 200's signed brake-test file goes to the motorcycle output folder
    // (and consumes the motorcycle booking): the base, for every vehicle of the category.
    virtual bool consegnaMoto() const;
    // F4 makes the archive folder when it is missing.
    virtual bool archivioCreatoInUscita() const { return true; }
    // The vehicle files (by extension) F4 moves into the archive in protocol 100 or 200.
    virtual QStringList veicoloArchiviatoInUscita(int /*protocollo*/) const { return {".AC2", ".ACC"}; }
    // The name of the vehicle file F4 moves into the archive in protocol 100: the entry
    // form's (the chassis for a plate that cannot name a file).
    virtual QString nomeVeicoloArchiviato100() const;
    // After the brake-test file was delivered (and the work copy deleted).
    virtual void dopoConsegna() {}
    // The work copies of the vehicle file (<TARGA> with these extensions) that protocol
    // 200's F2 moves into the archive.
    virtual QStringList veicoloInArchiviazione() const { return {".AC2", ".ACC"}; }
    // Protocol 200's F2 says a vehicle file that is in none of those forms as a failed copy.
    virtual bool veicoloRichiestoInArchiviazione() const { return false; }
    // The same for protocol 100's F2 (named after the chassis for a foreign plate).
    virtual QStringList veicoloInArchiviazione100() const { return {".AC2", ".ACC"}; }
    TPROGRAMMA& programmaProva() const { return programma; }
    void mostra(const QString& testo) const;
    // What the report is made from (an edition may choose the report's layout here).
    virtual TPROVAREFERTO provaReferto() const;
    bool nomiValidi(bool conProtocollo) const;
    // `salvato`, with `messaggio` and the writer's reason shown when it is False.
    bool scritto(bool salvato, const QString& messaggio = "Impossibile salvare il referto del provafreni") const;
    void aggiornaCopiaVeicolo() const;

    TPROGRAMMA& programma;
    TSCRITTOREREFERTI& scrittore;
    const TIMPOSTAZIONICONSEGNA& imp;
    IREFERTOPROVA& referto;

private:
    bool copia(const QString& da, const QString& a) const;
    // Copies `da` into the archive as `nome`; False when the archive folder is missing.
    bool copiaInArchivio(const QString& da, const QString& nome) const;
    // Signs `referto` and copies it to <uscita>/<nome>.PFR; False, with the reason shown,
    // when the folder, the key or the signature is missing or the copy fails.
    bool firmaECopia(const QString& referto, const QString& uscita, const QString& nome) const;
    QString lavoro(const QString& nome) const;
    // Moves W/<nome>.AC2 and W/<nome>.ACC (or the `estensioni` given), when present, into
    // the archive; a failed copy, or a `richiesto` vehicle file that is in none of the forms,
    // shows `messaggioErrore` once.
    void archiviaVeicolo(const QString& nome, const QString& messaggioErrore, bool richiesto = false,
                         const QStringList& estensioni = {".AC2", ".ACC"}) const;
    void fileFacoltativo();
    void protocollo100();
    void sorgenteAlternativa();
    void protocollo200();

    TCERCACHIAVE cercaChiave;
    bool m_inCorso = false;
    const telencodatigrafico* datigraficofreno = nullptr;
    const tindicielencodatigrafico* indicielencodatigrafico = nullptr;
};
