// The window layer in a process without a QApplication (a console caller of the library):
// every window operation reports and fails, none crashes.
#include "windows/cdialog.h"
#include "windows/cwin.h"
#include "windows/kernel.h"
#include "windows/msgbox.h"
#include "windows/progress.h"

#include <cstdio>
#include <cstring>

namespace {

// Exercises the window layer in a process that has no QApplication, checking return values and
// counting the reports that arrive. The sink goes in first, so the kernel start and every window
// call after it are counted in messages. A window, a dialog, an input box, a progress bar and a
// bitmap are then tried in turn, and failures alone decides the exit code.
int messages = 0;
int failures = 0;

void count(int, const char*, const char*)
{
    ++messages;
}

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

} // namespace

int main()
{
    kvr::setMessageSink(&count);
    CHECK(kvr::kernel().StartDefaultKernel(reinterpret_cast<HINSTANCE>(9)) == 3);
    CWin win;
    CHECK(win.Create() == 0);
    // Kernel start and Create together have reported exactly once; a window call inserted above
    // would break this count.
    CHECK(messages == 1);
    CHECK(win.ModalRun(nullptr) == 0);
    CDialog dialog;
    CHECK(dialog.ModalRun(nullptr, "MSGBOXDLG") == 0);
    CHECK(dialog.CreateModeless(nullptr, "MSGBOXDLG") == 1);  // attempted, and refused
    CHECK(dialog.IsDestroyed());
    // With no box to show, the initial text comes back as the answer.
    CHECK(std::strcmp(MsgBoxInput(CString("t"), CString("m"), CString("iniziale"), CString("a"), CString("b"),
                                  nullptr)
                          .c_str(),
                      "iniziale") == 0);
    ProgressBarDlgkvr progress;
    progress.Open("x", nullptr);
    // Progress calls answer true with no window behind them, so a loop that stops on false would
    // run on.
    CHECK(progress.SetProgress(0, 10));
    CHECK(progress.SetProgress(5, 10));
    kvr::kernel().ShowInfo(CString("info"));
    CHECK(kvr::kernel().GetInfoWindow() == nullptr);
    CHECK(kvr::sendMessage(win.GetHWND(), WM_USER, 0, 0) == 0);
    CHECK(!kvr::postMessage(win.GetHWND(), WM_USER, 0, 0));
    // The framed placeholder of a missing image: drawn without text, never a crash.
    HBITMAP placeholder = kvr::placeholderBitmap(24, 24, "12");
    CHECK(placeholder != nullptr);
    CHECK(kvr::getPixel(placeholder, 0, 0) == RGB(255, 255, 255));
    kvr::deleteBitmap(placeholder);
    kvr::postQuit(0);
    // A lower bound, unlike the exact count after Create, so further reports do not fail it.
    CHECK(messages >= 4);
    // The locals are destroyed after the return value has been computed, so nothing their
    // destructors do can change the exit code.
    kvr::setMessageSink(nullptr);
    return failures == 0 ? 0 : 1;
}
