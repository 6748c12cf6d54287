/*
 * Runs a settings page on which a receipt layout is edited, previewed on a sample receipt from the
 * server, test printed and saved. Being shown calls start(), which resets the state and launches
 * two independent tasks, load() for the settings and sample and warmFonts() for the fonts. Their
 * results go into members, and notify() then copies those members into the widgets. Signals from
 * the editor and the preview come back through patchLayout() and onPreviewLang(), which end in the
 * same notify(). The coroutines hold a QPointer and the value of m_showing from their start, and
 * after an await they touch the section only if both still hold.
 */
#include "screens/settings/pos_receipt_layout_section.h"

#include "core/pos_api_client.h"
#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "domain/mappers/pos_settings_mapper.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"
#include "screens/settings/pos_receipt_layout_editor.h"
#include "screens/settings/pos_receipt_layout_rules.h"
#include "screens/settings/pos_receipt_layout_summary.h"
#include "screens/settings/pos_receipt_preview_box.h"
#include "screens/settings/pos_receipt_preview_panel.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_layout_editor_kit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The right that save() demands as an explicit grant before it sends anything.
const QString receiptLayoutSettingsRight = QStringLiteral("pos.settings");

// The role colours are read on each call, so a rebuilt footer takes them afresh.
PosButtonLook receiptLayoutFilledLook()
{
    PosButtonLook look;
    look.background = posRoleColor(PosColorRole::accent);
    look.foreground = posRoleColor(PosColorRole::onAccent);
    look.radius = PosRadius::card;
    return look;
}

PosButtonLook receiptLayoutOutlinedLook()
{
    PosButtonLook look;
    look.background = posRoleColor(PosColorRole::surface);
    look.foreground = posRoleColor(PosColorRole::accent);
    look.border = posRoleColor(PosColorRole::accent);
    look.radius = PosRadius::card;
    return look;
}

} // namespace

// Builds the two fixed pages, busy and content. The widgets on the content page come from build()
// and are replaced on a language or market change, while the pages themselves stay.
PosReceiptLayoutSection::PosReceiptLayoutSection(std::shared_ptr<const PosRepositories> repositories,
                                                 PosPermissions permissions, QWidget *parent, Options options)
    : QWidget(parent)
    , m_repos(std::move(repositories))
    , m_perms(std::move(permissions))
    , m_options(std::move(options))
{
    using namespace PosLayouting;
    // Filled in here once, so testPrint() can call the function without testing for an empty one.
    // The payload is taken by value because it has to live in the coroutine's own frame while the
    // print is awaited.
    if (!m_options.printReceipt)
        m_options.printReceipt = [](Json payload) -> QCoro::Task<void> {
            co_await PosReceiptPrinter::printReceipt(std::move(payload));
        };
    m_pages = new QStackedWidget(this);
    Column{m_pages}.attachTo(this);
    // The first page added to a QStackedWidget becomes the current one, which agrees with
    // m_loading starting as true.
    m_busyPage = new QWidget;
    m_busyPage->setObjectName(QStringLiteral("receiptLayoutBusy"));
    auto *busyColumn = new QVBoxLayout(m_busyPage);
    busyColumn->addWidget(new PosProgressRing(32, posRoleColor(PosColorRole::accent), 3, m_busyPage), 0, Qt::AlignCenter);
    m_pages->addWidget(m_busyPage);
    m_contentPage = new QWidget;
    Column{}.attachTo(m_contentPage);
    m_pages->addWidget(m_contentPage);
    // Registered after the pages exist, because build() adds its scroll area to the layout of
    // m_contentPage.
    PosKit::onLanguage(this, [this](const PosL10n &) { build(); });
}

PosReceiptLayoutSection::~PosReceiptLayoutSection() = default;

// Switching the mode rebuilds the widgets, since the market captions and the editor's market mode
// are fixed when they are built. An unchanged value returns early and spares that rebuild.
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

// For texts that have a market wording; captions that read the same in both modes go through
// tr_().
QString PosReceiptLayoutSection::trMarket(const QString &key) const
{
    return m_marketPos ? posL10n().tMarket(key) : posL10n().t(key);
}

PosReceiptLayout PosReceiptLayoutSection::forMarket(const PosReceiptLayout &layout) const
{
    return PosReceiptLayoutRules::forMarket(layout);
}

int PosReceiptLayoutSection::visibleFieldCount() const
{
    return PosReceiptLayoutRules::visibleFieldCount(m_layout);
}

QString PosReceiptLayoutSection::paperLabel(int paperMm)
{
    return PosReceiptLayoutRules::paperLabel(paperMm);
}

// Joins paper, font size with its unit, and print method, so paper 80 starts the line with "80 mm
// · ". A print method other than "direct" is worded as the dialog. refreshHeader() replaces this
// line with its own version in a right-to-left page.
QString PosReceiptLayoutSection::summaryDetail() const
{
    const QString method = tr_(m_layout.printMethod() == QLatin1String("direct")
                                   ? QStringLiteral("receiptLayout.printDirect")
                                   : QStringLiteral("receiptLayout.printDialog"));
    return paperLabel(m_layout.paperMm()) + QStringLiteral(" · ") + posLayoutWhole(m_layout.fontSizePt())
           + QLatin1Char(' ') + tr_(QStringLiteral("receiptLayout.pointUnit")) + QStringLiteral(" · ") + method;
}

// Combines the two on each call and leaves m_sample as the server sent it, so every edit is laid
// over the same untouched sample. The test print uses this same view, which is why it shows edits
// that are not saved yet.
std::optional<ReceiptSampleView> PosReceiptLayoutSection::previewView() const
{
    if (!m_sample)
        return std::nullopt;
    return ReceiptSampleMapper::withLayout(*m_sample, m_layout);
}

// A missing sample and a name of blanks only are treated alike: with paper 58, both give "58 mm".
QString PosReceiptLayoutSection::summaryValue() const
{
    const QString name = m_sample ? m_sample->restaurantName.trimmed() : QString();
    return name.isEmpty() ? paperLabel(m_layout.paperMm()) : name;
}

// The lower bound wins over the available width: with 90 available, the result is 120, wider than
// the space.
int PosReceiptLayoutSection::pageWidthFor(int paperMm, int availableWidth)
{
    return PosReceiptLayoutRules::pageWidthFor(paperMm, availableWidth);
}

int PosReceiptLayoutSection::previewHeightFor(bool sideBySide, int paperMm)
{
    return PosReceiptLayoutRules::previewHeightFor(sideBySide, paperMm);
}

// ---- showing ----

void PosReceiptLayoutSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and must not throw away the edits. m_started keeps a second show event within one
    // showing from starting over.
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
        // Raised at hiding and not just at the next start(), so an answer arriving while the
        // section is hidden is already out of date.
        ++m_showing;
    }
}

void PosReceiptLayoutSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The detail line is composed differently for each layout direction, so it has to be written
    // again when the direction changes.
    if (event->type() == QEvent::LayoutDirectionChange && m_content)
        refreshHeader();
}

bool PosReceiptLayoutSection::eventFilter(QObject *watched, QEvent *event)
{
    // Where the two captions do not fit side by side (a long one on a phone), the buttons stand
    // one under the other, each the footer's width, rather than cut.
    if (watched == m_footer && m_footerRow && event->type() == QEvent::Resize) {
        // m_footerRow is null from the moment build() drops the old footer until the new row holds
        // both buttons, so the test above also guards the button pointers used here. For example,
        // hints of 200 and 140 with a spacing of 12 need 352: a footer 360 wide keeps them side by
        // side, one 340 wide stacks them.
        const int needed = m_save->sizeHint().width() + m_footerRow->spacing() + m_testPrint->sizeHint().width();
        const bool side = needed <= m_footer->contentsRect().width();
        m_footerRow->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
    return QWidget::eventFilter(watched, event);
}

// Puts the state of one showing back to its beginning. The counter goes up first, because load()
// and warmFontsTask() copy it as they begin and would otherwise count as belonging to the previous
// showing.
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
    // The two tasks may finish in either order; each one calls notify(), and the test print stays
    // disabled until the sample and the fonts are both there.
    posRunDetached(load(), QStringLiteral("PosReceiptLayoutSection: "));
    warmFonts();
}

void PosReceiptLayoutSection::warmFonts()
{
    posRunDetached(warmFontsTask(), QStringLiteral("PosReceiptLayoutSection: "));
}

// Prepares the PDF fonts. A failure is kept in m_fontError, apart from m_error, so it reaches the
// preview and leaves the settings and the save usable.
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

// Reads the settings, then the sample. Both failures end in the same handler, but they leave
// different states: if only the sample fails, m_settingsRead is already true and the restaurant's
// layout stays editable and can be saved. save() calls this too, to show what the server now
// holds.
QCoro::Task<void> PosReceiptLayoutSection::load()
{
    QPointer<PosReceiptLayoutSection> self(this);
    const quint64 showing = m_showing;
    // This copy of the shared pointer keeps the repositories alive during the awaits, even if the
    // section is destroyed meanwhile.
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
        // The layout is passed on as it was read, without the market rules; loadSample() applies
        // them according to the mode in force when the sample arrives.
        co_await loadSample(m_previewLang, layout);
    } catch (...) {
        if (!self || showing != m_showing)
            co_return;
        m_error = PosNetworkErrors::friendlyMessage(std::current_exception());
        m_loading = false;
        notify();
    }
}

// Fetches the sample for one language and installs it together with the given layout. It has no
// handler of its own: an exception goes to load() or onPreviewLang(), which set m_error and end
// the loading state. The parameters are by value because they are needed after the await.
QCoro::Task<void> PosReceiptLayoutSection::loadSample(QString code, PosReceiptLayout layout)
{
    QPointer<PosReceiptLayoutSection> self(this);
    const quint64 showing = m_showing;
    const auto repos = m_repos;
    const JsonSnapshot answer = co_await repos->useCases->queries.getReceiptSample.execute(code);
    if (!self || showing != m_showing)
        co_return;
    // Mapped into a local first, so an exception here leaves the layout, sample and language as
    // they were.
    ReceiptSampleView sample = ReceiptSampleMapper::fromSnapshot(answer);
    m_layout = m_marketPos ? forMarket(layout) : layout;
    m_sample = std::move(sample);
    // Set only once the sample has arrived, so after a failed fetch the language shown still
    // belongs to the sample on screen.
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
        // Hands over the edited layout, not the stored one, so changes not yet saved survive a
        // change of language.
        co_await loadSample(code, m_layout);
    } catch (...) {
        if (!self || showing != m_showing)
            co_return;
        m_error = PosNetworkErrors::friendlyMessage(std::current_exception());
        m_loading = false;
        notify();
    }
}

// The one way in for edits. The market rules are applied again on each edit, so a forced flag
// cannot be changed through here. The revision goes up even if the layout is equal, and as it is
// part of the pane's key, the pane gets a new identity.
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
    patchLayout(PosReceiptLayoutRules::withFlag(m_layout, field, on));
}

// Sends the edited layout, clears the cached settings and reloads. m_saving stays true through the
// reload, so a second click returns at once. If the section is hidden or shown anew meanwhile,
// this ends without clearing m_saving, and start() does that for the next showing.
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
        // load() handles its own exceptions, so a failed reload appears in the error banner and is
        // not reported as a failed save.
        co_await load();
        if (!self || showing != m_showing)
            co_return;
    } catch (...) {
        if (!self || showing != m_showing)
            co_return;
        PosSnackBar::showFailure(this, PosNetworkErrors::friendlyMessage(std::current_exception()));
    }
    // Reached after success and after a reported failure alike, so the save button can be used
    // again in both cases.
    m_saving = false;
    notify();
}

// Prints the sample with the layout as edited. Without a sample or the fonts it returns silently;
// refresh() disables the button under the same conditions.
QCoro::Task<void> PosReceiptLayoutSection::testPrint()
{
    const std::optional<ReceiptSampleView> view = previewView();
    if (!view || !m_fontsReady)
        co_return;
    QPointer<PosReceiptLayoutSection> self(this);
    const quint64 showing = m_showing;
    // Copied into the coroutine's frame, as is the view, so the function and its payload outlast
    // the section if it is destroyed during the print.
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
    using namespace PosLayouting;
    // Rebuilt whole only when the language or the market mode changes; edits only refresh.
    if (m_content) {
        // With these pointers cleared, refresh(), refreshPreview() and the footer's event filter
        // do nothing until new widgets take their place.
        PosKit::discard(m_scroll);
        m_scroll = nullptr;
        m_content = nullptr;
        m_footer = nullptr;
        m_footerRow = nullptr;
    }
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("receiptLayoutContent"));

    m_header = new PosReceiptLayoutSummary(m_content);

    QWidget *intro = PosSettingsUi::introText(trMarket(QStringLiteral("receiptLayout.hint")));
    m_liveBanner = PosSettingsUi::infoBanner(posRoleColor(PosColorRole::accent, 0.06), posRoleColor(PosColorRole::accent),
                                             PosIcons::storefront, trMarket(QStringLiteral("receiptLayout.liveDataHint")));
    m_liveBanner->setObjectName(QStringLiteral("liveDataBanner"));
    m_errorBanner = PosSettingsUi::infoBanner(posRoleColor(PosColorRole::danger, 0.08), posRoleColor(PosColorRole::danger),
                                              PosIcons::errorOutline, QString());
    m_errorBanner->setObjectName(QStringLiteral("errorBanner"));
    // Looked up by object name, so it can be null; refresh() tests it before writing the text.
    m_errorText = m_errorBanner->findChild<QLabel *>(QStringLiteral("text"));

    // The editor column and the preview: side by side from 640, left to right in every language.
    auto *split = new QWidget(m_content);
    split->setObjectName(QStringLiteral("editorAndPreview"));
    m_split = new PosTwoPaneLayout(640, 11, 20, PosSpace::large, true, split);
    m_editor = new PosReceiptLayoutEditor(m_marketPos, split);
    // The editor reports just what changed, and it is merged into m_layout here. The section owns
    // the layout, and the editor gets the result back through showLayout().
    connect(m_editor, &PosReceiptLayoutEditor::edited, this,
            [this](const PosReceiptLayout::Changes &changes) { patchLayout(m_layout.copyWith(changes)); });
    connect(m_editor, &PosReceiptLayoutEditor::flagToggled, this, &PosReceiptLayoutSection::toggleFlag);
    m_split->addWidget(m_editor);
    m_split->addWidget(buildPreviewPanel());
    // Queued, so the preview is refreshed after the call that reported the new arrangement has
    // returned, not in the middle of it. The section may be destroyed in between, hence the second
    // test of the pointer.
    m_split->setOnArrangement([self = QPointer<PosReceiptLayoutSection>(this)](bool) {
        if (self)
            QMetaObject::invokeMethod(self, [self] {
                if (self)
                    self->refreshPreview();
            }, Qt::QueuedConnection);
    });

    // The footer: save and test print, side by side (one under the other where their captions do
    // not fit so), a page action high.
    auto *footer = new QWidget(m_content);
    footer->setObjectName(QStringLiteral("footer"));
    m_footer = footer;
    // Lets eventFilter() see the footer's resizes and choose between a row and a stack.
    footer->installEventFilter(this);
    m_save = new PosStyledButton(tr_(QStringLiteral("receiptLayout.save")), receiptLayoutFilledLook(), footer);
    m_save->setObjectName(QStringLiteral("saveReceiptLayout"));
    setPosRole(m_save, PosRoles::saveButton);
    m_save->setGlyph(PosIcons::save);
    m_save->setFixedHeight(PosTap::large);
    // Equal halves while both captions fit in theirs; else the long one ("پاشەکەوتکردنی دیزاینی
    // پسوولە") takes what it needs from the short one's half, as a two-way choice does.
    m_save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Keeps Enter in a surrounding dialog from pressing this button.
    m_save->setAutoDefault(false);
    // A child of the button, so it is drawn over it; refresh() moves it onto the glyph's place
    // while saving.
    m_saveRing = new PosProgressRing(18, posRoleColor(PosColorRole::onAccent), 2, m_save);
    m_saveRing->hide();
    connect(m_save, &QPushButton::clicked, this, [this] { posRunDetached(save(), QStringLiteral("PosReceiptLayoutSection: ")); });
    m_testPrint = new PosStyledButton(tr_(QStringLiteral("receiptLayout.testPrint")), receiptLayoutOutlinedLook(), footer);
    m_testPrint->setObjectName(QStringLiteral("testPrint"));
    setPosRole(m_testPrint, PosRoles::saveButton);
    m_testPrint->setGlyph(PosIcons::print);
    m_testPrint->setFixedHeight(PosTap::large);
    m_testPrint->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_testPrint->setAutoDefault(false);
    connect(m_testPrint, &QPushButton::clicked, this,
            [this] { posRunDetached(testPrint(), QStringLiteral("PosReceiptLayoutSection: ")); });
    m_footerRow = Row{Spacing{PosSpace::medium}, m_save, m_testPrint}.attachTo(footer);
    Column{Spacing{PosSpace::wide}, m_header, intro, m_liveBanner, m_errorBanner, split, footer, Stretch{}}.attachTo(m_content);

    m_scroll = PosSettingsUi::settingsScrollPage(m_content);
    m_contentPage->layout()->addWidget(m_scroll);
    refresh();
}

// Makes the preview and its frame, and connects its two signals: a chosen language fetches a new
// sample, while a new width just shows the current state again.
QWidget *PosReceiptLayoutSection::buildPreviewPanel()
{
    m_preview = new PosReceiptPreviewPanel(m_options.renderer);
    connect(m_preview, &PosReceiptPreviewPanel::languageChosen, this, [this](const QString &code) {
        posRunDetached(onPreviewLang(code), QStringLiteral("PosReceiptLayoutSection: "));
    });
    connect(m_preview, &PosReceiptPreviewPanel::availableWidthChanged, this, [this] { refreshPreview(); });
    QFrame *panel = PosSettingsUi::panel(m_preview, PosPadding::card, tr_(QStringLiteral("receiptLayout.preview")),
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

// Copies the whole state into the widgets and changes none of it, so it may run at any time and
// repeatedly. Before the first build() there is nothing to fill and it returns.
void PosReceiptLayoutSection::refresh()
{
    if (!m_content)
        return;
    // While loading, the busy page covers the editor, so its controls cannot change a layout that
    // loadSample() is about to replace.
    m_pages->setCurrentWidget(m_loading ? m_busyPage : m_contentPage);
    refreshHeader();

    const QString name = m_sample ? m_sample->restaurantName.trimmed() : QString();
    // The banner about live data appears only when the sample carries a restaurant name that is
    // not blank.
    PosKit::setShown(m_liveBanner, !name.isEmpty());
    PosKit::setShown(m_errorBanner, m_error.has_value());
    if (m_errorText)
        m_errorText->setText(m_error.value_or(QString()));

    m_editor->showLayout(m_layout);

    m_save->setEnabled(!m_saving && m_settingsRead);
    m_save->setGlyphVisible(!m_saving);
    if (m_saving) {
        const QRect glyph = m_save->glyphRect();
        // Centres the 18 by 18 ring on the hidden glyph, 9 being half its side. A glyph of 20 by
        // 20 at (10, 14) has its centre at (19, 23), which puts the ring's corner at (10, 14).
        m_saveRing->setGeometry(QRect(glyph.center() - QPoint(9, 9), QSize(18, 18)));
    }
    PosKit::setShown(m_saveRing, m_saving);
    m_testPrint->setEnabled(m_sample.has_value() && m_fontsReady);
    refreshPreview();
}

void PosReceiptLayoutSection::refreshHeader()
{
    PosReceiptLayoutSummary::Texts texts;
    texts.value = summaryValue();
    texts.paper = paperLabel(m_layout.paperMm());
    texts.count = QString::number(visibleFieldCount());
    texts.method = posL10n().t(m_layout.printMethod() == QLatin1String("direct")
                                   ? QStringLiteral("receiptLayout.printDirect")
                                   : QStringLiteral("receiptLayout.printDialog"));
    // The paper and the size keep their own order, and the parts read in the page's direction.
    texts.detail = summaryDetail();
    // The leading U+200F is the right-to-left mark; it makes the line start right to left although
    // the paper label begins with a digit or a Latin letter. Each isolated part then keeps its
    // inner order, so a number is not parted from its unit.
    if (layoutDirection() == Qt::RightToLeft)
        texts.detail = QChar(0x200F) + PosBidi::isolate(texts.paper) + QStringLiteral(" · ")
                       + PosBidi::isolate(posLayoutWhole(m_layout.fontSizePt()) + QLatin1Char(' ')
                                          + tr_(QStringLiteral("receiptLayout.pointUnit")))
                       + QStringLiteral(" · ") + texts.method;
    m_header->showTexts(texts);
}

// Empty as long as build() has not created the header.
QList<QWidget *> PosReceiptLayoutSection::metricValues() const
{
    return m_header ? m_header->metricValues() : QList<QWidget *>();
}

// Hands the preview one complete state, not single changes. Besides refresh(), a new width and a
// switch between side by side and stacked lead here, since both affect the preview's size without
// changing the layout.
void PosReceiptLayoutSection::refreshPreview()
{
    if (!m_content)
        return;
    PosReceiptPreviewState state;
    state.lang = m_previewLang;
    state.revision = m_previewRevision;
    state.layout = m_layout;
    state.view = previewView();
    state.sideBySide = m_split->sideBySide();
    state.fontsReady = m_fontsReady;
    state.fontError = m_fontError;
    m_preview->showState(state);
}

QWidget *PosReceiptLayoutSection::busyIndicator() const
{
    return m_busyPage;
}

// Returns the lasting page and not m_content, which build() replaces, so the pointer stays valid
// across rebuilds.
QWidget *PosReceiptLayoutSection::content() const
{
    return m_contentPage;
}

#include "moc_pos_receipt_layout_section.cpp"
