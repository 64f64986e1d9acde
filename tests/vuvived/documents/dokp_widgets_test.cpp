// The document window as a widget: keys reach the page view, the scroll bar follows, and
// painting reports the status text.
#include "dokp_fixture.h"
#include "documents/dokpwidgets.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

// Qt paints windows with its own pooled worker threads, which ThreadSanitizer cannot follow
// into the uninstrumented Qt libraries: there the window is not painted.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DOKP_NO_WINDOWS 1
#endif
#endif

namespace {

TEST(DokpWindow, KeysScrollBarAndStatus)
{
#ifdef DOKP_NO_WINDOWS
    GTEST_SKIP() << "windows are painted in the builds without ThreadSanitizer";
#endif
    auto d = fixedDocument();
    for (int i = 0; i < 19; ++i)
        d->AppendRaw("pagina\x0c");
    d->AppendRaw("fine");
    DokpWinkvr w;
    w.resize(600, 500);
    w.show();
    ASSERT_TRUE(w.SetDocument(d.get()));
    EXPECT_EQ(w.View().PageCount(), 20);
    QTest::keyClicks(&w, "12");
    EXPECT_EQ(w.StatusText(), "12");
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(w.View().CurrentPage(), 12);
    auto* bar = w.findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 1900);
    EXPECT_EQ(bar->value(), 1100);
    QTest::keyClicks(&w, "+++");
    w.grab();  // paints
    EXPECT_TRUE(w.StatusText().startsWith("Pagina 12/20     Zoom: 133 %")) << w.StatusText().toStdString();
}

} // namespace
