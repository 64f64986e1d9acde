#pragma once
// The configuration form: the operator's editor of the plant configuration (model and
// serial links, instrument identity, test options, exchange folders, company header,
// language and country), with the limits display, the connection test, the firmware
// update and the reserved equipment dates. It is the configuration link through which the
// connection test reads the chosen port, baud rate and model and writes back the port.

#include "app/configurazione.h"
#include "instruments/testconnessione.h"
#include "store/parameterstore.h"

#include <QDialog>
#include <QSize>
#include <QLineEdit>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class ImpiantoProgramma;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TDM;
class TconnectScheda;
struct TPROGRAMMA;

// A folder box: shows as much of its path as fits, elided in the middle, while it does not
// have the focus; the whole path is its tooltip and its text.
class TCartellaEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCartellaEdit(QWidget* parent = nullptr);
    // The text shown without the focus.
    QString testoMostrato() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect rettangoloTesto() const;
};

// What the form asks of the main form.
struct ServiziConfigurazione {
    std::function<QString(const QString&)> traduci;
    std::function<void(QWidget*)> traduciForm;
    // The items of a list of constants (the vehicle categories), one per line.
    std::function<QString(const QString&)> lista;
    // The model application, run on confirmation after the firmware versions are read;
    // throws ErroreApplicaConfigurazione where its error ends it.
    std::function<void()> applicaConfigurazione;
    // The firmware-update form; not set: the function is not available.
    std::function<void(LinkConfigurazione&, QWidget*)> aggiornamentoFirmware;
};

class TFORMCONFIGURAZIONE : public QDialog, public LinkConfigurazione {
    Q_OBJECT
public:
    TFORMCONFIGURAZIONE(TPROGRAMMA& programma, TDM& dm, ParameterStore& store, TconnectScheda* cypress,
                        ServiziConfigurazione servizi, QWidget* parent = nullptr);
    ~TFORMCONFIGURAZIONE() override;

    // ---- controls ----
    QComboBox* CBPORTA1 = nullptr;
    QComboBox* CBPORTA2 = nullptr;
    QComboBox* CBBaudrate = nullptr;
    QFrame* panelSensoreSX = nullptr;
    QFrame* panelSensoreDX = nullptr;
    QComboBox* PORTASENSORESX = nullptr;
    QComboBox* PORTASENSOREDX = nullptr;
    QComboBox* MODELLO = nullptr;
    QComboBox* PEDOMETRO = nullptr;
    QLineEdit* NUMSERIE = nullptr;
    QFrame* PANELNUMSERIE2R = nullptr;
    QLineEdit* NUMSERIE2R = nullptr;
    QLineEdit* OMOLOGAZIONE = nullptr;
    QLineEdit* OMOLOGAZIONE2R = nullptr;
    QLineEdit* OMOLOGAZIONE34R = nullptr;
    QLineEdit* DATASCADENZA = nullptr;
    QFrame* panelSlittamento = nullptr;
    QComboBox* slittamento = nullptr;
    QCheckBox* NUOVAATTREZZATURA = nullptr;
    QCheckBox* DEBUG = nullptr;
    QCheckBox* ABILITAWEBCAM = nullptr;
    QCheckBox* RULLI_NON_AUTOBLOCCANTI = nullptr;
    QCheckBox* CALCOLO_FORZE_ESTRAPOLATE = nullptr;
    QCheckBox* CBRULLIBLOCCATIQuilmo = nullptr;
    QCheckBox* PROVASOSPENSIONI_PRESENTE = nullptr;
    QCheckBox* PROVADERIVA_PRESENTE = nullptr;
    QCheckBox* cbPeseIntegrate = nullptr;
    QLineEdit* OUTPUTCLK = nullptr;
    QComboBox* cbmodellosos = nullptr;
    QLineEdit* ednumserie_sos = nullptr;
    QComboBox* cbmodello_der = nullptr;
    QLineEdit* ednumserie_der = nullptr;
    QLineEdit* INPUTMCTC = nullptr;
    QLineEdit* OUTPUTMCTC = nullptr;
    QLineEdit* INPUTMOTO = nullptr;
    QLineEdit* OUTPUTMOTO = nullptr;
    QLineEdit* INPUTMETEO = nullptr;
    QComboBox* MODALITAMCTC = nullptr;
    QComboBox* VERSIONEMCTC = nullptr;
    QCheckBox* CKFINEPROVA = nullptr;
    QLineEdit* EDRAGIONESOCIALE = nullptr;
    QLineEdit* EDINDIRIZZO = nullptr;
    QLineEdit* EDCAP = nullptr;
    QLineEdit* EDCITTA = nullptr;
    QLineEdit* EDPROVINCIA = nullptr;
    QLineEdit* EDTELEFONO = nullptr;
    QLineEdit* EDFAX = nullptr;
    QLineEdit* EDRESPONSABILE = nullptr;
    QLineEdit* EDPARTITAIVA = nullptr;
    QLineEdit* EDCODICEIMPRESA = nullptr;
    QComboBox* CBLINGUA = nullptr;
    QComboBox* cbpaese = nullptr;
    QComboBox* CBCATEGORIA = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* lblAttesaRefresh = nullptr;
    QSpinBox* UpDown1 = nullptr;
    QStackedWidget* pannelli = nullptr;
    QWidget* PANELCONFIGURAZIONE = nullptr;
    QWidget* PANELINTESTAZIONE = nullptr;
    QPushButton* OKBTN = nullptr;
    QPushButton* ANNULLABTN = nullptr;
    QPushButton* LbButton1 = nullptr;   // "Intestazione"
    QPushButton* LbButton5 = nullptr;   // "Configurazione"
    QPushButton* testConnessioneBtn = nullptr;
    QPushButton* parametriButton = nullptr;
    QPushButton* BTNDATIRISERVATI = nullptr;
    QPushButton* LbButton2 = nullptr;   // folder of INPUTMCTC
    QPushButton* LbButton3 = nullptr;   // OUTPUTMCTC
    QPushButton* LbButton4 = nullptr;   // INPUTMETEO
    QPushButton* LbButton6 = nullptr;   // INPUTMOTO
    QPushButton* LbButton7 = nullptr;   // OUTPUTMOTO
    QPushButton* LbButton8 = nullptr;   // OUTPUTCLK
    // The threshold edits of the limits display, by LIMITI column.
    QList<QPair<QString, QLineEdit*>> soglie;
    // The board addresses of the bench (parameter store section "Indirizzi"), by entry,
    // and the side the plate channels are read on.
    QList<QPair<QString, QLineEdit*>> indirizzi;
    QComboBox* LATOLETTURA = nullptr;
    // The width of each of the three column panels.
    static constexpr int kLarghezzaPannello = 300;
    // The size the form is designed for: its three columns side by side at their full height.
    static constexpr QSize kProgetto{1024, 720};

    bool cambioModello = false;
    bool caricaconf = false;

    // ---- what the creator calls ----
    void CARICA_CONFIGURAZIONE();
    // False (and nothing written) when a number of the form is not valid; throws the
    // database's error when the row cannot be opened, edited or saved, and the store's when a
    // plate entry or board address is refused.
    bool SALVA_CONFIGURAZIONE();

    // ---- handlers ----
    void FormShow();
    void OKBTNClick();
    void MODELLOSelect();
    void MODELLOExit();
    void CBCATEGORIASelect();
    void EDRAGIONESOCIALEChange(QLineEdit* sender);
    void LbButton1Click();
    void LbButton5Click();
    void cartellaClick(QLineEdit* edit);
    void testConnessioneBtnClick();
    void parametriButtonClick();
    void BTNDATIRISERVATIClick();
    void abilitaTastoConfermaExecute();
    void salvaTipologiaFirmware();

    // ---- the configuration link ----
    QString porta() const override;
    void setPorta(const QString& porta) override;
    QString baudrate() const override;
    QString modello() const override;
    QString numeroSerie() const override;
    bool sospensioni() const override;
    bool deriva() const override;

    // The connection-test form for a model, shown modally; the creator of a test may
    // replace it (the default shows TtestConnessioneForm).
    std::function<void(const QString& modello, QString& sos, QString& der)> apriTestConnessione;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUi();
    // The three column panels centred in the thirds of the form's width.
    void posizionaPannelli();
    // The address boxes from the program state or, `dallaMemoria`, from the parameter store
    // (the start-up's defaults where it holds none).
    void caricaIndirizzi(bool dallaMemoria = false);
    // The message for the first address that is not a bus address (0 to 255); empty when all are.
    QString erroreIndirizzi() const;
    void salvaIndirizzi();
    // The address entries (the seven boards, then the reading side) the store could not
    // read when the boxes were loaded, with the text each box was given then.
    std::array<std::optional<QString>, 8> m_indirizziIlleggibili;
    // The program's translation. Not named tr: Qt's own tr(const char*) of every QObject
    // class would take the calls with a literal and leave them untranslated.
    QString T(const QString& s) const { return m_servizi.traduci ? m_servizi.traduci(s) : s; }
    void logEccezione(const QString& messaggio) const;
    // Model table row of a model text in the configured country: its board kind, or
    // nullopt when the model is not there. Refreshes the homologation numbers.
    std::optional<int> aggiornaDatiModello(const QString& modello);
    void regoleVisibilita(const QString& modello);
    // The model data refresh and the visibility rules for a model text; its board kind.
    int regoleModello(const QString& modello);
    // The table's model whose code is `codice` (letter case aside); empty when none is.
    QString modelloIntero(const QString& codice) const;
    // A text the operator typed into the model box.
    void modelloDigitato(const QString& testo);
    // A model whose code was typed whole: the box shows the list's item and the handler runs.
    void sceltoDigitando(const QString& modello);
    // Whether a focus-out of the model list `lista` leaves it for another control of the form.
    bool lasciaLista(const QWidget* lista, Qt::FocusReason motivo) const;
    // What the connection test stored of a search that found the boards: the entries of the
    // parameter store and the board addresses of the program it set.
    struct Trovato {
        QList<ParameterStore::Entry> voci;
        QList<Indirizzo> indirizzi;
    };
    Trovato eseguiTestConnessione(const QString& modello);
    // Whether `dialogo`, open over the form, is one whose Esc also cancels the form: the
    // folder picker and the connection test the form opened.
    bool escAncheDalDialogo(const QWidget* dialogo) const;
    void caricaPorte(QComboBox* combo);
    int paeseConfigurato() const;

    // Puts back what the form was shown with (the cancel).
    void ripristina();
    // Held by a handler that writes the stores while a connection test of its own may be
    // open (the test's button, the model change): a cancel that comes from inside it (Esc in
    // the test) puts the stores back once the handler is done, not under the writes still
    // to come.
    class Scritture;
    int m_scrittureInCorso = 0;
    bool m_ripristinoInAttesa = false;
    // Set while the folder picker or the connection test opened from the form is up.
    int m_dialogiConEsc = 0;

    TPROGRAMMA& m_programma;
    TDM& m_dm;
    ParameterStore& m_store;
    TconnectScheda* m_scheda;
    ServiziConfigurazione m_servizi;
    std::unique_ptr<ImpiantoProgramma> m_impianto;
    configurazione::Istantanea m_istantanea;
    QStringList m_modelli;   // the models of the configured country
    bool m_mostrato = false;
    // A model code typed whole that begins a longer one: it acts on Enter or on leaving.
    QString m_modelloInAttesa;
};
