#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;

// A sign across the top of the shell's pages: an icon, a title and a detail of plain text on a
// tint of the danger colour, with room at the end for an action. Hidden until a sign shows it.
class PosShellSign : public QWidget
{
    Q_OBJECT

public:
    // The widget is named `name` + "Banner", its texts `name` + "Title" and `name` + "Detail".
    PosShellSign(const QString &name, const QString &glyph, QWidget *parent = nullptr);

    QString title() const;
    QString detail() const;

protected:
    QLabel *titleLabel() const { return m_title; }
    QLabel *detailLabel() const { return m_detail; }
    // Places a control at the end of the row, in line with the texts' middle.
    void addAction(QWidget *action);
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
    QLabel *m_title;
    QLabel *m_detail;
};
