// The yardstick of bench_startup: a bare Qt Widgets window with one label, no theme, no fonts of
// our own, no database. Reports its first paint on stderr as the terminal does.
#include <QApplication>
#include <QLabel>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class HelloFirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QTextStream(stderr) << "velmora.startup: first page shown: hello" << Qt::endl;
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Hello"));
    auto *column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(QStringLiteral("Hello"), &window), 0, Qt::AlignCenter);
    app.installEventFilter(new HelloFirstPaint(&app));
    window.resize(1024, 680);
    window.show();
    return app.exec();
}
