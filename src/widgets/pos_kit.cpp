#include "widgets/pos_kit.h"

#include "l10n/pos_locale_scope.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_shaped_label.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QMargins>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

#include <utility>

namespace {

// QLabel mirrors its alignment by its text's first strong letter; this one by its layout direction.
class PosKitLabel : public PosShapedLabel
{
public:
    using PosShapedLabel::PosShapedLabel;

    void setLogicalAlignment(Qt::Alignment alignment)
    {
        m_logical = alignment;
        applyAlignment();
    }

    // A wrapped text is shaped again on every question a layout asks (several per pass); the
    // answer is kept for the last widths, as long as the text and what measures it stay the same.
    int heightForWidth(int width) const override
    {
        if (!wordWrap() || text().isEmpty())
            return QLabel::heightForWidth(width);
        const HeightKey key{text(), font(), contentsMargins(), margin(), indent(), alignment(), textFormat()};
        if (!(key == m_heightKey)) {
            m_heightKey = key;
            m_heights.clear();
        }
        for (const auto &[known, height] : std::as_const(m_heights))
            if (known == width)
                return height;
        const int height = QLabel::heightForWidth(width);
        if (m_heights.size() >= 4)
            m_heights.removeFirst();
        m_heights.append({width, height});
        return height;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            applyAlignment();
        QLabel::changeEvent(event);
    }

private:
    struct HeightKey
    {
        QString text;
        QFont font;
        QMargins contents;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::PlainText;

        bool operator==(const HeightKey &) const = default;
    };

    void applyAlignment() { QLabel::setAlignment(QStyle::visualAlignment(layoutDirection(), m_logical)); }

    Qt::Alignment m_logical = Qt::AlignLeading | Qt::AlignVCenter;
    mutable HeightKey m_heightKey;
    mutable QList<std::pair<int, int>> m_heights;
};

} // namespace

QLabel *PosKit::label(const QString &text, const char *role, QWidget *parent)
{
    auto *label = new PosKitLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setLogicalAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    if (role)
        setPosRole(label, role);
    return label;
}

QString PosKit::withoutShortcut(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

void PosKit::setAlignment(QLabel *label, Qt::Alignment alignment)
{
    if (auto *kit = dynamic_cast<PosKitLabel *>(label))
        kit->setLogicalAlignment(alignment);
    else
        label->setAlignment(alignment);
}

void PosKit::setRole(QWidget *widget, const char *role)
{
    const QString value = QString::fromLatin1(role);
    if (widget->property(PosRoles::property).toString() == value)
        return;
    setPosRole(widget, role);
    // A widget not polished yet takes its role's rules when it is first shown; polishing it here
    // would only be undone by the style change of its next reparenting.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->updateGeometry();
    widget->update();
}

void PosKit::setShown(QWidget *widget, bool shown)
{
    if (!shown)
        widget->hide();
    else if (widget->parentWidget() || !widget->isWindow())
        widget->setVisible(true);
    else
        widget->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

void PosKit::discard(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    if (QWidget *parent = widget->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(widget);
    widget->deleteLater();
}

namespace {

// A disabled widget gets no mouse events of its own, but its event filters still see them.
class PosKitDisabledTap : public QObject
{
public:
    PosKitDisabledTap(QWidget *widget, std::function<void()> explain)
        : QObject(widget)
        , m_widget(widget)
        , m_explain(std::move(explain))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget || m_widget->isEnabled() || event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_widget->rect().contains(mouse->position().toPoint()))
            return false;
        m_explain();
        return true;
    }

private:
    QWidget *m_widget;
    std::function<void()> m_explain;
};

} // namespace

void PosKit::onDisabledTap(QWidget *widget, std::function<void()> explain)
{
    new PosKitDisabledTap(widget, std::move(explain));
}

void PosKit::passTapsThrough(QWidget *button)
{
    for (QWidget *child : button->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QToolButton *PosKit::iconButton(const QString &glyph, const QColor &color, double iconSize, const QString &tooltip,
                                QWidget *parent)
{
    auto *button = new QToolButton(parent);
    setPosRole(button, PosRoles::iconButton);
    button->setIcon(PosIcons::icon(glyph, color));
    button->setIconSize(QSize(int(iconSize), int(iconSize)));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void PosKit::onLanguage(QObject *owner, std::function<void(const PosL10n &)> retranslate)
{
    // One level down, so that PosLocaleScope::find from a page inside a kit widget still reaches
    // the page's own scope.
    auto *holder = new QObject(owner);
    auto *scope = new PosLocaleScope(holder, retranslate);
    retranslate(scope->l10n());
}
