#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

class PosElidedLabel;
class PosIconView;
class QLabel;

// A full-width choice in a picker dialog: the icon, the title with an optional second line, and a
// chevron at the end pointing forward in the page's reading direction (left in right-to-left
// pages, right in left-to-right ones).
class TableOrderDialogOption : public QAbstractButton
{
    Q_OBJECT

public:
    TableOrderDialogOption(const QString &title, const QString &subtitle, const QString &iconGlyph,
                           QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void pointChevronForward();

    PosIconView *m_chevron = nullptr;
};

// A large tappable tile tinted with its colour: the icon above the caption.
class TableOrderDialogActionButton : public QAbstractButton
{
    Q_OBJECT

public:
    TableOrderDialogActionButton(const QString &label, const QString &iconGlyph, const QColor &color,
                                 QWidget *parent = nullptr);

    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
