#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <utility>

namespace PosTestVisual {

// The characters of one line as Qt's text layout shows them, left to right, in a paragraph of the
// given direction (the directional format characters left out). Right-to-left runs come out
// reversed, as they stand on screen: "يوم 05-03-2025" in a right-to-left paragraph reads
// "2025-03-05 موي" when the date is not isolated.
inline QString visualOrder(const QString &text, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1.0e6);
    layout.endLayout();

    // Each character's place is the left edge of the glyphs it was shaped into.
    QList<std::pair<qreal, qsizetype>> placed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if ((u >= 0x2066 && u <= 0x2069) || (u >= 0x202A && u <= 0x202E) || u == 0x200E || u == 0x200F)
            continue;
        qreal left = 0;
        bool shown = false;
        for (const QGlyphRun &run : layout.glyphRuns(int(i), 1)) {
            for (const QPointF &p : run.positions()) {
                left = shown ? std::min(left, p.x()) : p.x();
                shown = true;
            }
        }
        if (shown)
            placed.append({left, i});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QString out;
    out.reserve(placed.size());
    for (const auto &[x, i] : placed)
        out += text.at(i);
    return out;
}

// The text in logical order without its directional format characters (isolates, embeddings,
// marks): what a reader sees, for comparing texts that carry isolated values.
inline QString withoutMarks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x2066 && u <= 0x2069) || (u >= 0x202A && u <= 0x202E) || u == 0x200E || u == 0x200F)
            continue;
        out += c;
    }
    return out;
}

} // namespace PosTestVisual
