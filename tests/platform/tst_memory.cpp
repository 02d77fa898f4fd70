#include "TestMain.h"

#include "platform/Memory.h"

#include <QCoreApplication>

#include <vector>

class MemoryTest : public QObject
{
    Q_OBJECT

private slots:
    // Populating maps pages; it never changes what a buffer holds, also where the buffer
    // starts and ends inside a page.
    void populatingKeepsTheContents()
    {
        std::vector<unsigned char> buffer(3 * 1024 * 1024 + 123);
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<unsigned char>(i * 31 + 7);
        const std::vector<unsigned char> expected = buffer;
        platform::populatePages(buffer.data() + 5, buffer.size() - 10);
        platform::populatePages(buffer.data(), 0);
        QVERIFY(buffer == expected);
    }
};

ZIVOZODU_TEST_MAIN(MemoryTest, QCoreApplication)
#include "tst_memory.moc"
