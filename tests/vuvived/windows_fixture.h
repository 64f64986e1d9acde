#pragma once
// A started window kernel for each test, and small helpers to act inside modal runs.

#include "windows/kernel.h"
#include "windows/winwidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvr::kernel().Reset();
        ASSERT_EQ(kvr::kernel().StartDefaultKernel(instance()), 3);
    }
    void TearDown() override
    {
        flush();
        kvr::kernel().Reset();
    }
    static HINSTANCE instance() { return reinterpret_cast<HINSTANCE>(0x5A5A); }
    // Deletes the windows whose deletion was deferred.
    static void flush()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A left click released over the window, as the user makes it.
    static void leftClick(HWND hwnd, int x = 2, int y = 2)
    {
        QWidget* w = kvr::WinWidget::from(hwnd);
        ASSERT_NE(w, nullptr);
        const QPointF p(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }
    // Runs f from the event loop after ms milliseconds.
    static void later(std::function<void()> f, int ms = 0) { QTimer::singleShot(ms, qApp, std::move(f)); }
    // Runs f once the window's modal run has its window.
    template <class Win>
    static void whenModal(const Win& win, std::function<void()> f)
    {
        auto* timer = new QTimer(qApp);
        timer->setInterval(1);
        QObject::connect(timer, &QTimer::timeout, qApp, [timer, &win, f] {
            if (!win.IsModal() || !kvr::isWindow(win.GetHWND()))
                return;
            timer->stop();
            timer->deleteLater();
            f();
        });
        timer->start();
    }
};
