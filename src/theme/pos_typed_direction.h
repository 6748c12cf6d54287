#pragma once

#include <QObject>
#include <QString>
#include <qnamespace.h>

#include <optional>

class QApplication;

// Text fields take their direction from what is typed, as labels do: Arabic stands at the right
// and English at the left on a page of either direction; a field without letters (empty, or only
// figures) follows its page. Installed once on the application; password fields keep their page's
// direction, which tells nothing of what is typed.
class PosTypedDirection : public QObject
{
public:
    static void install(QApplication &app);

    // The direction of the first strong letter of the text, none when it has none.
    static std::optional<Qt::LayoutDirection> of(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
