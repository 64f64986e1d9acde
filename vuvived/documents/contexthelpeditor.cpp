/*
 * Edits the help texts of a dialog as parallel lists of texts and ids, where one index names one
 * entry in both. A text may carry an audio line, then a document prefix with a window size, then
 * the body. ShowEntry splits the current entry into m_ctl, and StoreEntry joins m_ctl back into
 * the entry, so typed changes must pass through ReadControls and StoreEntry before the current
 * index moves or the lists are rebuilt. The window handlers keep to that order. The manual edit
 * turns the lists into one marked text and parses it back.
 */
#include "documents/contexthelpeditor.h"

#include "documents/dokpkvr.h"
#include "framework/hfile.h"
#include "windows/editwin.h"
#include "windows/question.h"

#include <QCursor>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// n bytes as a string of that length: a zero byte among them stays in the text.
CString withLength(const char* bytes, int n)
{
    CString text;
    if (n <= 0)
        return text;
    char* to = text.GetBuffer(n);
    // The capacity must exceed n, leaving room for a terminator after the copied bytes; otherwise
    // the result is an empty text and nothing is copied.
    if (text.GetCapacity() <= n)
        return CString();
    std::memcpy(to, bytes, static_cast<size_t>(n));
    return text;
}

bool startsAudio(const CString& s)
{
    return s.GetLength() >= 5 && dokp::parseHelpText(s).audio;
}

CString audioLine(int id)
{
    return CString("&QAF,%d.qaf\r\n", id);
}

// Where the audio line of a text ends (0 without one): the editor sees an audio line only
// in a text of 5 characters or more.
int audioLineEnd(const CString& s)
{
    if (!startsAudio(s))
        return 0;
    // A text without a line feed is taken whole as the audio line. With "&QAF,7.qaf\r\nHello" the
    // line feed is at index 11, so the result is 12, where "Hello" starts.
    const int lf = s.Find('\n');
    return lf < 0 ? s.GetLength() : lf + 1;
}

// The parts of an entry's text as the editor sees them: an audio line only in a text of 5
// characters or more, a document prefix only when at least one character follows its
// keyword.
dokp::HelpText editorParts(const CString& s)
{
    dokp::HelpText h = dokp::parseHelpText(s);
    const int p = audioLineEnd(s);
    h.audio = p > 0;
    if (!h.audio)
        h.audioName = CString();
    // The keyword "&Dokp" takes 5 characters, so fewer than 6 after the audio line leave nothing
    // behind it. The keyword then counts as body text, which is why bodyStart goes back to p.
    if (h.document && s.GetLength() - p < 6) {
        h.document = false;
        h.width = h.height = 0;
        h.bodyStart = p;
    } else if (!h.document) {
        h.bodyStart = p;
    }
    return h;
}

} // namespace

// Returns a reference to a function-local static, so callers both read and assign the path through
// it, and the choice outlives the dialog that made it.
CString& ContextHelpManagerDialog::RtfPath()
{
    static CString path;
    return path;
}

namespace {

enum : int {
    IdList = 101, IdBody = 102, IdRec = 103, IdPlay = 104, IdDeleteAudio = 105, IdAudioOn = 106, IdCommand = 107,
    IdAudioDir = 108, IdAudioFile = 109, IdTest = 110, IdGlobalAudio = 117, IdAudio = 118, IdDocument = 119,
    IdHeight = 120, IdWidth = 121, IdManual = 125, IdFromRtf = 126, IdRtfPath = 127, IdBrowse = 128, IdOk = 11,
    IdCancel = 22
};

void addTemplate()
{
    // The initialiser of a local static runs once, so the template is registered a single time
    // however many editors are constructed.
    static const bool added = [] {
        using C = kvr::DlgCtl;
        // The caption's help button is not drawn: the window layer's dialogs have no
        // caption help button on this desktop, and the editor's own context help is off,
        // so the help mode it would start has nothing to answer.
        kvr::addDialogTemplate(
            {"KvrContextHlpManagerDlg", "About", 8, 469, 289,
             {{501, C::Static, "ID", 4, 2, 30, 8, 0},
              {502, C::Static, "Contenuto (parziale) della stringa di help", 40, 2, 200, 8, 0},
              {101, C::ListBox, "", 4, 12, 300, 110, WS_BORDER | WS_TABSTOP},
              {102, C::Edit, "", 4, 126, 300, 120, WS_BORDER | ES_MULTILINE | ES_WANTRETURN | WS_TABSTOP},
              {111, C::GroupBox, " Audio context hlp ", 310, 2, 155, 140, 0},
              {112, C::Static, " Attivo da CContextHelpManager::EnableAudioHelp() e DisableAudioHelp()", 314, 12,
               122, 16, 0},
              {106, C::Static, "", 440, 12, 20, 8, 0},
              {116, C::Static, " Attivo da static bool CContextHelpManager::m_bGlobalAudioEnabled", 314, 30, 122,
               16, 0},
              {117, C::Static, "", 440, 30, 20, 8, 0},
              {113, C::Static, "VaskoServer.exe", 314, 48, 146, 8, 0},
              {107, C::Edit, "", 314, 58, 146, 10, WS_BORDER | ES_READONLY},
              {114, C::Static, "AudioHlp dir", 314, 70, 60, 8, 0},
              {108, C::Edit, "Path ContextHelp Files", 314, 80, 146, 10, WS_BORDER | ES_READONLY},
              {115, C::Static, " Nome del file Audio di help contestuala (.qaf)", 314, 92, 146, 8, 0},
              {109, C::Static, "nome hlp context audio file", 314, 102, 146, 8, 0},
              {118, C::CheckBox, "Usa Audio HLP per questo id", 314, 112, 146, 10, WS_TABSTOP},
              {104, C::Button, "PLAY", 314, 126, 40, 12, WS_TABSTOP},
              {103, C::Button, "REC", 358, 126, 40, 12, WS_TABSTOP},
              {105, C::Button, "Delete audio FILE", 402, 126, 60, 12, WS_TABSTOP},
              {124, C::GroupBox, "", 310, 146, 155, 64, 0},
              {119, C::CheckBox, "usa Formato Dokp ", 314, 152, 100, 10, WS_TABSTOP},
              {122, C::Static, "dx win", 314, 166, 30, 8, 0},
              {121, C::Edit, "", 346, 166, 40, 10, WS_BORDER | WS_TABSTOP},
              {123, C::Static, "dy win", 314, 180, 30, 8, 0},
              {120, C::Edit, "", 346, 180, 40, 10, WS_BORDER | WS_TABSTOP},
              {110, C::Button, "TEST HLP WIN", 314, 194, 70, 12, WS_TABSTOP},
              {125, C::Button, "Edit Manuale", 4, 252, 70, 14, WS_TABSTOP},
              {126, C::Button, "Assegna da file RTF", 4, 270, 80, 14, WS_TABSTOP},
              {127, C::Edit, "", 90, 271, 250, 12, WS_BORDER},
              {128, C::Button, "Sfoglia >>", 344, 270, 50, 14, WS_TABSTOP},
              {11, C::DefButton, "OK", 400, 250, 60, 14, WS_TABSTOP},
              {22, C::Button, "Annulla", 400, 268, 60, 14, WS_TABSTOP}}});
        return true;
    }();
    (void)added;
}

} // namespace

// Until Init runs, m_nCurrent holds the wanted help id and not an index. Init replaces it with the
// index of that id, so it must run before a method uses m_nCurrent, and a second run would take
// the index for an id.
ContextHelpManagerDialog::ContextHelpManagerDialog(CContextHelpManager& manager, int id)
    : m_manager(&manager), m_nCurrent(id)
{
    addTemplate();
    m_texts.SetGrowthStep(5);
    m_ids.SetGrowthStep(5);
    ResourceName("KvrContextHlpManagerDlg");
    // The colours have blue in the high byte and red in the low one: 0x0000FF is red, 0xFF0000 is
    // blue, and 6579300 is 0x646464, a grey with 100 in each channel.
    SetCtrlColors(IdList, 0x0000FF, 0xFFFFFF);
    SetCtrlColors(IdBody, 0xFF0000, 0xFFFFFF);
    for (int grey : {IdAudioOn, IdGlobalAudio, IdCommand, IdAudioDir, IdAudioFile})
        SetCtrlColors(grey, 6579300, 0xFFFFFF);
}

// Rebuilds the list from the stored entries and the other controls from m_ctl. What was typed must
// have been read and stored before, or it is overwritten here.
void ContextHelpManagerDialog::FillList()
{
    SendItemMessage(IdList, LB_RESETCONTENT, 0, 0);
    // Lines are added in entry order and the list box has no sorting style, so a row number serves
    // directly as an index into m_texts and m_ids.
    for (const CString& line : ListLines())
        SendItemMessage(IdList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (IsValid(m_nCurrent))
        SendItemMessage(IdList, LB_SETCURSEL, static_cast<WPARAM>(m_nCurrent), 0);
    ShowControls();
}

void ContextHelpManagerDialog::ShowControls()
{
    SetItemText(m_ctl.body, IdBody);
    SendItemMessage(IdAudio, BM_SETCHECK, m_ctl.audio ? BST_CHECKED : BST_UNCHECKED, 0);
    SendItemMessage(IdDocument, BM_SETCHECK, m_ctl.document ? BST_CHECKED : BST_UNCHECKED, 0);
    SetItemText(m_ctl.width, IdWidth);
    SetItemText(m_ctl.height, IdHeight);
    SetItemText(m_ctl.audioFile, IdAudioFile);
}

// The audio file name is not read back, since ShowEntry derives it from the entry's id.
// m_bAudioUsed and m_bDokpUsed also stay as they are until an operation on the entry sets them.
void ContextHelpManagerDialog::ReadControls()
{
    m_ctl.body = GetItemText(IdBody);
    m_ctl.audio = SendItemMessage(IdAudio, BM_GETCHECK, 0, 0) == BST_CHECKED;
    m_ctl.document = SendItemMessage(IdDocument, BM_GETCHECK, 0, 0) == BST_CHECKED;
    m_ctl.width = GetItemText(IdWidth);
    m_ctl.height = GetItemText(IdHeight);
}

bool ContextHelpManagerDialog::OnSelChange(HWND, int id, int selection)
{
    if (id != IdList || m_bInitialising)
        return false;
    // The controls still show the entry being left. They must be read before the index changes,
    // because the overload called next stores m_ctl into that old entry.
    ReadControls();
    if (OnSelChange(selection))
        FillList();
    return false;
}

void ContextHelpManagerDialog::EditManually()
{
    // The body typed into the editor so far goes into the manual text: the list is filled
    // anew from the entries afterwards, which would otherwise drop what was typed.
    ReadControls();
    StoreEntry(m_nCurrent);
    const CString file = GetModuleDir() + "tmp.obj";
    const CString text = BuildManualText();
    const bool written = dokp::writeWhole(file, [&text](ChFile& f) {
        // A short write counts as a failure, since the file would lack the last entries when it is
        // read back.
        return f.Write(text.Ptr(), text.GetLength()) == text.GetLength();
    });
    // A scratch file that cannot be written is reported: the text editor would otherwise
    // open an old or missing file and its result replace every entry.
    if (!written) {
        CObj::ShowError(CString("Impossibile scrivere il file ") + file, CString("ERRORE"));
        return;
    }
    if (!EditTextDialog(this, "Modifica stringa associata", file.c_str(), 0))
        return;
    // A scratch file that cannot be read back leaves the entries as they were instead of
    // emptying them.
    ChFile in;
    if (!in.OpenRead(kvr::libraryModule(), file.c_str()))
        return;
    const int size = in.GetSize();
    // A negative size is taken as 0, because converted to size_t it would ask for a huge buffer.
    std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
    if (size > 0 && in.Read(bytes.data(), size) != size)
        return;
    // The text is taken with its length: cut at a zero byte an entry holding one (the
    // editor above shows it without the byte; confirmed unsaved, the file keeps it) would
    // lose the rest of its text and every entry after it.
    ApplyManualText(withLength(bytes.data(), size));
}

// The base class sees each message first, and one it handles goes no further. On WM_INITDIALOG the
// values are prepared by Init before the controls are filled from them.
int ContextHelpManagerDialog::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CDialog::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_INITDIALOG) {
        Init();
        // Init clears this flag when it ends, so it is set again here: selection messages that
        // arrive while the controls are being filled must not store half-filled controls into an
        // entry.
        m_bInitialising = true;
        int tabStop = 40;  // the list's id column
        SendItemMessage(IdList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
        SetItemText(CString(m_manager->IsAudioEnabled() ? "SI" : "NO"), IdAudioOn);
        SetItemText(CString(CContextHelpManager::m_bGlobalAudioEnabled ? "SI" : "NO"), IdGlobalAudio);
        SetItemText(m_manager->GetAudioCommand(), IdCommand);
        SetItemText(m_manager->GetAudioDir(), IdAudioDir);
        SetItemText(RtfPath(), IdRtfPath);
        FillList();
        m_bInitialising = false;
        return 0;
    }
    // BN_CLICKED is 0, so command messages with nothing in the high word, such as the IDCANCEL a
    // dialog gets for Escape, pass this test as well.
    if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return 0;
    const bool valid = IsValid(m_nCurrent);
    switch (static_cast<int>(LOWORD(wParam))) {
    case IdOk:
        ReadControls();
        OnOk();
        End(1);
        break;
    case IdCancel:
    // Cancelling ends with 0 and does not read the controls. Entries stored earlier, for example
    // by a selection change, are not rolled back in m_texts, so the caller has to go by the
    // result.
    case IDCANCEL: End(0); break;
    case IdAudio:
    case IdDocument: {
        const int id = static_cast<int>(LOWORD(wParam));
        const bool checked = SendItemMessage(id, BM_GETCHECK, 0, 0) == BST_CHECKED;
        // Reading the controls first keeps the body typed so far, which the check handlers store
        // together with the changed prefix. The list is refilled afterwards because its lines show
        // the prefixes too.
        ReadControls();
        if (id == IdAudio)
            OnAudioCheck(checked);
        else
            OnDocumentCheck(checked);
        FillList();
        break;
    }
    case IdPlay: Play(); break;
    case IdRec: Record(); break;
    case IdDeleteAudio:
        if (valid && kvr::askQuestion(hwnd_, "l'audio file sarà ELIMINATO dal disco!\r\n\r\nCONFERMI ?",
                                      "Richiesta conferma", MB_YESNO | MB_TOPMOST) == IDYES)
            DeleteAudio();
        break;
    case IdTest:
        if (valid) {
            const QPoint p = QCursor::pos();
            m_manager->ShowHelp(p.x(), p.y(), m_texts[m_nCurrent]);
        }
        break;
    case IdManual:
        if (valid) {
            EditManually();
            FillList();
        }
        break;
    case IdFromRtf:
        if (valid) {
            // The typed width and height must be in m_ctl before the import, which keeps them when
            // they are large enough.
            ReadControls();
            if (!ImportRtf())
                CObj::ShowError(CString("Impossibile aprire o convertire il file specificato!"), CString("ERRORE"));
            ShowControls();
        }
        break;
    case IdBrowse: {
        CString chosen;
        if (kvr::pickFile(false, hwnd_, "Documento Rich Text Format *.rtf|*.rtf|", "Select .RTF da leggere",
                          ExtractFileDir(RtfPath()).c_str(), chosen)) {
            RtfPath() = chosen;
            SetItemText(chosen, IdRtfPath);
        }
        break;
    }
    default: break;
    }
    return 0;
}

// The name comes from the entry's id and not from its position, in the form audioLine writes into
// the text: id 12 gives "12.qaf" wherever the entry stands.
CString ContextHelpManagerDialog::AudioFileName(int i) const
{
    return CString("%d.qaf", m_ids[i]);
}

void ContextHelpManagerDialog::Init()
{
    m_bInitialising = true;
    const int id = m_nCurrent;
    // An id that is not in the list falls back to the first entry, and among duplicate ids the
    // first one wins. With no entries index 0 is invalid too, and m_ctl keeps its defaults.
    m_nCurrent = 0;
    for (int i = 0; i < m_ids.GetCount(); ++i)
        if (m_ids[i] == id) {
            m_nCurrent = i;
            break;
        }
    if (IsValid(m_nCurrent))
        ShowEntry(m_nCurrent);
    m_bInitialising = false;
}

void ContextHelpManagerDialog::ShowEntry(int i)
{
    if (!IsValid(i))
        return;
    const CString& s = m_texts[i];
    const dokp::HelpText h = editorParts(s);
    m_bAudioUsed = h.audio;
    m_bDokpUsed = h.document;
    // The body is built from a plain pointer, so it ends at the first zero byte of the entry.
    m_ctl.body = CString(s.Ptr(h.bodyStart));
    m_ctl.document = m_bDokpUsed;
    // For an entry without the prefix the previous width and height stay in m_ctl, where they
    // serve as the size if the document box is ticked next.
    if (m_bDokpUsed) {
        m_ctl.width = CString("%d", h.width);
        m_ctl.height = CString("%d", h.height);
    }
    m_ctl.audio = m_bAudioUsed;
    m_ctl.audioFile = m_bAudioUsed ? AudioFileName(i) : CString("-");
}

// Rebuilds the whole text from m_ctl in the order the parser expects. Id 7 with both boxes ticked,
// size 300 by 200 and body "Hi" gives "&QAF,7.qaf\r\n&Dokp,300,200;Hi". A width or height that
// does not start with a number becomes 0.
void ContextHelpManagerDialog::StoreEntry(int i)
{
    if (!IsValid(i))
        return;
    CString text;
    if (m_ctl.audio)
        text += audioLine(m_ids[i]);
    if (m_ctl.document)
        text.AppendFormat("&Dokp,%d,%d;", std::atoi(m_ctl.width.c_str()), std::atoi(m_ctl.height.c_str()));
    text += m_ctl.body;
    m_texts[i] = text;
}

void ContextHelpManagerDialog::AddAudioLine(int i)
{
    if (!IsValid(i))
        return;
    m_bAudioUsed = true;
    // An existing audio line is left alone, so calling this twice does not double it.
    if (!startsAudio(m_texts[i]))
        m_texts[i] = audioLine(m_ids[i]) + m_texts[i];
}

void ContextHelpManagerDialog::RemoveAudioLine(int i)
{
    if (!IsValid(i))
        return;
    m_bAudioUsed = false;
    const CString& s = m_texts[i];
    if (!startsAudio(s))
        return;
    const int lf = s.Find('\n');
    // Without a line feed the whole text was the audio line and nothing remains. The new string is
    // built as a temporary first, because s refers to the very entry being assigned.
    m_texts[i] = lf < 0 ? CString() : CString(s.Ptr(lf + 1));
}

void ContextHelpManagerDialog::AddDokpPrefix(int i)
{
    if (!IsValid(i))
        return;
    m_bDokpUsed = true;
    const CString& s = m_texts[i];
    if (editorParts(s).document)
        return;
    // The prefix goes in front of the whole text, even before an audio line. After a tick of the
    // box, the StoreEntry call in OnDocumentCheck rebuilds the entry with the audio line first.
    m_texts[i] = CString("&Dokp,%d,%d;", std::atoi(m_ctl.width.c_str()), std::atoi(m_ctl.height.c_str())) + s;
}

void ContextHelpManagerDialog::RemoveDokpPrefix(int i)
{
    if (!IsValid(i))
        return;
    m_bDokpUsed = false;
    const CString& s = m_texts[i];
    if (s.GetLength() < 5)
        return;
    const dokp::HelpText h = editorParts(s);
    if (!h.document)
        return;
    CString text;
    if (h.audio)
        text = audioLine(m_ids[i]);
    // The search starts behind the audio line, so a semicolon there is not mistaken for the end of
    // the prefix. If none follows, only the audio line is left.
    const int semicolon = s.Find(';', audioLineEnd(s));
    if (semicolon >= 0)
        text += CString(s.Ptr(semicolon + 1));
    m_texts[i] = text;
}

std::vector<CString> ContextHelpManagerDialog::ListLines() const
{
    std::vector<CString> lines;
    for (int i = 0; i < m_ids.GetCount(); ++i) {
        CString line("%d\t", m_ids[i]);
        line += m_texts[i];
        // The limit covers the whole line with id and tab: for id 12 these take 3 characters,
        // which leaves 197 for the text.
        if (line.GetLength() > 200)
            line.Truncate(200);
        lines.push_back(line);
    }
    return lines;
}

bool ContextHelpManagerDialog::OnSelChange(int index)
{
    if (m_bInitialising || !IsValid(index))
        return false;
    // The old entry is stored while m_nCurrent still points to it. Moving the index first would
    // write the old body into the newly chosen entry.
    StoreEntry(m_nCurrent);
    m_nCurrent = index;
    m_bInitialising = true;
    ShowEntry(index);
    m_bInitialising = false;
    return true;
}

void ContextHelpManagerDialog::OnAudioCheck(bool checked)
{
    if (!IsValid(m_nCurrent))
        return;
    m_ctl.audio = checked;
    if (checked)
        AddAudioLine(m_nCurrent);
    else
        RemoveAudioLine(m_nCurrent);
    // StoreEntry writes the entry again from m_ctl, so a body typed but not yet stored wins over
    // the old text. ShowEntry then parses the result, which also updates the file name shown: with
    // id 7 it changes from "-" to "7.qaf".
    StoreEntry(m_nCurrent);
    ShowEntry(m_nCurrent);
}

void ContextHelpManagerDialog::OnDocumentCheck(bool checked)
{
    if (!IsValid(m_nCurrent))
        return;
    m_ctl.document = checked;
    if (checked)
        AddDokpPrefix(m_nCurrent);
    else
        RemoveDokpPrefix(m_nCurrent);
    StoreEntry(m_nCurrent);
    ShowEntry(m_nCurrent);
}

void ContextHelpManagerDialog::OnOk()
{
    StoreEntry(m_nCurrent);
}

bool ContextHelpManagerDialog::Play() const
{
    if (!m_bAudioUsed || !IsValid(m_nCurrent))
        return false;
    return m_manager->PlayAudio(AudioFileName(m_nCurrent));
}

bool ContextHelpManagerDialog::Record() const
{
    if (!m_bAudioUsed || !IsValid(m_nCurrent))
        return false;
    // Stands in for starting the command line module directory + "VaskoServer.exe " + audio
    // directory + file + ", 1, 22050, 10" with the system's program start: the same words,
    // split at the blanks, as separate arguments.
    const CString program = GetModuleDir() + "VaskoServer.exe";
    const CString file = m_manager->GetAudioDir() + AudioFileName(m_nCurrent) + ",";
    // The recorder runs detached: the result tells whether it started, not whether a recording was
    // made.
    return QProcess::startDetached(QString::fromLocal8Bit(program.c_str()),
                                   QStringList{QString::fromLocal8Bit(file.c_str()), "1,", "22050,", "10"});
}

// Removes the file alone; the entry keeps its audio line. A file that does not exist gives false,
// like any other failed removal.
bool ContextHelpManagerDialog::DeleteAudio() const
{
    if (!IsValid(m_nCurrent))
        return false;
    const CString path = m_manager->GetAudioDir() + AudioFileName(m_nCurrent);
    return std::remove(path.c_str()) == 0;
}

bool ContextHelpManagerDialog::ImportRtf()
{
    if (!IsValid(m_nCurrent))
        return false;
    CString markup;
    // The conversion goes into a local string, so a failure returns before the entry or m_ctl is
    // touched.
    if (!Dokpkvr::RtfFileToMarkup(RtfPath(), markup))
        return false;
    m_ctl.document = true;
    // The markup replaces the entire text, including an audio line it had.
    m_texts[m_nCurrent] = markup;
    // A size below 50 is raised to 500, so the default "0" becomes 500 while 300 stays. This must
    // come before AddDokpPrefix, which writes these values into the text unless the markup already
    // brings a prefix.
    if (std::atoi(m_ctl.width.c_str()) < 50)
        m_ctl.width = "500";
    if (std::atoi(m_ctl.height.c_str()) < 50)
        m_ctl.height = "500";
    AddDokpPrefix(m_nCurrent);
    ShowEntry(m_nCurrent);
    return true;
}

CString ContextHelpManagerDialog::BuildManualText() const
{
    CString t;
    // The rule ends with a line break so that the next "&ID_" mark starts a line, the one place
    // where ApplyManualText recognises it. trimEntry takes this separator off again.
    const CString rule = CString("\r\n") + CString::Repeat('-', 88) + "\r\n";
    for (int i = 0; i < m_ids.GetCount(); ++i) {
        t.AppendFormat("&ID_%d=", m_ids[i]);
        t += m_texts[i];
        t += rule;
    }
    return t;
}

namespace {

// Tells whether "&ID_", in upper or lower case, stands at k. The first test keeps the four reads
// inside n, and the casts matter because tolower is undefined for negative char values.
bool idMark(const char* t, int n, int k)
{
    return k + 3 < n && t[k] == '&' && std::tolower(static_cast<unsigned char>(t[k + 1])) == 'i' &&
           std::tolower(static_cast<unsigned char>(t[k + 2])) == 'd' && t[k + 3] == '_';
}

// Reads an optional minus, the digits and an optional "=", and leaves p on the first character of
// the entry's text. "-12=" gives -12 and moves p by 4; no digits give 0.
int readId(const char* t, int n, int& p)
{
    bool negative = false;
    if (p < n && t[p] == '-') {
        negative = true;
        ++p;
    }
    long long v = 0;
    // A typed id too long for an int is capped instead of overflowing.
    while (p < n && t[p] >= '0' && t[p] <= '9') {
        v = std::min(v * 10 + (t[p] - '0'), 2147483647LL);
        ++p;
    }
    if (p < n && t[p] == '=')
        ++p;
    return static_cast<int>(negative ? -v : v);
}

// Strips the separator from the end: dashes and at most four line break characters, which are the
// two CR LF pairs around the dashes. "Hello\r\n" followed by a separator keeps its own line break,
// since the count reaches four just before it.
std::string trimEntry(std::string s)
{
    int breaks = 0;
    while (!s.empty() && breaks < 4) {
        const char c = s.back();
        if (c == '\r' || c == '\n')
            ++breaks;
        else if (c != '-')
            break;
        s.pop_back();
    }
    return s;
}

// An entry's trimmed text with every byte it holds, a zero byte too.
CString entryText(const std::string& collected)
{
    const std::string s = trimEntry(collected);
    return withLength(s.data(), static_cast<int>(s.size()));
}

} // namespace

// Replaces the entries with those parsed from the text. The lists are emptied first, so a text
// that does not begin with a mark leaves no entries at all.
void ContextHelpManagerDialog::ApplyManualText(const CString& text)
{
    m_texts.SetSize(0);
    m_ids.SetSize(0);
    const char* t = text.Ptr();
    const int n = text.GetLength();
    // The shortest usable text is a mark, one digit and "=", as in "&ID_7=", which is 6
    // characters.
    if (n < 6 || !idMark(t, n, 0))
        return;
    int p = 4;
    int id = readId(t, n, p);
    std::string collected;
    for (int k = p; k < n; ++k) {
        // A mark counts just at the start of a line, so "&ID_" inside a sentence stays part of the
        // text. Reaching one closes the entry collected so far, even an empty one, under the id
        // read before it.
        if (k > 0 && (t[k - 1] == '\r' || t[k - 1] == '\n') && idMark(t, n, k)) {
            m_ids.Add(id);
            m_texts.Add(entryText(collected));
            collected.clear();
            int q = k + 4;
            id = readId(t, n, q);
            // The loop's own increment then lands on q, the first character after the "=".
            k = q - 1;
            continue;
        }
        collected += t[k];
    }
    // No mark follows the last entry, so it is added here, but not when its text is empty or its
    // id is 0.
    if (!collected.empty() && id != 0) {
        m_ids.Add(id);
        m_texts.Add(entryText(collected));
    }
    // The index is kept although the entries may have changed in number or order. If it is now out
    // of range, ShowEntry returns and m_ctl keeps its old values.
    ShowEntry(m_nCurrent);
}
