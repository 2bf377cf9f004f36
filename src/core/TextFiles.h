#pragma once
// "ANSI" text files: Windows-1252 with CR LF line ends, on every platform.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TextFiles {

// Windows-1252 encoding. Bytes the reader kept (the five unassigned ones) go back
// unchanged; other characters outside the code page get the nearest letter without
// its accent ("Łódź" gives "Lódz"), or '?'.
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);

// The "text" of a list: every line, the last one included, ended by CR LF.
QString listText(const QStringList& lines);
// Splits a text into lines at CR LF, LF or CR; a final line end adds no empty line.
QStringList splitLines(const QString& text);

// Writes the lines in Windows-1252, each ended by CR LF, replacing the file.
// The path is a host path. Raises EFCreateError when the file cannot be written.
void saveAnsiLines(const QString& hostPath, const QStringList& lines);
// Writes a whole text in Windows-1252 as it stands (no line-end conversion).
void saveAnsiText(const QString& hostPath, const QString& text);
// Reads a Windows-1252 file (or UTF-16 LE/BE, UTF-8 when it starts with a byte-order mark).
// Raises EFOpenError when the file cannot be read.
QString loadText(const QString& hostPath);
QStringList loadLines(const QString& hostPath);

} // namespace TextFiles
