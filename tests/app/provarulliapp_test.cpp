// The roller test form the vehicle entry opens for each edition.

#include "app/provarulliapp.h"

#include "rollertest/formprovarulliuk.h"
#include "provacomune/serviziprova.h"
#include "stato/programma.h"

#include <gtest/gtest.h>

TEST(ProvaRulliApp, TheEditionChoosesTheForm)
{
    struct Caso {
        int paese;
        bool libero;
        const char* nome;   // the form's object name
        bool uk;
    };
    auto programma = std::make_unique<TPROGRAMMA>();
    TSERVIZIPROVA servizi;
    for (const Caso& c : {Caso{1, false, "FORMPROVARULLI_UK", true}, Caso{2, false, "FORMPROVARULLI", false},
                          Caso{1, true, "FORMPROVARULLI", false}, Caso{0, false, nullptr, false}}) {
        SCOPED_TRACE(c.paese);
        const std::unique_ptr<TFORMPROVARULLIBASE> form = creaFormProvaRulli(*programma, servizi, c.paese, c.libero);
        ASSERT_TRUE(form);
        EXPECT_EQ(dynamic_cast<TFORMPROVARULLIUK*>(form.get()) != nullptr, c.uk);
        if (c.nome)
            EXPECT_EQ(form->objectName(), QString::fromLatin1(c.nome));
        else
            EXPECT_EQ(dynamic_cast<TFORMPROVARULLISERBIA*>(form.get()), nullptr);
    }
}
