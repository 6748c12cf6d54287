#include "screens/shell/pos_shell_sign.h"

#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Deeper at the sides than a box: a sign runs the page's whole width.
constexpr QMargins kShellSignPadding{16, 10, 16, 10};

} // namespace

PosShellSign::PosShellSign(const QString &name, const QString &glyph, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    setObjectName(name + QStringLiteral("Banner"));
    m_row->setContentsMargins(kShellSignPadding);
    m_row->setSpacing(PosSpace::medium);
    m_row->addWidget(new PosIconView(glyph, 24, posRoleColor(PosColorRole::danger), this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    // Names of tables and stations, the server's words: plain text, never markup.
    m_title = PosKit::label(QString(), PosRoles::bannerTitle, this);
    m_title->setObjectName(name + QStringLiteral("Title"));
    m_title->setWordWrap(true);
    m_detail = PosKit::label(QString(), PosRoles::bannerDetail, this);
    m_detail->setObjectName(name + QStringLiteral("Detail"));
    m_detail->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    m_row->addLayout(texts, 1);
    PosKit::setShown(this, false);
}

QString PosShellSign::title() const
{
    return m_title->text();
}

QString PosShellSign::detail() const
{
    return m_detail->text();
}

void PosShellSign::addAction(QWidget *action)
{
    m_row->addWidget(action, 0, Qt::AlignVCenter);
}

void PosShellSign::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), posRoleColor(PosColorRole::danger, 0.08));
    painter.fillRect(QRect(0, height() - 1, width(), 1), posRoleColor(PosColorRole::danger, 0.3));
}

#include "moc_pos_shell_sign.cpp"
