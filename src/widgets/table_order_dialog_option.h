#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

class PosElidedLabel;
class PosIconView;
class QLabel;

// A full-width choice in a picker dialog: the icon, the title with an optional second line, and a
// left-pointing chevron at the end (forward in right-to-left pages).
class TableOrderDialogOption : public QAbstractButton
{
    Q_OBJECT

public:
    TableOrderDialogOption(const QString &title, const QString &subtitle, const QString &iconGlyph,
                           QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A large tappable tile tinted with its colour: the icon above the caption.
class TableOrderDialogActionButton : public QAbstractButton
{
    Q_OBJECT

public:
    TableOrderDialogActionButton(const QString &label, const QString &iconGlyph, const QColor &color,
                                 QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
