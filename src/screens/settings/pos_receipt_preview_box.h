#pragma once

#include <QFrame>

// The grey preview box: a white page area of the given width, max(H − 20, 120) high, centred
// with an inset of 10. Reports the width its page area may take whenever that changes.
class PosReceiptPreviewBox : public QFrame
{
    Q_OBJECT

public:
    static constexpr int inset = 10;

    explicit PosReceiptPreviewBox(QWidget *parent = nullptr);

    // The box's height H and the page width W.
    void setBoxHeight(int height);
    void setPageWidth(int width);
    QWidget *pageArea() const { return m_page; }
    // The width the page area may take: the inner width, or the window's when not yet laid out.
    int availableWidth() const;

signals:
    void availableWidthChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePage();

    QWidget *m_page;
    int m_pageWidth = 245;
    int m_lastAvailable = -1;
};
