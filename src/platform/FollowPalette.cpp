#include "platform/FollowPalette.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace tamisko {
namespace {

// Tells of every change of the application's palette. A widget that has no palette of
// its own hears of none: Qt sends the change to the application object alone.
class PaletteWatch final : public QObject
{
    Q_OBJECT

public:
    static PaletteWatch& instance()
    {
        static PaletteWatch* const watch = [] {
            auto* const created = new PaletteWatch(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(created);
            return created;
        }();
        return *watch;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange &&
            watched == QCoreApplication::instance())
            emit changed();
        return QObject::eventFilter(watched, event);
    }

signals:
    void changed();

private:
    using QObject::QObject;
};

class PaletteFollower final : public QObject
{
public:
    PaletteFollower(QWidget& widget, std::function<void()> apply)
        : QObject(&widget), apply_(std::move(apply))
    {
        widget.installEventFilter(this);
        connect(&PaletteWatch::instance(), &PaletteWatch::changed, this, &PaletteFollower::run);
        run();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A palette of the widget's own, or of a parent's, changed.
        if (event->type() == QEvent::PaletteChange)
            run();
        return QObject::eventFilter(watched, event);
    }

private:
    void run()
    {
        if (running_)
            return;
        running_ = true;
        apply_();
        running_ = false;
    }

    std::function<void()> apply_;
    bool running_ = false;
};

} // namespace

void followPalette(QWidget& widget, std::function<void()> apply)
{
    new PaletteFollower(widget, std::move(apply));
}

} // namespace tamisko

#include "FollowPalette.moc"
