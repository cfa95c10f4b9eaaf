// Drives the real window with seeded random input: clicks, drags, wheel turns, keys (Tab, Enter, Space,
// Escape, Ctrl+O) and resizes, over the whole application wired on a fresh data folder with a fake
// camera. A crash or a sanitizer report ends the run with a failure; at the end it prints the events
// sent and the memory the process held at the start and at the end.
// Usage: monkey [--events N] [--seconds N] [--seed N]   (a time limit, when given, ends the run first)

#include "core/theme/system_color_scheme.h"
#include "presentation/root/kavren_app.h"
#include "support/screen_environment.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <array>
#include <cstdint>
#include <cstdio>

using namespace kavren;
using namespace kavren::test;

namespace {

// splitmix64: the same run for the same seed on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, bound).
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }

private:
    std::uint64_t state_;
};

class FixedColorScheme : public SystemColorScheme {
public:
    bool prefersDark() const override { return true; }
};

// Resident memory in kB, from the kernel's status of this process.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The widget that takes input now: an open dialog, else the window.
QWidget* inputTarget(QWidget& window)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return &window;
}

QPoint randomPoint(Random& random, const QWidget& widget)
{
    return {random.below(std::max(1, widget.width())), random.below(std::max(1, widget.height()))};
}

// The deepest widget under a point of `top`, and the point in its coordinates.
std::pair<QWidget*, QPoint> hit(QWidget& top, QPoint at)
{
    QWidget* child = top.childAt(at);
    QWidget* target = child ? child : &top;
    return {target, target->mapFrom(&top, at)};
}

class Monkey {
public:
    Monkey(QWidget& window, std::uint64_t seed) : window_(window), random_(seed) {}

    void step()
    {
        // The desktop's folder dialog is real here: it is sent away so it does not wait for a person.
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            files->reject();
        QWidget* top = inputTarget(window_);
        const int kind = random_.below(100);
        if (kind < 40)
            click(*top);
        else if (kind < 50)
            drag(*top);
        else if (kind < 65)
            wheel(*top);
        else if (kind < 92)
            key(*top);
        else
            resize();
        ++events_;
    }

    long events() const { return events_; }

private:
    // Press and release apart: a press may replace the widget under the pointer.
    void click(QWidget& top)
    {
        const auto [target, at] = hit(top, randomPoint(random_, top));
        QPointer<QWidget> guard(target);
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        if (guard)
            QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    }

    void drag(QWidget& top)
    {
        const auto [target, from] = hit(top, randomPoint(random_, top));
        QPointer<QWidget> guard(target);
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        QPoint at = from;
        for (int i = 0; i < 4 && guard; ++i) {
            at += QPoint(random_.below(81) - 40, random_.below(81) - 40);
            QTest::mouseMove(target, at);
        }
        if (guard)
            QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    }

    void wheel(QWidget& top)
    {
        const auto [target, at] = hit(top, randomPoint(random_, top));
        const QPoint delta(0, (random_.below(2) ? 1 : -1) * 120);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    void key(QWidget& top)
    {
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        static constexpr std::array<Key, 6> keys{{{Qt::Key_Tab, Qt::NoModifier},
                                                  {Qt::Key_Tab, Qt::ShiftModifier},
                                                  {Qt::Key_Return, Qt::NoModifier},
                                                  {Qt::Key_Space, Qt::NoModifier},
                                                  {Qt::Key_Escape, Qt::NoModifier},
                                                  {Qt::Key_O, Qt::ControlModifier}}};
        const Key& chosen = keys[std::size_t(random_.below(int(keys.size())))];
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && top.isAncestorOf(focus) ? focus : &top, chosen.key, chosen.modifiers);
    }

    void resize()
    {
        window_.resize(360 + random_.below(1241), 480 + random_.below(521));
    }

    QWidget& window_;
    Random random_;
    long events_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption eventsOption(QStringLiteral("events"), QStringLiteral("Events to send."),
                                          QStringLiteral("N"), QStringLiteral("500"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Time limit."), QStringLiteral("N"),
                                           QStringLiteral("0"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("N"),
                                        QStringLiteral("1"));
    parser.addOptions({eventsOption, secondsOption, seedOption});
    parser.process(application);
    const long events = parser.value(eventsOption).toLong();
    const long seconds = parser.value(secondsOption).toLong();
    const std::uint64_t seed = parser.value(seedOption).toULongLong();

    ScreenEnvironment environment;
    FixedColorScheme desktop;
    KavrenApp window(environment.registry(), desktop);
    window.resize(1280, 720);
    window.show();
    QTest::qWait(200);
    const long memoryAtStart = residentKb();

    // The folder dialog is the desktop's own and waits in a loop of its own for a person: sent away.
    QTimer dialogs;
    QObject::connect(&dialogs, &QTimer::timeout, [] {
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            files->reject();
    });
    dialogs.start(50);

    Monkey monkey(window, seed);
    QElapsedTimer clock;
    clock.start();
    while ((seconds > 0 || monkey.events() < events) && (seconds == 0 || clock.elapsed() < seconds * 1000)) {
        monkey.step();
        QTest::qWait(5);
    }
    // Work the last events started settles before the memory is read.
    QTest::qWait(500);
    std::printf("seed: %llu\nevents: %ld\nseconds: %.1f\nmemory at start: %ld kB\nmemory at end: %ld kB\n",
                static_cast<unsigned long long>(seed), monkey.events(), clock.elapsed() / 1000.0, memoryAtStart,
                residentKb());
    return 0;
}
