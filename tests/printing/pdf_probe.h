#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reads a PDF the way a person checking the paper would, through poppler's command-line tools.
namespace PdfProbe {

struct Font
{
    QString name;
    QString type;
    bool embedded = false;
};

struct Word
{
    QString text;
    QRectF box;
};

// Whether pdftotext, pdffonts, pdfinfo and pdftoppm are on the path; the reason when not.
QString missingTools();

QList<QSizeF> pageSizes(const QByteArray &pdf);
QList<Font> fonts(const QByteArray &pdf);
// Every word with its box (points, from the top-left of its page), in poppler's order.
QList<Word> words(const QByteArray &pdf);
// The text in reading order.
QString text(const QByteArray &pdf);
// NFKC (presentation forms back to letters) without bidi marks, isolates and embeddings.
QString normalized(const QString &text);

// The PDF with its creation stamp (the second the writer made it) blanked, for comparing the
// bytes of two documents made of the same content.
QByteArray withoutCreationTime(QByteArray pdf);

// Renders every page to "<folder>/<name>-<n>.png" at the resolution (the PDF beside them as
// "<name>.pdf") and returns the PNG files.
QStringList renderPng(const QByteArray &pdf, const QString &name, int dpi = 150);
// Where rendered artefacts go: beside the test executable, in "print_artefacts".
QString artefactFolder();

} // namespace PdfProbe
