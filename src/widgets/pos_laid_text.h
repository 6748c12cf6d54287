#pragma once

#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QTextOption;

// A caption drawn as QPainter::drawText(box, flags or option, text) draws it, but laid out once:
// the painter shapes the text again on every call, which is much of what repainting a page of
// captions costs. The kept lines are laid out again only when the text, the painter's font, the
// direction, the flags or options, or (for text that may take more than one line) the box change;
// the box's position and the pen are read on every draw. What it does not reproduce exactly
// (tabs, mnemonics, length variants, decorated fonts, a right-to-left line ending in spaces pushed
// to the right, flags beyond alignment and word wrap) is drawn by the painter itself. Copies share
// what they kept; one thread only.
class PosLaidText
{
public:
    void draw(QPainter &painter, const QRectF &box, const QString &text, int flags);
    void draw(QPainter &painter, const QRectF &box, const QString &text, const QTextOption &option);

private:
    struct Laid;
    bool drawKept(QPainter &painter, const QRectF &box, const QString &text, int flags, const QTextOption *option);

    std::shared_ptr<const Laid> m_laid;
};
