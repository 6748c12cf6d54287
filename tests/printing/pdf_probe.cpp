/*
 * Passes a PDF held in memory to poppler's command-line tools and turns their output into page
 * sizes, fonts, words, text or PNG files. One helper writes the bytes to a temporary file, runs a
 * tool on it and returns its standard output, or throws std::runtime_error. The parsers depend on
 * the layout of that output. Separate from this, two functions prepare text and bytes for
 * comparison without starting a process. Calls share the artefact folder on disk, which rendering
 * both clears of its own older pages and fills.
 */
#include "printing/pdf_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <stdexcept>

namespace {

// Blocks until the tool ends. Callers write "{pdf}" where the path belongs, since the temporary
// file is named only here.
QByteArray runPopplerTool(const QString &program, QStringList arguments, const QByteArray &pdf)
{
    // Deleted with its contents on return, so a tool that writes files needs an output folder
    // owned by the caller.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.pdf"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size())
        throw std::runtime_error("cannot write the PDF for poppler");
    // Flushes what QFile still buffers; the tool could otherwise read a truncated document.
    out.close();
    for (QString &a : arguments)
        a.replace(QStringLiteral("{pdf}"), file);
    QProcess p;
    p.start(program, arguments);
    // A tool that cannot start, or runs longer than a minute, fails at the first condition. The
    // exit code means something only after a normal exit, so that is tested before it.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError()))
                                     .toStdString());
    return p.readAllStandardOutput();
}

} // namespace

QString PdfProbe::missingTools()
{
    QStringList missing;
    for (const char *tool : {"pdftotext", "pdffonts", "pdfinfo", "pdftoppm"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing.isEmpty() ? QString() : QStringLiteral("poppler-utils missing: ") + missing.join(QLatin1Char(' '));
}

QList<QSizeF> PdfProbe::pageSizes(const QByteArray &pdf)
{
    // Given a page range, pdfinfo prints a numbered size line per page, the form matched below;
    // without one it gives a single "Page size" line.
    const QString info = QString::fromUtf8(
        runPopplerTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                  QStringLiteral("9999"), QStringLiteral("{pdf}")},
                       pdf));
    static const QRegularExpression line(QStringLiteral("Page\\s+\\d+ size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    QList<QSizeF> sizes;
    for (auto it = line.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

QList<PdfProbe::Font> PdfProbe::fonts(const QByteArray &pdf)
{
    const QStringList lines =
        QString::fromUtf8(runPopplerTool(QStringLiteral("pdffonts"), {QStringLiteral("{pdf}")}, pdf)).split('\n');
    // The first two lines are the column titles and a dashed rule, so fonts start at index 2.
    QList<Font> out;
    // name, type (may hold spaces), encoding, emb, sub, uni, object, generation: read from the right.
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList cells = lines.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Skips the empty last piece of the split and keeps the positions counted from the right
        // valid.
        if (cells.size() < 8)
            continue;
        Font f;
        f.name = cells.first();
        // For "F CID TrueType Identity-H yes yes yes 8 0" there are 9 cells: index 4 is the
        // embedded flag, and the 2 cells from index 1 give the type "CID TrueType".
        f.embedded = cells.at(cells.size() - 5) == QLatin1String("yes");
        f.type = cells.mid(1, cells.size() - 7).join(QLatin1Char(' '));
        out << f;
    }
    return out;
}

// Page elements are passed over, so boxes from different pages can coincide and nothing tells them
// apart.
QList<PdfProbe::Word> PdfProbe::words(const QByteArray &pdf)
{
    const QByteArray xml = runPopplerTool(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-bbox"), QStringLiteral("{pdf}"), QStringLiteral("-")}, pdf);
    QList<Word> out;
    QXmlStreamReader reader(xml);
    // atEnd() also turns true on malformed XML, in which case the words read so far are returned
    // without an error.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("word")) {
            // Taken before readElementText(), which moves the reader on to the closing tag.
            const auto a = reader.attributes();
            const double x0 = a.value(QLatin1String("xMin")).toDouble();
            const double y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble();
            const double y1 = a.value(QLatin1String("yMax")).toDouble();
            out << Word{reader.readElementText(), QRectF(QPointF(x0, y0), QPointF(x1, y1))};
        }
    }
    return out;
}

QString PdfProbe::text(const QByteArray &pdf)
{
    return QString::fromUtf8(runPopplerTool(QStringLiteral("pdftotext"), {QStringLiteral("{pdf}"), QStringLiteral("-")}, pdf));
}

QString PdfProbe::normalized(const QString &text)
{
    // This also turns no-break spaces into plain blanks. It leaves bidi marks alone, hence the
    // separate removal.
    QString out = text.normalized(QString::NormalizationForm_KC);
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}\\x{061C}]"));
    out.remove(marks);
    return out;
}

QByteArray PdfProbe::withoutCreationTime(QByteArray pdf)
{
    static const QRegularExpression stamp(QStringLiteral("/CreationDate \\(D:[^)]*\\)"));
    // Latin-1 maps each byte to one character and back, so binary streams survive the round trip.
    // Blanking shortens the file and shifts later offsets, so the result serves for comparison,
    // not for reading as a PDF.
    return QString::fromLatin1(pdf).replace(stamp, QStringLiteral("/CreationDate ()")).toLatin1();
}

QString PdfProbe::artefactFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/print_artefacts");
    QDir().mkpath(folder);
    return folder;
}

QStringList PdfProbe::renderPng(const QByteArray &pdf, const QString &name, int dpi)
{
    // The suites of one folder share the artefact folder and run side by side, some under the same
    // name: poppler writes into a folder of this call's own, and only then are the pages moved over.
    QTemporaryDir own;
    runPopplerTool(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("{pdf}"),
                    own.filePath(name)},
                   pdf);
    // Only this rendering's pages: a page left by an earlier, longer one is not this document's.
    const QRegularExpression page(QStringLiteral("^") + QRegularExpression::escape(name) + QStringLiteral("-\\d+\\.png$"));
    // The number must follow the name directly: "receipt" clears "receipt-1.png" but leaves
    // "receipt-long-1.png".
    QDir dir(artefactFolder());
    for (const QString &old : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        if (page.match(old).hasMatch())
            QFile::remove(dir.filePath(old));
    // A copy for whoever looks at the artefacts; failing to open it does not affect the returned
    // pages.
    QFile kept(dir.filePath(name + QStringLiteral(".pdf")));
    if (kept.open(QIODevice::WriteOnly))
        kept.write(pdf);
    QStringList out;
    const QDir rendered(own.path());
    // pdftoppm pads page numbers to equal length, so sorting by name gives page order, with "-02"
    // ahead of "-10".
    for (const QString &f : rendered.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        if (!page.match(f).hasMatch())
            continue;
        // A run of the same name elsewhere may have put its page there in between; this call
        // still answers with its own pages.
        const QString target = dir.filePath(f);
        // QFile::rename does not replace an existing file, so the target has to go first.
        QFile::remove(target);
        if (!QFile::rename(rendered.filePath(f), target))
            QFile::copy(rendered.filePath(f), target);
        out << target;
    }
    return out;
}
