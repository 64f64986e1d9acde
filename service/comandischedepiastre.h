#pragma once
// The service commands of the directly polled plate boards: the survey of plates 1 to 4
// (presence, division, divided-by-ten flag, converter filter, and the car-bench settings),
// the zeroing of a plate's weight and brake, the writing of a known weight or brake force
// into a board, and a board's new address. Each returns the message to show (empty: none).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class TConnectPIASTRE;

// What the survey found of one plate.
struct TSTATOPIASTRA {
    bool attiva = false;             // it answered "V"
    bool divisioneLetta = false, diviso10Letto = false, filtroLetto = false;
    int divisione = 0;
    int diviso10 = 0;
    QByteArray filtro;
};

class TCOMANDISCHEDEPIASTRE {
public:
    explicit TCOMANDISCHEDEPIASTRE(TConnectPIASTRE& client);

    // Surveys plates 1 to 4 in order; `autocarro` skips the car-bench settings. `avanzamento`
    // (optional) hears each plate before its request, `esito` (optional) what was found of
    // it: once as soon as it answered "V" (its boxes not read yet), and again with its boxes
    // before the next plate is asked (once only for a plate that did not answer).
    std::array<TSTATOPIASTRA, 5> rileva(bool autocarro, const std::function<void(int)>& avanzamento = {},
                                        const std::function<void(int, const TSTATOPIASTRA&)>& esito = {});

    QString zeroPeso(int piastra);
    QString zeroFreno(int piastra);
    // "Zero Sensori": weight then brake; only refusals give a message, one each.
    QStringList zeroSensori(int piastra);
    // A known load in kilograms (the box's whole number) written as the weight (K1) or
    // brake (K2) reference, sent at the press.
    QString scriviPeso(int piastra, int chili) { return scrivi(piastra, chili, true); }
    QString scriviFreno(int piastra, int chili) { return scrivi(piastra, chili, false); }
    // The board at `vecchio` takes the address `nuovo`.
    QString cambiaIndirizzo(int vecchio, int nuovo);
    // One "P" request: the plate's weight and brake force (newton); none without a reply.
    std::optional<std::pair<int, int>> leggi(int piastra);
    // Newton of a load in kilograms, as written into a board.
    static int newtonRiferimento(int chili);

private:
    // Sends `comando` to plate `piastra`; true when a reply came.
    bool invia(int piastra, const QByteArray& comando);
    QString zero(int piastra, bool peso, bool messaggioSeAccettato);
    QString scrivi(int piastra, int chili, bool peso);

    TConnectPIASTRE& m_client;
};
