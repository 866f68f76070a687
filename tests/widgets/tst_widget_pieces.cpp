/*
 * Tests the parts of several widgets one at a time. These are: splitting "count=title" tab
 * captions and laying out the counted tab; whether the count badge is really painted; the
 * TGifResim picture control and TBusyIndicator; TMarquee scrolling and its shared clock; the JPEG
 * and general picture decoders; and the TMoneyEdit box. Helpers at the top build the test inputs:
 * JPEG bytes through libjpeg, PNG bytes through QBuffer, solid-colour images and a two-frame GIF.
 * They also count pixels near a colour and record the Animate state when a widget is shown or
 * hidden. After each test, cleanup calls endOfWindowTest.
 */
#include "windowtest.h"

#include "data/money.h"
#include "widgets/countedtab.h"
#include "widgets/gifencoder.h"
#include "widgets/gifresim.h"
#include "widgets/marquee.h"
#include "widgets/moneyedit.h"
#include "widgets/picturedecoder.h"

#include <QApplication>
#include <QBuffer>
#include <QMovie>
#include <QPainter>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>

#include <cstdio>

#include <jpeglib.h>

using namespace dovrek;

namespace {
// The image is converted first so that each scanline holds exactly the 1 (grey) or 3 (RGB) bytes
// per pixel that input_components declares. jpeg_mem_dest allocates the output buffer, which is
// copied into the QByteArray and then released with free. Quality 95 keeps colour errors small
// enough for the tolerance checks in jpegDecoding.
QByteArray jpegBytes(const QImage &source, bool grey)
{
    const QImage img = source.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(img.width());
    cinfo.image_height = JDIMENSION(img.height());
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is non-const, but the scanline is only read during compression.
        JSAMPROW row = const_cast<uchar *>(img.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied out before the buffer libjpeg allocated is freed.
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

QByteArray pngBytes(const QImage &img)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

QImage filled(QSize size, QColor c)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Two 20x10 frames, red then blue, so a movie made from it has more than one frame to play.
QByteArray twoFrameGif()
{
    return encodeAnimatedGif({filled(QSize(20, 10), Qt::red), filled(QSize(20, 10), Qt::blue)}, 50);
}

// Pixels of about this colour inside the rectangle (text edges are blended).
int pixelsOf(const QImage &img, const QRect &r, QRgb colour)
{
    // The loops clamp the rectangle to the image, so a rectangle that reaches past the image edge
    // is safe to pass.
    int n = 0;
    for (int y = qMax(0, r.top()); y <= qMin(img.height() - 1, r.bottom()); ++y)
        for (int x = qMax(0, r.left()); x <= qMin(img.width() - 1, r.right()); ++x) {
            const QRgb p = img.pixel(x, y);
            // A pixel counts when the summed channel difference is below 24. For example, (250,
            // 10, 10) against pure red gives 5 + 10 + 10 = 25 and is not counted, while (250, 5,
            // 5) gives 15 and is.
            n += qAbs(qRed(p) - qRed(colour)) + qAbs(qGreen(p) - qGreen(colour)) + qAbs(qBlue(p) - qBlue(colour)) < 24;
        }
    return n;
}

// Records the Animate value the picture control had when it was shown or hidden.
class ShowHideSpy : public QObject {
public:
    QStringList seen;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The cast relies on the filter being installed only on a TGifResim. Returning false lets
        // every event reach the widget unchanged.
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
            const bool animate = static_cast<TGifResim *>(o)->Animate();
            seen << QStringLiteral("%1:%2").arg(e->type() == QEvent::Show ? "show" : "hide", animate ? "on" : "off");
        }
        return false;
    }
};
} // namespace

class TestWidgetPieces : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { test::endOfWindowTest(); }

    // ---- counted tab captions ----

    void captionSplit_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        // These rows show that count is the integer before the first '=' sign. It is 0 when there
        // is no '=', when the part before it is empty, or when it is fractional with either ',' or
        // '.'. A negative count is kept as is, and the title is cut to 100 characters.
        QTest::newRow("count and title") << "12=Stok Listesi" << 12 << "Stok Listesi";
        QTest::newRow("zero") << "0=Stok Listesi" << 0 << "Stok Listesi";
        QTest::newRow("no equals sign") << "Önceki Siparişler" << 0 << "Önceki Siparişler";
        QTest::newRow("fractional count") << "2,5=Bakiyeler" << 0 << "Bakiyeler";
        QTest::newRow("fraction with a point") << "2.5=Bakiyeler" << 0 << "Bakiyeler";
        QTest::newRow("empty count") << "=Sepet" << 0 << "Sepet";
        QTest::newRow("first equals sign splits") << "4=a=b" << 4 << "a=b";
        QTest::newRow("negative") << "-3=Sepet" << -3 << "Sepet";
        QTest::newRow("title cut at 100") << QString(QStringLiteral("7=") + QString(150, QLatin1Char('x'))) << 7
                                          << QString(100, QLatin1Char('x'));
    }
    void captionSplit()
    {
        QFETCH(QString, caption);
        const TabCaption parts = splitTabCaption(caption);
        QTEST(parts.count, "count");
        QTEST(parts.title, "title");
    }

    void layoutDecision_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("shapeRect");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<qreal>("rotation");

        // A selected horizontal tab grows 2 px upwards and downwards: (10,20,120,45) becomes
        // (10,18,120,49). A selected side tab grows 2 px to the left and right. An unselected side
        // tab is 2 px narrower, 43 instead of 45. Count text is produced only for horizontal tabs
        // with a positive whole count.
        const int north = QTabBar::RoundedNorth, south = QTabBar::RoundedSouth, west = QTabBar::RoundedWest,
                  east = QTabBar::RoundedEast;
        // Tab at (10,20) 120x45; on the sides 45x120.
        QTest::newRow("top selected with count") << north << true << "3=Duyurular" << QRect(10, 18, 120, 49) << "(3)" << 0.0;
        QTest::newRow("top normal, zero") << north << false << "0=Stok Listesi" << QRect(10, 20, 120, 45) << "" << 0.0;
        QTest::newRow("top, plain caption") << north << false << "Sepet" << QRect(10, 20, 120, 45) << "" << 0.0;
        QTest::newRow("top, fractional count") << north << false << "2,5=Bakiyeler" << QRect(10, 20, 120, 45) << "" << 0.0;
        QTest::newRow("bottom selected") << south << true << "12=Stok Listesi" << QRect(10, 18, 120, 49) << "(12)" << 0.0;
        // Qt turns clockwise: the left side reads upwards (-90), the right side downwards.
        QTest::newRow("left selected, no count") << west << true << "3=Duyurular" << QRect(8, 20, 47, 120) << "" << -90.0;
        QTest::newRow("left normal") << west << false << "3=Duyurular" << QRect(10, 20, 43, 120) << "" << -90.0;
        QTest::newRow("right normal") << east << false << "5=Sepet" << QRect(10, 20, 43, 120) << "" << 90.0;
    }
    void layoutDecision()
    {
        QFETCH(int, shape);
        QFETCH(bool, selected);
        QFETCH(QString, caption);
        const bool vertical = shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast;
        const QRect tab = vertical ? QRect(10, 20, 45, 120) : QRect(10, 20, 120, 45);
        // An invalid QSize means the tab has no icon.
        const CountedTabLayout l = layoutCountedTab(tab, QTabBar::Shape(shape), selected, QSize(), caption);
        QTEST(l.shapeRect, "shapeRect");
        QTEST(l.countText, "countText");
        QTEST(l.rotation, "rotation");
        QCOMPARE(l.title, splitTabCaption(caption).title);
        // The count rectangle is empty exactly when there is no count text.
        QCOMPARE(l.countRect.isEmpty(), l.countText.isEmpty());
        if (!vertical) {
            // Title area: shrunk by 5 px at top and bottom; the count's area 2 px in, 3 px out.
            QCOMPARE(l.titleRect, l.shapeRect.adjusted(0, 5, 0, -5));
            if (!l.countText.isEmpty())
                QCOMPARE(l.countRect, l.titleRect.adjusted(2, -3, -2, 3));
        }
    }

    // The icon is 24 px high in a 45 px tab, so its top is (45 - 24) / 2 = 10 and its left is 3.
    // Its right edge is at 26, so the title starts at 27. The count ends at 119 - 2 = 117.
    void iconSitsThreePixelsInAndPushesTheTitle()
    {
        const QRect tab(0, 0, 120, 45);
        const CountedTabLayout l = layoutCountedTab(tab, QTabBar::RoundedNorth, false, QSize(24, 24), "3=Duyurular");
        QCOMPARE(l.iconRect, QRect(3, 10, 24, 24)); // vertically centred
        QCOMPARE(l.titleRect.left(), l.iconRect.right() + 1);
        QCOMPARE(l.countRect.right(), tab.right() - 2);
    }

    // The painter really draws the badge in its colour, and only for a positive whole count.
    void paintedBadge_data()
    {
        QTest::addColumn<bool>("ownBar");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("badge");
        // Each caption is tried twice: on a plain QTabBar, where the style paints the label, and
        // on a CountedTabBar, which paints it itself.
        for (bool own : {false, true}) {
            const char *by = own ? "tab bar: " : "style: ";
            QTest::addRow("%scount", by) << own << "38=Duyurular" << true;
            QTest::addRow("%szero", by) << own << "0=Duyurular" << false;
            QTest::addRow("%sfraction", by) << own << "2,5=Duyurular" << false;
            QTest::addRow("%splain", by) << own << "Duyurular" << false;
        }
    }
    void paintedBadge()
    {
        QFETCH(bool, ownBar);
        QFETCH(QString, caption);
        QFETCH(bool, badge);
        CountedTabStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        std::unique_ptr<QTabBar> owned(ownBar ? new CountedTabBar : new QTabBar);
        QTabBar &bar = *owned;
        bar.setStyle(&style);
        bar.setExpanding(false);
        bar.addTab(caption);
        bar.addTab(QStringLiteral("Sepet"));
        // Selecting the second tab leaves the tab under test unselected.
        bar.setCurrentIndex(1);
        bar.resize(bar.sizeHint());
        const QImage img = bar.grab().toImage();
        const QRect tab = bar.tabRect(0);
        // The badge is looked for in the upper-right quarter of tab 0, made 4 px taller. It counts
        // as present when any pixel of kTabCountColour is found there.
        const QRect topRight(tab.center().x(), tab.top(), tab.width() / 2, tab.height() / 2 + 4);
        QCOMPARE(pixelsOf(img, topRight, kTabCountColour) > 0, badge);
        // The caption keeps its "count=" prefix as stored text; only the painting splits it.
        QCOMPARE(bar.tabText(0), caption); // the caption itself keeps its form
    }

    // Under a style sheet with tab rules Qt draws tab labels without the application style; the
    // counted-tab bar paints them itself.
    void paintedBadgeUnderTheStyleSheet()
    {
        // The application style is replaced for this test, and the style sheet is set on qApp. The
        // sheet is cleared right after the grab so later tests are not painted under it.
        QApplication::setStyle(new CountedTabStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
        qApp->setStyleSheet(QStringLiteral("QTabBar::tab { background: rgb(46, 49, 146); color: white; min-width: 120px;"
                                           " height: 45px; }"));
        CountedTabBar bar;
        bar.setExpanding(false);
        bar.addTab(QStringLiteral("38=Duyurular"));
        bar.addTab(QStringLiteral("0=Sepet"));
        bar.resize(bar.sizeHint());
        const QImage img = bar.grab().toImage();
        qApp->setStyleSheet(QString());
        const auto badge = [&](int i) {
            const QRect tab = bar.tabRect(i);
            return pixelsOf(img, QRect(tab.center().x(), tab.top(), tab.width() / 2, tab.height() / 2 + 4), kTabCountColour);
        };
        QVERIFY(badge(0) > 0);
        // A zero count must not be painted, even on the bar that draws its own labels.
        QCOMPARE(badge(1), 0);
    }

    // ---- the picture control ----

    void animateWithoutPictureIsOnlyStored()
    {
        // Animate set while no picture is loaded is only remembered. The GIF loaded afterwards
        // starts running at once because the widget is already shown. After the GIF loads, the
        // widget no longer fills its own background.
        TGifResim r;
        r.show();
        r.setAnimate(true);
        QVERIFY(r.Animate());
        QVERIFY(!r.holdsGif());
        // A GIF loaded later starts the way Animate says.
        QVERIFY(r.loadPicture(twoFrameGif()));
        QVERIFY(r.holdsGif());
        QCOMPARE(r.gifMovie()->state(), QMovie::Running);
        QVERIFY(!r.autoFillBackground());
    }

    void animateSwitchesTheGifAndIgnoresTheSameValue()
    {
        TGifResim r;
        r.show();
        QVERIFY(r.loadPicture(twoFrameGif()));
        // A loaded GIF stays stopped until Animate is set.
        QCOMPARE(r.gifMovie()->state(), QMovie::NotRunning);
        r.setAnimate(true);
        QCOMPARE(r.gifMovie()->state(), QMovie::Running);
        // Setting the value it has does nothing: a movie stopped behind its back stays stopped.
        r.gifMovie()->stop();
        r.setAnimate(true);
        QCOMPARE(r.gifMovie()->state(), QMovie::NotRunning);
        r.setAnimate(false);
        r.setAnimate(true);
        QCOMPARE(r.gifMovie()->state(), QMovie::Running);
        r.setAnimate(false);
        QCOMPARE(r.gifMovie()->state(), QMovie::NotRunning);
    }

    // An animation plays only while it can be seen: hidden with its tab or minimised with its
    // window, the GIF waits paused and the scrolling line leaves the clock; both come back.
    void animationsRunOnlyWhileSeen()
    {
        // Neither animation starts before the window is first shown, even though both are switched
        // on. The line stays active but not running until then.
        QWidget window;
        auto *page = new QWidget(&window);
        auto *gif = new TGifResim(page);
        auto *line = new TMarquee(page);
        line->addTextItem(QStringLiteral("KAYAN YAZI"));
        QVERIFY(gif->loadPicture(twoFrameGif()));
        gif->setAnimate(true);
        line->setActive(true);
        QCOMPARE(gif->gifMovie()->state(), QMovie::NotRunning); // never seen yet
        QVERIFY(line->isActive() && !line->isRunning());

        window.show();
        QCOMPARE(gif->gifMovie()->state(), QMovie::Running);
        QVERIFY(line->isRunning());
        page->hide(); // another tab in front
        // Hiding the page pauses the GIF, leaving it Paused rather than NotRunning, and takes the
        // line off its clock.
        QCOMPARE(gif->gifMovie()->state(), QMovie::Paused);
        QVERIFY(!line->isRunning());
        page->show();
        QCOMPARE(gif->gifMovie()->state(), QMovie::Running);
        window.showMinimized();
        QCOMPARE(gif->gifMovie()->state(), QMovie::Paused);
        QVERIFY(!line->isRunning());
        QVERIFY(line->isActive()); // still wanted: it goes on when the window comes back
        window.showNormal();
        QCOMPARE(gif->gifMovie()->state(), QMovie::Running);
        QVERIFY(line->isRunning());
        // Switching both off stops the GIF completely and keeps the line from running.
        gif->setAnimate(false);
        line->setActive(false);
        QCOMPARE(gif->gifMovie()->state(), QMovie::NotRunning);
        QVERIFY(!line->isRunning());
    }

    // Destroyed while running and seen: their widget's own destructor hides them after they are
    // gone, which must reach neither of them (the sanitizer build sees it), and the clock forgets
    // the line.
    void animationsDestroyedWhileSeen()
    {
        QWidget window;
        auto *gif = new TGifResim(&window);
        auto *line = new TMarquee(&window);
        line->addTextItem(QStringLiteral("KAYAN YAZI"));
        QVERIFY(gif->loadPicture(twoFrameGif()));
        gif->setAnimate(true);
        line->setActive(true);
        window.show();
        QVERIFY(line->isRunning());
        // The GIF is deleted before the line while the window is still shown. The wait then lets
        // the clock fire a few times after both are gone.
        delete gif;
        delete line;
        QTest::qWait(120); // a few clock steps
    }

    // Scrolling lines of one interval step together on one clock.
    void marqueesShareOneClock()
    {
        QWidget window;
        auto *a = new TMarquee(&window);
        auto *b = new TMarquee(&window);
        for (TMarquee *m : {a, b}) {
            m->resize(300, 30);
            m->addTextItem(QStringLiteral("DOVREK"));
        }
        window.show();
        a->setActive(true);
        b->setActive(true);
        // Both offsets are read after both lines are active. Their equal change shows that one
        // clock moved both by the same distance.
        const int startA = a->offset(), startB = b->offset();
        QTRY_VERIFY(a->offset() < startA - 5);
        QCOMPARE(startA - a->offset(), startB - b->offset());
    }

    // While its window is not the active one (another program or window in front) a line steps
    // at half the rate, still moving; at the full rate again once its window is active.
    void marqueeStepsSlowerWhileItsWindowIsNotActive()
    {
        QWidget window;
        auto *line = new TMarquee(&window);
        line->setInterval(40);
        line->resize(300, 30);
        line->addTextItem(QStringLiteral("DOVREK"));
        line->setActive(true);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // While its window is active, the step interval equals the interval set, 40 ms.
        QCOMPARE(line->stepInterval(), 40);

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // With another window active, the interval doubles, 40 to 80 ms, and the line still moves.
        QCOMPARE(line->stepInterval(), 80);
        const int start = line->offset();
        QTRY_VERIFY(line->offset() < start);

        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(line->stepInterval(), 40);
        line->setInterval(60);
        // A new interval applies at once while the window is active.
        QCOMPARE(line->stepInterval(), 60);
        window.showMinimized();
        // A minimised window stops the line, reported as a step interval of 0.
        QCOMPARE(line->stepInterval(), 0);
    }

    void showAndHideOrder()
    {
        QWidget parent;
        auto *r = new TGifResim(&parent);
        QVERIFY(r->loadPicture(twoFrameGif()));
        parent.show();
        // The widget is hidden before the spy is installed, so the spy records only the show and
        // hide caused by GosterAnim and GizleDurdur.
        r->hide();
        ShowHideSpy spy;
        r->installEventFilter(&spy);
        r->GosterAnim();
        QVERIFY(r->isVisible());
        QCOMPARE(r->gifMovie()->state(), QMovie::Running);
        // GizleDurdur hides the widget, clears Animate and stops the movie.
        r->GizleDurdur();
        QVERIFY(!r->isVisible());
        QVERIFY(!r->Animate());
        QCOMPARE(r->gifMovie()->state(), QMovie::NotRunning);
        // Animate goes on before showing and off after hiding.
        QCOMPARE(spy.seen, QStringList({"show:on", "hide:on"}));
    }

    void pictureLoading()
    {
        TGifResim r;
        // With AutoSize on, the widget takes the picture's size: 30x12 for the PNG, then 20x10 for
        // the GIF.
        r.setAutoSize(true);
        QVERIFY(r.loadPicture(pngBytes(filled(QSize(30, 12), Qt::green))));
        QVERIFY(!r.holdsGif());
        QCOMPARE(r.pictureSize(), QSize(30, 12));
        QCOMPARE(r.size(), QSize(30, 12));
        // Not a picture: false, and the picture stays.
        QVERIFY(!r.loadPicture(QByteArray("not a picture at all")));
        QCOMPARE(r.pictureSize(), QSize(30, 12));
        QVERIFY(r.loadPicture(twoFrameGif()));
        QCOMPARE(r.size(), QSize(20, 10));
        // After clearPicture there is no GIF and the picture size is invalid.
        r.clearPicture();
        QVERIFY(!r.holdsGif());
        QVERIFY(!r.pictureSize().isValid());
    }

    void busyIndicatorStartsHiddenAndStill()
    {
        // The busy indicator starts hidden at 28x27. Its built-in GIF has several frames but is
        // not playing.
        TBusyIndicator b;
        QVERIFY(b.isHidden());
        QCOMPARE(b.size(), QSize(28, 27));
        QVERIFY(b.holdsGif());
        QVERIFY(b.gifMovie()->frameCount() > 1);
        QCOMPARE(b.gifMovie()->state(), QMovie::NotRunning);
    }

    // ---- the picture decoder ----

    void jpegDecoding_data()
    {
        QTest::addColumn<bool>("grey");
        QTest::addColumn<int>("format");
        QTest::newRow("colour") << false << int(QImage::Format_RGB32);
        QTest::newRow("grey") << true << int(QImage::Format_Grayscale8);
    }
    void jpegDecoding()
    {
        QFETCH(bool, grey);
        const QByteArray bytes = jpegBytes(filled(QSize(64, 48), QColor(200, 40, 40)), grey);
        // Both decoders must give the same result: RGB32 for a colour JPEG and Grayscale8 for a
        // grey one, with no warnings. The centre pixel must be within 8 per channel of (200, 40,
        // 40), since JPEG is lossy.
        for (const DecodedPicture &d : {decodeJpeg(bytes), decodePicture(bytes)}) {
            QVERIFY2(d.ok(), qPrintable(d.message));
            QCOMPARE(d.image.size(), QSize(64, 48));
            QTEST(int(d.image.format()), "format");
            QCOMPARE(d.warnings, 0);
            if (!grey) {
                const QColor c = d.image.pixelColor(32, 24);
                QVERIFY(qAbs(c.red() - 200) < 8 && qAbs(c.green() - 40) < 8 && qAbs(c.blue() - 40) < 8);
            }
        }
    }

    void decoderErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("jpegOnly");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("kind");
        const QByteArray png = pngBytes(filled(QSize(8, 8), Qt::blue));
        const QByteArray jpeg = jpegBytes(filled(QSize(64, 64), Qt::blue), false);
        // Each row sets the error code and kind name the decoder must report. PNG bytes given to
        // decodeJpeg give NotJpeg. Empty input gives Empty. The first 20 bytes of a JPEG give
        // CorruptJpeg. Unknown bytes given to decodePicture give UnknownFormat.
        QTest::newRow("PNG given as JPEG") << png << true << int(PictureError::NotJpeg) << "JpegError";
        QTest::newRow("empty") << QByteArray() << true << int(PictureError::Empty) << "EmptyPicture";
        QTest::newRow("header only") << jpeg.left(20) << true << int(PictureError::CorruptJpeg) << "JpegError";
        QTest::newRow("unknown bytes") << QByteArray("GARBAGE GARBAGE") << false << int(PictureError::UnknownFormat)
                                       << "UnknownPictureFormat";
    }
    void decoderErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, jpegOnly);
        const DecodedPicture d = jpegOnly ? decodeJpeg(bytes) : decodePicture(bytes);
        QVERIFY(!d.ok());
        QTEST(int(d.error), "error");
        QTEST(d.kindName(), "kind");
        // Every failure leaves a null image and a non-empty message.
        QVERIFY(d.image.isNull());
        QVERIFY(!d.message.isEmpty());
    }

    void pngThroughTheGeneralDecoder()
    {
        const DecodedPicture d = decodePicture(pngBytes(filled(QSize(8, 6), Qt::blue)));
        QVERIFY(d.ok());
        QCOMPARE(d.image.size(), QSize(8, 6));
    }

    void truncatedJpegComesOutWithWarnings()
    {
        // Noise, so that the scan data and not the header makes up most of the stream.
        QImage noise(128, 128, QImage::Format_RGB32);
        // Each pixel takes bits from the next value of a multiply-add sequence, so neighbouring
        // pixels differ and the compressed scan data is large.
        quint32 seed = 12345;
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                noise.setPixel(x, y, seed >> 8);
            }
        const QByteArray jpeg = jpegBytes(noise, false);
        // Keeps the first two thirds of the stream; a 30000-byte JPEG would be cut to 20000 bytes.
        // The decoder still reports success at full size, but counts warnings for the missing
        // data.
        const DecodedPicture d = decodeJpeg(jpeg.left(jpeg.size() * 2 / 3));
        QVERIFY(d.ok());
        QCOMPARE(d.image.size(), QSize(128, 128));
        QVERIFY(d.warnings > 0);
    }

    // ---- the marquee ----

    void marqueeItemsFollowEachOtherWithTheSpacing()
    {
        // restart puts the first item at the widget's right edge, offset 300. Each next item
        // starts 5 px after the previous one ends. The 20 px picture in a 40 px box gets top (40 -
        // 20) / 2 = 10.
        TMarquee m;
        m.resize(300, 40);
        m.setSpacing(5);
        m.addTextItem(QStringLiteral("Kampanya"));
        m.addPictureItem(QSize(50, 20));
        m.addHtmlItem(QStringLiteral("<b>Yeni</b> ürünler"));
        m.restart();
        QCOMPARE(m.offset(), 300);
        const QRect a = m.itemRect(0), b = m.itemRect(1), c = m.itemRect(2);
        QCOMPARE(a.left(), 300);
        QCOMPARE(b.left(), a.right() + 1 + 5);
        QCOMPARE(b.size(), QSize(50, 20));
        QCOMPARE(b.top(), 10); // centred vertically
        QCOMPARE(c.left(), b.right() + 1 + 5);
        // The content width includes one spacing per item, three items and 3 * 5 px. An index past
        // the last item gives a null rectangle.
        QCOMPARE(m.contentWidth(), a.width() + b.width() + c.width() + 3 * 5);
        QVERIFY(m.itemRect(3).isNull());
    }

    void marqueeScrollsAndStartsAgainFromTheRight()
    {
        TMarquee m;
        m.resize(100, 30);
        m.setSpacing(0);
        m.addPictureItem(QSize(40, 10));
        m.setStep(7);
        m.restart();
        // One step of 7 moves the offset from the right edge, 100, to 93.
        m.advance();
        QCOMPARE(m.offset(), 93);
        // Moves until the content has left on the left, then starts at the right edge again.
        int steps = 1;
        // After k steps the offset is 100 - 7k. After 19 steps it is -33, with 7 px of the 40 px
        // picture still showing. The 20th step would reach -40, so the line starts again at 100.
        // The cap of 100 steps ends the loop if it never wraps.
        while (m.offset() != 100 && steps < 100) {
            m.advance();
            ++steps;
        }
        QCOMPARE(steps, 20); // (100 + 40) / 7 steps to leave
    }

    void marqueeActivationAndPaintHook()
    {
        TMarquee m;
        m.resize(200, 30);
        m.addPictureItem(QSize(30, 20));
        QList<QRect> painted;
        // The hook paints each visible item in place of the default drawing. The item index tells
        // the hook which item it is painting.
        m.setPaintHook([&](QPainter &p, const QRect &r, int index) {
            QCOMPARE(index, 0);
            painted << r;
            p.fillRect(r, Qt::red);
        });
        QVERIFY(!m.isActive());
        // Activation starts the line from the right edge, 200. The 50 advances then bring it to
        // 100; the 30x20 picture in a 30 px box sits at top 5.
        m.setActive(true);
        QVERIFY(m.isActive());
        for (int i = 0; i < 50; ++i)
            m.advance();
        const int moved = m.offset();
        m.setActive(true); // already running: no restart
        QCOMPARE(m.offset(), moved);
        const QImage img = m.grab().toImage();
        // Exactly one grab paints the only item once, so the hook ran once. Its red fill covers
        // (110, 15).
        QCOMPARE(painted.size(), 1);
        QCOMPARE(painted.first(), QRect(100, 5, 30, 20)); // 50 steps of 2 px from the right edge
        QCOMPARE(img.pixelColor(110, 15), QColor(Qt::red));
        m.setActive(false);
        QVERIFY(!m.isActive());
        // clearItems removes every item and brings the content width back to 0.
        m.clearItems();
        QCOMPARE(m.itemCount(), 0);
        QCOMPARE(m.contentWidth(), 0);
    }

    // ---- money box ----

    // Only the display rounds: a value set comes back in full; typed text reads in the user's format.
    void moneyBoxKeepsTheFullValue_data()
    {
        QTest::addColumn<double>("set");
        QTest::addColumn<QString>("typed"); // empty: untouched
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        // Rows where nothing is typed show the value rounded to two places in Turkish form, such
        // as 2.125 shown as "2,13". Typed text is read with ',' as the decimal separator and '.'
        // for grouping. Text that is not money, such as "abc", leaves the previous value
        // unchanged.
        QTest::newRow("an exact half") << 2.125 << "" << "2,13" << 2.125;
        QTest::newRow("a third decimal") << 1.771 << "" << "1,77" << 1.771;
        QTest::newRow("thousands") << 1234567.891 << "" << "1.234.567,89" << 1234567.891;
        QTest::newRow("typed") << 1.771 << "3,5" << "3,5" << 3.5;
        QTest::newRow("typed with grouping") << 0.0 << "1.250,75" << "1.250,75" << 1250.75;
        QTest::newRow("typed, not money") << 1.771 << "abc" << "abc" << 1.771;
    }
    void moneyBoxKeepsTheFullValue()
    {
        QFETCH(double, set);
        QFETCH(QString, typed);
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        TMoneyEdit box;
        box.setValue(set);
        if (!typed.isEmpty())
            box.setText(typed);
        QTEST(box.text(), "shown");
        QTEST(box.value(), "value");
        // Leaving the box formats what it holds and keeps its value.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&box, &out);
        QTEST(box.value(), "value");
        QCOMPARE(box.text(), moneyText(box.value()));
    }

    void marqueeTextFollowsTheFont()
    {
        TMarquee m;
        QFont small = m.font();
        small.setPixelSize(10);
        m.setFont(small);
        m.addTextItem(QStringLiteral("Dovrek Otomotiv"));
        // A text item's width is measured in the widget's current font. Changing from a 10 px to a
        // 24 px font must more than double it.
        const int narrow = m.itemRect(0).width();
        QFont big = small;
        big.setPixelSize(24);
        m.setFont(big);
        QVERIFY(m.itemRect(0).width() > narrow * 2);
    }
};

QTEST_MAIN(TestWidgetPieces)
#include "tst_widget_pieces.moc"
