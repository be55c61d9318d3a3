/*
 * Checks ScrambleText as a substitution of one character for another: mode 0 scrambles, mode 1
 * turns the result back, and modes 2 and -1 return the text as it is. Characters outside the codes
 * 35 to 126 pass through unchanged. The tests need no window system, so the program runs without a
 * GUI application.
 */
#include "data/modSecurity.h"

#include <QSet>
#include <QtTest>

using namespace rolvek;

// The substitution of the positional settings layout.
class TestScrambler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unchangedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        // clang-format off
        QTest::newRow("empty, scramble") << QString() << 0;
        QTest::newRow("empty, unscramble") << QString() << 1;
        QTest::newRow("empty, mode 2") << QString() << 2;
        QTest::newRow("mode 2") << QString("Provider=Microsoft.Jet.OLEDB.4.0;") << 2;
        // Mode 0 does change "-1", as scramblingHidesTheText shows, so the text staying the same
        // here is due to the mode.
        QTest::newRow("mode -1") << QString("-1") << -1;
        QTest::newRow("spaces, scramble") << QString("   ") << 0;
        QTest::newRow("spaces, unscramble") << QString("   ") << 1;
        QTest::newRow("accented, scramble") << QString::fromUtf8("éàüçÉ") << 0;
        QTest::newRow("accented, unscramble") << QString::fromUtf8("éàüçÉ") << 1;
        // The exclamation mark is 33 and the quote 34, the last codes below the substituted range.
        QTest::newRow("controls, ! and quote") << QString("\t\r\n!\"") << 0;
        QTest::newRow("beyond latin-1") << QString::fromUtf8("€日本") << 0;
        // clang-format on
    }
    void unchangedTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QCOMPARE(ScrambleText(text, mode, 1), text);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("true") << "-1";
        QTest::newRow("false") << "0";
        QTest::newRow("number") << "165932";
        QTest::newRow("date") << "03/15/2011";
        QTest::newRow("connection string") << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data " "Source=/home/a/Book.mdb;Mode=ReadWrite";
        QTest::newRow("every substituted character") << everyCharacter();
        // Holds both ends of the range, # at 35 and ~ at 126, among blanks, quotes and umlauts
        // that pass through.
        QTest::newRow("mixed with passed characters") << QString::fromUtf8("Müller & Söhne, \"Ltd\" ~ #1");
        // clang-format on
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        const QString scrambled = ScrambleText(text, 0, 1);
        QCOMPARE(scrambled.size(), text.size());
        QCOMPARE(ScrambleText(scrambled, 1, 1), text);
    }

    // Every character from 35 to 126 is substituted, and the substitutes are those characters again:
    // the alphabet holds each once, so unscrambling undoes scrambling for all of them.
    void alphabetIsAPermutation()
    {
        const QString scrambled = ScrambleText(everyCharacter(), 0, 1);
        QSet<QChar> seen;
        for (const QChar c : scrambled) {
            QVERIFY2(c.unicode() >= 35 && c.unicode() <= 126, qPrintable(QString("substitute %1").arg(c)));
            seen.insert(c);
        }
        // 126 - 35 + 1 = 92. With 92 substitutes, all inside the range and all different, each
        // character is used exactly once.
        QCOMPARE(seen.size(), 92);
        // An alphabet that maps each character to itself would also be a permutation, so that case
        // is ruled out separately.
        QVERIFY(scrambled != everyCharacter());
    }

    void scramblingHidesTheText()
    {
        QVERIFY(ScrambleText("-1", 0, 1) != "-1");
        QVERIFY(ScrambleText("PWD=secret", 0, 1) != "PWD=secret");
    }

private:
    static QString everyCharacter()
    {
        QString s;
        for (char16_t c = 35; c <= 126; ++c)
            s += QChar(c);
        return s;
    }
};

QTEST_GUILESS_MAIN(TestScrambler)
#include "test_scrambler.moc"
