#pragma once

#include "widgets/pos_laid_text.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <QWidget>

// Plain text cut to at most a number of lines, the last one ending in an ellipsis when the text
// does not fit (QLabel cannot). The text is never read as markup. Lines line up with the leading
// edge of the widget's layout direction; the paragraph reads in the direction of its first strong
// letter, so a Latin server message on an Arabic page keeps its punctuation where it belongs.
// Values that must keep their own order inside a sentence are isolated by the caller. Font and
// colour come from the style sheet (by role) or the palette.
class PosElidedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit PosElidedLabel(const QString &text = QString(), int maxLines = 1, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // 0 means no limit (the text wraps to as many lines as it needs).
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int maxLines);
    // Qt::AlignLeading (the default), Qt::AlignHCenter or Qt::AlignTrailing.
    void setHorizontalAlignment(Qt::Alignment alignment);
    Qt::Alignment horizontalAlignment() const { return m_alignment; }
    // Distance between baselines as a factor of the font size; 0 (the default) for the font's own.
    void setLineHeight(double factor);
    // Wrapped lines break only between words (off by default: a word wider than the box breaks
    // anywhere). The owner then gives the label at least wholeWordsWidth().
    void setWholeWords(bool wholeWords);
    // The least width that lays the text in its lines with no word broken and nothing cut.
    int wholeWordsWidth() const;

    // The lines as shown at the current width, the last one with its ellipsis when cut.
    QStringList shownLines() const;
    bool isElided() const;
    // How far the ink of the shown lines reaches past the top or bottom of the label, where it is
    // lost; 0 when all of it shows.
    int inkCut() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Laid
    {
        QStringList lines;
        bool elided = false;
        // The ink of the lines, from the top of the first line's box: marks above or below the
        // script's usual reach (Kurdish and Persian captions) may go past the boxes.
        double inkTop = 0;
        double inkBottom = 0;
    };
    Laid layoutFor(int width) const;
    int heightOf(int lineCount) const;
    // The height that shows the lines and all of their ink.
    int heightOf(const Laid &laid) const;
    double lineStep() const;
    Qt::LayoutDirection textDirection() const;
    void invalidate();

    QString m_text;
    int m_maxLines;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    double m_lineHeight = 0.0;
    bool m_wholeWords = false;
    // Layouts ask for the height at a few widths over and over (their hint, then the real one):
    // the last few answers are kept, and the text's natural width, until text or font change.
    static constexpr int cacheSize = 4;
    mutable QList<std::pair<int, Laid>> m_cache;
    mutable int m_naturalWidth = -1;
    mutable int m_wholeWordsWidth = -1;
    // Each shown line shaped once, drawn again until it or what it was laid out for changes.
    QList<PosLaidText> m_drawn;
};
