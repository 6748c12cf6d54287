#pragma once

// What the widget benchmarks share: an offscreen application that paints as soon as asked, a
// preferences file in a temporary folder, the English interface and the application theme; and
// the flush that lets a window paint what changed. Header only: each benchmark links the layers.

#include "l10n/pos_locale_controller.h"
#include "platform/pos_preferences.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icons.h"

#include <QApplication>
#include <QCoroTask>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>

// Lets the window paint what changed: the posted update request, then its zero-time timer.
inline void benchUiFlush()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A plain widget that dims the whole window under it, as any modal dialog's overlay must: what
// bare Qt pays for what the overlay does.
class BenchScrim : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 89));
    }
};

// A rounded box painted straight: fill, border, and optionally a strip of colour along its top.
// What bare Qt pays for the cards, frames and tags that our widgets paint themselves.
class BenchBox : public QFrame
{
public:
    BenchBox(QColor fill, QColor border, double radius, QWidget *parent = nullptr, std::optional<QColor> strip = std::nullopt,
             double borderWidth = 1)
        : QFrame(parent)
        , m_fill(fill)
        , m_border(border)
        , m_radius(radius)
        , m_strip(strip)
        , m_borderWidth(borderWidth)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double half = m_borderWidth / 2;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), m_radius, m_radius);
        p.fillPath(path, m_fill);
        if (m_strip) {
            p.save();
            p.setClipPath(path);
            p.fillRect(QRectF(0, 0, width(), 4), *m_strip);
            p.restore();
        }
        p.setPen(QPen(m_border, m_borderWidth));
        p.drawPath(path);
    }

private:
    QColor m_fill;
    QColor m_border;
    double m_radius;
    std::optional<QColor> m_strip;
    double m_borderWidth;
};

// The font at that pixel size and weight.
inline QFont benchFont(QFont font, int pixelSize, QFont::Weight weight)
{
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// A plain label of the given size and weight, coloured by the style sheet's text role.
inline QLabel *benchLabel(const QString &text, int pixelSize, QFont::Weight weight, PosColorRole colour,
                          QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(benchFont(label->font(), pixelSize, weight));
    setPosRole(label, posTextRole(colour));
    return label;
}

// A glyph of the icon font in a plain label.
inline QLabel *benchGlyphLabel(const QString &glyph, int pixelSize, const QColor &colour, QWidget *parent = nullptr)
{
    auto *label = new QLabel(glyph, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(PosIcons::font(pixelSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setFixedSize(pixelSize + 2, pixelSize + 2);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A glyph of the icon font drawn once into a pixmap icon, for bare buttons.
inline QIcon benchGlyphIcon(const QString &glyph, const QColor &colour, int pixelSize)
{
    QPixmap pixmap(pixelSize, pixelSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setFont(PosIcons::font(pixelSize));
    p.setPen(colour);
    p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    p.end();
    return QIcon(pixmap);
}

// A push button that paints itself: a rounded ground, then an icon and its caption centred in one
// colour, sized to them. What bare Qt pays for our self-painted buttons.
class BenchPaintedButton : public QPushButton
{
public:
    BenchPaintedButton(const QString &glyph, const QString &text, const QColor &ground, const QColor &ink, int padding,
                       QWidget *parent = nullptr)
        : QPushButton(text, parent)
        , m_ground(ground)
        , m_ink(ink)
        , m_padding(padding)
    {
        setPosRole(this, PosRoles::cartFilled);
        setAutoDefault(false);
        if (!glyph.isEmpty())
            setIcon(benchGlyphIcon(glyph, ink, 20));
    }

    QSize sizeHint() const override
    {
        const int glyph = icon().isNull() ? 0 : 28;
        return {fontMetrics().horizontalAdvance(text()) + 1 + glyph + 2 * m_padding, fontMetrics().height() + 24};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), PosRadius::card, PosRadius::card);
        p.fillPath(path, m_ground);
        const int textWidth = fontMetrics().horizontalAdvance(text()) + 1;
        const int glyph = icon().isNull() ? 0 : 28;
        int x = (width() - textWidth - glyph) / 2;
        if (glyph > 0)
            icon().paint(&p, QRect(x, (height() - 20) / 2, 20, 20));
        p.setPen(m_ink);
        p.drawText(QRect(x + glyph, 0, textWidth, height()), Qt::AlignCenter, text());
    }

private:
    QColor m_ground;
    QColor m_ink;
    int m_padding;
};

class BenchUiApp
{
public:
    BenchUiApp(int &argc, char **argv)
        : m_ready(prepareEnvironment())
        , m_app(argc, argv)
    {
        QStandardPaths::setTestModeEnabled(true);
        PosPreferences::setInstance(std::make_shared<PosPreferences>(m_dir.filePath(QStringLiteral("bench.ini"))));
        PosLocaleController *locale = QCoro::waitFor(PosLocaleController::load());
        QCoro::waitFor(locale->setLocale(PosLocale::en));
        buildPosTheme(1.0).applyTo(m_app);
    }

private:
    static bool prepareEnvironment()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Paint as soon as asked, not on the next 5 ms tick, so that every round is painted.
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
        return true;
    }

    bool m_ready;
    QApplication m_app;
    QTemporaryDir m_dir;
};
