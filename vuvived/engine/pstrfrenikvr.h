/*
 * The exported interface of the plate library libvuvived.so, for C and C++ callers.
 *
 * Records cross the boundary with fixed little-endian layouts of 32-bit words (the sample
 * record packs 16-bit forces); their sizes and offsets are checked below. Handles are
 * opaque: the library creates and frees every object it hands out.
 *
 * Messages of the library (its error and information boxes) go to one sink, which the
 * host program sets with _SetMessageSink_PstrFreniKvr; the default writes them to stderr.
 * The sink may be called on any thread of the library; caption and text are UTF-8.
 */
#ifndef VUVIVED_ENGINE_PSTRFRENIKVR_H
#define VUVIVED_ENGINE_PSTRFRENIKVR_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define PSTR_STATIC_ASSERT(cond, text) static_assert(cond, text)
#define PSTR_API extern "C" __attribute__((visibility("default")))
#else
#define PSTR_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#define PSTR_API extern __attribute__((visibility("default")))
#endif

PSTR_STATIC_ASSERT(sizeof(float) == 4, "float must be IEEE single precision");

/* One acquired sample of the four plate cells and the two pedals (24 bytes). Cells 1 to 4
 * are front left, front right, rear left, rear right; forces in newton. */
typedef struct CellInfo {
    int16_t p[4];  /* weight force of cells 1-4 */
    int16_t a[4];  /* brake force of cells 1-4 */
    int16_t pdl1;  /* pedal force, pedal meter channel 1 */
    int16_t pdl2;  /* pedal force, pedal meter channel 2 */
    uint32_t t;    /* milliseconds from the start of the recording */
} CellInfo;

PSTR_STATIC_ASSERT(sizeof(CellInfo) == 24, "CellInfo is 24 bytes");
PSTR_STATIC_ASSERT(offsetof(CellInfo, p) == 0, "CellInfo.p");
PSTR_STATIC_ASSERT(offsetof(CellInfo, a) == 8, "CellInfo.a");
PSTR_STATIC_ASSERT(offsetof(CellInfo, pdl1) == 16, "CellInfo.pdl1");
PSTR_STATIC_ASSERT(offsetof(CellInfo, pdl2) == 18, "CellInfo.pdl2");
PSTR_STATIC_ASSERT(offsetof(CellInfo, t) == 20, "CellInfo.t");

/* The live reading block (40 bytes): weight and brake of cells 1-4, then the pedals. */
typedef struct LetturaCelle {
    struct {
        int32_t peso;
        int32_t freno;
    } cella[4];
    int32_t pdl1;
    int32_t pdl2;
} LetturaCelle;

PSTR_STATIC_ASSERT(sizeof(LetturaCelle) == 40, "LetturaCelle is 40 bytes");
PSTR_STATIC_ASSERT(offsetof(LetturaCelle, cella[1].peso) == 8, "LetturaCelle.cella[1]");
PSTR_STATIC_ASSERT(offsetof(LetturaCelle, cella[3].freno) == 28, "LetturaCelle.cella[3].freno");
PSTR_STATIC_ASSERT(offsetof(LetturaCelle, pdl1) == 32, "LetturaCelle.pdl1");
PSTR_STATIC_ASSERT(offsetof(LetturaCelle, pdl2) == 36, "LetturaCelle.pdl2");

/* The plate-test settings (104 bytes). The library reads and writes the first 25 fields;
 * lunghezzaVuvived belongs to the caller. */
typedef struct ImpostazioniFrenata_PstrFreniKvr {
    int32_t frenominimo;
    int32_t nLetturemin;
    int32_t maxerrordt;
    int32_t bCorreggi;
    int32_t bWaitSalitaCompleta;
    int32_t dt;
    float SogliaMinAttuazione;
    float SogliaStopIntegrazione;
    float PesoMinimo;
    float CoeffForzaFreno;
    float FattoreCorrettivoMassa;
    float MassaVeicolo;
    int32_t bAutoMassa;
    float dlmetri;
    float maxPedalometroNewton1;
    int32_t bScriviFrenataTXT;
    int32_t blglog;
    int32_t nTentativiAzzeramento;
    int32_t tdelayAzzeramento;
    int32_t nLetturemax;
    float maxPedalometroNewton2;
    int32_t MinFrenoAmmissibile;
    int32_t bCorreggiDissimmPost;
    float gammaCorrezDSSPost;
    int32_t CicliCorrezDSSPost;
    float lunghezzaVuvived;
} ImpostazioniFrenata_PstrFreniKvr;

PSTR_STATIC_ASSERT(sizeof(ImpostazioniFrenata_PstrFreniKvr) == 104, "settings are 104 bytes");
PSTR_STATIC_ASSERT(offsetof(ImpostazioniFrenata_PstrFreniKvr, dt) == 20, "settings.dt");
PSTR_STATIC_ASSERT(offsetof(ImpostazioniFrenata_PstrFreniKvr, SogliaMinAttuazione) == 24, "settings.SogliaMinAttuazione");
PSTR_STATIC_ASSERT(offsetof(ImpostazioniFrenata_PstrFreniKvr, bAutoMassa) == 48, "settings.bAutoMassa");
PSTR_STATIC_ASSERT(offsetof(ImpostazioniFrenata_PstrFreniKvr, dlmetri) == 52, "settings.dlmetri");
PSTR_STATIC_ASSERT(offsetof(ImpostazioniFrenata_PstrFreniKvr, nLetturemax) == 76, "settings.nLetturemax");
PSTR_STATIC_ASSERT(offsetof(ImpostazioniFrenata_PstrFreniKvr, MinFrenoAmmissibile) == 84, "settings.MinFrenoAmmissibile");
PSTR_STATIC_ASSERT(offsetof(ImpostazioniFrenata_PstrFreniKvr, CicliCorrezDSSPost) == 96, "settings.CicliCorrezDSSPost");
PSTR_STATIC_ASSERT(offsetof(ImpostazioniFrenata_PstrFreniKvr, lunghezzaVuvived) == 100, "settings.lunghezzaVuvived");

/* The engine's result block (196 bytes). */
typedef struct FrenataRes {
    float tTrigger;
    float velocita;
    float velImpulso;
    int32_t forzaMax[4];
    int32_t pesoSt[4];
    int32_t pesoDin[4];
    float effSt[4];
    float effDin[4];
    float effImpulso[4];
    float effAntSt;
    float effPostSt;
    float effAntDin;
    float effPostDin;
    float effTotSt;
    float effTotDin;
    float dissAnt;
    float dissPost;
    float massa;
    int32_t bCorretta;
    int32_t iInizio[4];
    int32_t iFine[4];
    int32_t iPicco[4];
} FrenataRes;

PSTR_STATIC_ASSERT(sizeof(FrenataRes) == 196, "FrenataRes is 196 bytes");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, forzaMax) == 12, "FrenataRes.forzaMax");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, pesoSt) == 28, "FrenataRes.pesoSt");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, pesoDin) == 44, "FrenataRes.pesoDin");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, effSt) == 60, "FrenataRes.effSt");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, effDin) == 76, "FrenataRes.effDin");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, effImpulso) == 92, "FrenataRes.effImpulso");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, effAntSt) == 108, "FrenataRes.effAntSt");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, effTotDin) == 128, "FrenataRes.effTotDin");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, dissAnt) == 132, "FrenataRes.dissAnt");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, massa) == 140, "FrenataRes.massa");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, bCorretta) == 144, "FrenataRes.bCorretta");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, iInizio) == 148, "FrenataRes.iInizio");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, iFine) == 164, "FrenataRes.iFine");
PSTR_STATIC_ASSERT(offsetof(FrenataRes, iPicco) == 180, "FrenataRes.iPicco");

/* The analysis record (192 bytes): the caller fills the first four fields. */
typedef struct AnalisiFrenataRec {
    int32_t bFiltroPeso;
    int32_t metodo;        /* 1 front axle, 2 rear axle, other: whole vehicle */
    int32_t massaVeicolo;  /* kg; 0 or less: the measured static weights */
    int32_t nAsse;
    float velImpulso;
    int32_t nCelle;
    int32_t forzaMax[4];
    int32_t pesoSt[4];
    int32_t pesoDin[4];
    float eff;
    float effRuota[4];
    float dissAnt;
    float dissPost;
    int32_t indiciFrenata[4][3];  /* per cell 1-4: start, peak, end index */
    int32_t errVel;
    int32_t errForzaMax;
    int32_t errPesoSt;
    int32_t errEff;
    int32_t errEffRuota;
    int32_t errDissAnt;
    int32_t errDissPost;
    int32_t errCella[4];
} AnalisiFrenataRec;

PSTR_STATIC_ASSERT(sizeof(AnalisiFrenataRec) == 192, "AnalisiFrenataRec is 192 bytes");
PSTR_STATIC_ASSERT(offsetof(AnalisiFrenataRec, velImpulso) == 16, "AnalisiFrenataRec.velImpulso");
PSTR_STATIC_ASSERT(offsetof(AnalisiFrenataRec, forzaMax) == 24, "AnalisiFrenataRec.forzaMax");
PSTR_STATIC_ASSERT(offsetof(AnalisiFrenataRec, pesoSt) == 40, "AnalisiFrenataRec.pesoSt");
PSTR_STATIC_ASSERT(offsetof(AnalisiFrenataRec, pesoDin) == 56, "AnalisiFrenataRec.pesoDin");
PSTR_STATIC_ASSERT(offsetof(AnalisiFrenataRec, eff) == 72, "AnalisiFrenataRec.eff");
PSTR_STATIC_ASSERT(offsetof(AnalisiFrenataRec, effRuota) == 76, "AnalisiFrenataRec.effRuota");
PSTR_STATIC_ASSERT(offsetof(AnalisiFrenataRec, dissAnt) == 92, "AnalisiFrenataRec.dissAnt");
PSTR_STATIC_ASSERT(offsetof(AnalisiFrenataRec, dissPost) == 96, "AnalisiFrenataRec.dissPost");
PSTR_STATIC_ASSERT(offsetof(AnalisiFrenataRec, indiciFrenata) == 100, "AnalisiFrenataRec.indiciFrenata");
PSTR_STATIC_ASSERT(offsetof(AnalisiFrenataRec, errVel) == 148, "AnalisiFrenataRec.errVel");
PSTR_STATIC_ASSERT(offsetof(AnalisiFrenataRec, errDissPost) == 172, "AnalisiFrenataRec.errDissPost");
PSTR_STATIC_ASSERT(offsetof(AnalisiFrenataRec, errCella) == 176, "AnalisiFrenataRec.errCella");

/* Opaque handles. */
typedef struct FunzioniCanali FunzioniCanali;   /* a set of sampled channels */
typedef struct ArrayCompattato ArrayCompattato; /* the 12-bit sample unpacker */

/* Kinds of message handed to the sink. */
#define PSTR_MESSAGE_ERROR 0      /* error box */
#define PSTR_MESSAGE_INFO 1       /* information box */
#define PSTR_MESSAGE_PLAIN 2      /* plain box: no icon */

typedef void (*PstrMessageSink)(int kind, const char* caption, const char* text);

/* Installs the message sink and returns the previous one (null for the default); null
 * restores the default, which writes to stderr. */
PSTR_API PstrMessageSink _SetMessageSink_PstrFreniKvr(PstrMessageSink sink);

/* Writes the defaults into the first 25 fields; returns its argument. */
PSTR_API ImpostazioniFrenata_PstrFreniKvr* _ImpostazioniToDefault_PstrFreniKvr(ImpostazioniFrenata_PstrFreniKvr* settings);

/* Sampled channels, numbered from 1. A channel number outside the set or a null handle
 * makes a call do nothing (_GetValue_PstrFreniKvr then gives 0). */
PSTR_API void _CreateCanali_PstrFreniKvr(FunzioniCanali** out, int n);
PSTR_API void _DeleteCanali_PstrFreniKvr(FunzioniCanali** channels);
PSTR_API void _SetCanale_PstrFreniKvr(FunzioniCanali* channels, int channel, int count, int tmin, int tmax);
PSTR_API void _SetValue_PstrFreniKvr(FunzioniCanali* channels, int channel, int index, int value);
PSTR_API int _GetValue_PstrFreniKvr(FunzioniCanali* channels, int channel, int t, int* out);

/* The 12-bit sample unpacker. */
PSTR_API ArrayCompattato* _CreateDecompattatore_PstrFreniKvr(ArrayCompattato** out);
PSTR_API void _DeleteDecompattatore_PstrFreniKvr(ArrayCompattato** unpacker);
PSTR_API void _ResetDecompattatore_PstrFreniKvr(ArrayCompattato* unpacker);
PSTR_API int _AddValueCompattato_PstrFreniKvr(ArrayCompattato* unpacker, int word);
PSTR_API int _DecompattaValori_PstrFreniKvr(ArrayCompattato* unpacker);
PSTR_API void _GetNumDecompattati_PstrFreniKvr(ArrayCompattato* unpacker, int* out);
PSTR_API void _GetDecompattato_PstrFreniKvr(ArrayCompattato* unpacker, int index, int* out);

/* ---- The plate engine ------------------------------------------------------------- */

/* An engine handle: created by _Create/_Allocate, freed by _Delete. Every export refuses a
 * null or unknown engine (result 0, outputs untouched). */
typedef struct VuvivedDll VuvivedDll;

/* A window handle for notifications: the address of a QObject that receives
 * PstrNotifyEvent (engine/pstrnotify.h), posted with codes 1001 to 1008. */
typedef void* PstrWindow;

#define PSTRMSG_LETTURA 1001
#define PSTRMSG_AZZERAMENTO 1002
#define PSTRMSG_INIZIO_ANALISI 1003
#define PSTRMSG_FRENATA_COMPLETATA 1004
#define PSTRMSG_TIMEOUT 1005
#define PSTRMSG_INTERROTTA 1006
#define PSTRMSG_ERRORE_AZZERAMENTO 1007
#define PSTRMSG_AVVIO_PROVA 1008

/* The serial settings dialog (for a missing Piastre.set or Pedalometro.set, and
 * SerialCom::Edit): it gets the 56-byte settings block and returns
 *   PSTR_DIALOGO_OK (1) with the block confirmed when the user pressed OK;
 *   PSTR_DIALOGO_ANNULLATO (0) when he cancelled ("Annulla"): the block is not used;
 *   PSTR_DIALOGO_ANNULLATO_SALVATO (2) when he cancelled after saving a configuration with
 *   "Salva...": the block holds the values "Salva..." read, which the port keeps.
 * The library's own dialog, _EditSerialSettings_PstrFreniKvr, is the default; a host may
 * set its own (null restores the library's). Returns the previous hook. */
#define PSTR_DIALOGO_ANNULLATO 0
#define PSTR_DIALOGO_OK 1
#define PSTR_DIALOGO_ANNULLATO_SALVATO 2
typedef int (*PstrSerialDialogHook)(const char* caption, unsigned char block[56]);
PSTR_API PstrSerialDialogHook _SetSerialDialogHook_PstrFreniKvr(PstrSerialDialogHook hook);

/* The library's own serial settings dialog ("SerialCommStateDlg"), the default hook. It is shown
 * only on the application's GUI thread; elsewhere it answers 0 at once, so a headless
 * caller is never blocked. */
PSTR_API int _EditSerialSettings_PstrFreniKvr(const char* caption, unsigned char block[56]);

/* The devices of the COM numbers: "COM1=/dev/pts/5,COM2=/dev/ttyUSB0" (pairs separated by
 * ',' or ';'). Without an entry, the TARVISK_PORTS environment variable, then
 * /dev/ttyS<n-1>. */
PSTR_API void _SetPortMap_PstrFreniKvr(const char* map);

PSTR_API int _Create_PstrFreniKvr(VuvivedDll** out, int reserved, int pedalMode);
PSTR_API VuvivedDll* _Allocate_PstrFreniKvr(VuvivedDll** out);
PSTR_API int _Open_PstrFreniKvr(VuvivedDll* engine, int platePort, int pedalPort, int pedalMode, int* out);
PSTR_API void _Delete_PstrFreniKvr(VuvivedDll** engine);

PSTR_API void _StartRead_PstrFreniKvr(VuvivedDll* engine, PstrWindow window);
PSTR_API void _StartReadAndRecord_PstrFreniKvr(VuvivedDll* engine, PstrWindow window);
PSTR_API void _StartProva_PstrFreniKvr(VuvivedDll* engine, PstrWindow window, const ImpostazioniFrenata_PstrFreniKvr* settings);
PSTR_API void _StartProvaStazionamento_PstrFreniKvr(VuvivedDll* engine, PstrWindow window,
                                                    const ImpostazioniFrenata_PstrFreniKvr* settings);
PSTR_API void _StartProvaMonoAsse_PstrFreniKvr(VuvivedDll* engine, PstrWindow window,
                                               const ImpostazioniFrenata_PstrFreniKvr* settings, int frontAxle);
PSTR_API void _Stop_PstrFreniKvr(VuvivedDll* engine);

PSTR_API int _Azzeramento_PstrFreniKvr(VuvivedDll* engine, int* out, int tries, int pauseMs);
PSTR_API int _AttesaUscita_PstrFreniKvr(VuvivedDll* engine, int* out, int limit1, int limit2, int limit3, int limit4,
                                        int pauseMs, int timeoutMs);
PSTR_API void _DirectReadCella_PstrFreniKvr(VuvivedDll* engine, int cell, int* weight, int* brake, int* ok);
PSTR_API int _DirectReadPedalometri_PstrFreniKvr(VuvivedDll* engine, int* pedal1, int* pedal2);

PSTR_API int _GetNData_PstrFreniKvr(VuvivedDll* engine, int* out);
PSTR_API int _GetCellInfo_PstrFreniKvr(VuvivedDll* engine, int* count, CellInfo** data);
PSTR_API void _ReadData_PstrFreniKvr(VuvivedDll* engine, int index, CellInfo* destination);
PSTR_API int _ReadPesi_PstrFreniKvr(VuvivedDll* engine, int index, int* p1, int* p2, int* p3, int* p4);
PSTR_API int _ReadFreni_PstrFreniKvr(VuvivedDll* engine, int index, int* a1, int* a2, int* a3, int* a4);
PSTR_API int _ReadPedalometro_PstrFreniKvr(VuvivedDll* engine, int index, int* pdl1, int* pdl2);
PSTR_API void _ReadTempo_PstrFreniKvr(VuvivedDll* engine, int index, int* t);

PSTR_API void _SetInDataNumber_PstrFreniKvr(VuvivedDll* engine, int n);
PSTR_API void _SetInData_PstrFreniKvr(VuvivedDll* engine, int index, const CellInfo* sample);
/* Forces beyond the 16-bit range are stored saturated. */
PSTR_API void _SetInDataSingles_PstrFreniKvr(VuvivedDll* engine, int index, int p1, int p2, int p3, int p4, int a1,
                                             int a2, int a3, int a4, int pdl1, int pdl2, int t);
PSTR_API void _GetFrenataData_PstrFreniKvr(VuvivedDll* engine, int index, int* a1, int* a2, int* a3, int* a4, int* p1,
                                           int* p2, int* p3, int* p4);
PSTR_API int _WriteFrenataInData_PstrFreniKvr(VuvivedDll* engine, int* out);
PSTR_API int _ReadFrenataInData_PstrFreniKvr(VuvivedDll* engine, int number, int* out);

PSTR_API int _FrenataByUserData_PstrFreniKvr(VuvivedDll* engine, const ImpostazioniFrenata_PstrFreniKvr* settings,
                                             const CellInfo* data, int count, int* out);
PSTR_API int _FrenataByUserDataStazionamento_PstrFreniKvr(VuvivedDll* engine,
                                                          const ImpostazioniFrenata_PstrFreniKvr* settings,
                                                          const CellInfo* data, int count, int* out);
PSTR_API int _FrenataByUserDataMonoAsse_PstrFreniKvr(VuvivedDll* engine, const ImpostazioniFrenata_PstrFreniKvr* settings,
                                                     int frontAxle, const CellInfo* data, int count, int* out);
PSTR_API FrenataRes* _GetFrenataRes_PstrFreniKvr(VuvivedDll* engine, FrenataRes** out);
PSTR_API void _IsPesoPresente_PstrFreniKvr(VuvivedDll* engine, int cell, int* out);
PSTR_API VuvivedDll* _SetFrenataParam_PstrFreniKvr(VuvivedDll* engine, int tCampione, int sogliaInizio, int sogliaFine,
                                                   int ritardoPost, int maxPedale1, int maxPedale2);
PSTR_API int _AnalisiFrenataByUser_PstrFreniKvr(VuvivedDll* engine, AnalisiFrenataRec* record, int* out);

/* Starts the window kernel with the caller's module instance (an opaque non-zero value):
 * the window classes KVRDIALOG and KVRBASECLS are registered under it and the library's
 * files (Piastre.set, Pedalometro.set,
 * Lettura.txt, Frenata.txt, RecLog.blg, Logs/) live in the folder current at this call. 3 both classes registered, 2 only
 * KVRBASECLS, 1 only KVRDIALOG, 0 none (already registered under that instance). */
PSTR_API int _Inizializza_PstrFreniKvr(intptr_t instance);

/* Questions (yes/no boxes) and file pickers of the library go to these hooks when set;
 * each setter returns the previous hook. A question returns 6 for yes, 7 for no, 1 for OK;
 * a picker writes the chosen path into out and returns 1, or returns 0 when cancelled. */
typedef int (*PstrQuestionHook)(const char* caption, const char* text, unsigned type);
typedef int (*PstrFilePickerHook)(int save, const char* filter, const char* title, const char* dir,
                                  char* out, int capacity);
PSTR_API PstrQuestionHook _SetQuestionHook_PstrFreniKvr(PstrQuestionHook hook);
PSTR_API PstrFilePickerHook _SetFilePickerHook_PstrFreniKvr(PstrFilePickerHook hook);

/* Graphs of a recording. The curve list of _DataToGraphics_ (11 curves, filled when the
 * recording holds at least 2 samples: result 1) is consumed by _SetGraphToWin_ or
 * _SetGraphToSimpleGWin_, which hand the curves to the window and fit its scales. The
 * windows are opaque: a plate graph window from _NewGraphWin_, a plain graph window from
 * _NewGWin_; both are shown with _ModalRunGraphWin_ or _CreateWin_ and deleted with
 * _DeleteGraphWin_ / _DeleteGWin_ (which null the handle). */
typedef struct PstrCurveList PstrCurveList;
PSTR_API int _DataToGraphics_PstrFreniKvr(VuvivedDll* engine, PstrCurveList** out);
PSTR_API void _SetGraphToWin_PstrFreniKvr(PstrCurveList* list, void* plateGraphWindow);
PSTR_API void _SetGraphToSimpleGWin_PstrFreniKvr(PstrCurveList* list, void* graphWindow);
PSTR_API void _NewGraphWin_PstrFreniKvr(void** out);
PSTR_API void** _NewGWin_PstrFreniKvr(void** out);
PSTR_API int _ModalRunGraphWin_PstrFreniKvr(void* window);
PSTR_API int _CreateWin_PstrFreniKvr(void* window, void* parent);
PSTR_API int _SetWinPos_PstrFreniKvr(void* window, int x, int y, int cx, int cy);
PSTR_API void _GetWinHWND_PstrFreniKvr(void* window, void** out);
PSTR_API void _DeleteGraphWin_PstrFreniKvr(void** window);
PSTR_API void _DeleteGWin_PstrFreniKvr(void** window);

#endif
