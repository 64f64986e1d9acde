// The exported start of the plate library's window kernel and the hooks through which the
// host answers the library's questions and file pickers.
#include "engine/pstrfrenikvr.h"
#include "framework/hfile.h"
#include "windows/exportguard.h"
#include "windows/kernel.h"
#include "windows/question.h"

#include <QDir>

#include <cstdio>

PSTR_API int _Inizializza_PstrFreniKvr(intptr_t instance)
{
    return kvr::guarded("_Inizializza_PstrFreniKvr", [&] {
        // The library's files (settings, logs, recordings, its registry) live in the same
        // folder: the program folder current at this call stands in for the directory of
        // the caller's module, which the caller's instance would name.
        kvr::setProgramFolder(QDir::currentPath().toStdString());
        return kvr::kernel().StartDefaultKernel(reinterpret_cast<HINSTANCE>(instance));
    });
}

PSTR_API PstrQuestionHook _SetQuestionHook_PstrFreniKvr(PstrQuestionHook hook)
{
    return kvr::setQuestionHook(hook);
}

PSTR_API PstrFilePickerHook _SetFilePickerHook_PstrFreniKvr(PstrFilePickerHook hook)
{
    return kvr::setFilePickerHook(hook);
}
