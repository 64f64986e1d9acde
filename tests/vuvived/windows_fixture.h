#pragma once
// A started window kernel for each test, and small helpers to act inside modal runs.

#include "windows/kernel.h"
#include "windows/winwidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <memory>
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
        // A test's pending timers go with it: a bound set for a run that ended early must
        // not fire in the next test, on windows and objects that are gone.
        delete scopeSlot();
        scopeSlot() = nullptr;
        flush();
        kvr::kernel().Reset();
    }
    // The owner of this test's timers, deleted (and its timers with it) when the test ends.
    static QObject* scope()
    {
        if (!scopeSlot())
            scopeSlot() = new QObject;
        return scopeSlot();
    }
    static HINSTANCE instance() { return reinterpret_cast<HINSTANCE>(0x5A5A); }
    static QObject*& scopeSlot()
    {
        static QObject* slot = nullptr;
        return slot;
    }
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
    // The live dialog window with that caption, or null.
    static HWND dialogTitled(const char* title)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* win = dynamic_cast<kvr::WinWidget*>(w);
            if (win && !win->destroyed && win->route == kvr::Route::Dialog && w->windowTitle() == title)
                return win->handle();
        }
        return nullptr;
    }
    template <class T> static T* qtControl(HWND dialog, int id)
    {
        kvr::WinWidget* w = kvr::WinWidget::from(kvr::getDlgItem(dialog, id));
        return w ? qobject_cast<T*>(w->inner) : nullptr;
    }
    // The user picks an item of a drop-down list.
    static void choose(HWND dialog, int id, int index)
    {
        auto* combo = qtControl<QComboBox>(dialog, id);
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static void click(HWND dialog, int id)
    {
        auto* button = qtControl<QAbstractButton>(dialog, id);
        ASSERT_NE(button, nullptr);
        button->click();
    }
    // Runs f once the dialog with that caption is up; ends every modal run after a bound.
    static void whenShown(const char* title, std::function<void(HWND)> f)
    {
        auto* timer = new QTimer(scope());
        timer->setInterval(1);
        auto started = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, scope(), [timer, title, f, started] {
            if (++*started > 5000) {  // about 5 s: end whatever is running
                timer->stop();
                timer->deleteLater();
                if (HWND h = dialogTitled(title))
                    kvr::postMessage(h, KVR_MSG_DIALOG_END, 0, -1);
                return;
            }
            if (HWND h = dialogTitled(title)) {
                timer->stop();
                timer->deleteLater();
                f(h);
            }
        });
        timer->start();
    }

    // Runs f from the event loop after ms milliseconds.
    static void later(std::function<void()> f, int ms = 0) { QTimer::singleShot(ms, scope(), std::move(f)); }
    // Runs f once the window's modal run has its window.
    template <class Win>
    static void whenModal(const Win& win, std::function<void()> f)
    {
        auto* timer = new QTimer(scope());
        timer->setInterval(1);
        QObject::connect(timer, &QTimer::timeout, scope(), [timer, &win, f] {
            if (!win.IsModal() || !kvr::isWindow(win.GetHWND()))
                return;
            timer->stop();
            timer->deleteLater();
            f();
        });
        timer->start();
    }
};
