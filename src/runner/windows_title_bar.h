#pragma once

#ifdef _WIN32

#include <QAbstractNativeEventFilter>

class QWidget;

namespace kavren::runner {

// Keeps the window's title bar in the Windows app mode ("AppsUseLightTheme"), not in the theme chosen
// inside the application: applied when the window is created and again whenever Windows announces a
// colour or theme change.
class WindowsTitleBar : public QAbstractNativeEventFilter {
public:
    explicit WindowsTitleBar(QWidget& window);

    void apply();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget& window_;
};

} // namespace kavren::runner

#endif
