#pragma once
// The questions and pickers of the plate library: yes/no questions, the open and save
// file pickers and the font picker. The host program sets hooks (its own message helper);
// a test scripts the answers in advance with kvr::QuestionScript, so that nothing blocks
// on a modal box. Without a hook or a script the library shows the Qt dialog when it runs
// on the GUI thread of a QApplication, and otherwise answers "no" / cancel.

#include "framework/cstring.h"
#include "windows/kernel.h"
#include "windows/winapi.h"

#include <string>
#include <vector>

// Box types of a question.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_TOPMOST = 0x40000;  // the box stays above every other window

namespace kvr {

// A question: returns IDYES, IDNO, IDOK or IDCANCEL.
using QuestionHook = int (*)(const char* caption, const char* text, unsigned type);
// A file picker: the chosen path into out (UTF-8, terminated, at most capacity bytes);
// 1 when chosen, 0 when cancelled. save is 1 for the save picker. The filter is the
// "|"-separated list of descriptions and patterns.
using FilePickerHook = int (*)(int save, const char* filter, const char* title, const char* dir, char* out,
                               int capacity);

// Install the hooks; each returns the previous one. Null restores the default.
QuestionHook setQuestionHook(QuestionHook hook);
FilePickerHook setFilePickerHook(FilePickerHook hook);

int askQuestion(HWND owner, const char* text, const char* caption, unsigned type);
// True and the chosen path, or false when cancelled.
bool pickFile(bool save, HWND owner, const char* filter, const char* title, const char* dir, CString& chosen);
// True and the chosen font, or false when cancelled.
bool pickFont(const FontSpec* current, FontSpec& chosen);

// While one lives, questions and pickers take their answers from it, in order, and are
// recorded. An exhausted script answers IDNO (IDCANCEL to an OK/Cancel question) / cancel.
class QuestionScript {
public:
    QuestionScript();
    ~QuestionScript();
    QuestionScript(const QuestionScript&) = delete;
    QuestionScript& operator=(const QuestionScript&) = delete;

    void answer(int id);                 // the next question's answer
    void choosePath(const std::string& path);  // the next file picker's choice
    void cancelPicker();                 // the next file picker is cancelled
    void chooseFont(const FontSpec& f);  // the next font picker's choice

    struct Asked {
        std::string caption;
        std::string text;
        unsigned type;
    };
    std::vector<Asked> questions() const;
    struct Picked {
        bool save;
        std::string filter;
        std::string title;
        std::string dir;
    };
    std::vector<Picked> pickers() const;
};

} // namespace kvr
