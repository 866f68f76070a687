#include "data/money.h"
#include "platform/regional.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

using namespace dovrek;

namespace {

// The child's part: the program's locale from the environment it was started with, and a money
// text and a plain number in it.
int printFormats(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyProgramLocale();
    std::printf("%s|%s", qPrintable(moneyText(1042.5)), qPrintable(FloatToStr(2.5)));
    return 0;
}

} // namespace

// Money and numbers in the user's regional formats, Turkish where the system has none; Qt's own
// texts in Turkish.
class TestRegional : public QObject {
    Q_OBJECT

    static void locales()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("number");
        QTest::newRow("C") << "C" << "1.042,50" << "2,5";
        QTest::newRow("C.UTF-8") << "C.UTF-8" << "1.042,50" << "2,5";
        QTest::newRow("POSIX") << "POSIX" << "1.042,50" << "2,5";
        QTest::newRow("tr_TR") << "tr_TR.UTF-8" << "1.042,50" << "2,5";
        QTest::newRow("en_US") << "en_US.UTF-8" << "1,042.50" << "2.5";
        QTest::newRow("fr_FR") << "fr_FR.UTF-8" << QStringLiteral("1\u202f042,50") << "2,5";
    }

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void formatsOfTheSystemsLocale_data() { locales(); }
    void formatsOfTheSystemsLocale()
    {
        QFETCH(QString, system);
        QFETCH(QString, money);
        QFETCH(QString, number);
        const QLocale l = programLocale(QLocale(system));
        QCOMPARE(formatFloat(kMoneyFormat, 1042.5, l), money);
        QCOMPARE(FloatToStr(2.5, l), number);
    }

    // The same through the environment a program starts in, as the client reads it at start.
    void formatsOfTheEnvironment_data() { locales(); }
    void formatsOfTheEnvironment()
    {
        QFETCH(QString, system);
        QFETCH(QString, money);
        QFETCH(QString, number);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LC_ALL"), system);
        env.insert(QStringLiteral("DOVREK_PRINT_FORMATS"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), money + QLatin1Char('|') + number);
    }

    void qtsOwnTextsAreTurkish()
    {
        QVERIFY(installQtTranslations(*qApp));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("İptal"));
        QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Kaydet"));

        // The edit menu of a text box.
        QLineEdit edit(QStringLiteral("FREN"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList items;
        for (const QAction *a : menu->actions())
            items << a->text();
        QVERIFY2(items.filter(QRegularExpression(QStringLiteral("^Ya&pıştır"))).size() == 1,
            qPrintable(items.join(QLatin1Char(' '))));

        // The save dialog's own buttons (Qt's dialog, as on a desktop without its own).
        QFileDialog save(nullptr, QString(), QString(), QStringLiteral("Excel (*.xlsx)"));
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        QStringList texts;
        for (const QPushButton *b : save.findChildren<QPushButton *>())
            texts << b->text();
        QVERIFY2(texts.contains(QStringLiteral("&Kaydet")) || texts.contains(QStringLiteral("Kaydet")),
            qPrintable(texts.join(QLatin1Char(' '))));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("DOVREK_PRINT_FORMATS"))
        return printFormats(argc, argv);
    QApplication app(argc, argv);
    TestRegional test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_regional.moc"
