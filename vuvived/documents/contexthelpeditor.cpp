#include "documents/contexthelpeditor.h"

#include "documents/dokpkvr.h"
#include "framework/hfile.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool startsAudio(const CString& s)
{
    return s.GetLength() >= 5 && dokp::parseHelpText(s).audio;
}

CString audioLine(int id)
{
    return CString("&QAF,%d.qaf\r\n", id);
}

} // namespace

CString& ContextHelpManagerDialog::RtfPath()
{
    static CString path;
    return path;
}

ContextHelpManagerDialog::ContextHelpManagerDialog(CContextHelpManager& manager, int id)
    : m_manager(&manager), m_nCurrent(id)
{
}

CString ContextHelpManagerDialog::AudioFileName(int i) const
{
    return CString("%d.qaf", m_ids[i]);
}

void ContextHelpManagerDialog::Init()
{
    m_bInitialising = true;
    const int id = m_nCurrent;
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
    const dokp::HelpText h = dokp::parseHelpText(s);
    m_bAudioUsed = h.audio && s.GetLength() >= 5;
    m_bDokpUsed = h.document;
    m_ctl.body = CString(s.Ptr(h.bodyStart));
    m_ctl.document = m_bDokpUsed;
    if (m_bDokpUsed) {
        m_ctl.width = CString("%d", h.width);
        m_ctl.height = CString("%d", h.height);
    }
    m_ctl.audio = m_bAudioUsed;
    m_ctl.audioFile = m_bAudioUsed ? AudioFileName(i) : CString("-");
}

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
    m_texts[i] = lf < 0 ? CString() : CString(s.Ptr(lf + 1));
}

void ContextHelpManagerDialog::AddDokpPrefix(int i)
{
    if (!IsValid(i))
        return;
    m_bDokpUsed = true;
    const CString& s = m_texts[i];
    const dokp::HelpText h = dokp::parseHelpText(s);
    if (h.document)
        return;
    // The prefix goes behind the audio line, where it is looked for.
    const CString prefix("&Dokp,%d,%d;", std::atoi(m_ctl.width.c_str()), std::atoi(m_ctl.height.c_str()));
    if (h.audio)
        m_texts[i] = audioLine(m_ids[i]) + prefix + CString(s.Ptr(h.bodyStart));
    else
        m_texts[i] = prefix + s;
}

void ContextHelpManagerDialog::RemoveDokpPrefix(int i)
{
    if (!IsValid(i))
        return;
    m_bDokpUsed = false;
    const CString& s = m_texts[i];
    if (s.GetLength() < 5)
        return;
    const dokp::HelpText h = dokp::parseHelpText(s);
    if (!h.document)
        return;
    CString text;
    if (h.audio)
        text = audioLine(m_ids[i]);
    text += CString(s.Ptr(h.bodyStart));
    m_texts[i] = text;
}

std::vector<CString> ContextHelpManagerDialog::ListLines() const
{
    std::vector<CString> lines;
    for (int i = 0; i < m_ids.GetCount(); ++i) {
        CString line("%d\t", m_ids[i]);
        line += m_texts[i];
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
    const CString program = GetModuleDir() + "VaskoServer.exe";
    const CString file = m_manager->GetAudioDir() + AudioFileName(m_nCurrent) + ",";
    return QProcess::startDetached(QString::fromLocal8Bit(program.c_str()),
                                   QStringList{QString::fromLocal8Bit(file.c_str()), "1,", "22050,", "10"});
}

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
    if (!Dokpkvr::RtfFileToMarkup(RtfPath(), markup))
        return false;
    m_ctl.document = true;
    m_texts[m_nCurrent] = markup;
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
    const CString rule = CString("\r\n") + CString::Repeat('-', 88) + "\r\n";
    for (int i = 0; i < m_ids.GetCount(); ++i) {
        t.AppendFormat("&ID_%d=", m_ids[i]);
        t += m_texts[i];
        t += rule;
    }
    return t;
}

namespace {

bool idMark(const char* t, int n, int k)
{
    return k + 3 < n && t[k] == '&' && std::tolower(static_cast<unsigned char>(t[k + 1])) == 'i' &&
           std::tolower(static_cast<unsigned char>(t[k + 2])) == 'd' && t[k + 3] == '_';
}

int readId(const char* t, int n, int& p)
{
    bool negative = false;
    if (p < n && t[p] == '-') {
        negative = true;
        ++p;
    }
    long long v = 0;
    while (p < n && t[p] >= '0' && t[p] <= '9') {
        v = std::min(v * 10 + (t[p] - '0'), 2147483647LL);
        ++p;
    }
    if (p < n && t[p] == '=')
        ++p;
    return static_cast<int>(negative ? -v : v);
}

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

} // namespace

void ContextHelpManagerDialog::ApplyManualText(const CString& text)
{
    m_texts.SetSize(0);
    m_ids.SetSize(0);
    const char* t = text.Ptr();
    const int n = text.GetLength();
    if (n < 6 || !idMark(t, n, 0))
        return;
    int p = 4;
    int id = readId(t, n, p);
    std::string collected;
    for (int k = p; k < n; ++k) {
        if (k > 0 && (t[k - 1] == '\r' || t[k - 1] == '\n') && idMark(t, n, k)) {
            m_ids.Add(id);
            m_texts.Add(CString(trimEntry(collected).c_str()));
            collected.clear();
            int q = k + 4;
            id = readId(t, n, q);
            k = q - 1;
            continue;
        }
        collected += t[k];
    }
    if (!collected.empty() && id != 0) {
        m_ids.Add(id);
        m_texts.Add(CString(trimEntry(collected).c_str()));
    }
    if (!IsValid(m_nCurrent))
        m_nCurrent = 0;
    ShowEntry(m_nCurrent);
}
