#pragma once
// What the forms share of the plate library: its engine handle, the settings and analysis
// records, and the five calls that pass the engine handle for them. One plain object,
// owned by the main form and lent to the plate test and the plate calibration forms.
//
// The library's exports that take the engine are reached through a table, so the object
// is built and tested whether or not the engine's exports are linked; a missing entry
// makes its call do nothing (and give 0).

#include "instruments/recordpiastre.h"

#include "engine/pstrfrenikvr.h"

class TconnectPed;
// The library's engine, opaque.
struct VuvivedDll;

// The exports of the plate library the wrappers call, with the library's signatures:
// _Stop_, _GetNData_, _ReadData_, _Open_ and _AnalisiFrenataByUser_PstrFreniKvr.
struct EsportazioniVuvived {
    void (*stop)(VuvivedDll* engine) = nullptr;
    int (*getNData)(VuvivedDll* engine, int* count) = nullptr;
    // Copies recorded sample `index` in the library's own 24-byte layout.
    void (*readData)(VuvivedDll* engine, int index, CellInfo* destination) = nullptr;
    int (*open)(VuvivedDll* engine, int platePort, int pedalPort, int pedalMode, int* result) = nullptr;
    int (*analisi)(VuvivedDll* engine, AnalisiFrenataRec* record, int* result) = nullptr;
    // _Delete_PstrFreniKvr: destroys the engine and clears the handle.
    void (*elimina)(VuvivedDll** engine) = nullptr;
};

// The program's 40-byte sample from the library's 24-byte one, field by field (the 16-bit
// forces sign-extended).
CellInfo_PstrFreniKvr campioneDaLibreria(const CellInfo& c);

class StatoVuvived {
public:
    explicit StatoVuvived(const EsportazioniVuvived& esportazioni = {});

    // Calls only when the engine exists.
    void StopDll();
    // Deletes the engine when it exists; the handle is clear afterwards.
    void DeleteDll();
    int GetNDataDll();
    // Sample `indice` into `cella`; a sample the library does not copy leaves `cella`
    // zero.
    void ReadDataDll(int indice, CellInfo_PstrFreniKvr& cella);
    int OpenDll(int portaPiastre, int portaPedalometro, int modoPedalometro);
    // Runs the library's analysis on the recorded samples and moves its results into
    // risultatiAnalisiFrenata (words 4-24 and 27-49; words 0-3, 25 and 26 stay).
    void AnalisiFrenataDll(int modo, int tipoAnalisi, int pesoVeicolo, int asse);

    VuvivedDll* handleVuvived = nullptr;
    FunzioniCanali* canaliVuvived = nullptr;
    int esitoVuvived = 0;
    void* risultatiVuvived = nullptr;
    AnalisiFrenataRec datiAnalisiFrenata{};
    TrisultatiAnalisiFrenata risultatiAnalisiFrenata{};
    ImpostazioniFrenata_PstrFreniKvr ImpostazioniFrenata{};
    TImpostazioniFrenataLettura ImpostazioniLettura{};
    CellInfo_PstrFreniKvr LetturaLive{};
    TconnectPed* ConnectPed = nullptr;

private:
    EsportazioniVuvived m_esportazioni;
};
