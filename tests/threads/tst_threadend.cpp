// Threads that read a worker's note of a thread fault and end, as check's thread for the
// reference's workers does. Under Windows each end read freed memory inside Qt Core, and
// faulted as often as not, until the toolkit was prepared for it as main prepares it
// (app/toolkitthreads.h). Under Wine the test runs with Wine's heap checks, which fill freed
// memory, so that such a read faults every time; a fault ends the test.

#include "app/toolkitthreads.h"
#include "usercode/moduleguard.h"

#include <QTest>

#include <thread>

using namespace crv415;

class ThreadEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareToolkitForThreads(); }

    void threadsThatMatchedAndEnded() {
        constexpr int kThreads = 8;
        const QByteArray note = QByteArray("\n") + kThreadFaultMark +
                                " signal=11 code=0 address=0x10 pc=0x7ff612345678 during=1\n";
        int found = 0;
        int told = 0;
        for (int i = 0; i < kThreads; ++i) {
            std::thread([&] {
                const std::optional<OtherThreadFault> fault = FindThreadFault(note);
                if (fault && fault->address == 0x10 && fault->programCounter == 0x7ff612345678 &&
                    fault->duringCall) {
                    ++found;
                }
                if (!FindThreadFault(QByteArray())) {
                    ++told;
                }
            }).join();
        }
        QCOMPARE(found, kThreads);
        QCOMPARE(told, kThreads);
    }
};

QTEST_GUILESS_MAIN(ThreadEndTest)
#include "tst_threadend.moc"
