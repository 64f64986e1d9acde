/* A C program that links libvuvived.so and calls every export built so far, as the main
 * program will: the settings defaults, the channels and the unpacker. Exit code 0 when
 * every result is the expected one; each mismatch is printed. */
#include "engine/pstrfrenikvr.h"

#include <stdio.h>
#include <string.h>

static int failures = 0;
static int messages = 0;

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond);                     \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

static void countMessages(int kind, const char* caption, const char* text)
{
    (void)kind;
    (void)caption;
    (void)text;
    ++messages;
}

int main(void)
{
    ImpostazioniFrenata_PstrFreniKvr settings;
    FunzioniCanali* channels = NULL;
    ArrayCompattato* unpacker = NULL;
    int value = 0;
    int i;
    const int words[4] = {0x8008, 0x0080, 0x0800, 0x1230};

    CHECK(_SetMessageSink_PstrFreniKvr(countMessages) == NULL);

    memset(&settings, 0, sizeof settings);
    settings.lunghezzaVuvived = 4.5f;
    CHECK(_ImpostazioniToDefault_PstrFreniKvr(&settings) == &settings);
    CHECK(settings.frenominimo == 100 && settings.nLetturemax == 300 && settings.CicliCorrezDSSPost == 10);
    CHECK(settings.dlmetri == 2.1f && settings.gammaCorrezDSSPost == 1.3f);
    CHECK(settings.lunghezzaVuvived == 4.5f);

    _CreateCanali_PstrFreniKvr(&channels, 3);
    CHECK(channels != NULL);
    _SetCanale_PstrFreniKvr(channels, 2, 100, 0, 1000);
    for (i = 0; i < 100; ++i)
        _SetValue_PstrFreniKvr(channels, 2, i, 10 * i);
    CHECK(_GetValue_PstrFreniKvr(channels, 2, 985, &value) == 985 && value == 985);
    CHECK(_GetValue_PstrFreniKvr(channels, 2, 1000, &value) == 990);
    CHECK(_GetValue_PstrFreniKvr(channels, 2, 1001, &value) == 0 && value == 0);
    CHECK(_GetValue_PstrFreniKvr(channels, 4, 500, &value) == 0);
    _DeleteCanali_PstrFreniKvr(&channels);
    CHECK(channels == NULL);

    CHECK(_CreateDecompattatore_PstrFreniKvr(&unpacker) == unpacker && unpacker != NULL);
    for (i = 0; i < 4; ++i)
        CHECK(_AddValueCompattato_PstrFreniKvr(unpacker, words[i]) == i + 1);
    CHECK(_DecompattaValori_PstrFreniKvr(unpacker) == 1);
    _GetNumDecompattati_PstrFreniKvr(unpacker, &value);
    CHECK(value == 5);
    _GetDecompattato_PstrFreniKvr(unpacker, 4, &value);
    CHECK(value == 0x123 - 2048);
    _ResetDecompattatore_PstrFreniKvr(unpacker);
    _GetNumDecompattati_PstrFreniKvr(unpacker, &value);
    CHECK(value == 0);
    _DeleteDecompattatore_PstrFreniKvr(&unpacker);
    CHECK(unpacker == NULL);

    /* The window kernel starts without a window system: both classes the first time, none
     * the second time under the same instance, both again under another one. */
    CHECK(_Inizializza_PstrFreniKvr(1) == 3);
    CHECK(_Inizializza_PstrFreniKvr(1) == 0);
    CHECK(_Inizializza_PstrFreniKvr(2) == 3);
    CHECK(_SetQuestionHook_PstrFreniKvr(NULL) == NULL);

    CHECK(messages == 0);
    CHECK(_SetMessageSink_PstrFreniKvr(NULL) == countMessages);
    if (failures == 0)
        printf("all exports answered as expected\n");
    return failures == 0 ? 0 : 1;
}
