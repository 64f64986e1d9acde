#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testutil {

// The running test's program folder, set up by the test main (each test has its own).
QString home();

// A fresh sub-folder of the program folder, created empty.
QString freshDir(const QString& name);

// The sub-folder of the running test's program folder, made when missing: empty when the
// test starts, kept through the test.
QString testDir(const QString& name);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// Bytes from a hex text such as "10 02 01 56".
QByteArray hex(const char* text);

// Runs a program and returns its exit code (-1 when it could not start); output in *out.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr,
        int timeoutMs = 30000, const QByteArray& input = {});

// True when a program is found on PATH.
bool haveProgram(const QString& name);

// A PDF's text as `pdftotext -layout` reads it; empty when it cannot be read.
QString testoPdf(const QString& pdf);

} // namespace testutil
