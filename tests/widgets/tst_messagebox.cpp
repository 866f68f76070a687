/*
 * Runs the message-box helper BenimMesaj through each dialog kind, button set, default button and
 * key, and checks what the user would see. Each test registers a whenModalShown callback before
 * the call. The callback runs while BenimMesaj blocks, reads the real QMessageBox, then clicks a
 * button or presses a key so the call returns. Sounds reach the file-level list through the hook
 * installed once in initTestCase, and init clears that list before each test. cleanup waits until
 * no top-level window is visible, so a dialog left open fails the test that left it.
 */
#include "windowtest.h"
#include "platform/message.h"
#include "widgets/messagebox.h"
#include "widgets/testing/modalanswerer.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <algorithm>

using namespace dovrek;
using namespace dovrek::testing;

// Registers MsgDlgType with the meta-type system, which it needs before it can be a QTest data
// column and a QFETCH target.
Q_DECLARE_METATYPE(MsgDlgType)

namespace {
// Shared by every test. init empties it, so dialogByKind counts only the sounds its own dialog
// asked for.
QList<SystemSound> sounds;
void recordSound(SystemSound s)
{
    sounds << s;
}

// The dialog's buttons as the user sees them, left to right.
QStringList buttonTexts(QWidget *box)
{
    // findChildren returns buttons in creation order, so they are sorted by the global x of each
    // button's top-left corner to get the on-screen order.
    auto buttons = box->findChildren<QPushButton *>();
    std::sort(buttons.begin(), buttons.end(),
        [](QPushButton *a, QPushButton *b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
    QStringList out;
    // Only visible buttons are kept, so a button the box holds but hides does not show up in the
    // expected lists.
    for (QPushButton *b : buttons)
        if (b->isVisible())
            out << b->text();
    return out;
}

// Filled by the modal callback and read after BenimMesaj returns. If the callback never ran, the
// defaults (empty strings, NoIcon, 0) make the comparisons fail instead of reading anything
// undefined.
struct Seen {
    QString title;
    QStringList buttons;
    QString focused;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int fontSize = 0;
    QString text;
};
} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This display name is the title that the Custom row expects, because that kind keeps the
        // program title.
        QApplication::setApplicationDisplayName("Dovrek Otomotiv B2B");
        installWidgetPlatformHooks();
        setSoundHook(recordSound);
        // The size that dialogByKind expects as the text font's point size.
        setMessageFontSize(15);
    }

    void init() { sounds.clear(); }

    void cleanup()
    {
        // QTRY_VERIFY keeps polling, which gives a dialog that is still closing time to disappear.
        QTRY_VERIFY(visibleTopLevels().isEmpty());
        test::endOfWindowTest();
    }

    // result, icon and sound are stored as int so they compare directly with the int casts in
    // dialogByKind. A sound of -1 means no sound is expected.
    void dialogByKind_data()
    {
        QTest::addColumn<MsgDlgType>("type");
        QTest::addColumn<MsgDlgButtons>("buttons");
        QTest::addColumn<MsgDlgBtn>("defaultButton");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("sound"); // -1: none

        // The default is No but Evet is clicked, so the row shows that the clicked button decides
        // the answer, not the default.
        QTest::newRow("exit question, default No") << MsgDlgType::Confirmation << (MsgDlgBtn::Yes | MsgDlgBtn::No)
                                                   << MsgDlgBtn::No << "Evet" << "Soru" << QStringList{"Evet", "Hayır"}
                                                   << "Hayır" << int(mrYes) << int(QMessageBox::Question)
                                                   << int(SystemSound::Question);
        QTest::newRow("question answered No") << MsgDlgType::Confirmation << (MsgDlgBtn::Yes | MsgDlgBtn::No)
                                              << MsgDlgBtn::Yes << "Hayır" << "Soru" << QStringList{"Evet", "Hayır"}
                                              << "Evet" << int(mrNo) << int(QMessageBox::Question)
                                              << int(SystemSound::Question);
        QTest::newRow("connection error") << MsgDlgType::Error << MsgDlgButtons(MsgDlgBtn::OK) << MsgDlgBtn::OK << "Tamam"
                                          << "Hata" << QStringList{"Tamam"} << "Tamam" << int(mrOk)
                                          << int(QMessageBox::Critical) << int(SystemSound::Hand);
        QTest::newRow("warning with cancel") << MsgDlgType::Warning << (MsgDlgBtn::OK | MsgDlgBtn::Cancel)
                                             << MsgDlgBtn::Cancel << "Vazgeç" << "Uyarı" << QStringList{"Tamam", "Vazgeç"}
                                             << "Vazgeç" << int(mrCancel) << int(QMessageBox::Warning)
                                             << int(SystemSound::Exclamation);
        QTest::newRow("abort retry ignore") << MsgDlgType::Information
                                            << (MsgDlgBtn::Abort | MsgDlgBtn::Retry | MsgDlgBtn::Ignore) << MsgDlgBtn::Retry
                                            << "Atla" << "Bilgi" << QStringList{"İptal", "Tekrar", "Atla"} << "Tekrar"
                                            << int(mrIgnore) << int(QMessageBox::Information)
                                            << int(SystemSound::Asterisk);
        // The flags list Help first, but the expected order puts Yardım last, so the order on
        // screen does not follow the order of the flags expression.
        QTest::newRow("to-all buttons and help")
            << MsgDlgType::Confirmation << (MsgDlgBtn::Help | MsgDlgBtn::YesToAll | MsgDlgBtn::NoToAll | MsgDlgBtn::Yes)
            << MsgDlgBtn::NoToAll << "Tümüne Hayır" << "Soru"
            << QStringList{"Evet", "Tümüne Hayır", "Tümüne Evet", "Yardım"} << "Tümüne Hayır" << int(mrNoToAll)
            << int(QMessageBox::Question) << int(SystemSound::Question);
        // Custom is the only row with no icon and no sound. Its Close button keeps the text
        // "Close" while OK is shown as "Tamam".
        QTest::newRow("custom keeps the program title, no sound")
            << MsgDlgType::Custom << (MsgDlgBtn::OK | MsgDlgBtn::Close) << MsgDlgBtn::Close << "Close"
            << "Dovrek Otomotiv B2B" << QStringList{"Tamam", "Close"} << "Close" << int(mrClose)
            << int(QMessageBox::NoIcon) << -1;
    }
    void dialogByKind()
    {
        QFETCH(MsgDlgType, type);
        QFETCH(MsgDlgButtons, buttons);
        QFETCH(MsgDlgBtn, defaultButton);
        QFETCH(QString, click);
        QFETCH(QString, title);
        QFETCH(QStringList, shown);
        QFETCH(QString, focused);
        QFETCH(int, result);
        QFETCH(int, icon);
        QFETCH(int, sound);

        Seen seen;
        // The lambda captures seen by reference. It runs inside BenimMesaj, so seen is complete by
        // the time the comparisons run.
        whenModalShown([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            seen.title = box->windowTitle();
            seen.buttons = buttonTexts(box);
            seen.icon = box->icon();
            seen.text = box->text();
            seen.fontSize = box->font().pointSize();
            // The window may not be active yet on the first dialog; its own focus child is what the user gets.
            if (auto *f = qobject_cast<QPushButton *>(box->focusWidget()))
                seen.focused = f->text();
            if (QPushButton *d = box->defaultButton())
                seen.defaultButton = d->text();
            // A failed QVERIFY here only leaves the lambda, but QTest still records the failure
            // for this test.
            QVERIFY(clickButton(box, click));
        });
        const int answer = BenimMesaj("Programdan Çıkmak İstiyor musunuz ?", type, buttons, defaultButton);

        QCOMPARE(answer, result);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.buttons, shown);
        QCOMPARE(seen.focused, focused);
        // Both focus and default are compared with the focused column, so the focused button and
        // the default button must be the same one.
        QCOMPARE(seen.defaultButton, focused);
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(seen.text, QString("Programdan Çıkmak İstiyor musunuz ?"));
        QCOMPARE(seen.fontSize, 15);
        // Exactly one sound is expected when the row names one, and none for -1.
        QCOMPARE(sounds.size(), sound < 0 ? 0 : 1);
        if (sound >= 0)
            QCOMPARE(int(sounds.first()), sound);
    }

    void escapeAnswers_data()
    {
        QTest::addColumn<MsgDlgButtons>("buttons");
        QTest::addColumn<int>("result");
        // The default is always Yes, so Escape picks Cancel when it is present, otherwise No,
        // otherwise OK.
        QTest::newRow("yes no cancel: cancel") << (MsgDlgBtn::Yes | MsgDlgBtn::No | MsgDlgBtn::Cancel) << int(mrCancel);
        QTest::newRow("yes no: no") << (MsgDlgBtn::Yes | MsgDlgBtn::No) << int(mrNo);
        QTest::newRow("ok: ok") << MsgDlgButtons(MsgDlgBtn::OK) << int(mrOk);
    }
    void escapeAnswers()
    {
        QFETCH(MsgDlgButtons, buttons);
        QFETCH(int, result);
        whenModalShown([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
        QCOMPARE(BenimMesaj("?", MsgDlgType::Confirmation, buttons, MsgDlgBtn::Yes), result);
    }

    void enterTakesTheDefaultButton()
    {
        // Both Yes and No are present, and Return gives the default No.
        whenModalShown([](QWidget *box) { QTest::keyClick(box, Qt::Key_Return); });
        QCOMPARE(BenimMesaj("?", MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::No), int(mrNo));
    }

    void centredOnTheActiveWindow()
    {
        QWidget owner;
        owner.setGeometry(300, 200, 800, 600);
        owner.show();
        owner.activateWindow();
        // The owner has to be the active window before the call, so that the box takes it as its
        // parent.
        QVERIFY(QTest::qWaitForWindowActive(&owner));

        QWidget *parent = nullptr;
        QPoint centre;
        whenModalShown([&](QWidget *box) {
            parent = box->parentWidget();
            centre = box->frameGeometry().center();
            clickButton(box, "Tamam");
        });
        BenimMesaj("Kaydedildi", MsgDlgType::Information, MsgDlgBtn::OK, MsgDlgBtn::OK);
        QCOMPARE(parent, &owner);
        // A gap of up to 4 in the Manhattan distance between the centres is allowed. On failure
        // the message prints the box's centre.
        QVERIFY2((centre - owner.frameGeometry().center()).manhattanLength() <= 4,
            qPrintable(QString("%1,%2").arg(centre.x()).arg(centre.y())));
    }

    // A worker's message opens the real dialog on the UI thread and the worker gets its answer.
    void messageFromAWorker()
    {
        QThread *shownOn = nullptr;
        whenModalShown([&](QWidget *box) {
            shownOn = QThread::currentThread();
            clickButton(box, "Evet");
        });
        // Atomic because the worker writes it while the main thread polls it.
        std::atomic<int> answer{-1};
        std::unique_ptr<QThread> worker(QThread::create([&] {
            answer = BenimMesaj("Devam?", MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::No);
        }));
        worker->start();
        // QTRY_COMPARE keeps processing events on the main thread while it waits, which lets the
        // UI thread show the dialog the worker asked for.
        QTRY_COMPARE(answer.load(), int(mrYes));
        // Waits up to 5000 ms for the worker to finish, because unique_ptr must not destroy a
        // QThread that is still running.
        QVERIFY(worker->wait(5000));
        QCOMPARE(shownOn, qApp->thread());
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots in order. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
