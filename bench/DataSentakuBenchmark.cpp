// The data selection dialog over a list of a few thousand datasets: the time
// to open it (reading the list, filtering it for the wizard and filling the
// grid), to sort it again by a column header, and to find a row by typing
// the start of its code. A stand-alone installation in a temporary folder
// with an embedded system database built from the schema; offscreen widgets.
//
//   rendo-sentaku-bench [--rows 3000] [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <string>

#include "data/TDM.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "dialogs/TDataSentakuBox.h"
#include "dialogs/TDataSentakuGridModel.h"
#include "platform/FrameworkSettings.h"
#include "platform/Paths.h"
#include "tests/data/DataModuleFixture.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"

namespace {

using namespace rendo;

// The parameter list handed to every dialog the cases open.
constexpr const char* kWizardParams[] = {"SyoriType=3", "JyokenSet=1",     "DataType=2",
                                         "CodeType=0",  "DataVerMajor=10", "ManualFree=1"};

// Set by --rows in main before the installation is built, because installation() builds it lazily
// on first use.
int g_rows = 3000;

// The installation, made once for every case.
struct TInstallation {
    test::TempDir dir;
    std::unique_ptr<TDM> dm;

    TInstallation() {
        test::useStandAloneInstallation(dir);
        const auto& s = platform::frameworkSettings();
        test::copySystemDatabase(platform::joinPath(s.Sys.SysDataDir, "hmaccdef.fdb"));
        dm = std::make_unique<TDM>();
        // Without the system database no case can run, so the whole run stops here.
        if (!dm->fnAccDefConnected()) {
            std::abort();
        }
        // Individuals and companies of several versions, as an office collects them.
        db::Transaction transaction(dm->IBDatabaseDEF());
        transaction.start();
        db::Query insert(dm->IBDatabaseDEF(), transaction);
        insert.setSql(
            "INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, SHOUGOU, DATATYPE, CODETYPE, NENDO, "
            "KISHU, KIMATU, PASNAME, VER_MAJOR, VER_MINOR1, VER_TEXT, DATACODE) VALUES (:REC, "
            "10000, :ENTTEXT, :ENTTEXT, :DATATYPE, 1, :NENDO, '2023-01-01', '2023-12-31', "
            ":PASNAME, :MAJOR, 2, '10.2', :CODE)");
        // Codes are (rec × 7919) mod 100000 in five digits: rec 1 gives "07919" and rec 2 gives
        // "15838". Since 7919 shares no factor with 100000, codes stay distinct up to 100000 rows
        // and are not in insertion order.
        for (int rec = 1; rec <= g_rows; ++rec) {
            char code[16];
            std::snprintf(code, sizeof code, "%05d", (rec * 7919) % 100000);
            insert.param("REC").setInt(rec);
            insert.param("ENTTEXT").setString("個人事業者 " + std::to_string(rec));
            // Every fifth row has DATATYPE 1 and every seventh has major version 9. NENDO cycles
            // through 1 to 30, so the dialog's filter has rows to keep and rows to drop.
            insert.param("DATATYPE").setInt(rec % 5 == 0 ? 1 : 2);
            insert.param("NENDO").setInt(1 + rec % 30);
            insert.param("PASNAME").setString(
                platform::joinPath(s.Sys.SysDataDir, std::to_string(rec)));
            insert.param("MAJOR").setInt(rec % 7 == 0 ? 9 : 10);
            insert.param("CODE").setString(code);
            insert.execute();
        }
        transaction.commit();
    }
};

// A function-local static: built on the first call, after main has parsed --rows and created the
// QApplication. main releases its TDM before returning.
TInstallation& installation() {
    static TInstallation instance;
    return instance;
}

// The caller owns the returned box and must delete it.
TDataSentakuBox* openBox() {
    auto* box = new TDataSentakuBox(*installation().dm, platform::MountTable());
    box->SetParams({std::begin(kWizardParams), std::end(kWizardParams)});
    box->Execute(false);
    return box;
}

void OpenDialog(benchmark::State& state) {
    // Builds the installation before the timed loop, so creating it is never counted in a case.
    installation();
    for (auto _ : state) {
        TDataSentakuBox* box = openBox();
        // The timed part is construction, SetParams, Execute and one round of event processing.
        // Reading the row count and deleting the box run with timing paused.
        QApplication::processEvents();
        state.PauseTiming();
        state.counters["rows"] = box->Model()->rowCount();
        box->hide();
        delete box;
        state.ResumeTiming();
    }
}

void Resort(benchmark::State& state) {
    TDataSentakuBox* box = openBox();
    int column = 1;
    for (auto _ : state) {
        emit box->PerfectGrid1->horizontalHeader()->sectionClicked(column);
        QApplication::processEvents();
        // Cycles through columns 1 to 6: after 6, 6 % 6 + 1 returns to 1.
        column = column % 6 + 1;
    }
    state.counters["rows"] = box->Model()->rowCount();
    box->hide();
    delete box;
}

void IncrementalSearch(benchmark::State& state) {
    TDataSentakuBox* box = openBox();
    // Each iteration types the next of these four texts, one key press per character, sent
    // straight to the grid.
    const char* texts[] = {"9", "42", "777", "0"};
    int n = 0;
    for (auto _ : state) {
        const QString text = QString::fromLatin1(texts[n++ % 4]);
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box->PerfectGrid1, &press);
        }
        // Restarts the search timer at zero and pumps events until it has fired, so each iteration
        // includes running the search itself.
        box->IncSerchTimer->start(0);
        while (box->IncSerchTimer->isActive()) {
            QApplication::processEvents();
        }
    }
    box->hide();
    delete box;
}

BENCHMARK(OpenDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(Resort)->Unit(benchmark::kMillisecond);
BENCHMARK(IncrementalSearch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // A --rows given as the last argument has no value and is ignored. atoi turns a non-numeric
    // value into 0.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0) {
            g_rows = std::atoi(argv[i + 1]);
        }
    }
    // Uses the offscreen platform unless QT_QPA_PLATFORM is already set, so the benchmark runs
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the TDM while the QApplication still exists, before the static installation is
    // destroyed at exit.
    installation().dm.reset();
    return 0;
}
