#include "devices/pos_customer_display_service.h"

#include "core/pos_json_reader.h"

#include <QCoroTimer>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

namespace {

std::shared_ptr<PosCustomerDisplayService> &posCustomerDisplaySlot()
{
    static std::shared_ptr<PosCustomerDisplayService> service;
    return service;
}

const QString kDisplayLogPrefix = QStringLiteral("PosCustomerDisplayService: ");

} // namespace

PosCustomerDisplayService::PosCustomerDisplayService()
    : PosCustomerDisplayService(Options{})
{
}

PosCustomerDisplayService::PosCustomerDisplayService(Options options)
    : m_options(std::move(options))
{
}

PosCustomerDisplayService &PosCustomerDisplayService::instance()
{
    std::shared_ptr<PosCustomerDisplayService> &slot = posCustomerDisplaySlot();
    if (!slot)
        slot = std::make_shared<PosCustomerDisplayService>();
    return *slot;
}

void PosCustomerDisplayService::setInstance(std::shared_ptr<PosCustomerDisplayService> service)
{
    posCustomerDisplaySlot() = std::move(service);
}

void PosCustomerDisplayService::start(std::shared_ptr<PosSecondaryWindows> windows)
{
    m_windows = std::move(windows);
    m_window.reset();
}

QCoro::Task<bool> PosCustomerDisplayService::ensureOpen()
{
    if (m_opening)
        co_return m_window.has_value();
    if (!m_windows)
        co_return false;
    const auto self = shared_from_this();
    const std::shared_ptr<PosSecondaryWindows> windows = m_windows;
    m_opening = true;
    bool shown = false;
    try {
        if (const std::optional<PosSecondaryWindows::WindowId> existing = findExisting()) {
            m_window = existing;
            try {
                windows->show(*existing);
            } catch (const std::exception &e) {
                qDebug().noquote() << kDisplayLogPrefix + QString::fromLocal8Bit(e.what());
            }
            sendLast(*existing);
            shown = true;
        } else if (QScreen *screen = secondaryScreen()) {
            const PosSecondaryWindows::WindowId created = windows->create(encodeArguments(frameForScreen(screen)));
            m_window = created;
            windows->show(created);
            QCoro::Task<void> pause = m_options.delay ? m_options.delay(m_options.firstPublishDelay)
                                                      : QCoro::sleepFor(m_options.firstPublishDelay);
            co_await std::move(pause);
            // A close meanwhile forgot the window: it stays closed.
            if (m_window == created) {
                sendLast(created);
                shown = true;
            }
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << kDisplayLogPrefix + QString::fromLocal8Bit(e.what());
        m_window.reset();
        shown = false;
    }
    m_opening = false;
    co_return shown;
}

void PosCustomerDisplayService::publish(const CustomerDisplaySnapshot &snapshot)
{
    m_last = snapshot;
    if (!m_window)
        m_window = findExisting();
    if (m_window)
        sendLast(*m_window);
}

void PosCustomerDisplayService::close()
{
    std::optional<PosSecondaryWindows::WindowId> target = m_window ? m_window : findExisting();
    m_window.reset();
    if (!target || !m_windows)
        return;
    try {
        m_windows->invoke(*target, QString(), closeMethod, QString());
    } catch (const std::exception &) {
        try {
            m_windows->hide(*target);
        } catch (const std::exception &e) {
            qDebug().noquote() << kDisplayLogPrefix + QString::fromLocal8Bit(e.what());
        }
    }
}

std::optional<PosSecondaryWindows::WindowId> PosCustomerDisplayService::findExisting()
{
    if (!m_windows)
        return std::nullopt;
    try {
        for (const PosSecondaryWindows::Listed &w : m_windows->list())
            if (isCustomerDisplayArguments(w.arguments))
                return w.id;
    } catch (const std::exception &e) {
        qDebug().noquote() << kDisplayLogPrefix + QString::fromLocal8Bit(e.what());
    }
    return std::nullopt;
}

void PosCustomerDisplayService::sendLast(PosSecondaryWindows::WindowId window)
{
    try {
        m_windows->invoke(window, channelName, updateMethod, QString::fromStdString(m_last.toJson().dump()));
    } catch (const std::exception &e) {
        // A window the customer closed: the next ensureOpen opens a new one.
        qDebug().noquote() << kDisplayLogPrefix + QString::fromLocal8Bit(e.what());
    }
}

QString PosCustomerDisplayService::encodeArguments(const QRectF &frame)
{
    return QStringList{argumentsPrefix, PosJson::numberText(frame.left()), PosJson::numberText(frame.top()),
                       PosJson::numberText(frame.width()), PosJson::numberText(frame.height())}
        .join(u'|');
}

std::optional<QRectF> PosCustomerDisplayService::parseFrameFromArguments(const QString &arguments)
{
    const QStringList parts = arguments.split(u'|');
    if (parts.size() < 5)
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> n = PosJson::parseDecimal(parts[i + 1]);
        if (!n)
            return std::nullopt;
        v[i] = *n;
    }
    if (!(v[2] > 0) || !(v[3] > 0))
        return std::nullopt;
    return QRectF(v[0], v[1], v[2], v[3]);
}

bool PosCustomerDisplayService::isCustomerDisplayArguments(const QString &arguments)
{
    return arguments.startsWith(argumentsPrefix);
}

QScreen *PosCustomerDisplayService::secondaryScreen()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *primary = QGuiApplication::primaryScreen();
    if (screens.size() < 2 || !primary)
        return nullptr;
    for (QScreen *s : screens)
        if (s->name() != primary->name())
            return s;
    return screens.last();
}

QRectF PosCustomerDisplayService::frameForScreen(const QScreen *screen)
{
    const QRect area = screen->availableGeometry();
    return area.isValid() ? QRectF(area) : QRectF(screen->geometry());
}
