#include "benchsim/piastrecanali.h"

namespace benchsim {

void configuraCanaliPiastre(ControllerBoard& board, int primoCanale, int ingressi, const Cella& peso, const Cella& freno)
{
    for (int i = 1; i <= ingressi; ++i) {
        const int c = primoCanale + i - 1;
        board.config().gruppoA.insert(i, BoardInput::cella(quantity::canalePiastra(c), c % 2 == 1 ? peso : freno));
    }
}

void ruotaSuPiastra(Scenario& s, const RuotaSuPiastra& r)
{
    const int cp = 2 * r.piastra - 1;
    s.set(quantity::canalePiastra(cp), Curve{{0, 0},
                                             {r.arrivoMs - 1, 0},
                                             {r.arrivoMs, r.pesoKg},
                                             {r.partenzaMs, r.pesoKg},
                                             {r.partenzaMs + 1, 0}});
    const qint64 mezzo = r.durataMs / 2;
    s.set(quantity::canalePiastra(cp + 1),
          Curve{{0, 0}, {r.piccoMs - mezzo, 0}, {r.piccoMs, r.frenoKg}, {r.piccoMs + mezzo, 0}});
}

} // namespace benchsim
