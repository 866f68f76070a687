#include "windowtest.h"

#include "platform/async.h"
#include "platform/message.h"
#include "platform/testing/messagerecorder.h"
#include "widgets/application.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace dovrek;
using dovrek::testing::MessageRecorder;

// The program's application object, as the program makes it.
class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { test::endOfWindowTest(); }

    // An exception escaping an event handler does not end the program: the user reads a Turkish
    // message and the next event is handled as usual.
    void anErrorEscapingAHandlerIsToldAndTheProgramGoesOn_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::newRow("a std::exception") << true;
        QTest::newRow("anything else") << false;
    }
    void anErrorEscapingAHandlerIsToldAndTheProgramGoesOn()
    {
        QFETCH(bool, standard);
        MessageRecorder messages;
        QPushButton button(QStringLiteral("Gönder"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&clicks, standard] {
            if (++clicks == 1) {
                if (standard)
                    throw std::runtime_error("the handler gave up");
                throw 42;
            }
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{kBeklenmeyenHata});
        QCOMPARE(messages.last().type, MsgDlgType::Error);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(messages.count(), 1);
    }

    // A background job's continuation is an event handler too.
    void anErrorEscapingAContinuationIsTold()
    {
        MessageRecorder messages;
        bool later = false;
        async([] {})->Await(this, [] { throw std::runtime_error("continuation failed"); });
        QTimer::singleShot(0, this, [&later] { later = true; });
        QVERIFY(JobGuard::waitForIdle(5000));
        QTRY_VERIFY(later);
        QCOMPARE(messages.texts(), QStringList{kBeklenmeyenHata});
    }
};

int main(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    TestApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
