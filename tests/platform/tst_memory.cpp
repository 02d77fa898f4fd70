#include "TestMain.h"

#include "platform/Memory.h"

#include <QCoreApplication>

#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {
long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}
} // namespace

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

    // Populated pages are mapped already: writing one byte in each costs (almost) no faults,
    // where fresh pages would cost one each.
    void populatedPagesTakeNoFaults()
    {
        const long page = sysconf(_SC_PAGESIZE);
        const size_t pages = 8192;
        const size_t size = pages * size_t(page);
        void *probe = mmap(nullptr, size_t(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(probe != MAP_FAILED);
        const bool supported = madvise(probe, size_t(page), MADV_POPULATE_WRITE) == 0;
        munmap(probe, size_t(page));
        if (!supported)
            QSKIP("this kernel cannot populate pages (before Linux 5.14)");

        auto *fresh = static_cast<char *>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        QVERIFY(fresh != MAP_FAILED);
        madvise(fresh, size, MADV_NOHUGEPAGE); // one fault per page, not per huge page
        platform::populatePages(fresh, size);
        const long before = minorFaults();
        for (size_t offset = 0; offset < size; offset += size_t(page))
            static_cast<volatile char *>(fresh)[offset] = 1;
        const long faults = minorFaults() - before;
        munmap(fresh, size);
        // Sanitizer bookkeeping of its own may fault a little; an unpopulated buffer faults
        // once per page.
        QVERIFY2(faults < long(pages) / 4, qPrintable(QStringLiteral("%1 faults for %2 pages").arg(faults).arg(pages)));
    }
};

ZIVOZODU_TEST_MAIN(MemoryTest, QCoreApplication)
#include "tst_memory.moc"
