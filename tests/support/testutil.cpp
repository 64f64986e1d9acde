/*
 * Gives tests their folders, files and child processes. Paths start from TARVISK_HOME, read again
 * at each call, so they follow the variable when the test main points it at the next test's
 * folder. Nothing here asserts: a failed read gives empty bytes or text and a failed run gives -1,
 * which callers must check themselves.
 */
#include "testutil.h"

#include <QFileInfo>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace testutil {

QString home()
{
    return QString::fromLocal8Bit(qgetenv("TARVISK_HOME"));
}

QString freshDir(const QString& name)
{
    QDir dir(home() + "/" + name);
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

QString testDir(const QString& name)
{
    const QString path = home() + "/" + name;
    QDir().mkpath(path);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

int run(const QString& program, const QStringList& args, QByteArray* out, int timeoutMs,
        const QByteArray& input)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(timeoutMs))
        return -1;
    if (!input.isEmpty())
        p.write(input);
    // End of input for the child: one that reads stdin to its end would otherwise wait until the
    // timeout.
    p.closeWriteChannel();
    // The timeout counts anew here, so a call may last about twice timeoutMs.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool haveProgram(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

QString testoPdf(const QString& pdf)
{
    QByteArray out;
    if (run("pdftotext", {"-layout", pdf, "-"}, &out) != 0)
        return {};
    return QString::fromUtf8(out);
}

} // namespace testutil
