#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;
class QRectF;

// The one icon set of the interface: the Material Icons font compiled into the resources, whose
// glyphs are reached by their ligature names ("wifi_off", "language", …).
namespace PosIcons {
inline const QString family = QStringLiteral("Material Icons");
inline const QString resourcePath = QStringLiteral(":/icons/MaterialIcons-Regular.ttf");

// The glyphs the kit draws.
inline const QString wifiOff = QStringLiteral("wifi_off");
inline const QString hourglass = QStringLiteral("hourglass_empty");
inline const QString cloudOff = QStringLiteral("cloud_off");
inline const QString infoOutline = QStringLiteral("info_outline");
inline const QString lock = QStringLiteral("lock_outline");
inline const QString searchOff = QStringLiteral("search_off");
inline const QString syncProblem = QStringLiteral("sync_problem");
inline const QString errorOutline = QStringLiteral("error_outline");
inline const QString language = QStringLiteral("language");
inline const QString logout = QStringLiteral("logout");
inline const QString storefront = QStringLiteral("storefront");
inline const QString person = QStringLiteral("person");
inline const QString summary = QStringLiteral("summarize");
inline const QString keyboard = QStringLiteral("keyboard");
inline const QString keyboardHide = QStringLiteral("keyboard_hide");
inline const QString shift = QStringLiteral("arrow_upward");
inline const QString backspace = QStringLiteral("backspace");
inline const QString close = QStringLiteral("close");
inline const QString chevronLeft = QStringLiteral("chevron_left");
inline const QString people = QStringLiteral("people");
inline const QString add = QStringLiteral("add");
inline const QString remove = QStringLiteral("remove");
inline const QString save = QStringLiteral("save");
inline const QString check = QStringLiteral("check");
inline const QString info = QStringLiteral("info");
inline const QString search = QStringLiteral("search");
inline const QString inbox = QStringLiteral("inbox");
inline const QString schedule = QStringLiteral("schedule");
inline const QString ring = QStringLiteral("radio_button_unchecked");
// The settings and reports screen: its sections, navigation and period filter.
inline const QString insights = QStringLiteral("insights");
inline const QString wallet = QStringLiteral("account_balance_wallet");
inline const QString history = QStringLiteral("history");
inline const QString deleteOutline = QStringLiteral("delete_outline");
inline const QString peopleOutline = QStringLiteral("people_outline");
inline const QString stickyNote = QStringLiteral("sticky_note_2");
inline const QString receiptLong = QStringLiteral("receipt_long");
inline const QString tune = QStringLiteral("tune");
inline const QString print = QStringLiteral("print");
inline const QString category = QStringLiteral("category");
inline const QString menu = QStringLiteral("menu");
inline const QString arrowBack = QStringLiteral("arrow_back");
inline const QString arrowForward = QStringLiteral("arrow_forward");
inline const QString refresh = QStringLiteral("refresh");
inline const QString pointOfSale = QStringLiteral("point_of_sale");
inline const QString gridView = QStringLiteral("grid_view");
inline const QString dateRange = QStringLiteral("date_range");
inline const QString editCalendar = QStringLiteral("edit_calendar");
inline const QString checkCircle = QStringLiteral("check_circle");
inline const QString swapHoriz = QStringLiteral("swap_horiz");
// The tables overview and its shift summary.
inline const QString qrCode = QStringLiteral("qr_code_2");
inline const QString sync = QStringLiteral("sync");
inline const QString restore = QStringLiteral("restore");
inline const QString barChart = QStringLiteral("bar_chart");
inline const QString settings = QStringLiteral("settings");
inline const QString edit = QStringLiteral("edit");
inline const QString analytics = QStringLiteral("analytics");
inline const QString tableRestaurant = QStringLiteral("table_restaurant");
inline const QString deliveryDining = QStringLiteral("delivery_dining");
// The shell: its destinations, the new-order toast, the update gate, the customer display.
inline const QString motorbike = QStringLiteral("two_wheeler");
inline const QString notificationsActive = QStringLiteral("notifications_active");
inline const QString notificationsNone = QStringLiteral("notifications_none");
inline const QString touchApp = QStringLiteral("touch_app");
inline const QString fileDownload = QStringLiteral("file_download");
inline const QString receipt = QStringLiteral("receipt");
// The configuration sections.
inline const QString visibility = QStringLiteral("visibility");
inline const QString visibilityOff = QStringLiteral("visibility_off");
inline const QString accountBalance = QStringLiteral("account_balance");
inline const QString roomService = QStringLiteral("room_service");
inline const QString chevronRight = QStringLiteral("chevron_right");
inline const QString autoAwesome = QStringLiteral("auto_awesome");
inline const QString restaurantMenu = QStringLiteral("restaurant_menu");
// Report sections and online-order cards.
inline const QString expandMore = QStringLiteral("expand_more");
inline const QString expandLess = QStringLiteral("expand_less");
inline const QString unfoldMore = QStringLiteral("unfold_more");
inline const QString business = QStringLiteral("business");
inline const QString store = QStringLiteral("store");
inline const QString moped = QStringLiteral("moped");
inline const QString phone = QStringLiteral("phone");
inline const QString place = QStringLiteral("place");
inline const QString notes = QStringLiteral("notes");

// Every glyph above, for the check that each one draws as a single ligature.
QStringList all();

// Registers the font once; false when it cannot be loaded.
bool ensureRegistered();
QFont font(double pixelSize);

// Draws the glyph centred in the box, always left to right, so that the surrounding direction
// never reorders the letters of the ligature name.
void paint(QPainter &painter, const QRectF &box, const QString &glyph, const QColor &color, double pixelSize);

// An icon that draws the glyph at any size: `color` normally, `checkedColor` in the checked state
// (the normal colour when not given) and `disabledColor` when disabled (line grey when not given).
QIcon icon(const QString &glyph, const QColor &color, std::optional<QColor> checkedColor = std::nullopt,
           std::optional<QColor> disabledColor = std::nullopt);
} // namespace PosIcons
