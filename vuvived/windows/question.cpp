#include "windows/question.h"

#include "windows/winwidget.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

namespace kvr {

namespace {

std::atomic<QuestionHook> questionHook{nullptr};
std::atomic<FilePickerHook> pickerHook{nullptr};

struct ScriptState {
    int active = 0;
    std::deque<int> answers;
    std::deque<std::optional<std::string>> paths;
    std::deque<FontSpec> fonts;
    std::vector<QuestionScript::Asked> asked;
    std::vector<QuestionScript::Picked> picked;
};

std::mutex scriptMutex;
ScriptState script;  // guarded by scriptMutex

// Qt's filter form from "description|pattern|description|pattern|".
QString qtFilter(const char* filter)
{
    const QStringList parts = toQt(filter).split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace

QuestionHook setQuestionHook(QuestionHook hook)
{
    return questionHook.exchange(hook);
}

FilePickerHook setFilePickerHook(FilePickerHook hook)
{
    return pickerHook.exchange(hook);
}

int askQuestion(HWND owner, const char* text, const char* caption, unsigned type)
{
    const bool yesNo = (type & 0xF) == MB_YESNO;
    const bool okCancel = (type & 0xF) == MB_OKCANCEL;
    // A question that gets no answer (an exhausted script, no screen) takes its safe
    // side, "no" or "cancel": the step it guards (a deletion) is not done unasked.
    const int unanswered = yesNo ? IDNO : (okCancel ? IDCANCEL : IDOK);
    {
        std::lock_guard lock(scriptMutex);
        if (script.active) {
            script.asked.push_back({caption ? caption : "", text ? text : "", type});
            if (script.answers.empty())
                return unanswered;
            const int a = script.answers.front();
            script.answers.pop_front();
            return a;
        }
    }
    if (QuestionHook hook = questionHook.load())
        return hook(caption ? caption : "", text ? text : "", type);
    if (!guiThread()) {
        // Reported as the box it stands for: an error or a warning as an error, a question
        // or a box without icon as a plain box.
        const unsigned icon = type & 0xF0;
        showMessage(icon == MB_ICONERROR || icon == MB_ICONWARNING ? MessageError : MessagePlain, caption, text);
        return unanswered;
    }
    WinWidget* parent = WinWidget::from(owner);
    QMessageBox box(parent);
    box.setWindowTitle(toQt(caption));
    box.setText(toQt(text));
    const unsigned icon = type & 0xF0;
    box.setIcon(icon == MB_ICONQUESTION  ? QMessageBox::Question
                : icon == MB_ICONWARNING ? QMessageBox::Warning
                : icon == MB_ICONERROR   ? QMessageBox::Critical
                                         : QMessageBox::NoIcon);
    box.setStandardButtons(yesNo      ? QMessageBox::Yes | QMessageBox::No
                           : okCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                      : QMessageBox::Ok);
    if (type & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int r = box.exec();
    if (yesNo)
        return r == QMessageBox::Yes ? IDYES : IDNO;
    if (okCancel)
        return r == QMessageBox::Ok ? IDOK : IDCANCEL;
    return IDOK;
}

bool pickFile(bool save, HWND owner, const char* filter, const char* title, const char* dir, CString& chosen)
{
    chosen = "";
    {
        std::lock_guard lock(scriptMutex);
        if (script.active) {
            script.picked.push_back({save, filter ? filter : "", title ? title : "", dir ? dir : ""});
            if (script.paths.empty() || !script.paths.front()) {
                if (!script.paths.empty())
                    script.paths.pop_front();
                return false;
            }
            chosen = script.paths.front()->c_str();
            script.paths.pop_front();
            return true;
        }
    }
    if (FilePickerHook hook = pickerHook.load()) {
        std::vector<char> out(4096, 0);
        if (!hook(save ? 1 : 0, filter ? filter : "", title ? title : "", dir ? dir : "", out.data(),
                  static_cast<int>(out.size())))
            return false;
        out.back() = 0;
        chosen = out.data();
        return chosen.GetLength() > 0;
    }
    if (!guiThread())
        return false;
    WinWidget* parent = WinWidget::from(owner);
    QFileDialog dialog(parent, toQt(title), toQt(dir), qtFilter(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The pickers take a name typed for a file that is not there (the file device's open
    // creates it), and the save picker asks nothing about an existing file: the library
    // asks its own question about the name it really writes, with the extension it forces.
    // Qt's own pickers refused a new name to open and asked first about the name typed, so
    // that saving over a file brought two questions, the first about another name.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return false;
    chosen = fromQt(path);
    return true;
}

bool pickFont(const FontSpec* current, FontSpec& chosen)
{
    {
        std::lock_guard lock(scriptMutex);
        if (script.active) {
            if (script.fonts.empty())
                return false;
            chosen = script.fonts.front();
            script.fonts.pop_front();
            return true;
        }
    }
    if (!guiThread())
        return false;
    QFont initial;
    if (current) {
        if (!current->face.empty())
            initial.setFamily(toQt(current->face.c_str()));
        if (current->height > 0)
            initial.setPixelSize(current->height);
        initial.setItalic(current->italic);
        initial.setUnderline(current->underline);
        initial.setStrikeOut(current->strikeOut);
        initial.setBold(current->bold);
    }
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial);
    if (!ok)
        return false;
    chosen.face = f.family().toStdString();
    chosen.height = f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(f.pointSizeF() * 96 / 72);
    chosen.bold = f.bold();
    chosen.italic = f.italic();
    chosen.underline = f.underline();
    chosen.strikeOut = f.strikeOut();
    chosen.fixedPitch = f.fixedPitch();
    return true;
}

QuestionScript::QuestionScript()
{
    std::lock_guard lock(scriptMutex);
    if (script.active++ == 0)
        script = ScriptState{1, {}, {}, {}, {}, {}};
}

QuestionScript::~QuestionScript()
{
    std::lock_guard lock(scriptMutex);
    --script.active;
}

void QuestionScript::answer(int id)
{
    std::lock_guard lock(scriptMutex);
    script.answers.push_back(id);
}

void QuestionScript::choosePath(const std::string& path)
{
    std::lock_guard lock(scriptMutex);
    script.paths.emplace_back(path);
}

void QuestionScript::cancelPicker()
{
    std::lock_guard lock(scriptMutex);
    script.paths.emplace_back(std::nullopt);
}

void QuestionScript::chooseFont(const FontSpec& f)
{
    std::lock_guard lock(scriptMutex);
    script.fonts.push_back(f);
}

std::vector<QuestionScript::Asked> QuestionScript::questions() const
{
    std::lock_guard lock(scriptMutex);
    return script.asked;
}

std::vector<QuestionScript::Picked> QuestionScript::pickers() const
{
    std::lock_guard lock(scriptMutex);
    return script.picked;
}

} // namespace kvr
