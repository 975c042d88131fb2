/*
 * Turns a widget into its HWND, asking for winId only on the windows platform.
 */
#include "desktop/win32window.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

bool Win32Windows()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

HWND Win32Window(QWidget *widget)
{
    return Win32Windows() ? reinterpret_cast<HWND>(widget->winId()) : nullptr;
}
