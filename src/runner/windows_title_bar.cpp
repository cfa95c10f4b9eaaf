#ifdef _WIN32

#include "windows_title_bar.h"

#include <QWidget>

#include <windows.h>
#include <dwmapi.h>

#include <cwchar>

namespace kavren::runner {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kImmersiveDarkMode = 20;

} // namespace

WindowsTitleBar::WindowsTitleBar(QWidget& window) : window_(window) {}

void WindowsTitleBar::apply()
{
    DWORD lightMode = 1;
    DWORD size = sizeof(lightMode);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightMode, &size) != ERROR_SUCCESS)
        return; // no setting: the default title bar stays
    const BOOL dark = lightMode == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window_.winId()), kImmersiveDarkMode, &dark, sizeof(dark));
}

bool WindowsTitleBar::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->hwnd != reinterpret_cast<HWND>(window_.winId()))
        return false;
    const bool themeChanged = msg->message == WM_SETTINGCHANGE && msg->lParam &&
                              std::wcscmp(reinterpret_cast<const wchar_t*>(msg->lParam), L"ImmersiveColorSet") == 0;
    if (themeChanged || msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
        apply();
    return false; // Qt still handles the message
}

} // namespace kavren::runner

#endif
