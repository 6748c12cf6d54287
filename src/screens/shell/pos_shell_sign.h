#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;

// A sign across the top of the shell's pages: an icon, a title and a detail of plain text on a
// tint of the danger colour, with room at the end for an action. Hidden until a sign shows it.
// It takes at most a share of its window's height, so that the page below keeps its room at every
// till's size: a longer detail scrolls under a finger below the title, the action in sight.
class PosShellSign : public QWidget
{
    Q_OBJECT

public:
    // The most of its window's height a sign takes.
    static constexpr double windowShare = 0.2;

    // The widget is named `name` + "Banner", its texts `name` + "Title" and `name` + "Detail".
    PosShellSign(const QString &name, const QString &glyph, QWidget *parent = nullptr);

    QString title() const;
    QString detail() const;
    // The detail's scroll area: it scrolls when the detail is taller than the sign's share leaves.
    QScrollArea *detailArea() const { return m_detailArea; }

protected:
    QLabel *titleLabel() const { return m_title; }
    QLabel *detailLabel() const { return m_detail; }
    // Places a control at the end of the row, in line with the texts' middle.
    void addAction(QWidget *action);
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitToWindow();

    QHBoxLayout *m_row;
    QLabel *m_title;
    QLabel *m_detail;
    QScrollArea *m_detailArea;
    QPointer<QWidget> m_window;
};
