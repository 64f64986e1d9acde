#pragma once
// The main form: owner of the program state (TPROGRAMMA, which it lends to the forms it
// opens) and its three menu panels.

#include "stato/programma.h"

#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

class QAction;
class QFrame;
class QTimer;
class TKeypadServer;
class TMODULOUPDATE;
class TconnectScheda;
class TConnectPIASTRE;
class TDM;
class TDBTable;
class ParameterStore;
class tmultilanguage;
class IndirizziPiastre;

class TFORMINIZIALE : public QMainWindow, public TPROGRAMMA {
    Q_OBJECT
public:
    explicit TFORMINIZIALE(QWidget* parent = nullptr);
    ~TFORMINIZIALE() override;

    // ---- visual components ----
    QFrame* Panel1 = nullptr;   // main menu
    QFrame* Panel2 = nullptr;   // service menu
    QFrame* Panel3 = nullptr;   // controls menu
    QLabel* TITOLO_MENU = nullptr;
    QLabel* TITOLO = nullptr;
    QLabel* TITOLO2 = nullptr;
    QLabel* LABELVERSIONE = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* LOGOORVANE = nullptr;
    QLabel* LOGOBRENVIK = nullptr;
    QPushButton* TESTFRENI = nullptr;
    QPushButton* TESTUFFICIALE = nullptr;
    QPushButton* SERVICE = nullptr;
    QPushButton* USCITA = nullptr;
    QPushButton* testAsseRulli = nullptr;
    QPushButton* SETUP = nullptr;
    QPushButton* CALIBRAZIONE = nullptr;
    QPushButton* VERIFICAPERIODICA = nullptr;
    QPushButton* USCITASERVICE = nullptr;
    QPushButton* BTNCONTROLLI = nullptr;
    QPushButton* LbButton1 = nullptr;
    QPushButton* BTNARCHIVIO = nullptr;
    QPushButton* LbButton3 = nullptr;
    QPushButton* LbButton2 = nullptr;
    QPushButton* LbButton4 = nullptr;
    QPushButton* USCITACONTROLLI = nullptr;
    QPushButton* LbButton5 = nullptr;

    bool GET_DATIAMBIENTALI(const QString& FILEMETEO, TDATIAMBIENTALI& dati);
    bool SET_DATIAMBIENTALI(const QString& FILEMETEO, const TDATIAMBIENTALI& dati);
    bool DATIAMBIENTALI_VALIDI(const QString& FILEMETEO);

    // ---- commands of the three menus ----
    // F1..F4 (and the digits 1..4) and F5 act on the main menu while it is shown and on
    // the service menu otherwise.
    QAction* Action1 = nullptr;
    QAction* Action2 = nullptr;
    QAction* Action3 = nullptr;
    QAction* Action4 = nullptr;
    QAction* Action5 = nullptr;
    void Action1Execute();
    void Action2Execute();
    void Action3Execute();
    void Action4Execute();
    void Action5Execute();
    void TESTFRENIClick();
    // The roller test form of the configured edition for the vehicle in VEICOLOINESAME, or
    // the free single-axle test, modal; false when this bench or edition has no roller form
    // here. The form's PROVATERMINATA goes to *terminata: it is the test's outcome, for the
    // vehicle entry to read, and never this form's PROVATERMINATA (which ends the
    // activations only after the command-line vehicle's test). An exception that escapes
    // the form, which is freed, passes on to the caller.
    bool apriProvaRulli(bool testLiberoAsse = false, bool* terminata = nullptr);
    void TESTUFFICIALEClick();
    void testAsseRulliClick();
    void SETUPClick();
    void CALIBRAZIONEClick();
    void VERIFICAPERIODICAClick();
    void LbButton1Click();   // LIVEUPDATE
    void LbButton3Click();   // ADERENZA
    void LbButton2Click();   // ATTRITI
    void LbButton4Click();   // MOTORE/RIDUTTORE
    void LbButton5Click();   // COEFFICIENTE R2
    void BTNARCHIVIOClick();

    // ---- activation, timers and keypad messages ----
    QTimer* TimerVerificaPed = nullptr;   // 2000 ms: pedal values cleared after silence
    QTimer* TimerINSERIMENTO = nullptr;   // 1000 ms: vehicle entry for the command-line vehicle
    // The program's arguments; the first one, when present, is the vehicle identifier.
    QStringList argomentiProgramma;
    void FormCreate();
    void FormActivate();
    // The main form is closing (the program ends): the plate library's engine is released.
    void FormClose();
    // Shows the background picture, scaled to the room the window leaves it: a picture
    // larger than the screen never makes the window wider.
    void mostraSfondo(const QPixmap& sfondo);
    // Shows the model's description in the title, shortened to the room it has.
    void mostraDescrizioneModello(const QString& descrizione);
    void TimerINSERIMENTOTimer();
    void TimerVerificaPedTimer();
    // A message posted by the keypad program (number TheMsgVal or TheMsgVal2).
    void WndProc(int msg, qint64 wParam, qint64 lParam);
    void VERIFICA_AGGIORNAMENTO_MODULO(bool SHOW);
    // ---- live update (liveupdate.cpp) ----
    TMODULOUPDATE* MODULOUPDATE1 = nullptr;   // owned by this form
    bool getFtpServer(QString& SERVERPATH);
    bool VERIFICA_DATI_OBBLIGATORI();
    bool verifica_dati_apparecchiatura();
    QString CREA_FILEINFORMAZIONE();

    // ---- small services ----
    static QString ControllaPIVA(const QString& pi);
    bool CREA_FOTO_DAFILE(const QString& NOMEFILE, const QString& NOMEFOTO);
    bool base64code_to_file(const QString& NOMEFILE, const QString& fotobase64);
    QString Get_Lista(const QString& value);

    // ---- start-up ----
    // The whole start-up; runs at each showing (once in normal use). Returns false when
    // the database could not be opened (the form is then closed).
    bool FormShow();
    bool startupDone() const { return m_startupDone; }
    // The start-up is running (its translation and its dialogs let events through).
    bool inAvvio() const { return m_inStartup; }
    // The program is to end once the start-up is over (chiudiProgramma during it).
    void chiudiDopoAvvio() { m_chiudiDopoAvvio = true; }

    // ---- menus ----
    void Visualizza_Titolo_menu();
    void SERVICEClick();
    void USCITASERVICEClick();
    void BTNCONTROLLIClick();
    void USCITACONTROLLIClick();
    void USCITAClick();

    // ---- parameter store and calibration table ----
    // The stored value, or the default when there is none. A store that cannot be read, or
    // written, throws ErroreParametri to the caller; a read failure is logged once and
    // erroreParametri() says it until a read succeeds again.
    QString readEntryValue(const QString& sezione, const QString& entry, const QString& valoreDefault);
    QString erroreParametri() const { return m_erroreParametri; }
    QString writeEntryValue(const QString& sezione, const QString& entry, const QString& valore);
    bool sincronizzaTaratura_Matrice_Tabella();

    // ---- translation (multilanguage.cpp) ----
    tmultilanguage* TRADUTTORE = nullptr;   // owned by this form, created by the start-up
    QString NewTRADUCI(const QString& testo, const QString& linguaPrec, int lingua);
    QString TRADUCI_LINGUA(const QString& linguaDa, const QString& linguaA, const QString& testo);
    static QString CODICE_LINGUA(int lingua);
    static int LINGUA_TO_CODICE(const QString& lingua);
    bool CHANGE_LANGUAGE(QWidget* sender, const QString& lang);

    // ---- configuration: folders, model, board parameters, defaults ----
    // Folders from the configuration row (cartelle.cpp): cartelleAvvio at start-up, the
    // model application's step, the block after a confirmed configuration, and the
    // motorcycle folders alone (official test, command-line vehicle).
    void cartelleApplicaConfigurazione();
    void cartelleConfigurazione();
    void cartelleMoto();
    // Loads the board client's parameters of a plant type ("RULLI", "RULLIAUTOCARRO",
    // "PIASTRE"). False with the conversion error in *errore when a stored value is not a
    // number of the expected form; the caller shows it.
    bool importaParametri(const QString& tipoImpianto, QString* errore = nullptr);
    void carica_valori_default(const QString& modellodefault, bool resetTuttiValori);
    static bool modelloQRV(const QString& numeroSerie);
    bool GET_IDCHIAVE(const QString& OMOLOGAZIONE, const QString& TIPOCOLLEGAMENTO, QString& IDCHIAVE,
                      QString& DATAREGCHIAVE);

    // ---- helpers of the form ----
    static int arrotondamento(int numero);
    QString TRADUCI(const QString& text);
    void Imposta_lingua_programma(QWidget* form);
    void AZZERA_CARTELLA_TEMP();
    void REGISTRA_DLL(const QString& file);
    // Throws ErroreApplicaConfigurazione where its error ends it.
    void APPLICA_CONFIGURAZIONE();
    void PULIZIA_FILE_LAVORO();
    void IMPORTA_CONFIG_INI();
    void ELIMINA_FILE_OBSOLETI();
    void CARICA_DATI_AZIENDALI_REGISTRO();
    void cartelleAvvio();
    void rapportoAggiornamento();
    void registraModulo();
    // The plant kind from the second character of a model code ("3" AUTOCARRO, "2" AUTO,
    // "1" MOTO); `attuale` for an empty code or any other character.
    static QString tipoImpiantoDaModello(const QString& modello, const QString& attuale);
    // Looks the model up among the models of a country (TABELLA filtered by PAESE); when
    // found sets TIPOSCHEDA, TIPOPFR and, with `conClasse`, CLASSE_BANCO.
    bool cercaModello(const QString& modello, int paese, bool conClasse);
    // Sets the trace flag of the board clients.
    void impostaFlagLog(bool on);
    void impostaLingua(int lingua);
    void avviaLibreriaPiastre();

    // The channel map of the controller board and the plate count for a model, as the
    // start-up sets them (pure, so it can be checked without a bench). An address the map
    // uses that is not a number is left in `a`'s error, and the map is not to be applied.
    struct MappaCanali {
        bool changed = false;
        int numPiastre = 0;
        std::array<int, 13> hardware{};   // logical channels 1..12
        std::array<int, 13> indirizzo{};
    };
    static MappaCanali mappaCanaliAvvio(const QString& tipoImpianto, const QString& modello, bool nuovaAttrezzatura,
                                        const QString& latoLettura, IndirizziPiastre& a);

    // A caption's font height for its label of `dimensione`: 70 % of its height for a label
    // wider than high, else 30 % of its width.
    static int altezzaCarattere(QSize dimensione);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    ParameterStore& store();
    std::unique_ptr<ParameterStore> m_store;
    void applicaMappaCanali(const MappaCanali& m);
    void scriviIdentificazioni();
    void leggiChiavePrivata();
    void salvaRigaAvvio(TDBTable& conf);

    QPixmap m_sfondo;            // the background picture as loaded
    void adattaSfondo();
    QString m_descrizioneModello;   // the title's description, whole
    void adattaDescrizioneModello();
    QString m_erroreParametri;   // the last store failure logged by readEntryValue
    bool m_startupDone = false;
    bool m_inStartup = false;
    bool m_chiudiDopoAvvio = false;

    void creaComandi();
    void funzioneNonDisponibile();
    bool datiAziendaliCompleti();
    bool datiProvaUfficialePresenti();
    void adattaCaratteriPulsanti(QPushButton* button);
    void adattaCarattereEtichetta(QLabel* label);
    static int percentualeCarattere(const QPushButton& button);
    TKeypadServer* m_tastiera = nullptr;    // carries TheMsgVal
    TKeypadServer* m_tastiera2 = nullptr;   // carries TheMsgVal2
    bool m_primaAttivazione = false;
    // Queues the first activation once the start-up is done (once per form).
    void primaAttivazione();
    // A menu command: run now, or kept for the end of the activation that is running
    // (m_attivazioniInCorso, nested ones counted); the first one asked is kept.
    void comando(void (TFORMINIZIALE::*esegui)());
    int m_attivazioniInCorso = 0;
    void (TFORMINIZIALE::*m_comandoRinviato)() = nullptr;
    bool m_libreriaAvviata = false;   // the plate library started in the program folder
};

// The one main form, created and destroyed by the program's owner (main or a test).
extern TFORMINIZIALE* FORMINIZIALE;
