#pragma once

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <utility>

// What the suites that shoot single pieces (the kit's, and the screens' parts shot the same way)
// share: a scene is built into a bare window in English and Arabic at a phone and a desktop size,
// saved as a PNG for a person to look at, and checked for geometry only: nothing outside the
// window, and the leading and trailing ends swapped in Arabic. Never pixels.

enum class ShotSize { phone, desktop };

QSize shotWindowSize(ShotSize size);

// What a scene gives back to be checked: pairs of widgets that stand at the leading and the
// trailing end of one row.
struct ShotScene
{
    QList<std::pair<QPointer<QWidget>, QPointer<QWidget>>> leadingTrailing;
    // Run once the window is shown (what a cashier does first).
    std::function<void()> afterShown;
};

ShotScene shotPairs(std::initializer_list<std::pair<QWidget *, QWidget *>> pairs);

using ShotBuilder = std::function<ShotScene(QWidget *window, ShotSize size)>;

// A page filling the window, in the page colour, with a column of the given margin.
QWidget *shotColumn(QWidget *window, int margin = 16);

Q_DECLARE_METATYPE(ShotSize)
Q_DECLARE_METATYPE(ShotBuilder)

namespace PosShotScenes {

// The data rows "<scene>_<en|ar>_<phone|desktop>" of every scene, in the columns render() reads.
void addRows(const QList<std::pair<QString, ShotBuilder>> &scenes);
// Builds, shows, saves and checks the current data row; failures are recorded on the running test.
void render();

} // namespace PosShotScenes
