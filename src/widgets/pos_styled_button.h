#pragma once

#include "theme/pos_metrics.h"
#include "widgets/pos_laid_text.h"

#include <QColor>
#include <QFont>
#include <QPushButton>

#include <optional>

// The look of a button whose colours are data (a tint chosen by the caller), which a style-sheet
// role cannot carry.
struct PosButtonLook
{
    QColor background = Qt::transparent;
    QColor foreground;
    std::optional<QColor> border; // 1 px when given
    double radius = PosRadius::control;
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
    // A hidden glyph keeps its place (a busy ring stands there meanwhile).
    void setGlyphVisible(bool visible);
    // Where the glyph is drawn, in the button's coordinates; empty without a glyph.
    QRect glyphRect() const;
    // The caption is shown cut, with an ellipsis, at the current width.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The caption as it fits in `room` pixels, and its width, kept until text, font or room change.
    struct Fitted
    {
        QString text;
        QFont font;
        int room = 0;
        QString caption;
        int captionWidth = 0;
    };
    const Fitted &fitted() const;
    // The boxes of glyph and caption.
    void contentBoxes(const Fitted &fitted, QRect *glyphBox, QRect *textBox) const;

    PosButtonLook m_look;
    QString m_glyph;
    int m_glyphSize = 18;
    bool m_glyphVisible = true;
    mutable std::optional<Fitted> m_fitted;
    PosLaidText m_caption;
};
