#pragma once
// TFORMPROVARULLIUK: the roller test form of the UK edition. It is the Serbian form with the
// UK run (never the free single-axle test); after every scaling pass only the force bars
// are centred under their force labels and the imbalance gauge under its label (the side
// captions and command bars keep their scaled places); a declared mass greys the live force
// labels.

#include "rollertest/formprovarulliserbia.h"
#include "rollertest/provarulliuk.h"

class TFORMPROVARULLIUK : public TFORMPROVARULLISERBIA {
    Q_OBJECT
public:
    TFORMPROVARULLIUK(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, QWidget* parent = nullptr);

    TPROVARULLIUK& provaUK() { return static_cast<TPROVARULLIUK&>(prova()); }

protected:
    std::unique_ptr<TPROVARULLIBASE> creaProva() override;
    // With a declared mass the live force labels and bars are grey, as on the base form.
    bool forzaGrigiaConMassaDichiarata() const override { return true; }
    // Only the force bars and the imbalance dial are centred under their labels.
    std::vector<std::pair<QWidget*, const QWidget*>> controlliCentrati() const override;
};
