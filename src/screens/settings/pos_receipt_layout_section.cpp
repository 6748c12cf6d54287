#include "screens/settings/pos_receipt_layout_section.h"

#include "core/pos_api_client.h"
#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "domain/mappers/pos_settings_mapper.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"
#include "theme/pos_colors.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_layout_editor_kit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString receiptLayoutSettingsRight = QStringLiteral("pos.settings");

// A white card with an icon and a title over its content.
QFrame *receiptLayoutCard(const QString &glyph, const QString &title, QWidget *content)
{
    auto *card = new QFrame;
    setPosRole(card, PosRoles::kitCard);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new PosIconView(glyph, 20, PosColors::brandRed, card), 0, Qt::AlignVCenter);
    QLabel *titleLabel = PosKit::label(title, PosRoles::panelTitle, card);
    titleLabel->setWordWrap(true);
    head->addWidget(titleLabel, 1);
    column->addLayout(head);
    column->addWidget(content);
    return card;
}

// A bare widget for a card's content, with its column.
QWidget *receiptLayoutBody(int spacing, QVBoxLayout **column)
{
    auto *body = new QWidget;
    *column = new QVBoxLayout(body);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(spacing);
    return body;
}

QWidget *receiptLayoutLabelled(const QString &label, QWidget *control)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel *title = PosKit::label(label, PosRoles::optionTitle, box);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(control);
    return box;
}

PosButtonLook receiptLayoutFilledLook()
{
    PosButtonLook look;
    look.background = PosColors::brandRed;
    look.foreground = PosColors::white;
    look.radius = 12;
    return look;
}

PosButtonLook receiptLayoutOutlinedLook()
{
    PosButtonLook look;
    look.background = PosColors::white;
    look.foreground = PosColors::brandRed;
    look.border = PosColors::brandRed;
    look.radius = 12;
    return look;
}

} // namespace

// ---- PosReceiptPreviewBox ----

PosReceiptPreviewBox::PosReceiptPreviewBox(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("previewBox"));
    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("previewPage"));
    m_page->setAutoFillBackground(true);
    QPalette palette = m_page->palette();
    palette.setColor(QPalette::Window, PosColors::white);
    m_page->setPalette(palette);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(340);
}

void PosReceiptPreviewBox::setBoxHeight(int height)
{
    if (height == this->height() && minimumHeight() == height)
        return;
    setFixedHeight(height);
    placePage();
}

void PosReceiptPreviewBox::setPageWidth(int width)
{
    if (width == m_pageWidth)
        return;
    m_pageWidth = width;
    placePage();
}

int PosReceiptPreviewBox::availableWidth() const
{
    const int inner = width() - 2 * inset;
    if (isVisible() && width() > 0 && inner > 0)
        return inner;
    const QWidget *top = window();
    return top ? top->width() : 0;
}

void PosReceiptPreviewBox::placePage()
{
    const int pageHeight = std::max(minimumHeight() - 2 * inset, 120);
    m_page->setGeometry((width() - m_pageWidth) / 2, inset, m_pageWidth, pageHeight);
}

void PosReceiptPreviewBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placePage();
    const int available = availableWidth();
    if (available != m_lastAvailable) {
        m_lastAvailable = available;
        emit availableWidthChanged();
    }
}

void PosReceiptPreviewBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(box, PosColors::chipGrey);
    painter.setPen(QPen(PosColors::cardBorder, 1));
    painter.drawPath(box);
}

// ---- PosReceiptLayoutSection ----

PosReceiptLayoutSection::PosReceiptLayoutSection(std::shared_ptr<const PosRepositories> repositories,
                                                 PosPermissions permissions, QWidget *parent, Options options)
    : QWidget(parent)
    , m_repos(std::move(repositories))
    , m_perms(std::move(permissions))
    , m_options(std::move(options))
{
    if (!m_options.printReceipt)
        m_options.printReceipt = [](Json payload) { return PosReceiptPrinter::printReceipt(std::move(payload)); };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);
    m_busyPage = new QWidget;
    m_busyPage->setObjectName(QStringLiteral("receiptLayoutBusy"));
    auto *busyColumn = new QVBoxLayout(m_busyPage);
    busyColumn->addWidget(new PosProgressRing(32, PosColors::brandRed, 3, m_busyPage), 0, Qt::AlignCenter);
    m_pages->addWidget(m_busyPage);
    m_contentPage = new QWidget;
    auto *contentOuter = new QVBoxLayout(m_contentPage);
    contentOuter->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_contentPage);
    PosKit::onLanguage(this, [this](const PosL10n &) { build(); });
}

PosReceiptLayoutSection::~PosReceiptLayoutSection() = default;

void PosReceiptLayoutSection::setMarketPos(bool marketPos)
{
    if (marketPos == m_marketPos)
        return;
    m_marketPos = marketPos;
    if (m_marketPos)
        m_layout = forMarket(m_layout);
    build();
}

QString PosReceiptLayoutSection::tr_(const QString &key) const
{
    return posL10n().t(key);
}

QString PosReceiptLayoutSection::trMarket(const QString &key) const
{
    return m_marketPos ? posL10n().tMarket(key) : posL10n().t(key);
}

const QList<PosReceiptLayoutSection::FlagSpec> &PosReceiptLayoutSection::restaurantFlags()
{
    static const QList<FlagSpec> flags{
        {QStringLiteral("showRestaurantName"), QStringLiteral("receiptLayout.showRestaurant"), true, false},
        {QStringLiteral("showLogo"), QStringLiteral("receiptLayout.showLogo"), true, false},
        {QStringLiteral("showPhone"), QStringLiteral("receiptLayout.showPhone"), false, false},
    };
    return flags;
}

const QList<PosReceiptLayoutSection::FlagSpec> &PosReceiptLayoutSection::receiptFlags()
{
    static const QList<FlagSpec> flags{
        {QStringLiteral("showDate"), QStringLiteral("receiptLayout.showDate"), false, false},
        {QStringLiteral("showCashier"), QStringLiteral("receiptLayout.showCashier"), false, false},
        {QStringLiteral("showTable"), QStringLiteral("receiptLayout.showTable"), false, true},
        {QStringLiteral("showServiceType"), QStringLiteral("receiptLayout.showService"), false, true},
        {QStringLiteral("showItemPrices"), QStringLiteral("receiptLayout.showPrices"), false, false},
        {QStringLiteral("showItemNotes"), QStringLiteral("receiptLayout.showItemNotes"), false, true},
        {QStringLiteral("showTaxBreakdown"), QStringLiteral("receiptLayout.showTax"), false, false},
        {QStringLiteral("showDualCurrency"), QStringLiteral("receiptLayout.showDual"), false, false},
        {QStringLiteral("showPaidAmounts"), QStringLiteral("receiptLayout.showPaid"), false, false},
        {QStringLiteral("showOrderNotes"), QStringLiteral("receiptLayout.showOrderNotes"), false, true},
        {QStringLiteral("showThanks"), QStringLiteral("receiptLayout.showThanks"), false, false},
        {QStringLiteral("boldHeader"), QStringLiteral("receiptLayout.boldHeader"), false, false},
    };
    return flags;
}

bool PosReceiptLayoutSection::flagValue(const PosReceiptLayout &l, const QString &field)
{
    const PosReceiptLayout::Values &v = l.values();
    const QList<std::pair<QString, bool>> all{
        {QStringLiteral("showRestaurantName"), v.showRestaurantName}, {QStringLiteral("showLogo"), v.showLogo},
        {QStringLiteral("showPhone"), v.showPhone},                   {QStringLiteral("showDate"), v.showDate},
        {QStringLiteral("showCashier"), v.showCashier},               {QStringLiteral("showTable"), v.showTable},
        {QStringLiteral("showServiceType"), v.showServiceType},       {QStringLiteral("showItemPrices"), v.showItemPrices},
        {QStringLiteral("showItemNotes"), v.showItemNotes},           {QStringLiteral("showTaxBreakdown"), v.showTaxBreakdown},
        {QStringLiteral("showDualCurrency"), v.showDualCurrency},     {QStringLiteral("showPaidAmounts"), v.showPaidAmounts},
        {QStringLiteral("showOrderNotes"), v.showOrderNotes},         {QStringLiteral("showThanks"), v.showThanks},
        {QStringLiteral("boldHeader"), v.boldHeader}};
    for (const auto &[name, on] : all)
        if (name == field)
            return on;
    return false;
}

PosReceiptLayout PosReceiptLayoutSection::withFlag(const PosReceiptLayout &l, const QString &field, bool on)
{
    PosReceiptLayout::Changes c;
    const QList<std::pair<QString, std::optional<bool> *>> all{
        {QStringLiteral("showRestaurantName"), &c.showRestaurantName}, {QStringLiteral("showLogo"), &c.showLogo},
        {QStringLiteral("showPhone"), &c.showPhone},                   {QStringLiteral("showDate"), &c.showDate},
        {QStringLiteral("showCashier"), &c.showCashier},               {QStringLiteral("showTable"), &c.showTable},
        {QStringLiteral("showServiceType"), &c.showServiceType},       {QStringLiteral("showItemPrices"), &c.showItemPrices},
        {QStringLiteral("showItemNotes"), &c.showItemNotes},           {QStringLiteral("showTaxBreakdown"), &c.showTaxBreakdown},
        {QStringLiteral("showDualCurrency"), &c.showDualCurrency},     {QStringLiteral("showPaidAmounts"), &c.showPaidAmounts},
        {QStringLiteral("showOrderNotes"), &c.showOrderNotes},         {QStringLiteral("showThanks"), &c.showThanks},
        {QStringLiteral("boldHeader"), &c.boldHeader}};
    for (const auto &[name, slot] : all)
        if (name == field)
            *slot = on;
    return l.copyWith(c);
}

PosReceiptLayout PosReceiptLayoutSection::forMarket(const PosReceiptLayout &layout) const
{
    PosReceiptLayout::Changes c;
    c.showTable = false;
    c.showServiceType = false;
    c.showItemNotes = false;
    c.showOrderNotes = false;
    c.showDate = true;
    return layout.copyWith(c);
}

int PosReceiptLayoutSection::visibleFieldCount() const
{
    int count = 0;
    for (const QList<FlagSpec> *group : {&restaurantFlags(), &receiptFlags()})
        for (const FlagSpec &flag : *group)
            if (flag.field != QLatin1String("boldHeader") && flagValue(m_layout, flag.field))
                ++count;
    return count;
}

QString PosReceiptLayoutSection::paperLabel(int paperMm)
{
    if (paperMm == 58)
        return QStringLiteral("58 mm");
    if (paperMm == 210)
        return QStringLiteral("A4");
    return QStringLiteral("80 mm");
}

QString PosReceiptLayoutSection::summaryDetail() const
{
    const QString method = tr_(m_layout.printMethod() == QLatin1String("direct")
                                   ? QStringLiteral("receiptLayout.printDirect")
                                   : QStringLiteral("receiptLayout.printDialog"));
    return paperLabel(m_layout.paperMm()) + QStringLiteral(" · ") + posLayoutWhole(m_layout.fontSizePt())
           + QStringLiteral(" pt · ") + method;
}

std::optional<ReceiptSampleView> PosReceiptLayoutSection::previewView() const
{
    if (!m_sample)
        return std::nullopt;
    return ReceiptSampleMapper::withLayout(*m_sample, m_layout);
}

QString PosReceiptLayoutSection::summaryValue() const
{
    const QString name = m_sample ? m_sample->restaurantName.trimmed() : QString();
    return name.isEmpty() ? paperLabel(m_layout.paperMm()) : name;
}

int PosReceiptLayoutSection::pageWidthFor(int paperMm, int availableWidth)
{
    int width = paperMm == 58 ? 185 : paperMm == 210 ? 400 : 245;
    if (availableWidth > 0)
        width = std::min(width, availableWidth);
    return std::clamp(width, 120, 560);
}

int PosReceiptLayoutSection::previewHeightFor(bool sideBySide, int paperMm)
{
    if (sideBySide)
        return 480;
    return paperMm == 210 ? 520 : 340;
}

// ---- showing ----

void PosReceiptLayoutSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && !m_started) {
        m_started = true;
        start();
    }
}

void PosReceiptLayoutSection::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous() && m_started) {
        // What is still in the air belongs to this showing and is dropped.
        m_started = false;
        ++m_showing;
    }
}

void PosReceiptLayoutSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange && m_content)
        refreshHeader();
}

void PosReceiptLayoutSection::start()
{
    ++m_showing;
    m_loading = true;
    m_saving = false;
    m_fontsReady = false;
    m_fontError.reset();
    m_error.reset();
    m_layout = PosReceiptLayout();
    if (m_marketPos)
        m_layout = forMarket(m_layout);
    m_sample.reset();
    m_previewLang = PosApiClient::uiLang();
    m_previewRevision = 0;
    m_settingsRead = false;
    notify();
    posRunDetached(load(), QStringLiteral("PosReceiptLayoutSection: "));
    warmFonts();
}

void PosReceiptLayoutSection::warmFonts()
{
    posRunDetached(warmFontsTask(), QStringLiteral("PosReceiptLayoutSection: "));
}

QCoro::Task<void> PosReceiptLayoutSection::warmFontsTask()
{
    QPointer<PosReceiptLayoutSection> self(this);
    const quint64 showing = m_showing;
    try {
        co_await PosReceiptPdfFonts::warmUp();
        if (!self || showing != m_showing)
            co_return;
        m_fontsReady = true;
        m_fontError.reset();
    } catch (...) {
        if (!self || showing != m_showing)
            co_return;
        m_fontsReady = false;
        m_fontError = PosNetworkErrors::friendlyMessage(std::current_exception());
    }
    notify();
}

QCoro::Task<void> PosReceiptLayoutSection::load()
{
    QPointer<PosReceiptLayoutSection> self(this);
    const quint64 showing = m_showing;
    const auto repos = m_repos;
    m_loading = true;
    m_error.reset();
    notify();
    try {
        const PosSettingsEntity settings = co_await repos->cachedQueries.getPosSettings(false);
        if (!self || showing != m_showing)
            co_return;
        // The restaurant's layout is in the editor as soon as it is known: a failing sample fetch
        // must not leave the defaults there for a save to write over it.
        const PosReceiptLayout layout = ReceiptLayoutMapper::fromSettings(settings);
        m_layout = m_marketPos ? forMarket(layout) : layout;
        m_settingsRead = true;
        ++m_previewRevision;
        notify();
        co_await loadSample(m_previewLang, layout);
    } catch (...) {
        if (!self || showing != m_showing)
            co_return;
        m_error = PosNetworkErrors::friendlyMessage(std::current_exception());
        m_loading = false;
        notify();
    }
}

QCoro::Task<void> PosReceiptLayoutSection::loadSample(QString code, PosReceiptLayout layout)
{
    QPointer<PosReceiptLayoutSection> self(this);
    const quint64 showing = m_showing;
    const auto repos = m_repos;
    const JsonSnapshot answer = co_await repos->useCases->queries.getReceiptSample.execute(code);
    if (!self || showing != m_showing)
        co_return;
    ReceiptSampleView sample = ReceiptSampleMapper::fromSnapshot(answer);
    m_layout = m_marketPos ? forMarket(layout) : layout;
    m_sample = std::move(sample);
    m_previewLang = code;
    m_loading = false;
    ++m_previewRevision;
    notify();
}

QCoro::Task<void> PosReceiptLayoutSection::onPreviewLang(QString code)
{
    QPointer<PosReceiptLayoutSection> self(this);
    const quint64 showing = m_showing;
    m_loading = true;
    notify();
    try {
        co_await loadSample(code, m_layout);
    } catch (...) {
        if (!self || showing != m_showing)
            co_return;
        m_error = PosNetworkErrors::friendlyMessage(std::current_exception());
        m_loading = false;
        notify();
    }
}

void PosReceiptLayoutSection::patchLayout(const PosReceiptLayout &layout)
{
    m_layout = m_marketPos ? forMarket(layout) : layout;
    ++m_previewRevision;
    notify();
}

void PosReceiptLayoutSection::toggleFlag(const QString &field, bool on)
{
    // In market mode the date is always printed: its switch is shown but does nothing.
    if (m_marketPos && field == QLatin1String("showDate"))
        return;
    patchLayout(withFlag(m_layout, field, on));
}

QCoro::Task<void> PosReceiptLayoutSection::save()
{
    // Without a successful settings read the editor holds the defaults, and a save would write
    // them over the restaurant's layout.
    if (m_saving || !m_settingsRead || !m_perms.hasExplicit(receiptLayoutSettingsRight))
        co_return;
    QPointer<PosReceiptLayoutSection> self(this);
    const quint64 showing = m_showing;
    const auto repos = m_repos;
    m_saving = true;
    notify();
    const PosReceiptLayout layout = m_marketPos ? forMarket(m_layout) : m_layout;
    const PosSettingsUpdateInput input = PosSettingsMapper::receiptLayoutInput(ReceiptLayoutMapper::toMap(layout));
    try {
        co_await repos->useCases->commands.updatePosSettings.execute(input);
        // The settings held in memory are cleared before this returns, so the reload below reads
        // the server's copy.
        posRunDetached(repos->cacheInvalidation.onSettingsUpdated(), QStringLiteral("PosReceiptLayoutSection: "));
        if (!self || showing != m_showing)
            co_return;
        PosSnackBar::showMessage(this, tr_(QStringLiteral("receiptLayout.saved")));
        co_await load();
        if (!self || showing != m_showing)
            co_return;
    } catch (...) {
        if (!self || showing != m_showing)
            co_return;
        PosSnackBar::showFailure(this, PosNetworkErrors::friendlyMessage(std::current_exception()));
    }
    m_saving = false;
    notify();
}

QCoro::Task<void> PosReceiptLayoutSection::testPrint()
{
    const std::optional<ReceiptSampleView> view = previewView();
    if (!view || !m_fontsReady)
        co_return;
    QPointer<PosReceiptLayoutSection> self(this);
    const quint64 showing = m_showing;
    const auto print = m_options.printReceipt;
    try {
        co_await print(view->payload);
    } catch (...) {
        if (!self || showing != m_showing)
            co_return;
        PosSnackBar::showFailure(this, PosNetworkErrors::friendlyMessage(std::current_exception()));
    }
}

// ---- building ----

void PosReceiptLayoutSection::build()
{
    // Rebuilt whole only when the language or the market mode changes; edits only refresh.
    if (m_content) {
        QWidget *old = m_contentPage->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        delete old;
        m_content = nullptr;
    }
    m_sliders.clear();
    m_flags.clear();
    m_langChips.clear();
    delete m_pane.data();
    m_paneKey.clear();
    m_headerSignature.clear();

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("receiptLayoutContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *header = new QWidget(m_content);
    m_headerColumn = new QVBoxLayout(header);
    m_headerColumn->setContentsMargins(0, 0, 0, 0);
    m_headerColumn->setSpacing(14);
    m_summary = nullptr;
    m_metrics = nullptr;
    column->addWidget(header);

    column->addWidget(PosSettingsUi::introText(trMarket(QStringLiteral("receiptLayout.hint"))));
    m_liveBanner = PosSettingsUi::infoBanner(PosColors::withAlpha(PosColors::brandRed, 0.06), PosColors::brandRed,
                                             PosIcons::storefront, trMarket(QStringLiteral("receiptLayout.liveDataHint")));
    m_liveBanner->setObjectName(QStringLiteral("liveDataBanner"));
    column->addWidget(m_liveBanner);
    m_errorBanner = PosSettingsUi::infoBanner(PosColors::withAlpha(PosColors::dangerRed, 0.08), PosColors::dangerRed,
                                              PosIcons::errorOutline, QString());
    m_errorBanner->setObjectName(QStringLiteral("errorBanner"));
    m_errorText = m_errorBanner->findChild<QLabel *>(QStringLiteral("text"));
    column->addWidget(m_errorBanner);

    // The editor column and the preview: side by side from 640, left to right in every language.
    auto *split = new QWidget(m_content);
    split->setObjectName(QStringLiteral("editorAndPreview"));
    m_split = new PosTwoPaneLayout(640, 11, 20, 16, true, split);
    auto *editor = new QWidget(split);
    editor->setObjectName(QStringLiteral("editorColumn"));
    auto *editorColumn = new QVBoxLayout(editor);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    editorColumn->setSpacing(12);
    auto *cards = new QWidget(editor);
    auto *cardsLayout = new PosTwoPaneLayout(520, 3, 5, 12, false, cards);
    QWidget *paperCard = buildPaperCard();
    paperCard->setObjectName(QStringLiteral("paperCard"));
    QWidget *methodCard = buildMethodCard();
    methodCard->setObjectName(QStringLiteral("methodCard"));
    cardsLayout->addWidget(paperCard);
    cardsLayout->addWidget(methodCard);
    editorColumn->addWidget(cards);
    QWidget *displayCard = buildDisplayCard();
    displayCard->setObjectName(QStringLiteral("displayCard"));
    editorColumn->addWidget(displayCard);
    m_split->addWidget(editor);
    m_split->addWidget(buildPreviewPanel());
    m_split->setOnArrangement([self = QPointer<PosReceiptLayoutSection>(this)](bool) {
        if (self)
            QMetaObject::invokeMethod(self, [self] {
                if (self)
                    self->refreshPreview();
            }, Qt::QueuedConnection);
    });
    column->addWidget(split);

    // The footer: save and test print, side by side, 48 high.
    auto *footer = new QWidget(m_content);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->setSpacing(12);
    m_save = new PosStyledButton(tr_(QStringLiteral("receiptLayout.save")), receiptLayoutFilledLook(), footer);
    m_save->setObjectName(QStringLiteral("saveReceiptLayout"));
    setPosRole(m_save, PosRoles::saveButton);
    m_save->setGlyph(PosIcons::save);
    m_save->setFixedHeight(48);
    m_save->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_save->setAutoDefault(false);
    m_saveRing = new PosProgressRing(18, PosColors::white, 2, m_save);
    m_saveRing->hide();
    connect(m_save, &QPushButton::clicked, this, [this] { posRunDetached(save(), QStringLiteral("PosReceiptLayoutSection: ")); });
    m_testPrint = new PosStyledButton(tr_(QStringLiteral("receiptLayout.testPrint")), receiptLayoutOutlinedLook(), footer);
    m_testPrint->setObjectName(QStringLiteral("testPrint"));
    setPosRole(m_testPrint, PosRoles::saveButton);
    m_testPrint->setGlyph(PosIcons::print);
    m_testPrint->setFixedHeight(48);
    m_testPrint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_testPrint->setAutoDefault(false);
    connect(m_testPrint, &QPushButton::clicked, this,
            [this] { posRunDetached(testPrint(), QStringLiteral("PosReceiptLayoutSection: ")); });
    footerRow->addWidget(m_save, 1);
    footerRow->addWidget(m_testPrint, 1);
    column->addWidget(footer);
    column->addStretch(1);

    QScrollArea *scroll = PosSettingsUi::settingsScrollPage(m_content);
    m_contentPage->layout()->addWidget(scroll);
    refresh();
}

QWidget *PosReceiptLayoutSection::buildPaperCard()
{
    QVBoxLayout *column = nullptr;
    QWidget *body = receiptLayoutBody(12, &column);
    m_paperChips = new PosPaperChips([this](int paper) {
        PosReceiptLayout::Changes c;
        c.paperMm = paper;
        patchLayout(m_layout.copyWith(c));
    }, body);
    m_paperChips->chip(58)->setLabel(tr_(QStringLiteral("receiptLayout.paper58")));
    m_paperChips->chip(80)->setLabel(tr_(QStringLiteral("receiptLayout.paper80")));
    m_paperChips->chip(210)->setLabel(tr_(QStringLiteral("receiptLayout.paperA4")));
    column->addWidget(m_paperChips);

    auto addSlider = [this](const QString &field, const QString &label, const QString &hint, int min, int max,
                            const QString &unit, std::function<PosReceiptLayout::Changes(double)> change) {
        auto *slider = new PosLabelledSlider(label, hint, min, max, unit, [this, change](double v) {
            patchLayout(m_layout.copyWith(change(v)));
        });
        slider->setObjectName(field);
        m_sliders.append({field, slider});
        return slider;
    };

    m_paperWrap = new QWidget(body);
    m_paperWrap->setObjectName(QStringLiteral("paperControls"));
    auto *wrap = new PosColumnRuleLayout(3, 200, 10, m_paperWrap);
    wrap->addWidget(addSlider(QStringLiteral("fontSizePt"), tr_(QStringLiteral("receiptLayout.font")),
                              tr_(QStringLiteral("receiptLayout.fontSizeHint")), 5, 28, QStringLiteral("pt"), [](double v) {
                                  PosReceiptLayout::Changes c;
                                  c.fontSizePt = v;
                                  return c;
                              }));
    wrap->addWidget(addSlider(QStringLiteral("lineSpacingPt"), tr_(QStringLiteral("receiptLayout.lineSpacing")),
                              tr_(QStringLiteral("receiptLayout.lineSpacingHint")), -12, 24, QStringLiteral("pt"),
                              [](double v) {
                                  PosReceiptLayout::Changes c;
                                  c.lineSpacingPt = v;
                                  return c;
                              }));
    // A two-way choice of one text field, labelled, in the wrap.
    auto addSegments = [this, wrap](const QString &name, const QString &labelKey,
                                    const QList<std::pair<QString, QString>> &options,
                                    std::optional<QString> PosReceiptLayout::Changes::*field) {
        auto *choice = new PosSegmentChoice(options, [this, field](const QString &value) {
            PosReceiptLayout::Changes c;
            c.*field = value;
            patchLayout(m_layout.copyWith(c));
        });
        choice->setObjectName(name);
        wrap->addWidget(receiptLayoutLabelled(tr_(labelKey), choice));
        return choice;
    };
    m_density = addSegments(QStringLiteral("density"), QStringLiteral("receiptLayout.density"),
                            {{QStringLiteral("compact"), tr_(QStringLiteral("receiptLayout.densityCompact"))},
                             {QStringLiteral("normal"), tr_(QStringLiteral("receiptLayout.densityNormal"))}},
                            &PosReceiptLayout::Changes::density);
    m_align = addSegments(QStringLiteral("align"), QStringLiteral("receiptLayout.align"),
                          {{QStringLiteral("center"), tr_(QStringLiteral("receiptLayout.alignCenter"))},
                           {QStringLiteral("start"), tr_(QStringLiteral("receiptLayout.alignStart"))}},
                          &PosReceiptLayout::Changes::align);
    column->addWidget(m_paperWrap);

    QLabel *margins = PosKit::label(tr_(QStringLiteral("receiptLayout.margins")), PosRoles::panelTitle, body);
    margins->setWordWrap(true);
    column->addWidget(margins);
    QLabel *marginsHint = PosKit::label(tr_(QStringLiteral("receiptLayout.marginsHint")), PosRoles::optionSubtitle, body);
    marginsHint->setWordWrap(true);
    column->addWidget(marginsHint);
    auto *marginWrapHolder = new QWidget(body);
    marginWrapHolder->setObjectName(QStringLiteral("marginControls"));
    auto *marginWrap = new PosColumnRuleLayout(2, 240, 10, marginWrapHolder);
    for (const auto &[field, key] : posLayoutMarginSides()) {
        const QString side = field;
        marginWrap->addWidget(addSlider(field, tr_(key), QString(), 0, 48, QString(), [side](double v) {
            PosReceiptLayout::Changes c;
            posLayoutSetMargin(c, side, v);
            return c;
        }));
    }
    column->addWidget(marginWrapHolder);
    return receiptLayoutCard(PosIcons::receiptLong, tr_(QStringLiteral("receiptLayout.paper")), body);
}

QWidget *PosReceiptLayoutSection::buildMethodCard()
{
    QVBoxLayout *column = nullptr;
    QWidget *body = receiptLayoutBody(8, &column);
    auto setMethod = [this](const QString &method) {
        PosReceiptLayout::Changes c;
        c.printMethod = method;
        patchLayout(m_layout.copyWith(c));
    };
    m_dialogTile = new PosRadioTile(tr_(QStringLiteral("receiptLayout.printDialog")),
                                    [setMethod] { setMethod(QStringLiteral("dialog")); }, body);
    m_dialogTile->setObjectName(QStringLiteral("methodDialog"));
    m_directTile = new PosRadioTile(tr_(QStringLiteral("receiptLayout.printDirect")),
                                    [setMethod] { setMethod(QStringLiteral("direct")); }, body);
    m_directTile->setObjectName(QStringLiteral("methodDirect"));
    column->addWidget(m_dialogTile);
    column->addWidget(m_directTile);
    column->addStretch(1);
    return receiptLayoutCard(PosIcons::print, tr_(QStringLiteral("receiptLayout.printMethod")), body);
}

QWidget *PosReceiptLayoutSection::buildFlagGrid(const QList<FlagSpec> &flags)
{
    auto *grid = new QWidget;
    auto *layout = new PosColumnRuleLayout(3, 200, 8, grid);
    for (const FlagSpec &flag : flags) {
        if (m_marketPos && flag.hiddenInMarket)
            continue;
        const QString field = flag.field;
        auto *tile = new PosFlagTile(flag.marketVariant ? trMarket(flag.textKey) : tr_(flag.textKey),
                                     [this, field](bool on) { toggleFlag(field, on); }, grid);
        tile->setObjectName(field);
        layout->addWidget(tile);
        m_flags.append({field, tile});
    }
    return grid;
}

QWidget *PosReceiptLayoutSection::buildDisplayCard()
{
    QVBoxLayout *column = nullptr;
    QWidget *body = receiptLayoutBody(10, &column);
    column->addWidget(PosSettingsUi::sectionLabel(trMarket(QStringLiteral("receiptLayout.sectionRestaurant"))));
    column->addWidget(buildFlagGrid(restaurantFlags()));
    auto *logo = new PosLabelledSlider(tr_(QStringLiteral("receiptLayout.logoSize")),
                                       tr_(QStringLiteral("receiptLayout.logoSizeHint")), 24, 120, QStringLiteral("pt"),
                                       [this](double v) {
                                           PosReceiptLayout::Changes c;
                                           c.logoSizePt = v;
                                           patchLayout(m_layout.copyWith(c));
                                       },
                                       body);
    logo->setObjectName(QStringLiteral("logoSizePt"));
    m_sliders.append({QStringLiteral("logoSizePt"), logo});
    m_logoSize = logo;
    column->addWidget(logo);
    column->addWidget(PosSettingsUi::sectionLabel(trMarket(QStringLiteral("receiptLayout.sectionReceipt"))));
    m_receiptFlags = buildFlagGrid(receiptFlags());
    m_receiptFlags->setObjectName(QStringLiteral("receiptFlags"));
    column->addWidget(m_receiptFlags);
    return receiptLayoutCard(PosIcons::tune, tr_(QStringLiteral("receiptLayout.display")), body);
}

QWidget *PosReceiptLayoutSection::buildPreviewPanel()
{
    QVBoxLayout *column = nullptr;
    QWidget *body = receiptLayoutBody(10, &column);
    auto *langRow = new QHBoxLayout;
    langRow->setSpacing(8);
    QLabel *langLabel = PosKit::label(tr_(QStringLiteral("receiptLayout.previewLang")), PosRoles::optionTitle, body);
    langRow->addWidget(langLabel);
    m_paperPill = PosKit::label(QString(), PosRoles::languageBadge, body);
    m_paperPill->setObjectName(QStringLiteral("paperPill"));
    langRow->addWidget(m_paperPill);
    langRow->addStretch(1);
    column->addLayout(langRow);

    auto *chips = new QWidget(body);
    auto *flow = new PosFlowLayout(chips, 8, 8);
    const QList<std::pair<QString, QString>> languages{{QStringLiteral("ar"), QStringLiteral("lang.arabic")},
                                                       {QStringLiteral("ku"), QStringLiteral("lang.kurdish")},
                                                       {QStringLiteral("fa"), QStringLiteral("lang.persian")},
                                                       {QStringLiteral("en"), QStringLiteral("lang.english")},
                                                       {QStringLiteral("tr"), QStringLiteral("lang.turkish")}};
    for (const auto &[code, key] : languages) {
        const QString chosen = code;
        auto *chip = new PosChoiceChip(tr_(key), [this, chosen] {
            posRunDetached(onPreviewLang(chosen), QStringLiteral("PosReceiptLayoutSection: "));
        }, chips);
        chip->setObjectName(QStringLiteral("lang_") + code);
        flow->addWidget(chip);
        m_langChips.append({code, chip});
    }
    column->addWidget(chips);

    m_previewBox = new PosReceiptPreviewBox(body);
    auto *pageColumn = new QVBoxLayout(m_previewBox->pageArea());
    pageColumn->setContentsMargins(0, 0, 0, 0);
    m_fontErrorLabel = PosKit::label(QString(), PosRoles::fieldError, m_previewBox->pageArea());
    m_fontErrorLabel->setObjectName(QStringLiteral("fontError"));
    m_fontErrorLabel->setWordWrap(true);
    m_fontErrorLabel->setContentsMargins(12, 12, 12, 12);
    PosKit::setAlignment(m_fontErrorLabel, Qt::AlignCenter);
    pageColumn->addWidget(m_fontErrorLabel);
    m_previewLoading = new QWidget(m_previewBox->pageArea());
    m_previewLoading->setObjectName(QStringLiteral("previewLoading"));
    auto *loadingColumn = new QVBoxLayout(m_previewLoading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new PosProgressRing(28, PosColors::brandRed, 2.5, m_previewLoading), 0, Qt::AlignCenter);
    QLabel *loadingText = PosKit::label(tr_(QStringLiteral("receiptLayout.previewLoading")), PosRoles::emptyText,
                                        m_previewLoading);
    loadingText->setWordWrap(true);
    PosKit::setAlignment(loadingText, Qt::AlignCenter);
    loadingColumn->addWidget(loadingText);
    loadingColumn->addStretch(1);
    pageColumn->addWidget(m_previewLoading);
    connect(m_previewBox, &PosReceiptPreviewBox::availableWidthChanged, this, [this] { refreshPreview(); });
    column->addWidget(m_previewBox);

    QFrame *panel = PosSettingsUi::panel(body, QMargins(16, 16, 16, 16), tr_(QStringLiteral("receiptLayout.preview")),
                                         trMarket(QStringLiteral("receiptLayout.liveDataHint")));
    panel->setObjectName(QStringLiteral("previewPanel"));
    m_previewPanel = panel;
    return panel;
}

// ---- refreshing ----

void PosReceiptLayoutSection::notify()
{
    refresh();
    emit stateChanged();
}

void PosReceiptLayoutSection::refresh()
{
    if (!m_content)
        return;
    m_pages->setCurrentWidget(m_loading ? m_busyPage : m_contentPage);
    refreshHeader();

    const QString name = m_sample ? m_sample->restaurantName.trimmed() : QString();
    PosKit::setShown(m_liveBanner, !name.isEmpty());
    PosKit::setShown(m_errorBanner, m_error.has_value());
    if (m_errorText)
        m_errorText->setText(m_error.value_or(QString()));

    const PosReceiptLayout::Values &v = m_layout.values();
    m_paperChips->showPaper(v.paperMm);
    for (const auto &[field, slider] : std::as_const(m_sliders)) {
        double value = 0;
        if (field == QLatin1String("fontSizePt"))
            value = v.fontSizePt;
        else if (field == QLatin1String("lineSpacingPt"))
            value = v.lineSpacingPt;
        else if (field == QLatin1String("logoSizePt"))
            value = v.logoSizePt;
        else
            value = posLayoutMargin(v, field);
        slider->showValue(value);
    }
    m_density->showValue(v.density);
    m_align->showValue(v.align);
    m_dialogTile->showChosen(v.printMethod != QLatin1String("direct"));
    m_directTile->showChosen(v.printMethod == QLatin1String("direct"));
    for (const auto &[field, tile] : std::as_const(m_flags))
        tile->showOn(flagValue(m_layout, field));
    PosKit::setShown(m_logoSize, v.showLogo);

    m_save->setEnabled(!m_saving && m_settingsRead);
    m_save->setGlyphVisible(!m_saving);
    if (m_saving) {
        const QRect glyph = m_save->glyphRect();
        m_saveRing->setGeometry(QRect(glyph.center() - QPoint(9, 9), QSize(18, 18)));
    }
    PosKit::setShown(m_saveRing, m_saving);
    m_testPrint->setEnabled(m_sample.has_value() && m_fontsReady);
    refreshPreview();
}

void PosReceiptLayoutSection::refreshHeader()
{
    const PosL10n &l10n = posL10n();
    const QString value = summaryValue();
    const QString detail = summaryDetail();
    const QString paper = paperLabel(m_layout.paperMm());
    const QString count = QString::number(visibleFieldCount());
    const QString method = l10n.t(m_layout.printMethod() == QLatin1String("direct")
                                      ? QStringLiteral("receiptLayout.printDirect")
                                      : QStringLiteral("receiptLayout.printDialog"));
    // The paper and the size keep their own order, and the parts read in the page's direction.
    QString shownDetail = detail;
    if (layoutDirection() == Qt::RightToLeft)
        shownDetail = QChar(0x200F) + PosBidi::isolateLtr(paper) + QStringLiteral(" · ")
                      + PosBidi::isolateLtr(posLayoutWhole(m_layout.fontSizePt()) + QStringLiteral(" pt"))
                      + QStringLiteral(" · ") + method;
    const QString signature = QStringList{value, shownDetail, paper, count, method}.join(QChar(0x1f));
    if (signature == m_headerSignature)
        return;
    m_headerSignature = signature;
    // Every slider step changes the note: the shown labels take the new texts in place (new
    // widgets would be polished again on each step).
    if (m_summary && m_metrics) {
        auto *valueLabel = m_summary->findChild<QLabel *>(QStringLiteral("value"));
        auto *noteLabel = m_summary->findChild<QLabel *>(QStringLiteral("note"));
        const QList<QWidget *> values = metricValues();
        if (valueLabel && noteLabel && values.size() == 3) {
            valueLabel->setText(value);
            noteLabel->setText(shownDetail);
            const QStringList texts{paper, count, method};
            for (int i = 0; i < 3; ++i)
                static_cast<QLabel *>(values[i])->setText(texts[i]);
            return;
        }
    }
    delete m_summary;
    delete m_metrics;
    m_summary = PosSettingsUi::summaryHeader(shownDetail, l10n.t(QStringLiteral("settings.receiptLayout")), value);
    m_summary->setObjectName(QStringLiteral("summaryHeader"));
    m_metrics = PosSettingsUi::metricsRow({{PosColors::brandRed, l10n.t(QStringLiteral("receiptLayout.paper")), paper},
                                           {PosColors::brandRed, l10n.t(QStringLiteral("receiptLayout.display")), count},
                                           {PosColors::greyText, l10n.t(QStringLiteral("receiptLayout.printMethod")), method}});
    m_metrics->setObjectName(QStringLiteral("metrics"));
    m_headerColumn->addWidget(m_summary);
    m_headerColumn->addWidget(m_metrics);
}

QList<QWidget *> PosReceiptLayoutSection::metricValues() const
{
    QList<QWidget *> values;
    if (!m_metrics)
        return values;
    for (QLabel *label : m_metrics->findChildren<QLabel *>())
        if (label->property(PosRoles::property).toString() == QLatin1String(PosRoles::metricValue))
            values.append(label);
    return values;
}

void PosReceiptLayoutSection::refreshPreview()
{
    if (!m_content)
        return;
    const int paper = m_layout.paperMm();
    m_paperPill->setText(QStringLiteral(" ") + paperLabel(paper) + QStringLiteral(" "));
    for (const auto &[code, chip] : std::as_const(m_langChips))
        chip->setSelected(code == m_previewLang);

    const int boxHeight = previewHeightFor(m_split->sideBySide(), paper);
    m_previewBox->setBoxHeight(boxHeight);
    const int pageWidth = pageWidthFor(paper, m_previewBox->availableWidth());
    m_previewBox->setPageWidth(pageWidth);

    const std::optional<ReceiptSampleView> view = previewView();
    const bool showPane = !m_fontError && m_fontsReady && view.has_value();
    PosKit::setShown(m_fontErrorLabel, m_fontError.has_value());
    m_fontErrorLabel->setText(m_fontError.value_or(QString()));
    PosKit::setShown(m_previewLoading, !m_fontError && !showPane);
    if (!showPane) {
        delete m_pane.data();
        m_paneKey.clear();
        return;
    }
    const QString key = QStringLiteral("%1-%2-%3-%4").arg(m_previewRevision).arg(paper).arg(pageWidth).arg(boxHeight);
    if (m_pane && key == m_paneKey)
        return;
    // A new identity discards the shown pane: whatever it still renders is never shown.
    delete m_pane.data();
    m_paneKey = key;
    PosReceiptPreviewPane::Inputs inputs;
    inputs.revision = m_previewRevision;
    inputs.receipt = view->payload;
    inputs.layout = m_layout;
    inputs.width = pageWidth;
    m_pane = new PosReceiptPreviewPane(std::move(inputs), m_options.renderer, m_previewBox->pageArea());
    m_pane->setObjectName(QStringLiteral("previewPane"));
    static_cast<QVBoxLayout *>(m_previewBox->pageArea()->layout())->addWidget(m_pane, 1);
    m_pane->show();
}

QWidget *PosReceiptLayoutSection::busyIndicator() const
{
    return m_busyPage;
}

QWidget *PosReceiptLayoutSection::content() const
{
    return m_contentPage;
}

PosLabelledSlider *PosReceiptLayoutSection::slider(const QString &field) const
{
    for (const auto &[f, s] : m_sliders)
        if (f == field)
            return s;
    return nullptr;
}

PosRadioTile *PosReceiptLayoutSection::methodTile(const QString &method) const
{
    return method == QLatin1String("direct") ? m_directTile : m_dialogTile;
}

PosFlagTile *PosReceiptLayoutSection::flagTile(const QString &field) const
{
    for (const auto &[f, tile] : m_flags)
        if (f == field)
            return tile;
    return nullptr;
}

PosChoiceChip *PosReceiptLayoutSection::languageChip(const QString &code) const
{
    for (const auto &[c, chip] : m_langChips)
        if (c == code)
            return chip;
    return nullptr;
}
