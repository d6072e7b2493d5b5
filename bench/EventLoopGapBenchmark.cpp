// How long the wizard's window stops answering while it works: the longest
// gap of its event loop (between two turns of a 10 ms timer, as a frame of
// an animation would wait) while the summary page is prepared (次へ, which
// computes the schedule), while 内容確認 builds and shows the preview (until
// it is closed again), and during 完了, with ledgers of many assets whose
// stored figures the recomputation contradicts by the thousand (TBenchLedger).
// The wizard runs in this process, offscreen, on a sample installation with
// the large ledger added, driven as the wizard's tests drive it. A gap of more
// than about 100 ms is seen as a stutter of the progress animation.
//
//   cmake --build build --target rendo-gap-bench
//   build/bin/rendo-gap-bench [--gtest_filter=*/100000]
//
// RENDO_BENCH_GAP_SIZES  ledger sizes (default: 10000,100000)
// RENDO_BENCH_REPETITIONS runs of each ledger (default: 3)
//
// Not a test: ctest never runs it, and nothing is asserted about time.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TSchedulePreview.h"
#include "bench/TBenchLedger.h"
#include "platform/StringUtil.h"
#include "tests/app/WizardRoad.h"
#include "tools/TSampleInstallation.h"

using namespace rendo;
using test::TestInstallation;

namespace {

// The longest interval between two turns of a 10 ms timer from Start to
// Stop, the interval that Stop ends included.
class TGapMeter {
public:
    TGapMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
    }
    void Start() {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // Milliseconds: the longest gap, and the whole time.
    std::pair<double, double> Stop() {
        turn();
        m_timer.stop();
        return {double(m_longest) / 1e6, double(m_clock.nsecsElapsed()) / 1e6};
    }

private:
    void turn() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

std::vector<int> sizes() {
    const char* env = std::getenv("RENDO_BENCH_GAP_SIZES");
    std::vector<int> out;
    for (const std::string& s : platform::split(env && *env ? env : "10000,100000", ',')) {
        out.push_back(std::stoi(s));
    }
    return out;
}

int repetitions() {
    const char* env = std::getenv("RENDO_BENCH_REPETITIONS");
    return env && *env ? std::max(1, std::atoi(env)) : 3;
}

// One installation per ledger size, built on first use and kept for the run.
const TestInstallation& installationWith(int assets) {
    static std::map<int, std::pair<std::unique_ptr<test::TempDir>, TestInstallation>> built;
    auto found = built.find(assets);
    if (found == built.end()) {
        QElapsedTimer clock;
        clock.start();
        auto root = std::make_unique<test::TempDir>();
        TestInstallation installation = TestInstallation::BuildSample(root->path());
        TSampleInstallation(TSampleLayout{installation.dataDir, installation.registryFile, "", ""})
            .AddDataset(TBenchLedger::Dataset(assets));
        std::fprintf(stderr, "the ledger of %d assets was built in %.1f s\n", assets,
                     double(clock.elapsed()) / 1000);
        found =
            built.emplace(assets, std::make_pair(std::move(root), std::move(installation))).first;
    }
    return found->second.second;
}

class EventLoopGap : public test::WizardRoad, public ::testing::WithParamInterface<int> {
protected:
    EventLoopGap() : WizardRoad(installationWith(GetParam())) {}
};

TEST_P(EventLoopGap, SummaryPreviewAndFinish) {
    const int assets = GetParam();
    const std::string folder =
        platform::joinPath(installationWith(assets).dataDir, "data/" + std::to_string(assets));
    for (int round = 1; round <= repetitions(); ++round) {
        logOnWhenAsked("12", "tanto");
        test::TScriptedSelection::choices = {folder};
        std::pair<double, double> summary{}, preview{}, finish{};
        int previewRows = 0;
        whenWizardShown([&](TForm1* form) {
            TGapMeter meter;
            auto* next = button(form, "Button2");
            next->click();
            button(form, "btnDataSentaku")->click();
            next->click();
            form->findChild<QLineEdit*>("Edit4a")->setText(
                QString::fromStdString(m_dir.file("gap-" + std::to_string(round) + ".xml")));
            meter.Start();
            next->click();
            summary = meter.Stop();
            ASSERT_EQ(form->Wizard1()->ActivePage(), "page5");

            // Shown, painted and left on the screen a moment, then closed: the
            // gaps of opening and of closing it both count.
            test::onNextModal([&](QWidget* modal) {
                auto* shown = qobject_cast<TSchedulePreview*>(modal);
                ASSERT_NE(shown, nullptr);
                previewRows = int(shown->Summary().Rows.size()) + 1;
                QElapsedTimer wait;
                wait.start();
                while (wait.elapsed() < 300) {
                    QApplication::processEvents(QEventLoop::AllEvents, 20);
                }
                shown->accept();
            });
            meter.Start();
            button(form, "btnPreview")->click();
            preview = meter.Stop();

            m_messages.clear();
            meter.Start();
            next->click();
            finish = meter.Stop();
        });
        EXPECT_EQ(run(), TForm1::kCreated);
        EXPECT_GT(previewRows, assets / 2);
        std::printf(
            "%7d assets, round %d: longest gap (whole time) in ms: 次へ to the summary "
            "%7.1f (%7.1f), 内容確認 %7.1f (%7.1f), 完了 %7.1f (%7.1f)\n",
            assets, round, summary.first, summary.second, preview.first, preview.second,
            finish.first, finish.second);
        std::fflush(stdout);
    }
}

INSTANTIATE_TEST_SUITE_P(Ledgers, EventLoopGap, ::testing::ValuesIn(sizes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param);
                         });

}  // namespace
