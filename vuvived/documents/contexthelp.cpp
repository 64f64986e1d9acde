#include "documents/contexthelp.h"

#include "documents/contexthelpeditor.h"
#include "framework/hfile.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dokp {

namespace {

bool startsWithNoCase(const char* s, int len, const char* word)
{
    int i = 0;
    for (; word[i]; ++i)
        if (i >= len || std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

// The popup size behind a document prefix. A help file's digits are capped at 100000
// (10 m): a longer run of digits would overflow the int and give a negative or wrapped
// popup size.
int readNumber(const char* s, int len, int& p)
{
    long long v = 0;
    while (p < len && s[p] >= '0' && s[p] <= '9') {
        v = std::min(v * 10 + (s[p] - '0'), 100000LL);
        ++p;
    }
    return static_cast<int>(v);
}

int32_t le32(const std::string& b, size_t at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
                                static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
                                static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
                                static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}

void put32(std::string& b, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 255);
}

// The length of the well-formed block at `at`, or 0.
size_t blockLength(const std::string& b, size_t at)
{
    if (b.size() - at < 8 || le32(b, at) != HelpMagic)
        return 0;
    const int32_t count = le32(b, at + 4);
    size_t p = at + 8;
    if (count < 0 || static_cast<size_t>(count) > (b.size() - p) / 8)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        if (b.size() - p < 8)
            return 0;
        const int32_t n = le32(b, p + 4);
        p += 8;
        if (n < 0 || static_cast<size_t>(n) > b.size() - p)
            return 0;
        p += static_cast<size_t>(n);
    }
    return p - at;
}

} // namespace

HelpText parseHelpText(const CString& text)
{
    HelpText h;
    const char* s = text.Ptr();
    const int len = text.GetLength();
    if (len < 4)
        return h;
    int p = 0;
    if (startsWithNoCase(s, len, "&QAF")) {
        h.audio = true;
        p = 4;
        while (p < len && s[p] != '\n') {
            if (s[p] != '\t' && s[p] != '\r' && s[p] != ',')
                h.audioName += s[p];
            ++p;
        }
        if (p < len)
            ++p;
    }
    if (startsWithNoCase(s + p, len - p, "&Dokp")) {
        h.document = true;
        p += 5;
        if (p < len && s[p] == ',') {
            ++p;
            h.width = readNumber(s, len, p);
            if (p < len && s[p] == ',') {
                ++p;
                h.height = readNumber(s, len, p);
            }
        }
        if (p < len)
            ++p;  // the ';'
    }
    h.bodyStart = p;
    return h;
}

bool safeAudioName(const CString& name)
{
    const char* s = name.Ptr();
    const int n = name.GetLength();
    if (n == 0)
        return false;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 32 || c == 127 || c == '/' || c == '\\')
            return false;
        if (c == '.' && i + 1 < n && s[i + 1] == '.')
            return false;
    }
    return true;
}

PopupPlace placeTextPopup(int x, int y, int lines, int right, int bottom)
{
    int w = 400;
    if (x + w + 30 > right)
        x = x - w - 30;
    if (x < 0) {
        w += x;
        x = 0;
    }
    const int h = (lines + 2) * 20;
    if (y + h + 30 > bottom)
        y = bottom - h - 30;
    return {x, y, w, h};
}

PopupPlace placeDocumentPopup(int x, int y, int width, int height, int right, int bottom)
{
    if (x + width > right)
        x -= width;
    if (x < 0)
        x = 0;
    if (y + height > bottom)
        y -= height;
    if (y < 0)
        y = 0;
    return {x, y, width, height};
}

bool splitHelpFile(const std::string& b, std::vector<HelpSection>& sections)
{
    sections.clear();
    size_t pos = 0;
    while (pos < b.size()) {
        // The next block: the first place from here where a well-formed block starts.
        size_t at = pos;
        size_t length = 0;
        for (; at + 8 <= b.size(); ++at)
            if (le32(b, at) == HelpMagic && (length = blockLength(b, at)) != 0)
                break;
        if (!length)
            return false;
        sections.push_back({b.substr(pos, at - pos), b.substr(at, length)});
        pos = at + length;
    }
    return !sections.empty();
}

} // namespace dokp

// ---------------------------------------------------------------------------------------

bool CContextHelpManager::m_bGlobalAudioEnabled = true;

CContextHelpManager::CContextHelpManager()
    : CObjArray(OwnsItems), m_popupDocument(std::make_unique<Dokpkvr>()),
      m_textPopup(std::make_unique<CContextHelpWin>(*this)), m_dokpPopup(std::make_unique<CContextHelpDokpWin>(*this))
{
}

CContextHelpManager::~CContextHelpManager() = default;

void CContextHelpManager::AddEntry(int id, const CString& text)
{
    Add(new CObjStr(id, text));
}

int CContextHelpManager::FindEntry(int id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetEntry(i).m_nId == id)
            return i;
    return -1;
}

void CContextHelpManager::SetHelp(int id, const CString& text)
{
    const int i = FindEntry(id);
    if (i >= 0)
        static_cast<CObjStr*>(GetAt(i))->m_text = text;
    else
        AddEntry(id, text);
}

CString CContextHelpManager::GetHelp(int id) const
{
    const int i = FindEntry(id);
    return i >= 0 ? GetEntry(i).m_text : m_defaultText;
}

namespace {

std::string blockBytes(const CContextHelpManager& m)
{
    std::string b;
    dokp::put32(b, dokp::HelpMagic);
    dokp::put32(b, m.GetEntryCount());
    for (int i = 0; i < m.GetEntryCount(); ++i) {
        const auto& e = m.GetEntry(i);
        dokp::put32(b, e.m_nId);
        dokp::put32(b, e.m_text.GetLength());
        b.append(e.m_text.Ptr(), static_cast<size_t>(e.m_text.GetLength()));
    }
    return b;
}

bool readWhole(const CString& name, std::string& bytes)
{
    ChFile file;
    if (!file.OpenRead(kvr::libraryModule(), name.c_str()))
        return false;
    const int size = file.GetSize();
    if (size < 0)
        return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    return size == 0 || file.Read(bytes.data(), size) == size;
}

} // namespace

int CContextHelpManager::Save(CDevice* device)
{
    const std::string b = blockBytes(*this);
    device->Write(b.data(), static_cast<int>(b.size()));
    return GetCount();
}

int CContextHelpManager::Load(CDevice* device)
{
    int32_t magic = 0, count = 0;
    if (!device->ReadValue(&magic) || magic != dokp::HelpMagic)
        return 0;
    if (!device->ReadValue(&count) || count < 0)
        return 0;
    const long long left = device->BytesLeft();
    if (left >= 0 && static_cast<long long>(count) * 8 > left)
        return 0;
    // A count or a text length beyond what the device still holds is refused before
    // anything is allocated for it (a damaged or misplaced block would otherwise ask for
    // gigabytes); a block cut short keeps the entries read so far and returns their number,
    // not the count it promised, so a caller can see that it was not read whole.
    for (int i = 0; i < count; ++i) {
        int32_t id = 0, n = 0;
        if (!device->ReadValue(&id) || !device->ReadValue(&n) || n < 0)
            return i;
        const long long rest = device->BytesLeft();
        if (rest >= 0 && n > rest)
            return i;
        // Read into the text with its length: taken as a C string, a text would end at a
        // zero byte it holds, and a save of the help file would write it back cut.
        CString text;
        char* to = text.GetBuffer(n);
        if (n && (text.GetCapacity() <= n || device->Read(to, n) <= 0))
            return i;
        SetHelp(id, text);
    }
    return count;
}

int CContextHelpManager::FindSection(const CString& name, ChFile* file)
{
    const int size = file->GetSize();
    if (size <= 0 || name.GetLength() == 0)
        return size;
    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!bytes)
        throw kvr::AllocationFailure;
    const int before = file->GetCount();
    const int got = std::clamp(file->Read(bytes, size) - before, 0, size);
    const int n = name.GetLength();
    for (int i = 0; i + n <= got; ++i)
        if (std::memcmp(bytes + i, name.Ptr(), static_cast<size_t>(n)) == 0) {
            std::free(bytes);
            return i + n;
        }
    std::free(bytes);
    return size;
}

int CContextHelpManager::Load(const CString& file, const char* section)
{
    m_helpFile = file;
    m_section = section ? section : "";
    ChFile f;
    if (!f.OpenRead(kvr::libraryModule(), file.c_str()))
        return 0;
    if (m_section.GetLength() == 0) {
        Load(&f);
        f.Close();
        return 1;
    }
    // A plain byte search: a section name that also occurs inside an earlier help text is
    // found there, and the block read from behind it (which then fails its magic) loads
    // nothing. Reading a block from any offset is safe: the block reader refuses a count or
    // a length beyond what the file still holds before it allocates anything.
    const int offset = FindSection(m_section, &f);
    if (offset >= f.GetSize()) {
        f.Close();
        return 0;
    }
    f.Seek(offset);
    Load(&f);
    f.Close();
    return 1;
}

bool CContextHelpManager::SaveHelpFile()
{
    if (m_helpFile.GetLength() == 0)
        return false;
    // The section's block is replaced and the file written whole, rather than the new block
    // written over the file behind the section name: a block longer than the one it
    // replaces would overwrite the sections after it (lost help of other dialogs), and a
    // write that fails half-way would leave a cut file. A file of sections keeps every
    // other section's bytes.
    const std::string name(m_section.Ptr(), static_cast<size_t>(m_section.GetLength()));
    const std::string block = blockBytes(*this);
    std::string out;
    std::vector<dokp::HelpSection> sections;
    std::string old;
    if (!name.empty() && readWhole(m_helpFile, old) && !old.empty()) {
        if (!dokp::splitHelpFile(old, sections)) {
            // A file that does not split into sections (a damaged block, bytes of another
            // kind) keeps its bytes as far as it can. Without the name in it, the section
            // goes at its end, where the help reads it back from. With the name followed
            // by a whole block, that block is replaced and the bytes after it stay. With
            // the name followed by anything else (a block cut short, the rest of a text)
            // the new block is written behind the name, over the bytes there, as far as
            // it reaches, where the help reads it back from: refused, such a file would
            // keep help typed into the editor from ever being saved.
            const size_t at = old.find(name);
            if (at == std::string::npos) {
                out = old + name + block;
            } else {
                const size_t from = at + name.size();
                const size_t length = dokp::blockLength(old, from);
                const size_t over = length > 0 ? length : std::min(block.size(), old.size() - from);
                out = old.substr(0, from) + block + old.substr(from + over);
            }
            return dokp::writeWhole(m_helpFile, [&out](ChFile& file) {
                return file.Write(out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size());
            });
        }
        bool replaced = false;
        for (auto& s : sections) {
            if (!replaced && s.name == name) {
                s.block = block;
                replaced = true;
            }
            out += s.name;
            out += s.block;
        }
        if (!replaced)
            out += name + block;
    } else {
        // No section, or a missing or empty file: written anew.
        out = name + block;
    }
    return dokp::writeWhole(m_helpFile, [&out](ChFile& file) {
        return file.Write(out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size());
    });
}

void CContextHelpManager::EnableAudioHelp(const CString& programDir, const char* programName, const CString& audioDir)
{
    m_bAudio = true;
    m_audioProgram = programDir + programName;
    m_audioCommand = m_audioProgram + " ";
    m_audioDir = audioDir;
}

// Stands in for starting the command line audio command + audio directory + name with
// the system's program start: the program and the file are passed as separate arguments,
// so blanks in the name stay in the file name. A name that is not a plain file name
// ("/", "\\", "..", a control character) is refused: it comes from a help file and would
// otherwise make the audio program open or record a file outside the audio directory.
bool CContextHelpManager::PlayAudio(const CString& name) const
{
    if (!dokp::safeAudioName(name) || m_audioProgram.GetLength() == 0)
        return false;
    const QString file = QString::fromLocal8Bit((m_audioDir + name).c_str());
    return QProcess::startDetached(QString::fromLocal8Bit(m_audioProgram.c_str()), QStringList{file});
}

ContextHelpView& CContextHelpManager::View()
{
    if (m_view)
        return *m_view;
    if (!m_ownView)
        m_ownView = makeWindowContextHelpView(*this);
    return *m_ownView;
}

void CContextHelpManager::ShowHelp(int x, int y, const CString& text)
{
    m_bDokpPopup = false;
    if (text.GetLength() < 4) {
        View().ShowText(x, y, text);
        return;
    }
    const dokp::HelpText h = dokp::parseHelpText(text);
    if (h.audio && m_bAudio && m_bGlobalAudioEnabled)
        PlayAudio(h.audioName);
    const CString body(text.Ptr(h.bodyStart));
    if (h.document) {
        m_bDokpPopup = true;
        Dokpkvr& d = *m_popupDocument;
        d.Clear();
        d.m_bShowProgress = 0;
        pagegeometry g = d.m_page;
        g.nWidth = h.width;
        g.nHeight = h.height;
        g.nLeftMargin = g.nTopMargin = g.nBottomMargin = g.nGutter = 0;
        g.nRightMargin = 20;
        g.nLeftIndent = g.nRightIndent = 0;
        g.Update();
        d.m_page = g;  // a popup without room keeps its size and shows nothing
        d.m_nHeaderHeight = d.m_nFooterHeight = 0;
        d.m_xOrigin = d.m_yOrigin = 0;
        d.SetZoom(1.0);
        d.m_nMaxPages = 1;
        d.ResetLayoutState();
        d.Append(body.c_str());
        View().ShowDocument(x, y, h.width, h.height, d);
        return;
    }
    View().ShowText(x, y, body);
}

int CContextHelpManager::IsPopupShown() const
{
    const ContextHelpView* v = m_view ? m_view : m_ownView.get();
    return v && v->IsShown(m_bDokpPopup) ? 1 : 0;
}

void CContextHelpManager::ClosePopup()
{
    if (m_view || m_ownView)
        View().Close(m_bDokpPopup);
}

int CContextHelpManager::HandleMessage(unsigned msg, uintptr_t, intptr_t lParam)
{
    const ContextHelpView* v = m_view ? m_view : m_ownView.get();
    if (v && (v->IsShown(false) || v->IsShown(true))) {
        switch (msg) {
        case MsgSetFocus: case MsgKillFocus: case MsgChar: case MsgCommand:
        case MsgLButtonDown: case MsgRButtonDown: case MsgMButtonDown:
            ClosePopup();
            return 1;
        default:
            return 0;
        }
    }
    if (msg != MsgHelp || !lParam)
        return 0;
    const auto* info = reinterpret_cast<const HelpInfo*>(lParam);
    m_nCurrentId = info->iCtrlId;
    ShowHelp(info->x, info->y, GetHelp(m_nCurrentId));
    return 1;
}

int CContextHelpManager::EditHelp(int code)
{
    if (code != EditorCode)
        return 0;
    ContextHelpManagerDialog editor(*this, m_nCurrentId);
    // The manager's entries at their own indices; a control without help after them.
    for (int i = 0; i < GetCount(); ++i) {
        editor.m_ids.Add(GetEntry(i).m_nId);
        editor.m_texts.Add(GetEntry(i).m_text);
    }
    if (FindEntry(m_nCurrentId) < 0) {
        editor.m_ids.Add(m_nCurrentId);
        editor.m_texts.Add(CString("testo dell'help"));
    }
    const int result = m_runner ? m_runner->Run(editor) : editor.ModalRun(nullptr);
    if (!result)
        return 0;
    for (int i = 0; i < editor.m_ids.GetCount(); ++i)
        SetHelp(editor.m_ids[i], editor.m_texts[i]);
    // A help file that cannot be written is reported: left silent, the help confirmed in
    // the editor would be lost with the dialog while the editor looked as if it had saved
    // it (a failure taken for a success).
    if (editor.m_ids.GetCount() > 0 && m_helpFile.GetLength() > 0 && !SaveHelpFile())
        CObj::ShowError(CString("Impossibile scrivere il file di help ") + m_helpFile);
    return 0;
}
