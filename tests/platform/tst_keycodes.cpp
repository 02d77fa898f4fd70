/*
 * Checks the KeyCodes table that links key positions, Qt keys and X keysyms. Whichever column a
 * lookup starts from, it must reach the same entry. No value may repeat within a column.
 * Converting modifiers from Qt flags to Carbon masks and back must give the mask it started with.
 */
#include "TestMain.h"

#include "platform/KeyCodes.h"

#include <QCoreApplication>
#include <QSet>

class KeyCodesTest : public QObject
{
    Q_OBJECT

private slots:
    void knownPositions_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<uint>("keysym");
        // Each row is one entry seen from three sides: its key position, its Qt key and its
        // keysym. Letters appear with their lowercase keysym.
        QTest::newRow("P") << 35 << int(Qt::Key_P) << 0x70u;
        QTest::newRow("F") << 3 << int(Qt::Key_F) << 0x66u;
        QTest::newRow("T") << 17 << int(Qt::Key_T) << 0x74u;
        QTest::newRow("D") << 2 << int(Qt::Key_D) << 0x64u;
        QTest::newRow("R") << 15 << int(Qt::Key_R) << 0x72u;
        QTest::newRow("H") << 4 << int(Qt::Key_H) << 0x68u;
        QTest::newRow("5") << 23 << int(Qt::Key_5) << 0x35u;
        QTest::newRow("Escape") << 53 << int(Qt::Key_Escape) << 0xff1bu;
        QTest::newRow("Left") << 123 << int(Qt::Key_Left) << 0xff51u;
        QTest::newRow("F5") << 96 << int(Qt::Key_F5) << 0xffc2u;
        QTest::newRow("F12") << 111 << int(Qt::Key_F12) << 0xffc9u;
        QTest::newRow("Space") << 49 << int(Qt::Key_Space) << 0x20u;
        QTest::newRow("keypad Enter") << 76 << int(Qt::Key_Enter) << 0xff8du;
    }
    void knownPositions()
    {
        QFETCH(int, keyCode);
        QFETCH(int, qtKey);
        QFETCH(uint, keysym);
        // All four lookups are dereferenced directly, so every row must name a position that the
        // table holds.
        QCOMPARE(KeyCodes::forKeyCode(keyCode)->qtKey, qtKey);
        QCOMPARE(KeyCodes::forKeyCode(keyCode)->keysym, keysym);
        QCOMPARE(KeyCodes::forQtKey(qtKey)->keyCode, keyCode);
        QCOMPARE(KeyCodes::forKeysym(keysym)->keyCode, keyCode);
    }

    void everyEntryIsUniqueInEachColumn()
    {
        QSet<int> codes, keys;
        QSet<quint32> syms;
        // Scans every position below 128 and skips the empty ones. No value of an entry may have
        // been seen in an earlier entry, and both reverse lookups must lead back to the same
        // position.
        for (int code = 0; code < 128; ++code) {
            const auto entry = KeyCodes::forKeyCode(code);
            if (!entry)
                continue;
            QVERIFY(!codes.contains(entry->keyCode) && !keys.contains(entry->qtKey) && !syms.contains(entry->keysym));
            codes << entry->keyCode;
            keys << entry->qtKey;
            syms << entry->keysym;
            QCOMPARE(KeyCodes::forQtKey(entry->qtKey)->keyCode, code);
            QCOMPARE(KeyCodes::forKeysym(entry->keysym)->keyCode, code);
        }
        QCOMPARE(codes.size(), 70); // letters, digits, punctuation, F1-F12, arrows and the named keys
        // The uppercase keysym 0x50 reaches the same position as the lowercase 0x70 from the data
        // rows, so forKeysym folds the shifted letter onto its key.
        QCOMPARE(KeyCodes::forKeysym(0x50)->keyCode, 35); // shifted "P"
        QVERIFY(!KeyCodes::forKeyCode(10));
        QVERIFY(!KeyCodes::forQtKey(Qt::Key_Launch0));
    }

    void modifiers()
    {
        // These sums show the mapping: Alt gives 0x800, Meta 0x100, Control 0x1000 (6144 is
        // 0x1800) and Shift 0x200, while Keypad adds nothing.
        QCOMPARE(KeyCodes::carbonModifiers(Qt::AltModifier | Qt::MetaModifier), 2304u);
        QCOMPARE(KeyCodes::carbonModifiers(Qt::ControlModifier | Qt::AltModifier), 6144u);
        QCOMPARE(KeyCodes::carbonModifiers(Qt::ShiftModifier | Qt::KeypadModifier), 512u);
        // Each combination of the four Carbon bits must survive a trip through Qt flags and back.
        // For example, mask 5 sets 0x100 and 0x800, giving 0x900.
        for (quint32 mask = 0; mask < 16; ++mask) {
            const quint32 carbon = (mask & 1 ? 0x100 : 0) | (mask & 2 ? 0x200 : 0) | (mask & 4 ? 0x800 : 0)
                | (mask & 8 ? 0x1000 : 0);
            QCOMPARE(KeyCodes::carbonModifiers(KeyCodes::qtModifiers(carbon)), carbon);
        }
    }
};

ZIVOZODU_TEST_MAIN(KeyCodesTest, QCoreApplication)
#include "tst_keycodes.moc"
