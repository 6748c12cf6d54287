#pragma once

#include <QColor>
#include <QPushButton>

#include <optional>

// The look of a button whose colours are data (a tint chosen by the caller), which a style-sheet
// role cannot carry.
struct PosButtonLook
{
    QColor background = Qt::transparent;
    QColor foreground;
    std::optional<QColor> border; // 1 px when given
    double radius = 8;
    int verticalPadding = 12;
    int horizontalPadding = 0;

    bool operator==(const PosButtonLook &) const = default;
};

// A push button painted from a PosButtonLook: background, outline, icon and caption in the
// foreground colour; disabled buttons are drawn at half strength. Its font comes from its role.
class PosStyledButton : public QPushButton
{
    Q_OBJECT

public:
    PosStyledButton(const QString &text, const PosButtonLook &look, QWidget *parent = nullptr);

    const PosButtonLook &look() const { return m_look; }
    void setLook(const PosButtonLook &look);
    // The icon font glyph before the caption; empty for none.
    void setGlyph(const QString &glyph, int size = 18);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PosButtonLook m_look;
    QString m_glyph;
    int m_glyphSize = 18;
};
