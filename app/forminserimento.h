#pragma once
// The vehicle entry form "Inserimento dati libretto veicolo": the registration-document
// data of the vehicle, its brake systems, the operator and the test options, entered or
// checked immediately before a brake test. Shown modally once per test; its confirmation
// fills the shared vehicle record and runs the test form of the bench and edition.
// The rules live in vehicle/inserimento.h; this form shows and collects.

#include "app/contestoform.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <array>
#include <functional>

class QAction;
class QFrame;
class QGroupBox;

class TFORMINSERIMENTO : public QDialog {
    Q_OBJECT
public:
    explicit TFORMINSERIMENTO(const TCONTESTOFORM& contesto, QWidget* parent = nullptr);
    ~TFORMINSERIMENTO() override;

    // ---- non-visual fields ----
    QString protocollo;        // booking number of an official test; empty for a free test
    QString TIPOVEICOLO;       // kind code of the booking: "A", "AC", "M"
    QString FILEPRENOTAZIONE;  // the booking file chosen in the pending list (else built from protocollo)
    bool EDITMODIFY = false;
    bool resized = false;

    // ---- test settings (Panel3) ----
    QFrame* Panel3 = nullptr;
    TComboBox* CBRESPONSABILETECNICO = nullptr;
    QLabel* Image2 = nullptr;
    QCheckBox* chkOvalizzazione = nullptr;
    QCheckBox* CKMODALITAQUAD = nullptr;
    QCheckBox* AVANZAMENTOMANUALE = nullptr;
    QCheckBox* MODALITALATOPERLATO = nullptr;
    QCheckBox* SELRUOTAXRUOTA = nullptr;
    QCheckBox* UTILIZZOMONOASSE = nullptr;
    TComboBox* SELZINEPIASTRE = nullptr;
    QLabel* LBSELZINEPIASTRE = nullptr;   // the plate choice's caption, shown with it
    QCheckBox* UTILIZZOGRUPPOASSI = nullptr;
    QLineEdit* EDGRUPPOASSE1 = nullptr;
    QLineEdit* EDGRUPPOASSE2 = nullptr;
    QLabel* LBGRUPPOASSE1 = nullptr;
    QLabel* LBGRUPPOASSE2 = nullptr;
    QCheckBox* ckLATODESTRO = nullptr;
    QCheckBox* CBPROVASOS = nullptr;
    QCheckBox* CBPROVADER = nullptr;

    // ---- vehicle (Panel1) ----
    QFrame* Panel1 = nullptr;
    QLineEdit *EDDENOMINAZIONE = nullptr, *EDNOME = nullptr, *EDINDIRIZZO = nullptr, *EDCAP = nullptr;
    QLineEdit *EDCITTA = nullptr, *EDPROVINCIA = nullptr, *EDTARGA = nullptr, *EDTELAIO = nullptr;
    QLineEdit *EDFABBRICA = nullptr, *EDTIPO = nullptr, *EDKM = nullptr, *EDDATAPRIMAIMM = nullptr;
    QLineEdit *EDNUMTOTPOSTI = nullptr, *EDMASSAVEICOLO = nullptr, *EDMASSCOMP = nullptr, *EDMASSARIMO = nullptr;
    QLineEdit* EDTOTASSI = nullptr;
    QRadioButton *TRAINOSI = nullptr, *TRAINONO = nullptr;
    QRadioButton *IMPIANTO4WDSI = nullptr, *IMPIANTO4WDNO = nullptr;
    QRadioButton *ABSSI = nullptr, *ABSNO = nullptr;
    TComboBox *CBTIPOVEICOLO = nullptr, *CBCATEGORIA = nullptr, *CBDESCRIZIONEVEICOLO = nullptr;
    TComboBox *CBTIPOVEICOLOENG = nullptr, *CBCATEGORIAENG = nullptr, *CBDESCRIZIONEVEICOLOENG = nullptr;
    TComboBox *CBAZFRENOSERVIZIO = nullptr, *CBIMPIANTOSERVIZO = nullptr, *CBSCHEMAFRENOSEERVIZIO = nullptr;
    QLabel* LBSCHEMAFRENOSERVIZIO = nullptr;
    TComboBox* CBIMPIANTOSOCCORSO = nullptr;
    TComboBox* CBTIPOSOCCORSO = nullptr;
    QLabel* LBTIPOSOCCORSO = nullptr;
    std::array<QCheckBox*, 7> FSASSE{};
    TComboBox *CBIMPIANTOSTAZ = nullptr, *CBAZSTAZ = nullptr;
    std::array<QCheckBox*, 7> ASSE{};
    TComboBox* CBPOSRUOTASINGOLA = nullptr;
    QLabel* LbStaticText42 = nullptr;
    QLineEdit *EDPRESSIONEDISTRIBUTORE = nullptr, *EDPNEUMOIDRAULICAANT = nullptr, *EDPNEUMOIDRAULICAPOST = nullptr;
    QLineEdit* EDREGOLATOREVUOTOCARICO = nullptr;
    QCheckBox* REGOLATOREVUOTOCARICOANT = nullptr;
    QLabel *LBCONVERTITORE = nullptr, *LBPRESSIONE = nullptr, *LBREGOLATORE = nullptr;

    // ---- environmental data (Panel4, never shown) ----
    QFrame* Panel4 = nullptr;
    QLineEdit *EDTEMPERATURA = nullptr, *EDUMIDITA = nullptr, *EDPRESSIONE = nullptr;
    // Tags of the three boxes: 1 for a value entered by hand.
    int tagTemperatura = 0, tagUmidita = 0, tagPressione = 0;

    // ---- printer, buttons, actions ----
    TComboBox* STAMPANTE = nullptr;
    QPushButton *OKBTN = nullptr, *ANNULLABTN = nullptr, *limitiBtn = nullptr;
    QAction *Action1 = nullptr, *Action2 = nullptr;

    // ---- operations ----
    void FormShow();
    void CARICA_VEICOLO(const QString& file, bool sbloccato);
    void CARICA_VEICOLO_NORDIVA(const VEICOLO& veicolo, bool sbloccato);
    void ridimensiona_controlli(const QSize& schermo);
    void OKBTNClick();
    void limitiBtnClick();
    void Image2Click();
    void CBCATEGORIAChange();
    void CBTIPOVEICOLOChange();
    void CBCATEGORIAENGChange();
    void CBTIPOVEICOLOENGChange();
    void EDTOTASSIChange();
    void ASSEClick(int indice);
    void FSASSEClick(int indice);
    void CBAZSTAZChange();
    void CKMODALITAQUADClick();
    void UTILIZZOMONOASSEClick();
    void UTILIZZOGRUPPOASSIClick();

    // The boxes as plain data.
    DATIINSERIMENTO dati() const;
    // The technicians of the table, in table order.
    void riempiTecnici();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildUi();
    void restringi(const QSize& schermo);
    // The program's translation. Not named tr: Qt's own tr(const char*) of every QObject
    // class would take the calls with a literal and leave them untranslated.
    QString T(const QString& testo) const { return m_contesto.tr(testo); }
    int paese() const;
    int lingua() const;
    int tipoPedometro() const;
    void scorciatoieCifre(bool attive);
    void listaDescrizioni(const QString& lista, const QStringList& aggiunta, bool traduciAggiunta);
    void categorieDaLimiti(bool pesante, int paeseFiltro, bool conDettaglio, bool ancheInglese = true);
    void applicaCasella(TComboBox* box, const CASELLA& c, bool traduci);
    void impostaDataPrenotazione(const QString& ddmmyyyy);
    void impostaAssiStazionamento(const QString& posizioni);
    bool rifiuta(const ESITOCONFERMA& esito);
    void nonPresenteStaccaAssi();
    void categoriaDaDescrizione(const QString& descrizione);
    void mostraSchemaServizio();
    // Throws the conversion error of a first-registration date that is no date.
    void leggiDataPrimaImm() const;
    void tipoScelto(const std::function<void()>& regole);

    TCONTESTOFORM m_contesto;
    bool m_mostrato = false;
    QList<QLineEdit*> m_editCifre;   // the boxes in which "3" and "4" type digits
};
